// Drawing the window: control characters as letters, blank rows, sideways
// scrolling, redrawing only what changed, scrolling and the insert cursor.
#include "tests/memo/edit_fixture.h"

namespace {

// The tests load a text into a window on screen rows 3 to 7, run the edit loop or call a drawing
// function directly, and read characters and attributes back from the fake screen. St and the
// buffer carry over between Edit calls within a test, so a later call goes on from the cursor and
// scroll position left by the one before. Leaving the loop redraws the whole window and hides what
// was drawn in between, so the redraw tests look at the screen through EditAndLook while the loop
// waits for a key.
constexpr Attr TextA = 0x07, CtrlA = 0x70;

TEST_F(EditTest, ControlBytesShowAsLettersInCtrlAttr) {
  // The length 6 is given because the string constructor would otherwise stop at the zero byte. A
  // control byte shows as itself plus 0x40: 0x01 as A, 0x09 as I, 0x1B as [ and 0x00 as @.
  OpenRaw(std::string("a\x01\t\x1b\x00z", 6));
  Edit("");
  EXPECT_EQ(ScreenRowText(3, 1, 6), "aAI[@z");
  const Attr expected[6] = {TextA, CtrlA, CtrlA, CtrlA, CtrlA, TextA};
  for (uint8_t c = 1; c <= 6; ++c) EXPECT_EQ(ScreenCell(3, c).Attrib, expected[c - 1]) << int(c);
}

TEST_F(EditTest, ControlBytesWrittenAsTheyAreWhenAttrsEqual) {
  EditOptions o;
  o.Ctrl = TextA;
  OpenRaw("a\x01\x1b", o);
  Edit("");
  EXPECT_EQ(ScreenCell(3, 2).Ch, 0x01);
  EXPECT_EQ(ScreenCell(3, 3).Ch, 0x1B);
  EXPECT_EQ(ScreenCell(3, 3).Attrib, TextA);
}

TEST_F(EditTest, WriteCtrlTextClipsAtScreenEdge) {
  LineString s;
  s.Assign("ab\x02");
  // From column 79 only two of the three characters fit on an 80-column row: a at 79, b at 80. The
  // control byte would fall at column 81 and has to be dropped.
  WriteCtrlText(s, 4, 79, 0x1E, 0x4F);
  EXPECT_EQ(ScreenRowText(4, 79, 80), "ab");
  EXPECT_EQ(ScreenCell(4, 79).Attrib, 0x1E);
  EXPECT_EQ(ScreenRowText(5, 1, 1), " ");  // nothing spilled onto the next row
}

TEST_F(EditTest, RowsPastTheTextAreBlankInTextAttr) {
  // Junk in another attribute is laid down first, so the rows below the text pass only if drawing
  // really overwrote them.
  for (uint8_t r = 3; r <= 7; ++r) FastWrite(std::string(80, '#'), r, 1, 0x4E);
  Open("one\ntwo");
  Edit("");
  EXPECT_EQ(Row(1), "one");
  EXPECT_EQ(Row(2), "two");
  for (int n = 3; n <= 5; ++n) {
    EXPECT_EQ(Row(n), "") << n;
    // Row ignores attributes, so the last column is checked by itself to show that the fill
    // reaches the right edge.
    EXPECT_EQ(ScreenCell(static_cast<uint8_t>(2 + n), 80).Attrib, TextA);
  }
  EXPECT_EQ(ScreenRowText(8, 1, 1), " ");  // below the window: untouched
}

TEST_F(EditTest, SidewaysScrollAtColumn81AndBack) {
  const std::string digits = "0123456789";
  std::string longLine;
  for (int i = 0; i < 10; ++i) longLine += digits;
  Open(longLine + "\nshort");
  // Column 80 is the last one visible at offset 0. Column 81 needs offset 1, and End on 100
  // characters puts the cursor at 101, which needs 101 - 80 = 21.
  St.CurCol = 80;
  Edit("");
  EXPECT_EQ(St.ColOffset, 0);
  Edit("<Right>");
  EXPECT_EQ(St.ColOffset, 1);
  EXPECT_EQ(ScreenRowText(3, 1, 3), "123");
  EXPECT_EQ(Row(2), "hort");
  Edit("<End>");
  EXPECT_EQ(St.ColOffset, 21);
  EXPECT_EQ(Row(1), longLine.substr(21));
  EXPECT_EQ(Row(2), "");  // shorter than the offset
  Edit("<Home>");
  EXPECT_EQ(St.ColOffset, 0);
  EXPECT_EQ(Row(1), longLine.substr(0, 80));
  EXPECT_EQ(Row(2), "short");
}

TEST_F(EditTest, ColumnOffsetStaysAtOrBelow48) {
  Open(Repeat('a', 127), [] {
    EditOptions o;
    o.Wrap = false;
    return o;
  }());
  // End after 127 characters lands on column 128, the last one the cursor can take, so the offset
  // stops at 128 - 80 = 48 and the extra Rights change nothing.
  Edit("<End><Right><Right><Right>");
  EXPECT_EQ(St.CurCol, 128);
  EXPECT_EQ(St.ColOffset, 48);
}

// The cursor stands on its cell while the loop waits for a key.
KeyCode CursorProbe() {
  // The reader gets no argument saying which key is wanted, so a static counter picks the step.
  // The last step sets it back to 0, so that the test can run again in the same process.
  static int calls = 0;
  ++calls;
  if (calls == 1) {
    EXPECT_EQ(CursorCol(), 5);  // line 7 on the window's bottom row, column 5
    EXPECT_EQ(CursorRow(), 7);
    EXPECT_EQ(GetCursorShape(), CursorShape::Insert);
    EXPECT_TRUE(GetKbdInsert());
    EXPECT_FALSE(GetCheckBreak());
    return KeyOf(0, 0x16);  // Ctrl-V: overwrite
  }
  if (calls == 2) {
    EXPECT_EQ(GetCursorShape(), CursorShape::Normal);
    EXPECT_FALSE(GetKbdInsert());
    return KeyOf(0, 0x10);  // Ctrl-P waits with the block cursor
  }
  if (calls == 3) {
    EXPECT_EQ(GetCursorShape(), CursorShape::Block);
    // Handed over right after Ctrl-P, this 0x01 is stored as a character instead of running as a
    // command.
    return KeyOf(0x1E, 0x01);
  }
  EXPECT_EQ(GetCursorShape(), CursorShape::Normal);
  calls = 0;
  return 0x011B;
}

TEST_F(EditTest, CursorShapesAndBreakSettingGivenBackAtExit) {
  Open("1\n2\n3\n4\n5\n6\nabcd|e");
  // Position, shape and break setting all differ from what the loop uses while it runs, so finding
  // them again afterwards proves they were restored. InsertMode belongs to St and keeps the
  // overwrite setting.
  SetCursorPos(11, 12);
  SetCursorShape(CursorShape::Hidden);
  SetCheckBreak(true);
  MemoReadKey = CursorProbe;
  EXPECT_EQ(MemoEdit(St, false, Empty), CmdQuit);
  EXPECT_EQ(CursorCol(), 11);
  EXPECT_EQ(CursorRow(), 12);
  EXPECT_EQ(GetCursorShape(), CursorShape::Hidden);
  EXPECT_TRUE(GetCheckBreak());
  EXPECT_FALSE(St.InsertMode);
  EXPECT_EQ(Text(), "1\n2\n3\n4\n5\n6\nabcd\x01");  // overwrote the e
}

TEST_F(EditTest, ToggleInsertTwiceGivesBackEverything) {
  Open("");
  EditSession e{};
  e.State = &St;
  ToggleInsert(e);
  EXPECT_FALSE(St.InsertMode);
  EXPECT_EQ(GetCursorShape(), CursorShape::Normal);
  EXPECT_FALSE(GetKbdInsert());
  ToggleInsert(e);
  EXPECT_TRUE(St.InsertMode);
  EXPECT_EQ(GetCursorShape(), CursorShape::Insert);
  EXPECT_TRUE(GetKbdInsert());
}

TEST_F(EditTest, SetTopLineCutsToTheText) {
  Open("1\n2\n3\n4\n5\n6\n7");
  EditSession e{};
  e.State = &St;
  FetchLine(e, 1, LineLimit::MaxLineLen);
  SetTopLine(e, 99);
  EXPECT_EQ(St.TopLine, 7);
  EXPECT_EQ(St.TopPos, StartOf(7));
  EXPECT_EQ(Row(1), "7");
  SetTopLine(e, -3);
  EXPECT_EQ(St.TopLine, 1);
  EXPECT_EQ(St.TopPos, 1);
  EXPECT_EQ(Row(5), "5");
}

// Marks a cell so a later test can tell whether its row was drawn again.
void Poison(uint8_t row) {
  // Column 80 lies beyond the short lines used here, so drawing a row puts a blank there, and a
  // surviving # means the row was not drawn.
  FastWrite("#", row, 80, 0x4E);
}
bool Poisoned(uint8_t row) {
  return ScreenCell(row, 80).Ch == '#';
}

TEST_F(EditTest, NormalPassRedrawsOnlyTheCurrentRow) {
  Open("a\nb\nc\nd\ne\nf\ng\nh");
  bool looked = false;
  EditAndLook("x<Down>y", [&](size_t left) {
    // Three keys and the closing Esc make 4 at the first wait, before x is handled; 1 is the wait
    // after y.
    if (left == 4) {
      for (uint8_t r = 3; r <= 7; ++r) Poison(r);
    } else if (left == 1) {
      EXPECT_EQ(Row(1), "xa");
      EXPECT_EQ(Row(2), "by");
      EXPECT_TRUE(Poisoned(5));
      EXPECT_TRUE(Poisoned(6));
      EXPECT_TRUE(Poisoned(7));
      looked = true;
    }
  });
  // Without this flag the test would pass even if the callback never reached its checks.
  EXPECT_TRUE(looked);
  EXPECT_FALSE(Poisoned(5));  // the exit draws the whole window
}

TEST_F(EditTest, ScrollMovesTheScreenAndDrawsOnlyTheNewRow) {
  Open("a\nb\nc\nd\ne\nf\ng\nh");
  St.CurLine = 3;
  bool looked = false;
  EditAndLook("^Z", [&](size_t left) {  // the text moves up one row
    if (left == 2) {
      for (uint8_t r = 3; r <= 7; ++r) Poison(r);
    } else {
      EXPECT_EQ(St.TopLine, 2);
      EXPECT_EQ(Row(5), "f");    // the row that came into view, drawn from the text
      // Screen row 4 is left out of these checks: it now holds the cursor's line, which is drawn
      // on an ordinary pass anyway.
      EXPECT_TRUE(Poisoned(3));  // moved up with its row, not redrawn
      EXPECT_TRUE(Poisoned(5));
      EXPECT_FALSE(Poisoned(7));
      looked = true;
    }
  });
  EXPECT_TRUE(looked);
  Edit("^W^W");  // and back down, then against the top
  EXPECT_EQ(St.TopLine, 1);
  EXPECT_EQ(Row(1), "a");
  EXPECT_EQ(Row(2), "b");
}

TEST_F(EditTest, ScrollDownWithCursorOnTopRowStoresTheEdit) {
  Open("a\nb\nc\nd\ne\nf\ng\nh");
  Edit("x^Z");
  EXPECT_EQ(Text(), "xa\nb\nc\nd\ne\nf\ng\nh");
  EXPECT_EQ(St.TopLine, 2);
  EXPECT_EQ(St.CurLine, 2);
  EXPECT_EQ(St.CurCol, 2);
  EXPECT_EQ(Row(1), "b");
  EXPECT_EQ(Row(5), "f");
}

TEST_F(EditTest, ScrollUpPullsTheCursorOffTheBottomRow) {
  Open("a\nb\nc\nd\ne\nf\ng\nh|");
  Edit("z^W");
  EXPECT_EQ(St.TopLine, 3);
  EXPECT_EQ(St.CurLine, 7);
  EXPECT_EQ(Text(), "a\nb\nc\nd\ne\nf\ng\nhz");
  EXPECT_EQ(Row(1), "c");
}

TEST_F(EditTest, PagesThroughTheText) {
  std::string text;
  for (int i = 1; i <= 12; ++i) text += std::to_string(i) + (i < 12 ? "\n" : "");
  Open(text);
  // A page is 4 lines, one less than the window: top 1 becomes 5 and cursor 2 becomes 6. Two more
  // pages would give 13 and 14, and both are cut to 12.
  Edit("<Down><PgDn>");
  EXPECT_EQ(St.TopLine, 5);
  EXPECT_EQ(St.CurLine, 6);
  Edit("<PgDn><PgDn>");
  EXPECT_EQ(St.TopLine, 12);
  EXPECT_EQ(St.CurLine, 12);  // cut to the last line
  EXPECT_EQ(Row(1), "12");
  Edit("<PgUp>");
  EXPECT_EQ(St.TopLine, 8);
  EXPECT_EQ(St.CurLine, 8);
  Edit("<C-End>");
  EXPECT_EQ(St.CurLine, 12);
  Edit("<C-Home><PgUp><PgUp><PgUp>");
  EXPECT_EQ(St.TopLine, 1);
  EXPECT_EQ(St.CurLine, 1);
}

TEST_F(EditTest, PageDownOnShortText) {
  Open("a\nb\nc");
  Edit("<PgDn>", true);  // read-only: a text that fits does not move
  EXPECT_EQ(St.TopLine, 1);
  EXPECT_EQ(St.CurLine, 1);
  // When editing is allowed the same key does scroll: 1 + 4 is cut to 3, which leaves blank rows
  // under the last line.
  Edit("<PgDn>");
  EXPECT_EQ(St.TopLine, 3);
  EXPECT_EQ(St.CurLine, 3);
  EXPECT_EQ(Row(1), "c");
  EXPECT_EQ(Row(2), "");
}

}  // namespace
