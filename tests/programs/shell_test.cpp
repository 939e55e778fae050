// What the shell does alike under either program's profile: the message row
// with the legend, the status row and the text at start-up, the closing
// message at the end, and the largest file it loads.
#include "shell/shell.h"

#include <set>
#include <string>

#include "shell/bindings.h"
#include "tests/programs/program_fixture.h"

namespace {

constexpr std::string_view Text = "Run 1\r\nHands 1000\r\nNet +12.5\x1A";

// A text of short lines, exactly n bytes long.
std::string TextOfSize(size_t n) {
  std::string s;
  while (s.size() + 62 <= n) s += std::string(60, 'a' + s.size() / 62 % 26) + "\r\n";
  s += std::string(n - s.size(), 'z');
  return s;
}

using ShellTest = ProgramTest;

TEST_F(ShellTest, StartScreenAndClosingMessage) {
  for (const Program& program : Programs) {
    SCOPED_TRACE(program.File);
    RestartWith(program.File, Text);
    Type({"<Esc>"});
    EXPECT_EQ(program.Run(), 0);

    const Snapshot& s = Before(0);
    const uint8_t left = program.LegendCol - 1;  // the columns before the legend
    EXPECT_EQ(s.Row(1, program.LegendCol, 80), program.Legend);
    EXPECT_EQ(CellsNotIn(s, 1, program.LegendCol, 80, 0x1E), "");
    EXPECT_EQ(s.Row(1, 1, left), std::string(left, ' '));
    EXPECT_EQ(CellsNotIn(s, 1, 1, left, 0x1F), "");
    EXPECT_EQ(CellsNotIn(s, 2, 1, 80, 0x2F), "");
    EXPECT_EQ(s.Row(4, 1, 11), "Hands 1000 ");
    for (uint8_t row = 3; row <= 25; ++row) EXPECT_EQ(CellsNotIn(s, row, 1, 80, 0x1B), "") << row;

    const std::string closing(program.Closing);
    EXPECT_EQ(Row(1, 1, left), closing + std::string(left - closing.size(), ' '));
    EXPECT_EQ(Row(1, program.LegendCol, 80), program.Legend);
    EXPECT_EQ(CellsNotIn(1, 1, left, 0x1F), "");
    EXPECT_EQ(CursorCol(), closing.size() + 2);
    EXPECT_EQ(CursorRow(), 1);
  }
}

TEST_F(ShellTest, LargestFileLoadsAndOneByteMoreIsRefused) {
  for (const Program& program : Programs) {
    SCOPED_TRACE(program.File);
    RestartWith(program.File, TextOfSize(65518));
    Type({"<Esc>"});
    EXPECT_EQ(program.Run(), 0);
    EXPECT_EQ(Before(0).Row(3, 1, 3), "aaa");

    RestartWith(program.File, TextOfSize(65519));
    Type({"<F2>"});
    EXPECT_EQ(program.Run(), 1);
    const Snapshot& s = Before(0);
    const std::string message(program.TooLarge), hint(program.TooLargeHint);
    const uint8_t messageEnd = static_cast<uint8_t>(26 + message.size());
    const uint8_t hintEnd = static_cast<uint8_t>(26 + hint.size());
    EXPECT_EQ(s.Row(12, 27, messageEnd + 1), message + " ");
    EXPECT_EQ(s.Row(13, 27, hintEnd + 1), hint + " ");
    EXPECT_EQ(CellsNotIn(s, 12, 27, messageEnd, 0x1B), "");
    EXPECT_EQ(CellsNotIn(s, 13, 27, hintEnd, 0x1B), "");
    EXPECT_EQ(s.Row(1), std::string(80, ' '));  // nothing else was drawn
    EXPECT_EQ(CellsNotIn(s, 1, 1, 80, 0x07), "");
    EXPECT_EQ(s.Shape, CursorShape::Hidden);
    EXPECT_EQ(BatchesLeft(), 0u);  // one key read, the F2 did not save
    EXPECT_EQ(ReadFile(program.File).size(), 65519u);
    EXPECT_EQ(Files(), std::set<std::string>{program.File});
  }
}

// While the terminal is too small only the ways out reach the editor, whole
// sequences of them; outside the editor every key is the program's.
TEST_F(ShellTest, KeysWhileTooSmallAreTheWaysOut) {
  AddExitBindings();
  const struct {
    const char* Name;
    std::vector<KeyCode> Keys;
    bool Editing;
    HeldKeys Verdict;
  } cases[] = {
      {"Esc", {KeyEsc}, true, HeldKeys::Take},
      {"Alt-F2", {KeyAltF2}, true, HeldKeys::Take},
      {"Ctrl-F2", {KeyCtrlF2}, true, HeldKeys::Take},
      {"Ctrl-Break", {0}, true, HeldKeys::Take},
      {"Ctrl-K, its second key to come", {CtrlKey('K')}, true, HeldKeys::Wait},
      {"Ctrl-K Ctrl-Q", {CtrlKey('K'), CtrlKey('Q')}, true, HeldKeys::Take},
      {"Ctrl-K Q", {CtrlKey('K'), 'Q'}, true, HeldKeys::Take},
      {"Ctrl-K Ctrl-X", {CtrlKey('K'), CtrlKey('X')}, true, HeldKeys::Take},
      {"Ctrl-K Ctrl-S saves but stays", {CtrlKey('K'), CtrlKey('S')}, true, HeldKeys::Drop},
      {"F2", {KeyF2}, true, HeldKeys::Drop},
      {"a letter", {'a'}, true, HeldKeys::Drop},
      {"Ctrl-Q Ctrl-F", {CtrlKey('Q'), CtrlKey('F')}, true, HeldKeys::Drop},
      {"a paste", {KeyPaste}, true, HeldKeys::Drop},
      {"a letter for a question", {'y'}, false, HeldKeys::Take},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Shell.Editing = c.Editing;
    EXPECT_EQ(JudgeKeysWhileTooSmall(c.Keys.data(), c.Keys.size()), c.Verdict);
  }
  Shell.Editing = false;
}

}  // namespace
