// The screen model taking a new size: kept cells, blank new ones, the
// window and cursor clipped, the layout's minimum and the 255 bound.
#include <gtest/gtest.h>

#include <string>

#include "platform/screen/screen.h"
#include "tests/support/fake_terminal.h"

namespace {

// A different character and attribute in every cell.
Cell Original(int row, int col) {
  // On the 4 x 5 screen used below no character repeats, since each row starts 7 letters on and is
  // only 5 wide: (1,1) gives 8, an 'I', and (4,5) gives 33 % 26 = 7, an 'H'. The attributes run
  // from 0x11 to 0x45, so none can pass for the 0x07 of a blank.
  return Cell{static_cast<uint8_t>('A' + (row * 7 + col) % 26), static_cast<Attr>(row * 16 + col)};
}

// One call per cell, because FastWrite takes a single attribute for its whole text.
void FillOriginal() {
  for (int r = 1; r <= ScreenRows(); ++r) {
    for (int c = 1; c <= ScreenCols(); ++c) {
      const Cell o = Original(r, c);
      FastWrite(std::string(1, static_cast<char>(o.Ch)), static_cast<uint8_t>(r),
                static_cast<uint8_t>(c), o.Attrib);
    }
  }
}

TEST(ScreenResize, KeepsTheCellsThatFitAndBlanksTheNewOnes) {
  struct {
    int Rows, Cols;
  } sizes[] = {{6, 9}, {6, 3}, {2, 9}, {2, 3}, {4, 5}, {1, 1}};
  for (const auto& to : sizes) {
    // Each size starts from a full 4 x 5 model, so cells lost in one case cannot affect the next.
    FakeTerminalStart(4, 5);
    FillOriginal();
    ScreenResize(to.Rows, to.Cols);
    ASSERT_EQ(ScreenRows(), to.Rows);
    ASSERT_EQ(ScreenCols(), to.Cols);
    for (int r = 1; r <= to.Rows; ++r) {
      for (int c = 1; c <= to.Cols; ++c) {
        // A cell survives only if both its row and its column were on the old screen: after 6 x 3,
        // (4,3) is kept and (5,1) is blank.
        const Cell want = r <= 4 && c <= 5 ? Original(r, c) : Cell{' ', 0x07};
        const Cell got = ScreenCell(static_cast<uint8_t>(r), static_cast<uint8_t>(c));
        EXPECT_EQ(got.Ch, want.Ch) << to.Rows << "x" << to.Cols << " at " << r << "," << c;
        EXPECT_EQ(got.Attrib, want.Attrib) << to.Rows << "x" << to.Cols << " at " << r << "," << c;
      }
    }
  }
}

TEST(ScreenResize, CellsCutOffDoNotComeBack) {
  FakeTerminalStart(4, 5);
  FillOriginal();
  ScreenResize(2, 3);
  ScreenResize(4, 5);
  EXPECT_EQ(ScreenRowText(1), "IJK  ");
  EXPECT_EQ(ScreenRowText(3), "     ");
  // The cell held 0x14 before the cut; a stale attribute would show here even under a blank.
  EXPECT_EQ(ScreenCell(1, 4).Attrib, 0x07);
}

TEST(ScreenResize, ClipsTheWindowAndTheCursor) {
  FakeTerminalStart(10, 20);
  SetWindow(5, 3, 18, 9);
  SetCursorPos(17, 8);
  // Rows come first here, while SetWindow and SetCursorPos take the column first: 12 columns and 6
  // rows cut the right edge from 18 and the bottom from 9.
  ScreenResize(6, 12);
  TextWindow w = CurrentWindow();
  EXPECT_EQ(w.Left, 5);
  EXPECT_EQ(w.Top, 3);
  EXPECT_EQ(w.Right, 12);
  EXPECT_EQ(w.Bottom, 6);
  EXPECT_EQ(CursorCol(), 12);
  EXPECT_EQ(CursorRow(), 6);

  // A window left with nothing on the screen becomes the whole screen.
  SetWindow(10, 5, 12, 6);
  ScreenResize(4, 8);
  w = CurrentWindow();
  EXPECT_EQ(w.Left, 1);
  EXPECT_EQ(w.Top, 1);
  EXPECT_EQ(w.Right, 8);
  EXPECT_EQ(w.Bottom, 4);
  // Row 4 is reachable only in the whole-screen window; in the old one, two rows high, GotoXY
  // would ignore it.
  GotoXY(1, 4);
  WriteText("abc");
  EXPECT_EQ(ScreenRowText(4).substr(0, 3), "abc");
}

TEST(ScreenResize, NeverBelowTheMinimumNorAbove255) {
  FakeTerminalStart(3, 4);
  // Columns first; the minimum applies at once, growing the 3 x 4 screen without a resize.
  SetMinimumScreen(6, 5);
  EXPECT_EQ(ScreenRows(), 5);
  EXPECT_EQ(ScreenCols(), 6);
  ScreenResize(1, 1);
  EXPECT_EQ(ScreenRows(), 5);
  EXPECT_EQ(ScreenCols(), 6);
  ScreenResize(1000, 300);
  EXPECT_EQ(ScreenRows(), 255);
  EXPECT_EQ(ScreenCols(), 255);
  FastWrite("z", 255, 255, 0x1E);
  EXPECT_EQ(ScreenCell(255, 255).Ch, 'z');

  FakeTerminalStart(3, 4);  // a fresh model forgets the minimum
  EXPECT_EQ(MinimumRows(), 1);
  ScreenResize(1, 1);
  EXPECT_EQ(ScreenRows(), 1);
}

TEST(ScreenResize, DropsTheScrollLogSoThePresenterRepaints) {
  FakeTerminalStart(5, 5);
  ScrollEvent events[4];
  ScrollUp(1, 1, 5, 5, 1);
  ScreenResize(6, 6);
  // One more than the capacity asked for means the log is incomplete and everything must be
  // repainted. That answer is given once, then the log is empty.
  EXPECT_EQ(TakeScrollEvents(events, 4), 5u);
  EXPECT_EQ(TakeScrollEvents(events, 4), 0u);
}

}  // namespace
