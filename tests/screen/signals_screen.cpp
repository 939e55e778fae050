// Signals from outside: ending with the unsaved text in a rescue file (or no
// file at all), a terminal that goes away, and stopping and continuing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/screen/autoedit_pty.h"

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

// What every end by a signal leaves: the exit status of the signal, the
// text with both edits in the rescue file, readable by its owner only and
// named on standard error, Input.dat as it was, and the terminal given back
// with its cursor.
void ExpectRescued(PtyProgram& p, int sig) {
  EXPECT_EQ(p.WaitExit(), 128 + sig);
  EXPECT_TRUE(p.LineModes());
  EXPECT_TRUE(p.CursorVisible());
  EXPECT_EQ(p.Text(4, 1, 6), "X935HS");
  EXPECT_EQ(p.FileContent(Rescue), BothEdits);
  EXPECT_EQ(p.FileContent("Input.dat"), ThreeLines);
  EXPECT_EQ(p.Stderr(), Written(Rescue));
  struct stat st = {};
  EXPECT_EQ(lstat((p.Directory() + "/" + Rescue).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(p.Files(), (std::vector<std::string>{"Input.dat", Rescue}));
}

// Every signal whose default action ends a process, but SIGKILL, which
// nothing can catch, SIGPIPE and SIGXFSZ, which the editor ignores, and the
// two below SIGRTMIN that the C library keeps for itself.
std::vector<int> EndingSignals() {
  const std::set<int> notEnding = {SIGKILL, SIGSTOP, SIGTSTP,  SIGTTIN, SIGTTOU, SIGCONT,
                                   SIGCHLD, SIGURG,  SIGWINCH, SIGPIPE, SIGXFSZ};
  std::vector<int> signals;
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (notEnding.count(sig) == 0 && (sig < 32 || sig >= SIGRTMIN)) signals.push_back(sig);
  }
  return signals;
}

std::string SignalName(const testing::TestParamInfo<int>& info) {
  const char* abbrev = sigabbrev_np(info.param);
  return abbrev != nullptr ? abbrev : "RTMIN" + std::to_string(info.param - SIGRTMIN);
}

// Sent by another process, the crash signals too: acted on in the key wait
// like SIGTERM. A SIGHUP from kill finds the terminal still there.
class SentSignal : public testing::TestWithParam<int> {};

TEST_P(SentSignal, WritesTheTextWithThePendingLineEdit) {
  PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", ThreeLines}}));
  ASSERT_TRUE(Ready(p)) << p.Stderr();
  ASSERT_TRUE(MakeBothEdits(p));
  ASSERT_TRUE(p.Signal(GetParam()));
  ExpectRescued(p, GetParam());
}

INSTANTIATE_TEST_SUITE_P(SignalsScreen, SentSignal, testing::ValuesIn(EndingSignals()), SignalName);

// A real fault in the program, by the crash build's keys: the terminal
// restored in the handler, then the rescue, then the signal's own end.
TEST(SignalsScreen, ARealFaultRestoresTheTerminalAndWritesTheText) {
  const struct {
    const char* Name;
    const char* Key;
    int Signal;
  } faults[] = {
      {"write to a page without access", "<F3>", SIGSEGV},
      {"read past the end of a mapped file", "<F4>", SIGBUS},
      {"integer division by zero", "<F5>", SIGFPE},
      {"illegal instruction", "<F6>", SIGILL},
      {"breakpoint", "<F7>", SIGTRAP},
      {"abort", "<F8>", SIGABRT},
      {"forbidden system call", "<F9>", SIGSYS},
      {"stack overflow", "<F10>", SIGSEGV},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.Name);
    PtyOptions o = ProgramOptions("autoedit", {{"Input.dat", ThreeLines}});
    o.Program = CRASH_AUTOEDIT_PROGRAM;
    PtyProgram p(o);
    ASSERT_TRUE(Ready(p)) << p.Stderr();
    ASSERT_TRUE(MakeBothEdits(p));
    p.Keys(f.Key);
    ExpectRescued(p, f.Signal);
  }
}

// A fault while the rescue is written, after a kill or after a fault: the
// process ends at once by the fault's signal, with no second rescue.
TEST(SignalsScreen, AFaultInTheRescueEndsItWithoutASecondTry) {
  for (const char* cause : {"<F11>kill", "<F11><F3>"}) {
    SCOPED_TRACE(cause);
    PtyOptions o = ProgramOptions("autoedit", {{"Input.dat", ThreeLines}});
    o.Program = CRASH_AUTOEDIT_PROGRAM;
    PtyProgram p(o);
    ASSERT_TRUE(Ready(p)) << p.Stderr();
    ASSERT_TRUE(MakeBothEdits(p));
    p.Keys("<F11>");
    ASSERT_TRUE(p.Settle());
    if (std::string_view(cause).ends_with("kill")) {
      ASSERT_TRUE(p.Signal(SIGTERM));
    } else {
      p.Keys("<F3>");
    }
    EXPECT_EQ(p.WaitExit(), 128 + SIGSEGV);
    EXPECT_TRUE(p.LineModes());
    EXPECT_TRUE(p.CursorVisible());
    EXPECT_EQ(p.Stderr(), "");
    EXPECT_EQ(p.FileContent("Input.dat"), ThreeLines);
    EXPECT_FALSE(p.HasFile(std::string(Rescue) + ".1"));
  }
}

// kill -HUP while the terminal is there, in each state the program can be
// in: the cursor and the modes come back as on any other way out.
TEST(SignalsScreen, AHangupFromKillRestoresTheCursorInEveryState) {
  const struct {
    const char* Name;
    std::vector<FixtureFile> Files;
    const char* Keys;
    int Row;  // where the state shows, and what
    const char* Shown;
  } states[] = {
      {"editing", {{"Input.dat", ThreeLines}}, "x", 3, "xT24HS"},
      {"help window", {{"Input.dat", ThreeLines}}, "<F1>", 0, "Start of Line"},
      {"quit question", {{"Input.dat", ThreeLines}}, "x<Esc>", 1, "File modified. Quit anyway?"},
      {"saved message", {{"Input.dat", ThreeLines}}, "x<F2>", 1, "File saved - Hit any key"},
      {"find prompt", {{"Input.dat", ThreeLines}}, "^Q^F", 1, "Find: "},
      {"start note", {{"Input.dat", ThreeLines}, {Rescue, "old"}}, "", 1, "Earlier unsaved"},
      {"load failure", {{"Input.dat", std::string(70000, 'x')}}, "", 12, "Input.dat is too large"},
      {"too small", {{"Input.dat", ThreeLines}}, "resize", 0, "Terminal too small"},
  };
  for (const auto& st : states) {
    SCOPED_TRACE(st.Name);
    PtyProgram p(ProgramOptions("autoedit", st.Files));
    ASSERT_TRUE(p.Started());
    if (std::string_view(st.Keys) == "resize") {
      ASSERT_TRUE(Ready(p));
      p.Resize(20, 60);
    } else if (st.Keys[0] != '\0') {
      ASSERT_TRUE(Ready(p));
      p.Keys(st.Keys);
    }
    ASSERT_TRUE(p.WaitFor([&] {
      for (int row = 1; row <= 25; ++row) {
        if ((st.Row == 0 || st.Row == row) && p.Text(row).find(st.Shown) != std::string::npos) {
          return true;
        }
      }
      return false;
    }));
    ASSERT_TRUE(p.Settle());
    ASSERT_TRUE(p.Signal(SIGHUP));
    EXPECT_EQ(p.WaitExit(), 128 + SIGHUP);
    EXPECT_TRUE(p.CursorVisible());
    EXPECT_TRUE(p.LineModes());
  }
}

// A signal the program was started with ignored (nohup, trap '') stays
// ignored; the others still end it with the rescue.
TEST(SignalsScreen, ASignalIgnoredAtStartStaysIgnored) {
  PtyProgram p(UnprivilegedOptions("autoedit", {{"Input.dat", ThreeLines}}, "trap '' HUP USR1"));
  ASSERT_TRUE(Ready(p)) << p.Stderr();
  ASSERT_TRUE(MakeBothEdits(p));
  ASSERT_TRUE(p.Signal(SIGHUP));
  ASSERT_TRUE(p.Signal(SIGUSR1));
  p.Keys("<Down>");
  ASSERT_TRUE(p.WaitFor([&] { return p.Text(2).find("Line: 3") != std::string::npos; }));
  ASSERT_TRUE(p.Signal(SIGTERM));
  EXPECT_EQ(p.WaitExit(), 128 + SIGTERM);
  EXPECT_EQ(p.FileContent(Rescue), BothEdits);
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
    const char* Done;  // on row 1 once the keys have acted; nullptr: none to wait for
  } cases[] = {
      {"untouched", "autoedit", {{"Input.dat", ThreeLines}}, "ESC Quit", "", nullptr},
      {"typed and deleted", "autoedit", {{"Input.dat", ThreeLines}}, "ESC Quit", "x\x7f", nullptr},
      // The save's sync sends nothing for a while: output settling is no
      // sign that it is over.
      {"saved",
       "autoedit",
       {{"Input.dat", ThreeLines}},
       "ESC Quit",
       "x\x1bOQ",
       "File saved - Hit any key"},
      // A line too long for the editor is broken, which counts as a change,
      // but the viewer never writes.
      {"viewer",
       "resultview",
       {{"Results.sim", std::string(200, 'r') + "\r\nend\x1A"}},
       "Press any key",
       "\r",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PtyProgram p(ProgramOptions(c.Program, c.Files));
    ASSERT_TRUE(p.Started());
    ASSERT_TRUE(p.WaitFor([&] { return p.Text(1).find(c.Shown) != std::string::npos; }));
    ASSERT_TRUE(p.Settle());
    p.Send(c.Keys);
    if (c.Done != nullptr) {
      ASSERT_TRUE(p.WaitText(1, 1, c.Done));
    }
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

// A directory that cannot take the rescue: here one deleted while the
// editor runs. The home directory takes it, else the temporary directory,
// under the same names; the message names the place.
TEST(SignalsScreen, ARescueTheDirectoryCannotTakeGoesHomeOrToTheTemporaryDirectory) {
  char made[] = "/tmp/rescue-places.XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string tmp = made, missing = tmp + "/missing";
  // Removed however the test ends.
  const std::unique_ptr<const std::string, void (*)(const std::string*)> removeTmp(
      &tmp, [](const std::string* dir) { std::filesystem::remove_all(*dir); });
  std::filesystem::path taken = tmp + "/" + Rescue;
  const struct {
    const char* Name;
    std::vector<std::string> Env;
    const char* Where;  // "home", "tmp" or "" for nowhere
    const char* Said;   // the file named, or the error
  } cases[] = {
      {"home", {"TMPDIR=" + tmp}, "home", "Input.dat.rescue"},
      {"home gone too", {"HOME=" + missing, "TMPDIR=" + tmp}, "tmp", "Input.dat.rescue.1"},
      {"nowhere", {"HOME=" + missing, "TMPDIR=" + missing}, "", "No such file or directory"},
  };
  std::ofstream(taken) << "keep";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PtyOptions o = ProgramOptions("autoedit", {{"Input.dat", ThreeLines}});
    o.Env = c.Env;
    PtyProgram p(o);
    ASSERT_TRUE(Ready(p)) << p.Stderr();
    ASSERT_TRUE(MakeBothEdits(p));
    std::filesystem::remove_all(p.Directory());
    ASSERT_TRUE(p.Signal(SIGTERM));
    EXPECT_EQ(p.WaitExit(), 128 + SIGTERM);
    EXPECT_TRUE(p.LineModes());
    const std::string home = std::filesystem::path(p.Directory()).parent_path() / "home";
    const std::string dir = std::string(c.Where) == "home" ? home : tmp;
    if (c.Where[0] == '\0') {
      EXPECT_EQ(p.Stderr(),
                std::string("autoedit: unsaved changes could not be written: ") + c.Said + "\n");
      EXPECT_TRUE(std::filesystem::is_empty(home));
      continue;
    }
    const std::string name = dir + "/" + c.Said;
    EXPECT_EQ(p.Stderr(), Written(name.c_str()));
    std::ifstream in(name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), BothEdits);
    struct stat st = {};
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
  std::ifstream kept(taken);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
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
