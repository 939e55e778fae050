// Go to line and the check of the Auto File's lines through the real
// binaries in a pseudo-terminal, under the xterm and tmux terminal
// descriptions: the question, the move, the refusal, the line check's words
// in the message colours with the cursor on the fault.
#include <gtest/gtest.h>

#include <string>

#include "tests/screen/autoedit_pty.h"

namespace {

constexpr const char* AutoLegend = "F1 Help   F2 Save   ESC Quit";
constexpr const char* ViewLegend = "F1 Help   ESC Quit";
const std::string Input = "T24HS\r\n935HS\r\n84 6HS\r\n846HQ\r\n\r\n\x1A";

TEST(LinesScreen, AutoEditGoesToALineAndChecksTheLines) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", Input}}, term));
    ASSERT_TRUE(p.Started() && WaitForLegend(p, 53, AutoLegend)) << p.Text(1) << p.Stderr();
    p.Keys("^Q^I");
    ASSERT_TRUE(p.WaitText(1, 1, "Go to line: ")) << p.Text(1);
    p.Send("4:3");
    ASSERT_TRUE(p.WaitText(1, 1, "Go to line: 4:3"));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(ColumnsNotIn(p, 1, 1, 52, 0x1F), "");
    EXPECT_EQ(p.Text(1, 53, 80), AutoLegend);
    EXPECT_EQ(p.CursorCol(), 16);
    p.Keys("<Enter>");
    ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 6 && p.CursorCol() == 3; }));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.Text(2, 1, 9), " Line: 4 ");

    p.Keys("^Q^I");
    ASSERT_TRUE(p.WaitText(1, 1, "Go to line: "));
    p.Send("four");
    p.Keys("<Enter>");
    ASSERT_TRUE(p.WaitText(1, 1, "Not a line number"));
    p.Send("x");  // read, and typed nowhere
    ASSERT_TRUE(p.WaitFor([&] { return p.Text(1, 1, 17) == std::string(17, ' '); }));

    // From line 4 column 3 the next fault is the action Q; then round to line 3.
    p.Keys("^Q^N");
    ASSERT_TRUE(p.WaitText(1, 1, "Line 4: Q is not an action (H hit, S stand)")) << p.Text(1);
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(ColumnsNotIn(p, 1, 1, 52, 0x1F), "");
    EXPECT_EQ(p.Text(1, 53, 80), AutoLegend);
    EXPECT_EQ(p.CursorRow(), 6);
    EXPECT_EQ(p.CursorCol(), 5);
    EXPECT_TRUE(p.CursorVisible());
    p.Send("x");
    ASSERT_TRUE(p.WaitFor([&] { return p.Text(1, 1, 10) == std::string(10, ' '); }));
    p.Keys("^Qn");
    ASSERT_TRUE(p.WaitText(1, 1, "Line 3: the up-card is a blank, not T or a digit"));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.CursorRow(), 5);
    EXPECT_EQ(p.CursorCol(), 3);
    p.Send("x");
    ASSERT_TRUE(p.WaitFor([&] { return p.Text(1, 1, 10) == std::string(10, ' '); }));

    // Mended, every line follows the format.
    p.Keys("<Del>");
    p.Keys("<Down><Right><Right><Del>");
    p.Send("S");
    p.Keys("^Q^N");
    ASSERT_TRUE(p.WaitText(1, 1, "All 4 lines follow the Auto File format")) << p.Text(1);
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(ColumnsNotIn(p, 1, 1, 52, 0x1F), "");
    p.Send("x");
    ASSERT_TRUE(p.WaitFor([&] { return p.Text(1, 1, 10) == std::string(10, ' '); }));
    p.Keys("<C-F2>");
    ASSERT_TRUE(p.WaitText(1, 1, "File saved - Hit any key"));
    p.Send("x");
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_EQ(p.FileContent("Input.dat"), "T24HS\r\n935HS\r\n846HS\r\n846HS\r\n\r\n\x1A");
  }
}

TEST(LinesScreen, ResultViewGoesToALineAndWritesNothing) {
  std::string results;
  for (int i = 1; i <= 60; ++i) results += "Run " + std::to_string(i) + "\r\n";
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    PtyProgram p(ProgramOptions("resultview", {{"Results.sim", results}}, term));
    ASSERT_TRUE(p.Started() && WaitForLegend(p, 63, ViewLegend)) << p.Text(1) << p.Stderr();
    p.Keys("^Q^I");
    ASSERT_TRUE(p.WaitText(1, 1, "Go to line: ")) << p.Text(1);
    p.Send("40");
    p.Keys("<Enter>");
    // Below the window: line 40 comes onto the bottom row.
    ASSERT_TRUE(p.WaitText(25, 1, "Run 40"));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.Text(3, 1, 6), "Run 18");
    EXPECT_EQ(p.CursorRow(), 25);
    EXPECT_EQ(p.CursorCol(), 1);
    EXPECT_EQ(p.Text(2, 1, 10), " Line: 40 ");
    p.Keys("^Q^I");
    ASSERT_TRUE(p.WaitText(1, 1, "Go to line: "));
    p.Send("9999");  // past the last line: the last
    p.Keys("<Enter>");
    ASSERT_TRUE(p.WaitText(2, 1, " Line: 61 "));
    p.Keys("<Esc>");
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_EQ(p.FileContent("Results.sim"), results);
  }
}

}  // namespace
