// Find through the real binaries in a pseudo-terminal, under the xterm and
// tmux terminal descriptions: the question on the message row, a match, the
// repeat, a text not found, and a match that scrolls the window sideways.
#include <gtest/gtest.h>

#include <string>

#include "tests/screen/autoedit_pty.h"

namespace {

constexpr const char* AutoLegend = "F1 Help   F2 Save   ESC Quit";
constexpr const char* ViewLegend = "F1 Help   ESC Quit";
const std::string Input = "T24HS\r\n935HS\r\n846HS 935hs\x1A";

TEST(FindScreen, AutoEditAsksFindsRepeatsAndSaysWhatIsNotThere) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", Input}}, term));
    ASSERT_TRUE(p.Started() && WaitForLegend(p, 53, AutoLegend)) << p.Text(1) << p.Stderr();
    p.Keys("^Q^F");
    ASSERT_TRUE(p.WaitText(1, 1, "Find: ")) << p.Text(1);
    p.Send("935HS");
    ASSERT_TRUE(p.WaitText(1, 1, "Find: 935HS"));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.Text(1, 53, 80), AutoLegend);
    EXPECT_EQ(ColumnsNotIn(p, 1, 53, 80, 0x1E), "");
    EXPECT_EQ(ColumnsNotIn(p, 1, 1, 52, 0x1F), "");
    EXPECT_EQ(p.CursorRow(), 1);
    EXPECT_EQ(p.CursorCol(), 12);
    EXPECT_TRUE(p.CursorVisible());

    p.Keys("<Enter>");
    ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 4 && p.CursorCol() == 1; }));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.Text(1, 1, 52), std::string(52, ' '));
    EXPECT_EQ(p.Text(2, 1, 9), " Line: 2 ");
    p.Keys("^L");  // the next one, in the other case
    ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 5 && p.CursorCol() == 7; }));
    p.Keys("^L");  // round to the top and on to the first again
    ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 4 && p.CursorCol() == 1; }));

    p.Keys("^Q^F");
    ASSERT_TRUE(p.WaitText(1, 1, "Find: "));
    p.Send("H7");
    p.Keys("<Enter>");
    ASSERT_TRUE(p.WaitText(1, 1, "Not found: H7"));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(ColumnsNotIn(p, 1, 1, 52, 0x1F), "");
    EXPECT_EQ(p.Text(1, 53, 80), AutoLegend);
    p.Send("x");  // read, and typed nowhere
    ASSERT_TRUE(p.WaitFor([&] { return p.Text(1, 1, 13) == std::string(13, ' '); }));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.Text(4, 1, 6), "935HS ");
    EXPECT_EQ(p.CursorRow(), 4);
    EXPECT_EQ(p.CursorCol(), 1);
    p.Keys("<Esc>");  // nothing changed, so nothing is asked
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_EQ(p.FileContent("Input.dat"), Input);
  }
}

// Ctrl-L with nothing searched for yet asks; a typed é finds É.
TEST(FindScreen, ResultViewFindsPastColumn80AndAccentedLetters) {
  const std::string results = "Run 1\r\n" + std::string(90, '.') + " CAF\x90 NET\r\nend";
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    PtyProgram p(ProgramOptions("resultview", {{"Results.sim", results}}, term));
    ASSERT_TRUE(p.Started() && WaitForLegend(p, 63, ViewLegend)) << p.Text(1) << p.Stderr();
    p.Keys("^L");
    ASSERT_TRUE(p.WaitText(1, 1, "Find: ")) << p.Text(1);
    p.Send("caf\xC3\xA9 net");  // UTF-8 é
    ASSERT_TRUE(p.WaitText(1, 1, "Find: café net"));
    p.Keys("<Enter>");
    ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 4; }));
    ASSERT_TRUE(p.Settle());
    // The match, columns 92 to 99, ends in the window's last column.
    EXPECT_EQ(p.CursorCol(), 92 - 19);
    EXPECT_EQ(p.Text(4, 73, 80), "CAFÉ NET");
    EXPECT_EQ(p.Text(1, 63, 80), ViewLegend);
    p.Keys("<Esc>");
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_EQ(p.FileContent("Results.sim"), results);
  }
}

}  // namespace
