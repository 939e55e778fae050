// Resizing the terminal under the programs: editing, viewing, the quit
// question and the help window follow the new size; a terminal too small
// for the layout shows a notice until it is large enough again.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "tests/screen/autoedit_pty.h"

namespace {

constexpr const char* EditLegend = "F1 Help   F2 Save   ESC Quit";
constexpr const char* ViewLegend = "F1 Help   ESC Quit";
constexpr int TextAttr = 0x1B, StatusAttr = 0x2F, MessageAttr = 0x1F, LegendAttr = 0x1E;

// Lines "Line 01" to "Line <n>", each followed by CR LF but the last.
std::string Numbered(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "Line %02d", i);
    s += line;
    if (i < n) s += "\r\n";
  }
  return s;
}

std::string LineText(int i) {
  char line[16];
  std::snprintf(line, sizeof line, "Line %02d", i);
  return line;
}

// Line 23 with "Z" typed after its fourth character, on the bottom row of
// the usual 25-row screen, the cursor behind the Z.
const std::string Forty = Numbered(40) + "\x1A";
std::string FortyEdited() {
  std::string s = Numbered(40) + "\x1A";
  s.insert(s.find("Line 23") + 4, "Z");
  return s;
}

void EditLine23(PtyProgram& p) {
  for (int i = 1; i < 23; ++i) p.Keys("<Down>");
  for (int i = 0; i < 4; ++i) p.Keys("<Right>");
  p.Send("Z");
}

// The layout at the terminal's size: the message row with the legend ending
// in column 80, the status bar and the text rows spanning the width; ""
// when it holds, else what is wrong.
std::string LayoutFaults(const PtyProgram& p, int rows, int cols, int legendCol) {
  std::string faults = ColumnsNotIn(p, 1, 1, legendCol - 1, MessageAttr) +
                       ColumnsNotIn(p, 1, legendCol, 80, LegendAttr) +
                       ColumnsNotIn(p, 1, 81, cols, MessageAttr) +
                       ColumnsNotIn(p, 2, 1, cols, StatusAttr);
  for (int row = 3; row <= rows; ++row) faults += ColumnsNotIn(p, row, 1, cols, TextAttr);
  return faults;
}

PtyOptions AutoEdit(const std::string& text) {
  return ProgramOptions("autoedit", {{"Input.dat", text}});
}

TEST(ResizeScreen, EditingFollowsShrinkingAndGrowing) {
  PtyProgram p(AutoEdit(Forty));
  ASSERT_TRUE(WaitForLegend(p, 53, EditLegend)) << p.Stderr();
  EditLine23(p);
  ASSERT_TRUE(p.WaitText(25, 1, "LineZ 23") && p.Settle());

  // One row less: line 23 stays on the bottom row, the window scrolls by one.
  p.Resize(24, 80);
  ASSERT_TRUE(p.WaitText(24, 1, "LineZ 23")) << p.Text(24);
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(p.Text(3, 1, 7), LineText(2));
  EXPECT_EQ(p.CursorRow(), 24);
  EXPECT_EQ(p.CursorCol(), 6);
  EXPECT_EQ(LayoutFaults(p, 24, 80, 53), "");

  // Larger: the window keeps its top line and shows more of the text.
  p.Resize(30, 100);
  ASSERT_TRUE(p.WaitText(30, 1, LineText(29))) << p.Text(30);
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(p.Text(3, 1, 7), LineText(2));
  EXPECT_EQ(p.Text(1, 53, 80), EditLegend);
  EXPECT_EQ(p.Text(2, 1, 10), " Line: 23 ");
  EXPECT_EQ(LayoutFaults(p, 30, 100, 53), "");
  EXPECT_EQ(p.CursorRow(), 24);
  EXPECT_EQ(p.CursorCol(), 6);

  // Typing goes on where the cursor was; the text is only what was typed.
  p.Send("Y");
  p.Keys("<F2>");
  ASSERT_TRUE(p.WaitText(1, 1, "File saved - Hit any key"));
  p.Send(" ");
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  std::string expected = FortyEdited();
  expected.insert(expected.find("LineZ") + 5, "Y");
  EXPECT_EQ(p.FileContent("Input.dat"), expected);
}

TEST(ResizeScreen, ViewingFollowsTheNewSize) {
  PtyProgram p(ProgramOptions("resultview", {{"Results.sim", Forty}}));
  ASSERT_TRUE(WaitForLegend(p, 63, ViewLegend)) << p.Stderr();
  for (int i = 1; i < 23; ++i) p.Keys("<Down>");
  p.Keys("<End>");
  ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 25 && p.CursorCol() == 8; }));

  p.Resize(40, 120);
  ASSERT_TRUE(p.WaitText(40, 1, LineText(38))) << p.Text(40);
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(p.Text(1, 63, 80), ViewLegend);
  EXPECT_EQ(LayoutFaults(p, 40, 120, 63), "");
  EXPECT_EQ(p.CursorRow(), 25);
  EXPECT_EQ(p.CursorCol(), 8);

  p.Resize(24, 81);
  ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 24; }));
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(p.Text(24, 1, 7), LineText(23));
  EXPECT_EQ(LayoutFaults(p, 24, 81, 63), "");
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(p.Files(), std::vector<std::string>{"Results.sim"});
}

TEST(ResizeScreen, TheQuitQuestionStaysAndEditingResumesInTheNewLayout) {
  PtyProgram p(AutoEdit(Forty));
  ASSERT_TRUE(WaitForLegend(p, 53, EditLegend)) << p.Stderr();
  EditLine23(p);
  p.Keys("<Esc>");
  ASSERT_TRUE(p.WaitText(1, 1, "File modified. Quit anyway?") && p.Settle());

  p.Resize(28, 90);
  ASSERT_TRUE(p.WaitText(28, 1, LineText(26))) << p.Text(28);
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(p.Text(1, 1, 28), "File modified. Quit anyway? ");
  EXPECT_EQ(p.Text(1, 53, 80), EditLegend);
  EXPECT_EQ(LayoutFaults(p, 28, 90, 53), "");
  EXPECT_EQ(p.CursorRow(), 1);
  EXPECT_EQ(p.CursorCol(), 29);

  p.Resize(24, 90);
  ASSERT_TRUE(p.WaitText(24, 1, "LineZ 23")) << p.Text(24);
  p.Send("n");
  ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 24 && p.CursorCol() == 6; }));
  EXPECT_EQ(p.Text(1, 1, 28), std::string(28, ' '));
  EXPECT_EQ(p.Text(3, 1, 7), LineText(2));
  EXPECT_EQ(LayoutFaults(p, 24, 90, 53), "");
  p.Keys("<F2>");
  ASSERT_TRUE(p.WaitText(1, 1, "File saved - Hit any key"));
  p.Send(" ");
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(p.FileContent("Input.dat"), FortyEdited());
}

TEST(ResizeScreen, TheHelpWindowStaysAndTheEditorTakesTheSizeWhenItCloses) {
  PtyProgram p(AutoEdit(Forty));
  ASSERT_TRUE(WaitForLegend(p, 53, EditLegend)) << p.Stderr();
  EditLine23(p);
  ASSERT_TRUE(p.WaitText(25, 1, "LineZ 23") && p.Settle());
  p.Keys("<F1>");
  ASSERT_TRUE(p.WaitText(21, 13, " or lower case.") && p.Settle());
  const std::string helpTop = p.Text(3, 12, 78);

  p.Resize(24, 100);
  // The rows the window leaves free span the new width at once.
  ASSERT_TRUE(p.WaitFor([&] { return ColumnsNotIn(p, 2, 1, 100, StatusAttr).empty(); }));
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(ColumnsNotIn(p, 1, 81, 100, MessageAttr), "");
  EXPECT_EQ(p.Text(3, 12, 78), helpTop);
  EXPECT_EQ(p.Text(3, 42, 47), " HELP ");
  EXPECT_EQ(p.Text(21, 13, 28), " or lower case. ");

  p.Send("q");  // closes the window and does nothing else
  ASSERT_TRUE(p.WaitText(24, 1, "LineZ 23")) << p.Text(24);
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(p.Text(3, 1, 7), LineText(2));
  EXPECT_EQ(p.Text(10, 1, 80), LineText(9) + std::string(73, ' '));
  EXPECT_EQ(LayoutFaults(p, 24, 100, 53), "");
  EXPECT_EQ(p.CursorRow(), 24);
  EXPECT_EQ(p.CursorCol(), 6);
  p.Keys("<F2>");
  ASSERT_TRUE(p.WaitText(1, 1, "File saved - Hit any key"));
  p.Send(" ");
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(p.FileContent("Input.dat"), FortyEdited());
}

// What the screen gains while the help window shows takes the text's colour
// at once, the bars span the new width, and the window stays where it was.
TEST(ResizeScreen, GrowingUnderTheHelpWindowFillsTheNewAreaInTheTextColour) {
  PtyProgram p(AutoEdit(Forty));
  ASSERT_TRUE(WaitForLegend(p, 53, EditLegend)) << p.Stderr();
  p.Keys("<F1>");
  ASSERT_TRUE(p.WaitText(21, 13, " or lower case.") && p.Settle());
  const std::vector<std::string> help = ScreenDump(p);

  p.Resize(30, 100);
  ASSERT_TRUE(p.WaitFor([&] { return ColumnsNotIn(p, 30, 1, 100, TextAttr).empty(); }));
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(ColumnsNotIn(p, 1, 81, 100, MessageAttr), "");
  EXPECT_EQ(ColumnsNotIn(p, 2, 81, 100, StatusAttr), "");
  for (int row = 3; row <= 25; ++row) {
    EXPECT_EQ(ColumnsNotIn(p, row, 81, 100, TextAttr), "") << "row " << row;
  }
  for (int row = 26; row <= 30; ++row) {
    EXPECT_EQ(ColumnsNotIn(p, row, 1, 100, TextAttr), "") << "row " << row;
    EXPECT_EQ(p.Text(row, 1, 100), std::string(100, ' ')) << "row " << row;
  }
  EXPECT_EQ(ScreenDump(p), help);  // the first 80 columns of 25 rows as they were

  p.Send("q");
  ASSERT_TRUE(p.WaitText(30, 1, LineText(28))) << p.Text(30);
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(LayoutFaults(p, 30, 100, 53), "");
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
}

TEST(ResizeScreen, TooSmallShowsANoticeAndRecovers) {
  const std::string three = "T24HS\r\n935HS\r\n846HS\x1A";
  PtyProgram p(AutoEdit(three));
  ASSERT_TRUE(WaitForLegend(p, 53, EditLegend)) << p.Stderr();
  p.Send("Q");
  ASSERT_TRUE(p.WaitText(3, 1, "QT24HS") && p.Settle());
  const std::vector<std::string> before = ScreenDump(p);

  p.Resize(10, 40);
  ASSERT_TRUE(p.WaitText(5, 4, "Terminal too small: 80 x 23 needed")) << p.Text(5);
  ASSERT_TRUE(p.WaitText(6, 10, "This terminal: 40 x 10")) << p.Text(6);
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(p.Text(1), std::string(40, ' '));
  p.Send("abc");  // dropped, as are the keys that are no way out
  p.Keys("<F2>^K^S^Y");
  ASSERT_TRUE(p.Settle());
  p.Resize(1, 1);
  ASSERT_TRUE(p.WaitText(1, 1, "T"));
  p.Resize(22, 200);
  ASSERT_TRUE(p.WaitText(11, 84, "Terminal too small")) << p.Text(11);
  ASSERT_TRUE(p.WaitText(12, 89, "This terminal: 200 x 22")) << p.Text(12);

  p.Resize(25, 80);
  ASSERT_TRUE(p.WaitFor([&] { return ScreenDump(p) == before; }));
  EXPECT_EQ(p.CursorRow(), 3);
  EXPECT_EQ(p.CursorCol(), 2);

  // Signals still work while the notice is shown.
  p.Resize(10, 40);
  ASSERT_TRUE(p.WaitText(5, 4, "Terminal too small"));
  ASSERT_TRUE(p.Signal(SIGTERM));
  EXPECT_EQ(p.WaitExit(), 128 + SIGTERM);
  EXPECT_EQ(p.FileContent("Input.dat.rescue"), "Q" + three);
}

// tmux in a terminal of 80 by 24 leaves 80 by 23: the layout fits, and the
// help window stands with its bottom on the last row, without its shadow.
// Smaller, Esc still leaves.
TEST(ResizeScreen, TwentyThreeRowsAreEnough) {
  for (const char* program : {"autoedit", "resultview"}) {
    SCOPED_TRACE(program);
    const bool edit = std::string(program) == "autoedit";
    PtyOptions o =
        ProgramOptions(program, {{edit ? "Input.dat" : "Results.sim", Forty}}, "tmux-256color");
    o.Rows = 23;
    PtyProgram p(o);
    ASSERT_TRUE(WaitForLegend(p, edit ? 53 : 63, edit ? EditLegend : ViewLegend)) << p.Text(12);
    ASSERT_TRUE(p.WaitText(23, 1, LineText(21))) << p.Text(23);
    EXPECT_EQ(LayoutFaults(p, 23, 80, edit ? 53 : 63), "");
    p.Keys("<F1>");
    if (edit) {
      ASSERT_TRUE(p.WaitText(23, 12, "\u2514\u2500")) << p.Text(23);  // the frame's bottom
      ASSERT_TRUE(p.WaitText(21, 13, " or lower case.") && p.Settle());
      EXPECT_EQ(p.Text(23, 11, 11), " ");  // no shadow beside it
      EXPECT_EQ(AttrAt(p, 23, 11), TextAttr);
    } else {
      ASSERT_TRUE(p.WaitText(14, 44, "\u2580")) << p.Text(14);  // its shadow fits
      ASSERT_TRUE(p.Settle());
    }
    p.Send("q");
    ASSERT_TRUE(p.WaitFor([&] { return LayoutFaults(p, 23, 80, edit ? 53 : 63).empty(); }));
    // Below the smallest size an unchanged text is still left with Esc.
    p.Resize(12, 80);
    ASSERT_TRUE(p.WaitText(7, 30, "This terminal: 80 x 12")) << p.Text(7);
    p.Keys("<Esc>");
    EXPECT_EQ(p.WaitExit(), 0);
  }
}

// Below the smallest size the ways out work as in the editor: the quit
// question and the save's messages stand in the notice's place.
TEST(ResizeScreen, TooSmallTheWaysOutWork) {
  const std::string three = "T24HS\r\n935HS\r\n846HS\x1A";
  PtyOptions o = AutoEdit(three);
  o.Term = "tmux-256color";
  PtyProgram p(o);
  ASSERT_TRUE(WaitForLegend(p, 53, EditLegend)) << p.Stderr();
  p.Send("Q");
  ASSERT_TRUE(p.WaitText(3, 1, "QT24HS") && p.Settle());
  p.Resize(10, 40);
  ASSERT_TRUE(p.WaitText(5, 4, "Terminal too small: 80 x 23 needed")) << p.Text(5);

  p.Keys("<Esc>");
  ASSERT_TRUE(p.WaitText(5, 7, "File modified. Quit anyway?")) << p.Text(5);
  EXPECT_EQ(p.Text(6), std::string(40, ' '));
  p.Send("n");
  ASSERT_TRUE(p.WaitText(5, 4, "Terminal too small: 80 x 23 needed")) << p.Text(5);
  p.Keys("^K^Q");
  ASSERT_TRUE(p.WaitText(5, 7, "File modified. Quit anyway?")) << p.Text(5);
  p.Send("n");
  ASSERT_TRUE(p.WaitText(5, 4, "Terminal too small")) << p.Text(5);

  p.Keys("^K^X");  // save and leave
  ASSERT_TRUE(p.WaitText(5, 9, "File saved - Hit any key")) << p.Text(5);
  p.Send(" ");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(p.Text(5, 4, 37), "Returning to Auto Simulation . . .");
  EXPECT_EQ(p.FileContent("Input.dat"), "Q" + three);
  EXPECT_EQ(p.FileContent("Input.BAK"), three);
}

TEST(ResizeScreen, StartingWiderThan80SpansTheBars) {
  for (const char* program : {"autoedit", "resultview"}) {
    SCOPED_TRACE(program);
    const bool edit = std::string(program) == "autoedit";
    PtyOptions o = ProgramOptions(program, {{edit ? "Input.dat" : "Results.sim", Forty}});
    o.Cols = 132;
    PtyProgram p(o);
    ASSERT_TRUE(WaitForLegend(p, edit ? 53 : 63, edit ? EditLegend : ViewLegend)) << p.Stderr();
    EXPECT_EQ(LayoutFaults(p, 25, 132, edit ? 53 : 63), "");
    p.Keys("<Esc>");
    EXPECT_EQ(p.WaitExit(), 0);
  }
}

TEST(ResizeScreen, StartingTooSmallShowsTheNoticeUntilEnlarged) {
  PtyOptions o = AutoEdit(Forty);
  o.Rows = 20;
  o.Cols = 79;
  PtyProgram p(o);
  ASSERT_TRUE(p.WaitText(10, 23, "Terminal too small: 80 x 23 needed")) << p.Text(10);
  p.Resize(24, 80);
  ASSERT_TRUE(WaitForLegend(p, 53, EditLegend)) << p.Text(1);
  EXPECT_EQ(p.Text(24, 1, 7), LineText(22));
  EXPECT_EQ(LayoutFaults(p, 24, 80, 53), "");
  EXPECT_EQ(p.CursorRow(), 3);
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
}

TEST(ResizeScreen, ATerminalLargerThanTheModelShowsItsTopLeftPart) {
  PtyProgram p(AutoEdit(Numbered(300) + "\x1A"));
  ASSERT_TRUE(WaitForLegend(p, 53, EditLegend)) << p.Stderr();
  p.Resize(300, 300);
  ASSERT_TRUE(p.WaitText(255, 1, LineText(253))) << p.Text(255);
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(LayoutFaults(p, 255, 255, 53), "");
  EXPECT_EQ(p.Text(256, 1, 300), std::string(300, ' '));
  EXPECT_EQ(p.Text(3, 256, 300), std::string(45, ' '));
  p.Keys("<C-PgDn>");
  ASSERT_TRUE(p.WaitText(255, 1, LineText(300)));
  EXPECT_EQ(p.CursorRow(), 255);
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
}

}  // namespace
