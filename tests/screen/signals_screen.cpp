// Signals from outside: ending with the unsaved text in a rescue file (or no
// file at all), a terminal that goes away, and stopping and continuing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "autoedit_pty.h"

namespace {

const std::string ThreeLines = "T24HS\r\n935HS\r\n846HS\x1A";
// Q typed on line 1 and stored by moving down; X typed at the start of line
// 2 and still pending in the editor's line buffer.
const std::string BothEdits = "QT24HS\r\nX935HS\r\n846HS\x1A";
constexpr const char* Legend = "F1 Help   F2 Save   ESC Quit";
constexpr const char* Rescue = "Input.dat.rescue";

bool Ready(PtyProgram& p) {
  return p.Started() && WaitForLegend(p, 53, Legend);
}

// Types Q on line 1, goes to the start of line 2 and types X, and waits
// until it shows.
bool MakeBothEdits(PtyProgram& p) {
  p.Send("Q");
  p.Keys("<Down>");
  p.Keys("<Home>");
  p.Send("X");
  return p.WaitText(4, 1, "X935HS") && p.Settle();
}

std::string Written(const char* name) {
  return std::string("autoedit: unsaved changes written to ") + name + "\n";
}

TEST(SignalsScreen, TerminatingSignalsWriteTheTextWithThePendingLineEdit) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                  SIGXCPU, SIGPWR, SIGRTMIN + 1}) {
    SCOPED_TRACE(strsignal(sig));
    PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", ThreeLines}}));
    ASSERT_TRUE(Ready(p)) << p.Stderr();
    ASSERT_TRUE(MakeBothEdits(p));
    const size_t before = p.Output().size();
    ASSERT_TRUE(p.Signal(sig));
    EXPECT_EQ(p.WaitExit(), 128 + sig);
    EXPECT_EQ(p.FileContent(Rescue), BothEdits);
    EXPECT_EQ(p.FileContent("Input.dat"), ThreeLines);
    EXPECT_EQ(p.Stderr(), Written(Rescue));
    struct stat st = {};
    ASSERT_EQ(lstat((p.Directory() + "/" + Rescue).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_TRUE(p.LineModes());
    if (sig == SIGHUP) {
      // Nobody may be there to see it: nothing more goes to the terminal.
      EXPECT_EQ(p.Output().size(), before) << p.Output().substr(before);
    } else {
      EXPECT_TRUE(p.CursorVisible());
      EXPECT_EQ(p.Text(4, 1, 6), "X935HS");
    }
    EXPECT_EQ(p.Files(), (std::vector<std::string>{"Input.dat", Rescue}));
  }
}

TEST(SignalsScreen, ATerminalThatClosesEndsLikeAHangup) {
  PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", ThreeLines}}));
  ASSERT_TRUE(Ready(p)) << p.Stderr();
  ASSERT_TRUE(MakeBothEdits(p));
  p.HangUp();
  EXPECT_EQ(p.WaitExit(), 128 + SIGHUP);
  EXPECT_EQ(p.FileContent(Rescue), BothEdits);
  EXPECT_EQ(p.Stderr(), Written(Rescue));
}

TEST(SignalsScreen, TheQuestionStateRescuesTheStoredText) {
  PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", ThreeLines}}));
  ASSERT_TRUE(Ready(p)) << p.Stderr();
  ASSERT_TRUE(MakeBothEdits(p));
  p.Keys("<Esc>");
  ASSERT_TRUE(p.WaitText(1, 1, "File modified. Quit anyway?"));
  ASSERT_TRUE(p.Signal(SIGTERM));
  EXPECT_EQ(p.WaitExit(), 128 + SIGTERM);
  EXPECT_EQ(p.FileContent(Rescue), BothEdits);
}

TEST(SignalsScreen, NoUnsavedChangesNoFile) {
  struct {
    const char* Name;
    const char* Program;
    std::vector<FixtureFile> Files;
    const char* Shown;  // on row 1 once it has started
    std::string Keys;
  } cases[] = {
      {"untouched", "autoedit", {{"Input.dat", ThreeLines}}, "ESC Quit", ""},
      {"typed and deleted", "autoedit", {{"Input.dat", ThreeLines}}, "ESC Quit", "x\x7f"},
      {"saved", "autoedit", {{"Input.dat", ThreeLines}}, "ESC Quit", "x\x1bOQ "},
      // A line too long for the editor is broken, which counts as a change,
      // but the viewer never writes.
      {"viewer",
       "resultview",
       {{"Results.sim", std::string(200, 'r') + "\r\nend\x1A"}},
       "Press any key",
       "\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PtyProgram p(ProgramOptions(c.Program, c.Files));
    ASSERT_TRUE(p.Started());
    ASSERT_TRUE(p.WaitFor([&] { return p.Text(1).find(c.Shown) != std::string::npos; }));
    ASSERT_TRUE(p.Settle());
    p.Send(c.Keys);
    ASSERT_TRUE(p.Settle());
    std::vector<std::string> files = p.Files();
    ASSERT_TRUE(p.Signal(SIGTERM));
    EXPECT_EQ(p.WaitExit(), 128 + SIGTERM);
    EXPECT_EQ(p.Files(), files);
    EXPECT_EQ(p.Stderr(), "");
    EXPECT_TRUE(p.LineModes());
  }
}

TEST(SignalsScreen, TheRescueNeverReplacesNorFollowsWhatIsThere) {
  PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", ThreeLines}, {Rescue, "keep"}}));
  ASSERT_TRUE(Ready(p)) << p.Stderr();
  // The earlier one is named until a key.
  ASSERT_TRUE(p.WaitText(1, 1, "Earlier unsaved text is in Input.dat.rescue ")) << p.Text(1);
  p.Send("x");
  ASSERT_TRUE(p.WaitText(1, 1, std::string(52, ' ')));
  const std::string dir = p.Directory();
  std::filesystem::create_symlink(dir + "/victim", dir + "/Input.dat.rescue.1");
  ASSERT_TRUE(MakeBothEdits(p));
  ASSERT_TRUE(p.Signal(SIGTERM));
  EXPECT_EQ(p.WaitExit(), 128 + SIGTERM);
  EXPECT_EQ(p.FileContent(Rescue), "keep");
  EXPECT_FALSE(std::filesystem::exists(dir + "/victim"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/Input.dat.rescue.1"));
  EXPECT_EQ(p.FileContent("Input.dat.rescue.2"), BothEdits);
  EXPECT_EQ(p.Stderr(), Written("Input.dat.rescue.2"));
}

TEST(SignalsScreen, StopAndContinueGiveTheScreenBack) {
  // SIGTSTP is the editor's to act on; SIGSTOP stops it unawares.
  for (int stop : {SIGTSTP, SIGSTOP}) {
    SCOPED_TRACE(strsignal(stop));
    PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", ThreeLines}}));
    ASSERT_TRUE(Ready(p)) << p.Stderr();
    ASSERT_TRUE(MakeBothEdits(p));
    const std::vector<std::string> before = ScreenDump(p);
    const int row = p.CursorRow(), col = p.CursorCol();
    EXPECT_FALSE(p.LineModes());

    ASSERT_TRUE(p.Signal(stop));
    ASSERT_TRUE(p.WaitStopped());
    ASSERT_TRUE(p.Settle());
    if (stop == SIGTSTP) {
      EXPECT_TRUE(p.LineModes());  // the shell gets its modes back
    }
    // The shell writes over the screen while the editor is stopped.
    p.ShowForeign("\x1b[0m\x1b[2J\x1b[H[1]+  Stopped    autoedit\r\n$ fg\r\n");
    ASSERT_NE(ScreenDump(p), before);

    ASSERT_TRUE(p.Signal(SIGCONT));
    EXPECT_TRUE(p.WaitFor([&] { return ScreenDump(p) == before; }));
    EXPECT_EQ(p.CursorRow(), row);
    EXPECT_EQ(p.CursorCol(), col);
    EXPECT_FALSE(p.LineModes());

    // It edits on as before.
    p.Send("Y");
    p.Keys("<F2>");
    ASSERT_TRUE(p.WaitText(1, 1, "File saved - Hit any key"));
    p.Send(" ");
    p.Keys("<Esc>");
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_EQ(p.FileContent("Input.dat"), "QT24HS\r\nXY935HS\r\n846HS\x1A");
  }
}

}  // namespace
