// Go to line in both programs on the fake screen: what the answer may be,
// the question on the message row, the move, an answer that is no line
// number, and Esc.
#include "shell/go_to_line.h"

#include <string>

#include "tests/programs/program_fixture.h"

namespace {

constexpr std::string_view Text = "one\r\ntwo\r\nthree\r\nfour\r\nfive\x1A";

TEST(ReadLinePlace, NumbersWithAnOptionalColumn) {
  // A missing column reads as 1, leading zeros stay decimal (007:010 is 7 and 10), and numbers too
  // big for int32_t stop at INT32_MAX. A refused entry is expected to leave both results 0.
  const struct {
    const char* Entry;
    bool Read;
    int32_t Line, Col;
  } cases[] = {
      {"12", true, 12, 1},
      {"12:7", true, 12, 7},
      {"  3 ", true, 3, 1},
      {"007:010", true, 7, 10},
      {"99999999999999999999", true, INT32_MAX, 1},
      {"1:99999999999", true, 1, INT32_MAX},
      {"", false, 0, 0},
      {"   ", false, 0, 0},
      {"0", false, 0, 0},
      {"4:0", false, 0, 0},
      {"-3", false, 0, 0},
      {"+3", false, 0, 0},
      {"3x", false, 0, 0},
      {"x3", false, 0, 0},
      {"3:", false, 0, 0},
      {":3", false, 0, 0},
      {"3 :4", false, 0, 0},
      {"3:4:5", false, 0, 0},
      {"3.5", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Entry);
    int32_t line = 0, col = 0;
    EXPECT_EQ(ReadLinePlace(c.Entry, line, col), c.Read);
    EXPECT_EQ(line, c.Line);
    EXPECT_EQ(col, c.Col);
  }
}

using GoToLineTest = ProgramRunTest;

TEST_F(GoToLineTest, AsksThenGoesToTheLineAndColumn) {
  for (const Program& program : Programs) {
    SCOPED_TRACE(program.File);
    // Ctrl-Q and I in either form, Tab being Ctrl-I.
    RunOn(program, Text, {"^Q^I", "4", "<Enter>", "^Qi2:3<Enter>", "^Q<Tab>99<Enter>", "<Esc>"});
    const Snapshot& asking = Before(1);
    EXPECT_EQ(asking.Row(1), MessageRowOf(program, "Go to line: "));
    EXPECT_EQ(CellsNotIn(asking, 1, 1, program.LegendCol - 1, 0x1F), "");
    EXPECT_EQ(CellsNotIn(asking, 1, program.LegendCol, 80, 0x1E), "");
    // The question takes columns 1 to 12, so typing starts in column 13.
    EXPECT_EQ(asking.CursorCol, 13);
    EXPECT_EQ(asking.CursorRow, 1);
    EXPECT_EQ(Before(2).Row(1), MessageRowOf(program, "Go to line: 4"));

    const struct {
      size_t Batch;
      uint8_t Row, Col;
      const char* Status;
    } stops[] = {{3, 6, 1, " Line: 4 "}, {4, 4, 3, " Line: 2 "}, {5, 7, 1, " Line: 5 "}};
    for (const auto& stop : stops) {
      SCOPED_TRACE(stop.Batch);
      const Snapshot& s = Before(stop.Batch);
      EXPECT_EQ(s.Row(1), MessageRowOf(program, ""));
      EXPECT_EQ(s.CursorRow, stop.Row);
      EXPECT_EQ(s.CursorCol, stop.Col);
      EXPECT_EQ(s.Row(2, 1, 9), stop.Status);
    }
    EXPECT_EQ(ReadFile(program.File), Text);
  }
}

TEST_F(GoToLineTest, NoLineNumberIsSaidUntilAKeyAndEscCancels) {
  for (const Program& program : Programs) {
    SCOPED_TRACE(program.File);
    RunOn(program, Text, {"<Down>", "^Q^I3x<Enter>", "y", "^Q^I4", "<Esc>", "<Esc>"});
    const Snapshot& message = Before(2);
    EXPECT_EQ(message.Row(1), MessageRowOf(program, "Not a line number"));
    EXPECT_EQ(CellsNotIn(message, 1, 1, program.LegendCol - 1, 0x1F), "");
    // Batch 3 comes after the y, batch 5 after the Esc that drops the unfinished 4. SameCells
    // ignores the cursor, so its place is checked separately.
    for (size_t batch : {3, 5}) {
      SCOPED_TRACE(batch);
      const Snapshot& after = Before(batch);
      EXPECT_TRUE(SameCells(after, Before(1)));  // the y typed nothing, Esc moved nothing
      EXPECT_EQ(after.CursorRow, 4);
      EXPECT_EQ(after.CursorCol, 1);
    }
    EXPECT_EQ(BatchesLeft(), 0u);  // nothing changed, so Esc asked nothing
    EXPECT_EQ(ReadFile(program.File), Text);
  }
}

}  // namespace
