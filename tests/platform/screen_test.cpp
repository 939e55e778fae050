// The screen model: text output, direct writes, scrolling and colours.
#include "platform/screen/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_terminal.h"

namespace {

// The whole of a small screen, rows joined by '|'.
std::string ScreenText() {
  std::string s;
  for (int r = 1; r <= ScreenRows(); r++) {
    if (r > 1) s += '|';
    s += ScreenRowText(static_cast<uint8_t>(r));
  }
  return s;
}

// The cursor stays put, since FastWrite does not move it, and 0x07 everywhere lets cells written
// later in another attribute stand out.
void FillScreen(char ch) {
  for (int r = 1; r <= ScreenRows(); r++)
    FastWrite(std::string(ScreenCols(), ch), static_cast<uint8_t>(r), 1, 0x07);
}

TEST(WriteText, ControlBytes) {
  struct {
    const char* Name;
    // Column before row, the order SetCursorPos takes. The window is the whole screen here, so
    // positions in the window and on the screen agree.
    uint8_t Col, Row;  // cursor before, absolute
    std::string Text;
    const char* Screen;
    uint8_t EndCol, EndRow;
    // Counted from the fresh start of each case, so only the bell case expects one.
    unsigned Bells;
  } cases[] = {
      {"bell is no glyph", 1, 1, "ab\x07", "ab    |      |      ", 3, 1, 1},
      {"8 goes back one column", 1, 1, "ab\x08x", "ax    |      |      ", 3, 1, 0},
      {"8 stops at column 1", 1, 2, "\x08\x08x", "      |x     |      ", 2, 2, 0},
      {"13 returns to column 1", 1, 1, "abc\rx", "xbc   |      |      ", 2, 1, 0},
      {"10 keeps the column", 1, 1, "ab\ncd", "ab    |  cd  |      ", 5, 2, 0},
      {"13 10 is a line end", 1, 1, "ab\r\ncd", "ab    |cd    |      ", 3, 2, 0},
      {"10 on the last row scrolls", 1, 2, "ab\n\ncd", "ab    |      |  cd  ", 5, 3, 0},
      {"arrowheads are glyphs", 1, 1, "\x10\x11\x18\x19", "\x10\x11\x18\x19  |      |      ", 5, 1,
       0},
  };
  for (const auto& c : cases) {
    FakeTerminalStart(3, 6);
    SetCursorPos(c.Col, c.Row);
    WriteText(c.Text);
    EXPECT_EQ(ScreenText(), c.Screen) << c.Name;
    EXPECT_EQ(CursorCol(), c.EndCol) << c.Name;
    EXPECT_EQ(CursorRow(), c.EndRow) << c.Name;
    EXPECT_EQ(BellCount(), c.Bells) << c.Name;
  }
}

TEST(WriteText, WrapsInsideTheWindowAndScrollsAtItsBottom) {
  FakeTerminalStart(4, 8);
  FillScreen('.');
  SetWindow(3, 2, 6, 3);
  // From the starting 0x07 the background gives 0x17, then the colour 0x1E, the attribute checked
  // below.
  TextBackground(1);
  TextColor(14);
  WriteText("abcdefgh");  // the last cell of the window: wrapping scrolls
  EXPECT_EQ(ScreenText(), "........|..efgh..|..    ..|........");
  // The wrap is not put off until the next character: the window holds 4 x 2 cells, so the 'h'
  // fills it, "abcd" scrolls away at once and the cursor already waits at the start of the blank
  // bottom row.
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
  WriteText("ij");
  EXPECT_EQ(ScreenText(), "........|..efgh..|..ij  ..|........");
  EXPECT_EQ(ScreenCell(3, 5).Attrib, 0x1E) << "scrolled-in blanks take the text attribute";
  EXPECT_EQ(ScreenCell(3, 3).Attrib, 0x1E);
  EXPECT_EQ(ScreenCell(3, 7).Attrib, 0x07) << "cells beside the window are left alone";
  EXPECT_EQ(CursorCol(), 5);
  EXPECT_EQ(CursorRow(), 3);
}

TEST(WriteText, CursorOutsideTheWindowIsBroughtIn) {
  FakeTerminalStart(4, 8);
  SetWindow(3, 2, 6, 3);
  // Column 1 is left of the window and row 4 below it; each is moved to the nearest edge on its
  // own, so the 'x' lands at column 3, row 3.
  SetCursorPos(1, 4);
  WriteText("x");
  EXPECT_EQ(ScreenCell(3, 3).Ch, 'x');
  EXPECT_EQ(ScreenCell(4, 1).Ch, ' ');
}

TEST(TextWindow, GotoXYIsRelativeAndIgnoresPositionsOutside) {
  FakeTerminalStart(25, 80);
  SetWindow(13, 4, 77, 22);
  // Setting a window also puts the cursor in its top left corner.
  EXPECT_EQ(CursorCol(), 13);
  EXPECT_EQ(CursorRow(), 4);
  GotoXY(3, 2);
  EXPECT_EQ(CursorCol(), 15);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
  // The window is 65 columns by 19 rows, so 66 and 20 are each one too far and 0 is one too low.
  // Such a call is dropped whole, not clipped: the cursor stays at (3,2).
  GotoXY(66, 1);
  GotoXY(1, 20);
  GotoXY(0, 1);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
  ClrScr();
  EXPECT_EQ(CursorCol(), 13);
  EXPECT_EQ(CursorRow(), 4);
}

TEST(TextWindow, SetWindowClipsToTheScreenAndIgnoresEmptyOnes) {
  FakeTerminalStart(24, 80);
  // The bottom edge, 25, is one row more than this screen has and is cut to 24.
  SetWindow(1, 1, 80, 25);
  TextWindow w = CurrentWindow();
  EXPECT_EQ(w.Bottom, 24);
  EXPECT_EQ(w.Right, 80);
  // The right edge is left of the left one, so the call changes nothing and the whole-screen
  // window set before stays.
  SetWindow(5, 5, 4, 10);
  w = CurrentWindow();
  EXPECT_EQ(w.Left, 1);
  EXPECT_EQ(w.Bottom, 24);
}

TEST(TextAttr, ColourSetters) {
  struct {
    Attr Start;
    bool Background;
    // Bits that do not fit are dropped: a text colour of 0x1F counts as 0x0F and turns 0x70 into
    // 0x7F, a background of 9 counts as 1 and turns 0x7F into 0x1F.
    uint8_t Color;
    Attr Want;
  } cases[] = {
      {0x07, true, 1, 0x17},    // background replaces bits 4-6
      {0x17, false, 14, 0x1E},  // the key legend: blue, then yellow
      {0x9F, false, 14, 0x1E},  // colour clears blink
      {0x8F, true, 3, 0xBF},    // background keeps blink
      {0x70, false, 0x1F, 0x7F}, {0x7F, true, 9, 0x1F},
  };
  FakeTerminalStart();
  for (const auto& c : cases) {
    // Sets the byte whole, blink included, so a case can start from any attribute.
    SetTextAttr(c.Start);
    if (c.Background)
      TextBackground(c.Color);
    else
      TextColor(c.Color);
    EXPECT_EQ(GetTextAttr(), c.Want) << std::hex << "from 0x" << int{c.Start} << " color "
                                     << int{c.Color} << (c.Background ? " background" : "");
  }
}

TEST(FastWrite, ClipsAtTheRightEdgeAndLeavesTheCursor) {
  FakeTerminalStart(25, 80);
  SetCursorPos(5, 6);
  // FastWrite takes the row first. Columns 77 to 80 take "abcd"; the 'e' and 'f' are dropped.
  FastWrite("abcdef", 1, 77, 0x1F);
  EXPECT_EQ(ScreenRowText(1, 76, 80), " abcd");
  EXPECT_EQ(ScreenRowText(2, 1, 2), "  ") << "no wrap to the next row";
  EXPECT_EQ(ScreenCell(1, 80).Attrib, 0x1F);
  FastWrite(std::string("\x07\x0A\x0D\x08", 4), 3, 1, 0x1C);
  EXPECT_EQ(ScreenRowText(3, 1, 4), std::string("\x07\x0A\x0D\x08", 4)) << "bytes as glyphs";
  EXPECT_EQ(BellCount(), 0u);
  // A start outside the screen, here row 26, column 0 and column 81, writes nothing, not even the
  // part that would reach a valid column.
  FastWrite("zz", 26, 1, 0x1F);
  FastWrite("zz", 1, 0, 0x1F);
  FastWrite("zz", 1, 81, 0x1F);
  EXPECT_EQ(ScreenRowText(1, 1, 2), "  ");
  EXPECT_EQ(CursorCol(), 5);
  EXPECT_EQ(CursorRow(), 6);
}

// Each row is filled with its own digit in 0x07, so a screen's text tells where every row went,
// and the text attribute 0x1B marks the cells a scroll blanked.
class Scrolling : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeTerminalStart(5, 6);
    for (int r = 1; r <= 5; r++)
      FastWrite(std::string(6, static_cast<char>('0' + r)), static_cast<uint8_t>(r), 1, 0x07);
    SetTextAttr(0x1B);
    // Empties the log so that the tests count only their own scrolls; one slot is enough, as the
    // events are thrown away.
    ScrollEvent drop[1];
    TakeScrollEvents(drop, 1);
  }
};

TEST_F(Scrolling, UpAndDownMoveTheRectangleAndFillInTheTextAttribute) {
  // Left, top, right, bottom, then the count: only columns 2 to 4 of rows 2 to 4 move, so row 2
  // becomes "233322" and row 4 keeps its outer digits.
  ScrollUp(2, 2, 4, 4, 1);
  EXPECT_EQ(ScreenText(), "111111|233322|344433|4   44|555555");
  EXPECT_EQ(ScreenCell(4, 2).Attrib, 0x1B);
  EXPECT_EQ(ScreenCell(4, 5).Attrib, 0x07);
  ScrollDown(1, 1, 6, 5, 2);
  EXPECT_EQ(ScreenText(), "      |      |111111|233322|344433");
  EXPECT_EQ(ScreenCell(1, 1).Attrib, 0x1B);
  EXPECT_EQ(ScreenCell(2, 6).Attrib, 0x1B);
}

TEST_F(Scrolling, MoreRowsThanTheHeightClearsAndZeroDoesNothing) {
  ScrollUp(2, 2, 4, 4, 0);
  EXPECT_EQ(ScreenText(), "111111|222222|333333|444444|555555");
  // Nine rows exceed the height of three, which blanks the rectangle and nothing beside it.
  ScrollDown(2, 2, 4, 4, 9);
  EXPECT_EQ(ScreenText(), "111111|2   22|3   33|4   44|555555");
}

TEST_F(Scrolling, RectangleIsClippedToTheScreen) {
  // Clipped to columns 5-6 and rows 4-5: the "55" of row 5 moves up into row 4 and blanks follow
  // it.
  ScrollUp(5, 4, 200, 200, 1);
  EXPECT_EQ(ScreenText(), "111111|222222|333333|444455|5555  ");
}

TEST_F(Scrolling, EventsAreLoggedOldestFirstAndOverflowAsksForARepaint) {
  ScrollUp(1, 1, 6, 5, 1);
  ScrollDown(2, 2, 4, 4, 7);
  SetWindow(1, 4, 6, 5);
  // The first line feed only takes the cursor from row 4 to row 5; the second scrolls, hence a
  // single event of one row.
  WriteText("\n\n");
  ScrollEvent ev[4];
  ASSERT_EQ(TakeScrollEvents(ev, 4), 3u);
  EXPECT_EQ(ev[0].Left, 1);
  EXPECT_EQ(ev[0].Bottom, 5);
  EXPECT_EQ(ev[0].Rows, 1);
  EXPECT_EQ(ev[1].Top, 2);
  // Downward scrolls are logged as negative counts.
  EXPECT_EQ(ev[1].Rows, -3) << "capped at the height";
  EXPECT_EQ(ev[2].Top, 4) << "text output scrolls its window";
  EXPECT_EQ(ev[2].Rows, 1);
  EXPECT_EQ(TakeScrollEvents(ev, 4), 0u) << "the log empties";
  WriteText("\n\n\n");
  EXPECT_EQ(TakeScrollEvents(ev, 2), 3u) << "three scrolls do not fit in two";
  // The caller's 200 slots would do for 100 scrolls, but the log itself holds fewer, and that too
  // is reported as capacity plus one.
  for (int i = 0; i < 100; i++) ScrollUp(1, 1, 6, 5, 1);
  ScrollEvent many[200];
  EXPECT_EQ(TakeScrollEvents(many, 200), 201u) << "more than the log holds";
}

TEST(MapColor, MonochromeAndBlackAndWhiteTables) {
  struct {
    uint8_t Mode;
    // In VideoMono a coloured background gives 0x70 whatever the text colour, with blink kept:
    // 0x9E becomes 0xF0. The VideoBw modes keep bright text apart from dark: 0x1B becomes 0x7F,
    // while 0x30 becomes 0x70.
    Attr In, Want;
  } cases[] = {
      {VideoColor80, 0x30, 0x30}, {VideoColor80, 0x38, 0x38}, {VideoColor80, 0x0F, 0x0F},
      {VideoMono, 0x30, 0x70},    {VideoMono, 0x38, 0x70},    {VideoMono, 0x0F, 0x0F},
      {VideoBw80, 0x30, 0x70},    {VideoBw80, 0x38, 0x77},    {VideoBw80, 0x0F, 0x0F},
      {VideoBw40, 0x30, 0x70},    {VideoBw40, 0x38, 0x77},    {VideoBw40, 0x0F, 0x0F},
      {VideoMono, 0x1B, 0x70},    {VideoMono, 0x07, 0x07},    {VideoMono, 0x00, 0x00},
      {VideoMono, 0x9E, 0xF0},    {VideoBw80, 0x1B, 0x7F},    {VideoBw80, 0x8A, 0x8F},
  };
  for (const auto& c : cases) {
    // MapColor goes by the mode of the current model, so each case sets it up anew.
    ScreenInit(25, 80, c.Mode);
    EXPECT_EQ(MapColor(c.In), c.Want)
        << std::hex << "mode " << int{c.Mode} << " attr 0x" << int{c.In};
  }
}

TEST(ScreenInit, ClampsTheSizeAndResetsTheModel) {
  ScreenInit(0, 300, VideoColor80);
  EXPECT_EQ(ScreenRows(), 1);
  EXPECT_EQ(ScreenCols(), 255);
  ScreenInit(300, 80, VideoMono);
  EXPECT_EQ(ScreenRows(), 255);
  EXPECT_EQ(VideoMode(), VideoMono);
  // From here the model is changed in several ways, so that the ScreenInit below has something to
  // reset.
  SetTextAttr(0x1F);
  SetCursorShape(CursorShape::Block);
  SetNormalAttr(0x9E);
  EXPECT_EQ(NormalAttr(), 0x1E) << "blink cleared";
  FastWrite("x", 3, 3, 0x1F);
  ScreenInit(25, 80, VideoColor80);
  EXPECT_EQ(GetTextAttr(), 0x07);
  EXPECT_EQ(GetCursorShape(), CursorShape::Normal);
  EXPECT_EQ(NormalAttr(), 0x07);
  EXPECT_EQ(ScreenCell(3, 3).Ch, ' ');
  EXPECT_EQ(ScreenCell(3, 3).Attrib, 0x07);
  // Row 26 of 25 reads as character 0, which differs from the ' ' of a blank cell.
  EXPECT_EQ(ScreenCell(26, 1).Ch, 0) << "off the screen";
}

// The presenter skips a flush while the generation stands still: every
// change it could show must move it, and reads must not.
TEST(ScreenGeneration, MovesWithEveryVisibleChangeOnly) {
  // Set up once: the cases run in order on one model, so the gotoxy case moves within the window
  // set just before it.
  ScreenInit(5, 10, VideoColor80);
  struct {
    const char* Name;
    void (*Act)();
    bool Moves;
  } cases[] = {
      {"direct write", [] { FastWrite("x", 2, 2, 0x1F); }, true},
      {"text output", [] { WriteText("ab"); }, true},
      {"scroll", [] { ScrollUp(1, 1, 10, 5, 1); }, true},
      {"clear", [] { ClrScr(); }, true},
      {"cursor", [] { SetCursorPos(4, 4); }, true},
      {"cursor shape", [] { SetCursorShape(CursorShape::Block); }, true},
      {"window", [] { SetWindow(2, 2, 8, 4); }, true},
      {"gotoxy", [] { GotoXY(2, 2); }, true},
      {"cells handed out",
       [] {
         // Asking for the cells must itself count as a change, since the model cannot see what is
         // then written through them.
         ScreenCells()[0] = Cell{'z', 0x07};
       },
       true},
      {"resize", [] { ScreenResize(6, 12); }, true},
      {"reads", [] { (void)ScreenCell(1, 1), (void)CursorCol(), (void)GetCursorShape(); }, false},
      {"text attribute", [] { SetTextAttr(0x1E); }, false},
  };
  for (const auto& c : cases) {
    const uint32_t before = ScreenGeneration();
    c.Act();
    // Only a difference is asked for, so one call may move the generation by more than one. The
    // text attribute does not move it, as it affects only later output.
    EXPECT_EQ(ScreenGeneration() != before, c.Moves) << c.Name;
  }
}

}  // namespace
