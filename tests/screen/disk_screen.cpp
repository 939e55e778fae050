// A save over an Input.dat that another program changed asks first, in the
// real binary on both terminal descriptions.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/screen/autoedit_pty.h"

namespace {

// Plays the other program itself: it types an edit, rewrites Input.dat under the running editor,
// then answers the save's question first with n, then with y. The second save relies on the first
// having left the edit in place.
const std::string Old = "T24HS\r\n935HS\r\n846HS\x1A";
const std::string Edited = "QT24HS\r\n935HS\r\n846HS\x1A";
const std::string Other = "written meanwhile\r\n\x1A";
constexpr const char* Legend = "F1 Help   F2 Save   ESC Quit";
constexpr const char* Changed = "Input.dat changed on disk. Overwrite it?";

TEST(DiskScreen, ASaveOverAChangedFileAsksFirst) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", Old}}, term));
    ASSERT_TRUE(p.Started() && WaitForLegend(p, 53, Legend)) << p.Text(1) << p.Stderr();
    p.Send("Q");
    ASSERT_TRUE(p.WaitText(3, 1, "QT24HS"));
    // The temporary stream closes at the end of this statement, so the new bytes are in the file
    // before F2 is sent.
    std::ofstream(p.Directory() + "/Input.dat", std::ios::binary) << Other;

    p.Keys("<F2>");
    ASSERT_TRUE(p.WaitText(1, 1, Changed)) << p.Text(1);
    EXPECT_EQ(ColumnsNotIn(p, 1, 1, 52, 0x1F), "");
    EXPECT_EQ(p.Text(1, 53, 80), Legend);
    EXPECT_EQ(p.CursorRow(), 1);
    // The question fills columns 1 to 40; one blank follows, then the cursor.
    EXPECT_EQ(p.CursorCol(), 42);
    p.Send("n");
    ASSERT_TRUE(p.WaitFor([&] { return p.Text(1, 1, 52) == std::string(52, ' '); }));
    EXPECT_EQ(p.CursorRow(), 3);
    EXPECT_EQ(p.CursorCol(), 2);
    EXPECT_EQ(p.FileContent("Input.dat"), Other);

    // Declining settles nothing for later: the next save must ask again.
    p.Keys("<F2>");
    ASSERT_TRUE(p.WaitText(1, 1, Changed)) << p.Text(1);
    p.Send("y");
    ASSERT_TRUE(p.WaitText(1, 1, "File saved - Hit any key")) << p.Text(1);
    EXPECT_EQ(p.FileContent("Input.dat"), Edited);
    // The backup is the file just replaced, not the text loaded at the start.
    EXPECT_EQ(p.FileContent("Input.BAK"), Other);
    p.Send("x");
    p.Keys("<Esc>");  // saved: no question
    EXPECT_EQ(p.WaitExit(), 0);
  }
}

}  // namespace
