// Find and replace through autoedit in a pseudo-terminal, under the xterm
// and tmux terminal descriptions: the two questions, each match shown in
// the block's colours with the question, Y, N and A, and the count.
#include <gtest/gtest.h>

#include <string>

#include "tests/screen/autoedit_pty.h"

namespace {

constexpr const char* Legend = "F1 Help   F2 Save   ESC Quit";
constexpr int BlockLook = 0x31;
constexpr const char* Question = "Replace? (Y)es (N)o (A)ll Esc";

TEST(ReplaceScreen, ThreeMatchesAnsweredYesNoAll) {
  const std::string input = "T24HS\r\n935HS\r\nt63hs\x1A";
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", input}}, term));
    ASSERT_TRUE(p.Started() && WaitForLegend(p, 53, Legend)) << p.Text(1) << p.Stderr();
    p.Keys("^Q^A");
    ASSERT_TRUE(p.WaitText(1, 1, "Find: ")) << p.Text(1);
    p.Send("hs");
    p.Keys("<Enter>");
    ASSERT_TRUE(p.WaitText(1, 1, "Replace with: "));
    p.Send("HHS");
    p.Keys("<Enter>");
    const struct {
      int Row, Col;
      const char* Answer;
    } matches[] = {{3, 4, "y"}, {4, 4, "N"}, {5, 4, "a"}};
    for (const auto& m : matches) {
      SCOPED_TRACE(m.Row);
      ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == m.Row && p.Text(1, 1, 29) == Question; }))
          << p.Text(1);
      ASSERT_TRUE(p.Settle());
      EXPECT_EQ(p.CursorCol(), m.Col);
      EXPECT_EQ(ColumnsNotIn(p, m.Row, m.Col, m.Col + 1, BlockLook), "");
      EXPECT_EQ(p.Text(1, 53, 80), Legend);
      p.Send(m.Answer);
    }
    ASSERT_TRUE(p.WaitText(1, 1, "2 replaced"));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.Text(3, 1, 7), "T24HHS ");
    EXPECT_EQ(p.Text(4, 1, 6), "935HS ");
    EXPECT_EQ(p.Text(5, 1, 7), "t63HHS ");
    EXPECT_EQ(ColumnsNotIn(p, 5, 1, 80, 0x1B), "");
    p.Send("x");  // read, and typed nowhere
    ASSERT_TRUE(p.WaitFor([&] { return p.Text(1, 1, 10) == std::string(10, ' '); }));
    p.Keys("^U");  // the All
    ASSERT_TRUE(p.WaitText(5, 1, "t63hs "));
    p.Keys("<F2>");
    ASSERT_TRUE(p.WaitText(1, 1, "File saved - Hit any key"));
    p.Keys("<Esc><Esc>");
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_EQ(p.FileContent("Input.dat"), "T24HHS\r\n935HS\r\nt63hs\x1A");
  }
}

}  // namespace
