// The block through the real binaries in a pseudo-terminal, under the xterm
// and tmux terminal descriptions: its colours, a line copied, moved and
// deleted, and in resultview the marking keys on a text that never changes.
#include <gtest/gtest.h>

#include <string>

#include "tests/screen/autoedit_pty.h"

namespace {

constexpr const char* AutoLegend = "F1 Help   F2 Save   ESC Quit";
constexpr const char* ViewLegend = "F1 Help   ESC Quit";
constexpr int TextLook = 0x1B, BlockLook = 0x31;  // light cyan on blue, and swapped
const std::string Input = "T24HS\r\n935HS\r\n846HS\x1A";

TEST(BlockScreen, ALineMarkedCopiedMovedAndDeleted) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", Input}}, term));
    ASSERT_TRUE(p.Started() && WaitForLegend(p, 53, AutoLegend)) << p.Text(1) << p.Stderr();
    p.Keys("^KL");
    ASSERT_TRUE(p.WaitFor([&] { return AttrAt(p, 3, 1) == BlockLook; }));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(ColumnsNotIn(p, 3, 1, 5, BlockLook), "");
    EXPECT_EQ(ColumnsNotIn(p, 3, 6, 80, TextLook), "");
    EXPECT_EQ(ColumnsNotIn(p, 4, 1, 80, TextLook), "");

    p.Keys("<Down><Down>^KC");  // the copy goes in above line 3 and becomes the block
    ASSERT_TRUE(p.WaitText(5, 1, "T24HS"));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.Text(6, 1, 6), "846HS ");
    EXPECT_EQ(ColumnsNotIn(p, 3, 1, 80, TextLook), "");
    EXPECT_EQ(ColumnsNotIn(p, 5, 1, 5, BlockLook), "");
    EXPECT_EQ(p.CursorRow(), 5);
    EXPECT_EQ(p.CursorCol(), 1);

    p.Keys("<Up>^KL^QR^KV");  // 935HS to the top
    ASSERT_TRUE(p.WaitText(3, 1, "935HS"));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.Text(4, 1, 5), "T24HS");
    EXPECT_EQ(p.Text(5, 1, 5), "T24HS");
    EXPECT_EQ(ColumnsNotIn(p, 3, 1, 5, BlockLook), "");

    p.Keys("^KY");
    ASSERT_TRUE(p.WaitText(3, 1, "T24HS"));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.Text(5, 1, 6), "846HS ");
    EXPECT_EQ(p.Text(6, 1, 6), "      ");
    for (int row = 3; row <= 5; ++row) EXPECT_EQ(ColumnsNotIn(p, row, 1, 80, TextLook), "");
    p.Keys("<F2>");
    ASSERT_TRUE(p.WaitText(1, 1, "File saved - Hit any key"));
    p.Keys("<Esc><Esc>");
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_EQ(p.FileContent("Input.dat"), "T24HS\r\nT24HS\r\n846HS\x1A");
  }
}

TEST(BlockScreen, ResultViewMarksAndGoesToTheBlockButChangesNothing) {
  const std::string results = "Run 1\r\nhands 100\r\nwon 48\r\n";
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    PtyProgram p(ProgramOptions("resultview", {{"Results.sim", results}}, term));
    ASSERT_TRUE(p.Started() && WaitForLegend(p, 63, ViewLegend)) << p.Text(1) << p.Stderr();
    p.Keys("<Down><Right>^KB<Down><Right>^KK");
    ASSERT_TRUE(p.WaitFor([&] { return AttrAt(p, 4, 2) == BlockLook; }));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(ColumnsNotIn(p, 4, 2, 9, BlockLook), "");
    EXPECT_EQ(ColumnsNotIn(p, 5, 1, 2, BlockLook), "");
    EXPECT_EQ(ColumnsNotIn(p, 5, 3, 80, TextLook), "");
    p.Keys("^KC^KV^KY^QB");  // the editing keys are not bound here
    ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 4 && p.CursorCol() == 2; }));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.Text(4, 1, 9), "hands 100");
    EXPECT_EQ(p.Text(5, 1, 6), "won 48");
    p.Keys("^QK");
    ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 5 && p.CursorCol() == 3; }));
    p.Keys("^KH");
    ASSERT_TRUE(p.WaitFor([&] { return AttrAt(p, 4, 2) == TextLook; }));
    p.Keys("<Esc>");
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_EQ(p.Files(), std::vector<std::string>{"Results.sim"});
    EXPECT_EQ(p.FileContent("Results.sim"), results);
  }
}

// Ctrl-K W: the block in the terminal's own clipboard string, base64 of its
// UTF-8 text with line feeds; where the description has no such string, a
// message says so. Each message stands until a key, which does nothing else.
TEST(BlockScreen, CtrlKWSendsTheBlockToTheClipboard) {
  const std::string input = "T24HS\r\n935H\x82\r\n846HS\x1A";  // \x82 is é
  const struct {
    const char* Program;
    const char* File;
    int LegendCol;
    const char* Legend;
  } programs[] = {{"autoedit", "Input.dat", 53, AutoLegend},
                  {"resultview", "Results.sim", 63, ViewLegend}};
  for (const auto& program : programs) {
    for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color"}) {
      SCOPED_TRACE(std::string(program.Program) + " " + term);
      const bool hasClipboard = std::string(term) != "screen-256color";
      PtyProgram p(ProgramOptions(program.Program, {{program.File, input}}, term));
      ASSERT_TRUE(p.Started() && WaitForLegend(p, program.LegendCol, program.Legend))
          << p.Text(1) << p.Stderr();
      p.Keys("^KW");  // no block yet: nothing happens
      p.Keys("<Down>^KB<Down>^KK^K^W");
      const char* message =
          hasClipboard ? "Block sent to the clipboard" : "This terminal gives no clipboard";
      ASSERT_TRUE(p.WaitText(1, 1, message)) << p.Text(1);
      ASSERT_TRUE(p.Settle());
      // base64 of "935H\xC3\xA9\n": the line, é in UTF-8, and its line end.
      const std::string osc = "\x1b]52;c;OTM1SMOpCg==\x07";
      EXPECT_EQ(p.Output().find(osc) != std::string::npos, hasClipboard)
          << p.Output().substr(std::min(p.Output().size(), p.Output().find("\x1b]52")), 40);
      EXPECT_EQ(p.Output().find("\x1b]52;"), p.Output().rfind("\x1b]52;"));
      p.Keys("x");
      ASSERT_TRUE(p.WaitFor([&] { return p.Text(1, 1, 20) == std::string(20, ' '); }));
      ASSERT_TRUE(p.Settle());
      EXPECT_EQ(p.Text(4, 1, 5), "935H\xC3\xA9");
      EXPECT_EQ(p.Text(5, 1, 6), "846HS ");
      p.Keys("<Esc>");
      EXPECT_EQ(p.WaitExit(), 0);
      EXPECT_EQ(p.FileContent(program.File), input);
      EXPECT_EQ(p.Files(), std::vector<std::string>{program.File});
    }
  }
}

}  // namespace
