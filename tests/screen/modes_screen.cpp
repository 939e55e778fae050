// The input modes the programs ask of the terminal: bracketed paste and
// meta-sends-escape where the terminal has them, and both given back on
// every way out, on again after a stop.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>

#include "tests/screen/autoedit_pty.h"

namespace {

constexpr const char* Legend = "F1 Help   F2 Save   ESC Quit";
const std::string ThreeLines = "T24HS\r\n935HS\r\n846HS\x1A";

enum class Mode { Never, On, Off };

// What turns a private mode on, and what gives it back.
struct ModeSeq {
  const char* On;
  const char* Off;
};
// Bracketed paste is reset; meta-sends-escape is saved before it is set and
// restored, so that xterm keeps a user's own setting.
constexpr ModeSeq Paste = {"\x1b[?2004h", "\x1b[?2004l"};
constexpr ModeSeq MetaEscape = {"\x1b[?1036s\x1b[?1036h", "\x1b[?1036r"};

// Where the output last left a mode: on, given back after it was last
// turned on, or never turned on.
Mode LastMode(const std::string& out, const ModeSeq& mode) {
  const size_t on = out.rfind(mode.On);
  const size_t off = out.rfind(mode.Off);
  if (on == std::string::npos) return Mode::Never;
  return off != std::string::npos && off > on ? Mode::Off : Mode::On;
}

// From the terminal description where it names the paste switches, else
// from the type's family; meta-sends-escape for xterm and the multiplexers.
TEST(ModesScreen, WhichTerminalsGetWhichModes) {
  struct {
    const char* Term;
    Mode Paste, Meta;
  } cases[] = {
      {"xterm-256color", Mode::On, Mode::On},  {"tmux-256color", Mode::On, Mode::On},
      {"screen-256color", Mode::On, Mode::On}, {"rxvt-unicode-256color", Mode::On, Mode::Never},
      {"vte-256color", Mode::On, Mode::Never}, {"linux", Mode::Never, Mode::Never},
      {"vt100", Mode::Never, Mode::Never},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Term);
    PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", ThreeLines}}, c.Term));
    ASSERT_TRUE(WaitForLegend(p, 53, Legend)) << p.Stderr();
    EXPECT_EQ(LastMode(p.Output(), Paste), c.Paste);
    EXPECT_EQ(LastMode(p.Output(), MetaEscape), c.Meta);
    p.Keys("<Esc>");
    EXPECT_EQ(p.WaitExit(), 0);
    const Mode pasteEnd = c.Paste == Mode::Never ? Mode::Never : Mode::Off;
    const Mode metaEnd = c.Meta == Mode::Never ? Mode::Never : Mode::Off;
    EXPECT_EQ(LastMode(p.Output(), Paste), pasteEnd);
    EXPECT_EQ(LastMode(p.Output(), MetaEscape), metaEnd);
  }
}

// A text one byte too large: the load fails, and a key ends the program.
std::string TooLarge() {
  return std::string(65519, 'k');
}

TEST(ModesScreen, EveryWayOutTurnsThemOff) {
  struct {
    const char* Name;
    std::string Text;
    std::function<void(PtyProgram&)> End;
    int Exit;
  } cases[] = {
      {"normal end", ThreeLines, [](PtyProgram& p) { p.Keys("<Esc>"); }, 0},
      {"load error", TooLarge(), [](PtyProgram& p) { p.Send("q"); }, 1},
      {"SIGTERM", ThreeLines, [](PtyProgram& p) { p.Signal(SIGTERM); }, 128 + SIGTERM},
      {"crash", ThreeLines, [](PtyProgram& p) { p.Signal(SIGSEGV); }, 128 + SIGSEGV},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", c.Text}}));
    ASSERT_TRUE(p.Started());
    ASSERT_TRUE(p.WaitFor([&] {
      return LastMode(p.Output(), Paste) == Mode::On &&
             LastMode(p.Output(), MetaEscape) == Mode::On;
    }));
    ASSERT_TRUE(p.Settle());
    c.End(p);
    EXPECT_EQ(p.WaitExit(), c.Exit);
    EXPECT_EQ(LastMode(p.Output(), Paste), Mode::Off);
    EXPECT_EQ(LastMode(p.Output(), MetaEscape), Mode::Off);
    EXPECT_TRUE(p.LineModes());
  }
}

TEST(ModesScreen, AStopGivesThemBackAndContinuingTakesThemAgain) {
  PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", ThreeLines}}));
  ASSERT_TRUE(WaitForLegend(p, 53, Legend)) << p.Stderr();
  ASSERT_TRUE(p.Signal(SIGTSTP));
  ASSERT_TRUE(p.WaitStopped());
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(LastMode(p.Output(), Paste), Mode::Off);
  EXPECT_EQ(LastMode(p.Output(), MetaEscape), Mode::Off);
  ASSERT_TRUE(p.Signal(SIGCONT));
  EXPECT_TRUE(p.WaitFor([&] {
    return LastMode(p.Output(), Paste) == Mode::On && LastMode(p.Output(), MetaEscape) == Mode::On;
  }));
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(LastMode(p.Output(), Paste), Mode::Off);
}

}  // namespace
