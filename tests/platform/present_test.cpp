// The present step on small screens with xterm's strings: the exact bytes
// each change costs, and what the terminal is left showing.
#include "platform/present/present.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/terminfo.h"
#include "tests/platform/emulated_terminal.h"

namespace {

// A small model with its own cursor, and the bytes of each present.
struct Fixture {
  static PresentState St;  // large: one for the whole test program
  uint8_t Rows, Cols;
  std::vector<Cell> Cells;
  uint8_t CurRow = 1, CurCol = 1;
  CursorShape Shape = CursorShape::Normal;
  std::vector<ScrollEvent> Scrolls;
  char Buffer[4096];

  Fixture(uint8_t rows, uint8_t cols, const PresentCaps& caps = XtermCaps())
      : Rows(rows), Cols(cols), Cells(size_t{rows} * cols, Cell{' ', 0x07}) {
    PresentSetup(St, caps);
    Flush();
  }

  void Put(int row, int col, const char* s, Attr a = 0x07) {
    for (size_t i = 0; s[i] != 0; i++) {
      Cells[size_t(row - 1) * Cols + size_t(col - 1) + i] = Cell{uint8_t(s[i]), a};
    }
  }

  PresentFrame Frame() const {
    return PresentFrame{Cells.data(), Rows,  Cols,           CurRow,
                        CurCol,       Shape, Scrolls.data(), Scrolls.size()};
  }

  std::string Flush() {
    PresentOut out{Buffer, sizeof Buffer, 0, nullptr, false};
    Present(St, Frame(), out);
    EXPECT_FALSE(out.Overflowed);
    Scrolls.clear();
    return std::string(Buffer, out.Len);
  }

  // Moves the model's rows as ScrollUp would and logs the scroll.
  void ScrollUp(uint8_t top, uint8_t bottom, int n, Attr fill) {
    for (int r = top; r <= bottom; r++) {
      for (int c = 0; c < Cols; c++) {
        Cell& dst = Cells[size_t(r - 1) * Cols + c];
        dst = r + n <= bottom ? Cells[size_t(r + n - 1) * Cols + c] : Cell{' ', fill};
      }
    }
    Scrolls.push_back({1, top, Cols, bottom, int16_t(n)});
  }

  std::string Shown(int row) const {
    std::string s;
    for (int c = 0; c < Cols; c++) s += char(St.Shown[(row - 1) * Cols + c].Ch);
    return s;
  }
};
PresentState Fixture::St;

TEST(Present, FirstScreenClearsToTheCommonestBlankThenDrawsTheRest) {
  Fixture f(3, 10);
  f.Put(2, 3, "hi", 0x1E);
  f.CurRow = 2;
  f.CurCol = 5;
  PresentSetup(Fixture::St, XtermCaps());  // a terminal showing something unknown
  EXPECT_EQ(f.Flush(),
            "\x1b[1;3r"                         // the whole screen scrolls
            "\x1b(B\x1b[0;37;40m\x1b[H\x1b[2J"  // normal blanks everywhere
            "\n  \x1b[93;44mhi"                 // the cursor ends after them
            "\x1b[?12l\x1b[?25h\x1b[4 q");      // an underline
  EXPECT_EQ(f.Shown(2), "  hi      ");
  EXPECT_EQ(f.Flush(), "");  // nothing changed: not a byte
}

struct Change {
  const char* Name;
  void (*Edit)(Fixture&);
  const char* Bytes;
};

// From a blank 3 x 10 screen in 0x07, cursor at (1,1), pen 0x07.
const Change Changes[] = {
    {"one cell, cursor back", [](Fixture& f) { f.Put(2, 5, "x"); }, "\x1b[4C\nx\r\x1b[A"},
    {"a run ending at the cursor",
     [](Fixture& f) {
       f.Put(2, 3, "abc");
       f.CurRow = 2;
       f.CurCol = 6;
     },
     "\n  abc"},
    {"a colour change mid-run",
     [](Fixture& f) {
       f.Put(1, 1, "ab");
       f.Put(1, 3, "cd", 0x1E);
       f.CurCol = 5;
     },
     "ab\x1b[93;44mcd"},
    {"an unchanged cell between is written, not jumped",
     [](Fixture& f) {
       f.Put(1, 2, "a");
       f.Put(1, 4, "b");
       f.CurCol = 5;
     },
     " a b"},
    {"cursor only, one to the right", [](Fixture& f) { f.CurCol = 2; }, " "},
    {"cursor only, one down", [](Fixture& f) { f.CurRow = 2; }, "\n"},
    {"cursor only, far", [](Fixture& f) { f.CurRow = 3, f.CurCol = 9; }, "\x1b[3;9H"},
    {"cursor hidden and moved",
     [](Fixture& f) {
       f.Shape = CursorShape::Hidden;
       f.CurRow = 3;
     },
     "\x1b[?25l\n\n"},
    {"block cursor", [](Fixture& f) { f.Shape = CursorShape::Block; }, "\x1b[2 q"},
    {"blink and 16 colours",
     [](Fixture& f) {
       f.Put(3, 1, "z", 0x8C);
       f.CurRow = 3, f.CurCol = 2;
     },
     "\n\n\x1b[5;91mz"},
    {"a row of one colour is erased, not written",
     [](Fixture& f) {
       for (int c = 1; c <= 10; c++) f.Put(2, c, " ", 0x30);
     },
     "\n\x1b[30;46m\x1b[K\x1b[A"},
};

TEST(Present, EachChangeCostsOnlyItsBytes) {
  for (const Change& c : Changes) {
    Fixture f(3, 10);
    c.Edit(f);
    EXPECT_EQ(f.Flush(), c.Bytes) << c.Name;
    EXPECT_EQ(f.Flush(), "") << c.Name;
  }
}

TEST(Present, BlanksEndingARowAreErasedToTheEnd) {
  Fixture f(2, 10);
  f.Put(1, 1, "abcdefghij");
  f.CurCol = 10;
  f.Flush();
  f.Put(1, 3, "        ");
  f.CurCol = 3;
  EXPECT_EQ(f.Flush(), "\rab\x1b[K");
  EXPECT_EQ(f.Shown(1), "ab        ");
}

TEST(Present, TerminalScrollsWhereTheModelDid) {
  Fixture f(4, 6);
  for (int r = 1; r <= 4; r++) f.Put(r, 1, std::string(1, char('0' + r)).c_str());
  f.Flush();
  // The band of rows 2-4 moves up one; row 4 comes in blank, then gets a 9.
  f.ScrollUp(2, 4, 1, 0x07);
  f.Put(4, 1, "9");
  f.CurRow = 4, f.CurCol = 2;
  EXPECT_EQ(f.Flush(), "\x1b[2;4r\x1b[4;1H\n9");  // inside a scrolling region
  // The region stays for the next scroll of the band.
  f.ScrollUp(2, 4, 1, 0x07);
  f.Put(4, 1, "8");
  EXPECT_EQ(f.Flush(), "\b\n8");
  EXPECT_EQ(f.Shown(2), "4     ");
  EXPECT_EQ(f.Shown(3), "9     ");
  EXPECT_EQ(f.Shown(4), "8     ");
  // A row up is a step up, but not from the region's top, where it could
  // scroll the band or stay.
  f.CurRow = 3, f.CurCol = 1;
  EXPECT_EQ(f.Flush(), "\r\x1b[A");
  f.CurRow = 2;
  EXPECT_EQ(f.Flush(), "\x1b[A");
  f.CurRow = 1;
  EXPECT_EQ(f.Flush(), "\x1b[1;1H");

  // The whole screen by two, filled with a colour.
  f.ScrollUp(1, 4, 2, 0x10);
  f.CurRow = 1, f.CurCol = 1;
  EXPECT_EQ(f.Flush(), "\x1b[1;4r\x1b[30;44m\x1b[4;1H\n\n\x1b[1;1H");
  EXPECT_EQ(f.Shown(1), "9     ");
  EXPECT_EQ(Fixture::St.Shown[3 * 6].Attrib, 0x10);

  // Leaving sets the whole screen again only where a band is left set.
  f.ScrollUp(2, 4, 1, 0x07);
  f.Flush();
  char buffer[64];
  PresentOut out{buffer, sizeof buffer, 0, nullptr, false};
  PresentFullRegion(Fixture::St, out);
  EXPECT_EQ(std::string(buffer, out.Len), "\x1b[1;4r\x1b[1;1H");
  out.Len = 0;
  PresentFullRegion(Fixture::St, out);
  EXPECT_EQ(out.Len, 0u);
}

// Enter on a window's bottom row: the model scrolls the window up to open a
// line, then back down, and redraws it as it was. Scrolls whose sum brings
// no row into place are not sent; what still differs goes to the diff.
TEST(Present, ScrollsThatCancelOutSendNothing) {
  Fixture f(4, 6);
  for (int r = 1; r <= 4; r++) f.Put(r, 1, std::string(1, char('0' + r)).c_str());
  f.CurRow = 4, f.CurCol = 2;
  f.Flush();
  const std::vector<Cell> shown = f.Cells;
  const auto upThenDown = [&f, &shown] {
    f.ScrollUp(2, 4, 1, 0x07);
    f.Scrolls.push_back({1, 2, f.Cols, 4, -1});
    f.Cells = shown;
  };
  upThenDown();
  EXPECT_EQ(f.Flush(), "");
  upThenDown();
  f.Put(4, 3, "x");
  EXPECT_EQ(f.Flush(), " x\r4");
  EXPECT_EQ(f.Shown(2), "2     ");
  EXPECT_EQ(f.Shown(4), "4 x   ");
}

TEST(Present, LastColumnLeavesTheCursorPositionUnknown) {
  Fixture f(2, 4);
  f.Put(1, 3, "ab");
  f.Put(2, 1, "c");
  f.CurRow = 2, f.CurCol = 2;
  // The blanks before are shorter to write than a move.
  EXPECT_EQ(f.Flush(), "  ab\x1b[2;1Hc");
}

TEST(Present, EightColoursMakeBrightBoldAndMonochromeUsesReverse) {
  PresentCaps eight = XtermCaps();
  eight.Colours = 8;
  {
    Fixture f(1, 4, eight);
    f.Put(1, 1, "ab", 0x1F);
    f.Put(1, 3, "c", 0x17);
    f.CurCol = 4;
    EXPECT_EQ(f.Flush(), "\x1b[1;44mab\x1b(B\x1b[0;37;44mc");
  }
  PresentCaps mono = XtermCaps();
  mono.Colours = 0;
  mono.Setaf = mono.Setab = nullptr;
  {
    Fixture f(1, 6, mono);
    f.Put(1, 1, "a", 0x70);
    f.Put(1, 2, "b", 0x0F);
    f.Put(1, 3, "c", 0x01);
    f.Put(1, 4, "d", 0x00);  // black on black shows nothing
    f.CurCol = 5;
    EXPECT_EQ(f.Flush(), "\x1b[7ma\x1b(B\x1b[0;1mb\x1b(B\x1b[0;4mc\x1b(B\x1b[m ");
  }
}

TEST(Present, WithoutUtf8LinesUseTheLineDrawingSet) {
  PresentCaps ascii = XtermCaps();
  ascii.Utf8 = false;
  Fixture f(1, 6, ascii);
  f.Put(1, 1, "\xda\xc4\x82\xdb\xb0");
  f.CurCol = 6;
  // Corner and line drawn, then e for e acute, # for the block (xterm's
  // set has none), the checkerboard drawn again.
  EXPECT_EQ(f.Flush(), "\x1b(0lq\x1b(Be#\x1b(0a");
  Fixture g(1, 6);
  g.Put(1, 1, "\xda\xc4\x82\xdb\xb0");
  g.CurCol = 6;
  EXPECT_EQ(g.Flush(), "\u250C\u2500\u00E9\u2588\u2591");
}

TEST(Present, InvalidateRepaintsAndAFullBufferDrains) {
  Fixture f(3, 10);
  f.Put(1, 1, "abcdefghij", 0x1E);
  f.Flush();
  PresentInvalidate(Fixture::St);
  static std::string drained;
  drained.clear();
  char small[8];
  PresentOut out{small, sizeof small, 0,
                 [](PresentOut& o) {
                   drained.append(o.Data, o.Len);
                   o.Len = 0;
                 },
                 false};
  const PresentFrame frame{f.Cells.data(), 3, 10, 1, 1, CursorShape::Normal, nullptr, 0};
  Present(Fixture::St, frame, out);
  drained.append(small, out.Len);
  EXPECT_EQ(drained,
            "\x1b[1;3r\x1b(B\x1b[0;37;40m\x1b[H\x1b[2J\x1b[93;44mabcdefghij"
            "\x1b[?12l\x1b[?25h\x1b[4 q\x1b[1;1H");
}

TEST(Present, AChangeAtAnyColumnIsFoundAndWrittenInPlace) {
  for (uint8_t col = 1; col <= 10; col++) {
    Fixture f(1, 10);
    f.CurCol = col;
    f.Flush();
    f.Put(1, col, "x");
    // Written where the cursor is, then back one; from the last column,
    // where the cursor's place is unclear, by its address.
    EXPECT_EQ(f.Flush(), col < 10 ? "x\b" : "x\x1b[1;10H") << int(col);
    EXPECT_EQ(f.Shown(1), std::string(col - 1u, ' ') + "x" + std::string(10u - col, ' '));
  }
}

TEST(Present, SetupForgetsTheStringsKeptForTheTerminalBefore) {
  {
    Fixture f(1, 4);
    f.Put(1, 1, "ab", 0x1E);
    EXPECT_EQ(f.Flush(), "\x1b[93;44mab\r");
  }
  PresentCaps other = XtermCaps();
  other.Setaf = "\x1b[3%p1%dm";
  other.Cr = other.Hpa = nullptr;
  other.Cup = "\x1b[%i%p1%d;%p2%df";
  Fixture f(1, 4, other);
  f.Put(1, 1, "ab", 0x1E);
  EXPECT_EQ(f.Flush(), "\x1b[311;44mab\x1b[1;1f");
}

// Typing on a terminal whose ESC 7 and ESC 8 keep the attributes: the typed
// character, then the status figure between the two, which bring back the
// cursor and the text's colours. A terminal without them gets neither.
TEST(Present, TypingWritesTheStatusBetweenSaveAndRestore) {
  PresentCaps dec = XtermCaps();
  dec.Sc = "\0337";
  dec.Rc = "\0338";
  struct Step {
    const char* Typed;  // on row 12 in 0x1E, or nullptr: the cursor only moves
    const char* Bytes;  // of the terminal with ESC 7 and ESC 8; after the first
  };                    // the text's colours are back in use
  const Step steps[] = {
      {"b", "\x1b[93;44mb\0337\x1b[1;1H\x1b[97;42m3\0338"},
      {nullptr, "\x1b[C\0337\x1b[1;1H\x1b[97;42m4\0338"},
      {"d", "d\0337\x1b[1;1H\x1b[97;42m5\0338"},
      // Over a blank of the text's colours: the blank again, not ESC [ C.
      {nullptr, " \0337\x1b[1;1H\x1b[97;42m6\0338"},
  };
  for (const bool saves : {true, false}) {
    Fixture f(12, 20, saves ? dec : XtermCaps());  // the cursor's address takes 7 bytes
    f.Put(1, 1, "1", 0x2F);
    f.Put(12, 1, "a", 0x1E);
    f.Put(12, 5, " ", 0x1E);
    f.CurRow = 12, f.CurCol = 2;
    f.Flush();
    f.Put(1, 1, "2", 0x2F);  // the status line's pen is the one in use
    f.Flush();
    int col = 2;
    char figure = '3';
    for (const Step& step : steps) {
      if (step.Typed != nullptr) f.Put(12, col, step.Typed, 0x1E);
      f.CurCol = static_cast<uint8_t>(++col);
      const char digit[2] = {figure++, 0};
      f.Put(1, 1, digit, 0x2F);
      const std::string bytes = f.Flush();
      if (saves) {
        EXPECT_EQ(bytes, step.Bytes);
      } else {
        EXPECT_EQ(bytes.find("\0337"), std::string::npos) << bytes;
      }
      EXPECT_EQ(f.Shown(1)[0], digit[0]);
      EXPECT_EQ(f.Flush(), "");
    }
    EXPECT_EQ(f.Shown(12).substr(0, 4), "ab d");
  }
}

struct Gap {
  const char* Name;
  struct {
    int Row, Col;
    const char* Text;
    Attr A;
  } Puts[2];           // on a row 2 of "abcdefghij" in 0x07, "XY" at 4-5 in 0x1E
  int CurRow, CurCol;  // the cursor's place after
  const char* Bytes;   // from the cursor after j, the pen 0x07
};

// Between two changes the unchanged cells are written again only where
// that takes fewer bytes than the motion, changes of pen counted: the
// cursor's address (6 bytes), a column (4), a skip (4) or a carriage return.
const Gap Gaps[] = {
    {"three cells of the pen in use are written",
     {{2, 7, "G", 0x07}, {2, 11, "K", 0x07}},
     2,
     12,
     "\x1b[7GGhijK"},
    {"four are skipped, as short",
     {{2, 6, "F", 0x07}, {2, 11, "K", 0x07}},
     2,
     12,
     "\x1b[6GF\x1b[4CK"},
    {"back by a carriage return and a cell; cells of another pen skipped",
     {{2, 2, "B", 0x07}, {2, 9, "I", 0x07}},
     2,
     10,
     "\raB\x1b[6CI"},
    {"cells of the next change's pen are written with it",
     {{2, 2, "B", 0x07}, {2, 6, "Z", 0x1E}},
     2,
     7,
     "\raBc\x1b[93;44mXYZ"},
    {"the next row from its start, when shorter than an address",
     {{1, 1, "uvwxyz", 0x07}, {2, 3, "C", 0x07}},
     2,
     4,
     "\r\x1b[Auvwxyz\r\nabC"},
};

TEST(Present, GapsTakeTheCheaperOfAMotionAndTheCellsAgain) {
  for (const Gap& g : Gaps) {
    Fixture f(2, 12);
    f.Put(2, 1, "abcdefghij");
    f.Put(2, 4, "XY", 0x1E);
    f.CurRow = 2, f.CurCol = 11;
    f.Flush();
    for (const auto& put : g.Puts) f.Put(put.Row, put.Col, put.Text, put.A);
    f.CurRow = uint8_t(g.CurRow), f.CurCol = uint8_t(g.CurCol);
    EXPECT_EQ(f.Flush(), g.Bytes) << g.Name;
    EXPECT_EQ(f.Flush(), "") << g.Name;
  }
}

// A page of text under a status line in colours of its own, paged on: the
// rows after the first written go down by line feeds and round to the
// status line, the cursor's row last; the terminal shows the model.
TEST(Present, APageGoesDownTheRowsAndRoundToTheTop) {
  Fixture f(4, 16);
  const auto page = [&f](const char* status, const char* a, const char* b, const char* c) {
    for (Cell& cell : f.Cells) cell = Cell{' ', 0x1E};
    f.Put(1, 1, "                ", 0x2F);
    f.Put(1, 2, status, 0x2F);
    f.Put(2, 1, a, 0x1E);
    f.Put(3, 1, b, 0x1E);
    f.Put(4, 1, c, 0x1E);
    f.CurRow = 2, f.CurCol = 1;
  };
  EmulatedTerminal term(4, 16);
  page("Line 1", "one two three", "four five", "six seven eight");
  PresentInvalidate(Fixture::St);
  term.Feed(f.Flush());
  EXPECT_EQ(term.Differs(Fixture::St, f.Frame()), "");
  page("Line 4", "nine ten", "eleven twelve", "thirteen");
  const std::string bytes = f.Flush();
  EXPECT_EQ(bytes,
            "\neleven twelve\r\nthirteen\x1b[K"  // from the cursor's row down
            "\x1b[1;7H\x1b[97;42m4"              // the status line
            "\r\n\x1b[93;44mnine ten\x1b[K\r");  // the cursor's row last
  term.Feed(bytes);
  EXPECT_EQ(term.Differs(Fixture::St, f.Frame()), "");
}

// Strings of the plain form are formatted, the others evaluated: either way
// the bytes are terminfo's own.
TEST(PresentParam, FormatsAsTerminfoEvaluates) {
  struct Form {
    const char* Cap;
    bool Plain;
  };
  const Form forms[] = {
      {"\x1b[%i%p1%d;%p2%dH", true},  // row then column, counted from one
      {"\x1b[%i%p2%d;%p1%dH", true},  // column first
      {"\x1b[%p1%d;%p2%dr", true},    // from zero
      {"\x1b[%p1%dC", true},
      {"\x1b[%i%p1%d;%p2%dH$<5>", true},  // padding stays text
      {"%%%p1%d%%", true},
      {"\x1b[%p1%d q", true},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", false},
      {"\x1b[%p1%02d;%p2%03dH", false},
      {"\x1b=%p1%' '%+%c%p2%' '%+%c", false},
      {"\x1b[%p1%d;%i%p2%dH", false},  // %i after a number counts differently
      {"\x1b[%i%i%p1%dG", false},
  };
  const int values[] = {0, 1, 8, 9, 10, 98, 99, 100, 254, 255};
  static PresentState st;
  for (const Form& form : forms) {
    const ParamForm pf = PresentParamForm(form.Cap);
    EXPECT_EQ(pf.Plain, form.Plain) << form.Cap;
    for (int a : values) {
      for (int b : values) {
        size_t len = 0;
        const std::string ours = PresentParam(st, pf, a, b, len);
        EXPECT_EQ(ours.size(), len);
        EXPECT_EQ(ours, TerminfoParam(form.Cap, a, b)) << form.Cap << " " << a << "," << b;
      }
    }
  }
  size_t len = 1;
  EXPECT_EQ(PresentParam(st, PresentParamForm(nullptr), 1, 1, len), nullptr);
  EXPECT_EQ(len, 0u);
  // Text too long for a plain form is evaluated instead.
  const char* longText = "\x1b[0123456789abcdefghij%p1%dX";
  const ParamForm pf = PresentParamForm(longText);
  EXPECT_FALSE(pf.Plain);
  EXPECT_STREQ(PresentParam(st, pf, 7, 0, len), "\x1b[0123456789abcdefghij7X");
}

}  // namespace
