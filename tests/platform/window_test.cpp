// Pop-up windows: drawing, shadow, explode and exact restore on erase.
#include "platform/screen/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/fake_terminal.h"
#include "tests/support/frame_check.h"
#include "tests/support/window_faults.h"

namespace {

// Shows pop-up windows on a fake 25 x 80 terminal and checks that the screen comes back cell for
// cell when they go. A typical test takes a Snapshot, builds a window with MakeHelp, displays it,
// erases it and passes a second Snapshot to ExpectSame. Frame characters, shadow and explode are
// settings outside the window, so tests change them before MakeWindow. Displayed windows form a
// stack: EraseTopWindow hands back the newest, which the test must still dispose of.
constexpr FrameChars SingleFrame = {0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xB3};

struct Snapshot {
  std::vector<Cell> Cells;
  TextWindow Win;
  Attr TextAttr;
  CursorShape Shape;
  uint8_t Col, Row;
};

// The cells are copied, since the screen's storage goes on changing while a Snapshot is kept.
Snapshot Take() {
  Snapshot s;
  s.Cells.assign(ScreenCells(), ScreenCells() + ScreenRows() * ScreenCols());
  s.Win = CurrentWindow();
  s.TextAttr = GetTextAttr();
  s.Shape = GetCursorShape();
  s.Col = CursorCol();
  s.Row = CursorRow();
  return s;
}

// Reports the first cell that differs, then the window, attribute and cursor.
void ExpectSame(const Snapshot& a, const Snapshot& b) {
  // b must hold at least as many cells as a. Cells lie row after row, so index 165 on 80 columns
  // is reported as row 3, column 6.
  for (size_t i = 0; i < a.Cells.size(); i++) {
    if (a.Cells[i].Ch != b.Cells[i].Ch || a.Cells[i].Attrib != b.Cells[i].Attrib) {
      ADD_FAILURE() << "cell row " << i / ScreenCols() + 1 << " col " << i % ScreenCols() + 1
                    << " differs";
      break;
    }
  }
  EXPECT_EQ(a.Win.Left, b.Win.Left);
  EXPECT_EQ(a.Win.Top, b.Win.Top);
  EXPECT_EQ(a.Win.Right, b.Win.Right);
  EXPECT_EQ(a.Win.Bottom, b.Win.Bottom);
  EXPECT_EQ(a.TextAttr, b.TextAttr);
  EXPECT_EQ(a.Shape, b.Shape);
  EXPECT_EQ(a.Col, b.Col);
  EXPECT_EQ(a.Row, b.Row);
}

// Every cell different from its neighbours, so a misplaced restore shows.
void PatternScreen() {
  for (int r = 1; r <= ScreenRows(); r++)
    for (int c = 1; c <= ScreenCols(); c++) {
      // A step right moves the letter by 1 and a step down by 7, modulo 26, so neighbours differ.
      // Row 1, column 1 gets 'I' in attribute 0x12.
      char ch = static_cast<char>('A' + (r * 7 + c) % 26);
      FastWrite(std::string(1, ch), static_cast<uint8_t>(r), static_cast<uint8_t>(c),
                static_cast<Attr>(0x10 + (r + c) % 0x60));
    }
}

// The three attributes are for the window, its frame and its header. A refused window is reported
// but does not stop the test, so w can come back null.
PopWindow* MakeHelp(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  PopWindow* w = nullptr;
  EXPECT_TRUE(
      MakeWindow(w, left, top, right, bottom, true, false, true, 0x30, 0x38, 0x0F, " HELP "));
  return w;
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeTerminalStart(25, 80);
    PatternScreen();
    SetFrameChars(SingleFrame);
    SetWindow(1, 1, 80, 25);
    // This cursor place, and the attribute and shape below, differ from those inside an open help
    // window, so a restore that is left out shows in ExpectSame.
    GotoXY(53, 1);
    SetTextAttr(0x1E);
    SetCursorShape(CursorShape::Insert);
  }
};

TEST_F(Windows, DisplayThenEraseLeavesEverythingAsBefore) {
  SetExplode(true);
  SetExplodeDelay(10);
  Snapshot before = Take();
  PopWindow* outer = MakeHelp(12, 3, 78, 23);
  ASSERT_TRUE(DisplayWindow(outer));
  // Moves the cursor away from where a new window puts it, so erasing the inner window has to
  // bring back a used state.
  WriteText(" some text\r\n");
  Snapshot withOuter = Take();
  PopWindow* inner = MakeHelp(45, 4, 78, 13);
  ASSERT_TRUE(DisplayWindow(inner));
  WriteText("more\r\n");
  EXPECT_EQ(EraseTopWindow(), inner);
  ExpectSame(withOuter, Take());
  EXPECT_EQ(EraseTopWindow(), outer);
  ExpectSame(before, Take());
  // With the stack empty, an erase gives null.
  EXPECT_EQ(EraseTopWindow(), nullptr);
  DisposeWindow(inner);
  DisposeWindow(outer);
  DisposeWindow(nullptr);
}

TEST_F(Windows, HelpWindowGeometryShadowAndMappedAttributes) {
  struct {
    uint8_t Left, Top, Right, Bottom;
    // The header is centred on the top border: columns 12 to 78 are 67 wide, " HELP " takes 6, and
    // (67 - 6) / 2 = 30 puts it at column 42.
    uint8_t HeaderCol;
    uint8_t Mode;
    Attr Win, Frame, Header;
  } cases[] = {
      {12, 3, 78, 23, 42, VideoColor80, 0x30, 0x38, 0x0F},
      {45, 4, 78, 13, 59, VideoColor80, 0x30, 0x38, 0x0F},
      {12, 3, 78, 23, 42, VideoMono, 0x70, 0x70, 0x0F},
      {45, 4, 78, 13, 59, VideoBw80, 0x70, 0x77, 0x0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "window " << int{c.Left} << "," << int{c.Top} << " mode " << int{c.Mode});
    // The video mode is given when the terminal starts, so each case starts it again and lays down
    // the pattern and frame characters anew.
    FakeTerminalStart(25, 80, c.Mode);
    PatternScreen();
    SetFrameChars(SingleFrame);
    Snapshot before = Take();
    PopWindow* w = MakeHelp(c.Left, c.Top, c.Right, c.Bottom);
    ASSERT_TRUE(DisplayWindow(w));

    const PopupLook look = {c.Left,   c.Top,       c.Right,  c.Bottom, c.Frame,
                            " HELP ", c.HeaderCol, c.Header, -1};
    const CellReader was = [&before](int row, int col) {
      // Rows and columns count from 1: row 3, column 12 is index 2 * 80 + 11 = 171.
      const Cell& cell = before.Cells[static_cast<size_t>((row - 1) * 80 + col - 1)];
      return SeenCell{cell.Ch, cell.Attrib};
    };
    EXPECT_EQ(PopupFaults(look, ModelCell, was), "");

    TextWindow inner = CurrentWindow();
    EXPECT_EQ(inner.Left, c.Left + 1);
    EXPECT_EQ(inner.Top, c.Top + 1);
    EXPECT_EQ(inner.Right, c.Right - 1);
    EXPECT_EQ(inner.Bottom, c.Bottom - 1);
    EXPECT_EQ(GetTextAttr(), c.Win);
    // The cursor is given in screen positions, not relative to the window: 13, 4 for a corner at
    // 12, 3.
    EXPECT_EQ(CursorCol(), c.Left + 1);
    EXPECT_EQ(CursorRow(), c.Top + 1);
    EXPECT_EQ(GetCursorShape(), CursorShape::Hidden);

    EXPECT_EQ(EraseTopWindow(), w);
    ExpectSame(before, Take());
    DisposeWindow(w);
  }
}

TEST_F(Windows, NoShadowAtTheRightEdgeOrOnTheLastRow) {
  struct {
    uint8_t Left, Top, Right, Bottom;
  } cases[] = {
      {12, 3, 79, 23},  // right + 2 > 80
      {12, 5, 78, 25},  // bottom is the last row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "right " << int{c.Right} << " bottom " << int{c.Bottom});
    Snapshot before = Take();
    PopWindow* w = MakeHelp(c.Left, c.Top, c.Right, c.Bottom);
    ASSERT_TRUE(DisplayWindow(w));
    Snapshot shown = Take();
    for (int r = 1; r <= 25; r++)
      for (int col = 1; col <= 80; col++) {
        // The window's own cells are meant to change; outside them a shadow would show as a
        // changed character.
        if (r >= c.Top && r <= c.Bottom && col >= c.Left && col <= c.Right) continue;
        size_t i = static_cast<size_t>((r - 1) * 80 + col - 1);
        EXPECT_EQ(shown.Cells[i].Ch, before.Cells[i].Ch) << "row " << r << " col " << col;
      }
    EraseTopWindow();
    ExpectSame(before, Take());
    DisposeWindow(w);
  }
}

TEST_F(Windows, SettingsAreCopiedWhenTheWindowIsMade) {
  PopWindow* w = MakeHelp(45, 4, 78, 13);
  // Changed between making and displaying: the window must still come up with the old corner 0xDA
  // and with its shadow.
  SetFrameChars({'1', '2', '3', '4', '-', '|'});
  SetShadow(false);
  ASSERT_TRUE(DisplayWindow(w));
  EXPECT_EQ(ScreenCell(4, 45).Ch, 0xDA);
  EXPECT_EQ(ScreenCell(5, 44).Ch, 0xDB);
  EraseTopWindow();
  DisposeWindow(w);
  // Made after both changes, so it takes the new ones. The call overwrites w, which is why the
  // first window is disposed of before it.
  ASSERT_TRUE(MakeWindow(w, 45, 4, 78, 13, true, true, true, 0x30, 0x38, 0x0F, ""));
  ASSERT_TRUE(DisplayWindow(w));
  EXPECT_EQ(ScreenCell(4, 45).Ch, '1');
  // The pattern holds only the letters A to Z, so 0xDB here could come only from a shadow.
  EXPECT_NE(ScreenCell(5, 44).Ch, 0xDB) << "made with the shadow off";
  EraseTopWindow();
  DisposeWindow(w);
}

// Records the box of window-attribute cells on the screen at every delay.
struct Box {
  int Left, Top, Right, Bottom;
};
// RecordBox gets nothing but the milliseconds, so its results collect here; a test clears both
// before recording.
std::vector<Box> boxes;
unsigned delayTotal;

void RecordBox(unsigned ms) {
  delayTotal += ms;
  // Starts inside out, just past the screen's edges, so the first matching cell sets all four
  // sides.
  Box b = {81, 26, 0, 0};
  for (int r = 1; r <= 25; r++)
    for (int c = 1; c <= 80; c++)
      if (ScreenCell(static_cast<uint8_t>(r), static_cast<uint8_t>(c)).Attrib == 0x30) {
        b.Left = std::min(b.Left, c);
        b.Right = std::max(b.Right, c);
        b.Top = std::min(b.Top, r);
        b.Bottom = std::max(b.Bottom, r);
      }
  boxes.push_back(b);
}

TEST_F(Windows, ExplodeGrowsCentredBoxesWithTheDelayBetweenSteps) {
  // PatternScreen uses 0x30 itself where row + column is 32, which RecordBox would take for the
  // window; plain 0x07 cells keep its boxes true.
  for (int r = 1; r <= 25; r++) FastWrite(std::string(80, '.'), static_cast<uint8_t>(r), 1, 0x07);
  KeyBackend recorder = {[] { return false; }, [] { return KeyCode{0}; }, [] {}, RecordBox,
                         nullptr};
  SetKeyBackend(&recorder);
  boxes.clear();
  delayTotal = 0;
  SetExplode(true);
  SetExplodeDelay(10);
  PopWindow* w = MakeHelp(12, 3, 78, 23);
  ASSERT_TRUE(DisplayWindow(w));
  // Copied because the erase records into the same vector; delayTotal runs on and must end at
  // twice this value.
  std::vector<Box> grow = boxes;
  unsigned displayDelay = delayTotal;
  ASSERT_GE(grow.size(), 3u);
  EXPECT_EQ(displayDelay, 10u * grow.size());
  for (size_t i = 0; i < grow.size(); i++) {
    const Box& b = grow[i];
    // The left and right margins may differ by one when the space does not halve evenly: a box
    // from 40 to 51 leaves 28 and 27.
    EXPECT_LE(std::abs((b.Left - 12) - (78 - b.Right)), 1) << "step " << i;
    EXPECT_LE(std::abs((b.Top - 3) - (23 - b.Bottom)), 1) << "step " << i;
    if (i > 0) {
      EXPECT_LE(b.Left, grow[i - 1].Left);
      EXPECT_GE(b.Bottom, grow[i - 1].Bottom);
      // A step may stand still in one direction, but not in both, or a pause would show no growth.
      EXPECT_TRUE(b.Left < grow[i - 1].Left || b.Top < grow[i - 1].Top) << "step " << i;
    }
  }
  boxes.clear();
  EraseTopWindow();
  ASSERT_EQ(boxes.size(), grow.size()) << "the reverse has as many pauses";
  for (size_t i = 1; i < boxes.size(); i++) EXPECT_GE(boxes[i].Left, boxes[i - 1].Left);
  EXPECT_EQ(delayTotal, 2 * displayDelay);
  DisposeWindow(w);
}

TEST_F(Windows, ExplodeDelayGoesThroughTheFakeTerminal) {
  SetExplode(true);
  SetExplodeDelay(10);
  PopWindow* w = MakeHelp(45, 4, 78, 13);
  ASSERT_TRUE(DisplayWindow(w));
  unsigned shown = FakeDelayTotal();
  EXPECT_GT(shown, 0u);
  EXPECT_EQ(shown % 10, 0u);
  EraseTopWindow();
  EXPECT_EQ(FakeDelayTotal(), 2 * shown);
  DisposeWindow(w);

  SetExplode(false);
  ASSERT_TRUE(MakeWindow(w, 45, 4, 78, 13, true, false, true, 0x30, 0x38, 0x0F, " HELP "));
  ASSERT_TRUE(DisplayWindow(w));
  EraseTopWindow();
  EXPECT_EQ(FakeDelayTotal(), 2 * shown) << "no explode, no delay";
  DisposeWindow(w);
}

TEST_F(Windows, AllocationFailureRefusesAndLeavesTheScreen) {
  Snapshot before = Take();
  PopWindow* w = MakeHelp(12, 3, 78, 23);
  ASSERT_NE(w, nullptr);
  // Starts as a valid pointer, so the null below proves that a refused MakeWindow clears it. w
  // still owns the window.
  PopWindow* refused = w;
  FailWindowAllocations(1);
  EXPECT_FALSE(MakeWindow(refused, 12, 3, 78, 23, true, false, true, 0x30, 0x38, 0x0F, " HELP "));
  EXPECT_EQ(refused, nullptr);
  // Armed again because MakeWindow used up the first refusal; displaying needs memory of its own.
  FailWindowAllocations(1);
  EXPECT_FALSE(DisplayWindow(w));
  ExpectSame(before, Take());
  // A failed display must not leave the window on the stack.
  EXPECT_EQ(EraseTopWindow(), nullptr);
  EXPECT_TRUE(DisplayWindow(w)) << "only one allocation was refused";
  EXPECT_FALSE(DisplayWindow(w)) << "already displayed";
  EraseTopWindow();
  DisposeWindow(w);
}

TEST_F(Windows, CornersOffTheScreenOrTooSmallForAFrameAreRefused) {
  PopWindow* w = nullptr;
  EXPECT_FALSE(MakeWindow(w, 12, 3, 81, 23, true, false, true, 0x30, 0x38, 0x0F, ""));
  EXPECT_FALSE(MakeWindow(w, 0, 3, 20, 23, true, false, true, 0x30, 0x38, 0x0F, ""));
  EXPECT_FALSE(MakeWindow(w, 20, 3, 10, 23, false, false, true, 0x30, 0x38, 0x0F, ""));
  // Two columns would be all frame, with nothing inside.
  EXPECT_FALSE(MakeWindow(w, 10, 3, 11, 23, true, false, true, 0x30, 0x38, 0x0F, ""));
  EXPECT_EQ(w, nullptr);
}

TEST_F(Windows, DisposingADisplayedWindowTakesItOffTheStack) {
  PopWindow* w = MakeHelp(12, 3, 78, 23);
  ASSERT_TRUE(DisplayWindow(w));
  DisposeWindow(w);
  // Were the window still on the stack, this erase would work on one already disposed of.
  EXPECT_EQ(EraseTopWindow(), nullptr);
}

TEST_F(Windows, EraseAfterTheScreenShrankWritesOnlyTheScreen) {
  PopWindow* w = MakeHelp(12, 3, 78, 23);
  ASSERT_TRUE(DisplayWindow(w));
  ScreenInit(10, 40, VideoColor80);  // a resize under the window
  const Cell* cells = ScreenCells();
  // The smaller screen uses the first 400 cells of the 2000 that 25 x 80 took. The erase has the
  // larger area saved and must cut it to the new size.
  std::vector<Cell> beyond(cells + 400, cells + 2000);  // storage past the 10 x 40 cells
  EXPECT_EQ(EraseTopWindow(), w);
  for (size_t i = 0; i < beyond.size(); i++)
    if (cells[400 + i].Ch != beyond[i].Ch || cells[400 + i].Attrib != beyond[i].Attrib) {
      ADD_FAILURE() << "wrote past the screen at cell " << 400 + i;
      break;
    }
  EXPECT_EQ(CurrentWindow().Right, 40);
  EXPECT_EQ(CurrentWindow().Bottom, 10);
  // The saved cursor was at column 53, so it is held to the last column, 40.
  EXPECT_EQ(CursorCol(), 40);
  EXPECT_EQ(CursorRow(), 1);
  DisposeWindow(w);
}

}  // namespace
