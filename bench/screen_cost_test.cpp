#include "screen_cost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term_prices.h"

namespace {

// The benchmark's terminal; its strings, as the figures below use them:
// cup ESC[r;cH, hpa ESC[cG, vpa ESC[rd, cuf1 ESC[C, cuf ESC[nC, cub1 ^H,
// cud1 and ind LF, cr CR, sc ESC 7, rc ESC 8, el ESC[K, dl1 ESC[M,
// csr ESC[t;br, indn ESC[nS, setaf ESC[3xm / ESC[9xm, setab ESC[4xm,
// op ESC[39;49m, and the reset of sgr0 (ESC(B ESC[m) without its choice of
// character set, ESC[m.
const TermPrices& Xterm() {
  static TermPrices prices;
  static bool loaded = LoadTermPrices("xterm-256color", prices);
  EXPECT_TRUE(loaded) << "xterm-256color has no terminfo description";
  return prices;
}

constexpr uint32_t Indexed = 0x01000000;

// Rows of text from the top; the rest of the screen stays blank.
TermScreen Text(const std::vector<std::string>& rows, int cursorRow = 0, int cursorCol = 0) {
  TermScreen screen;
  ClearScreen(screen);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) screen.Cells[r][c].Ch = rows[r][c];
  }
  screen.CursorRow = cursorRow;
  screen.CursorCol = cursorCol;
  return screen;
}

// Every row filled with its own distinct line, shifted by `first`.
std::vector<std::string> Numbered(int first, int count) {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) rows.push_back("line " + std::to_string(first + i) + " of text");
  return rows;
}

void Paint(TermScreen& screen, int row, int col, uint32_t ch, uint32_t fg, uint32_t bg) {
  screen.Cells[row][col] = {ch, fg, bg, 0};
}

struct Case {
  const char* Name;
  TermScreen Before;
  TermScreen After;
  int64_t Bound;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(StepBound(Xterm(), c.Before, c.After), c.Bound) << c.Name;
}

TEST(StepBound, Moves) {
  std::vector<std::string> rowOf70(1, std::string(70, 'x'));
  Check({
      {"nothing changes", Text({"abc"}, 0, 3), Text({"abc"}, 0, 3), 0},
      // Two backspaces (^H ^H) beat ESC[2D.
      {"only the cursor moves", Text({"abc"}, 0, 3), Text({"abc"}, 0, 1), 2},
      {"typed at the cursor", Text({"ab"}, 0, 2), Text({"abc"}, 0, 3), 1},
      // "ab" written again (2) is shorter than ESC[2C (4), then d.
      {"a near cell reached by writing over", Text({"abc"}), Text({"abd"}, 0, 3), 3},
      // a, then the blank after it written again (1) rather than ESC[C (3).
      {"the cursor left past a blank", Text({}), Text({"a"}, 0, 2), 1 + 1},
      // ESC[4;11H x: the cursor is left just after the write.
      {"a cell on another row", Text({}), Text({"", "", "", "          x"}, 3, 11), 7 + 1},
      // Cells 1..9 are the same: after a, ESC[9C (4) beats writing nine
      // cells, then b; the cursor is left after b.
      {"two writes on a row", Text({"a"}, 0, 0), Text({"b         c"}, 0, 11), 1 + 4 + 1},
      // From the end of the old line: ESC[11G (5), then ESC[K (3).
      {"a shortened line erases its end", Text(rowOf70, 0, 70), Text({"xxxxxxxxxx"}, 0, 10), 5 + 3},
  });
}

TEST(StepBound, Looks) {
  // A typed character with the status line's column figure in its own
  // colours (white on green): c where the cursor is (1), ESC 7 (2),
  // ESC[2;24H (7), ESC[97;42m joined from setaf and setab (8), the digit
  // (1), ESC 8 (2), which brings back the cursor and the text's colours.
  // Writing the figure first costs more: 7 + 8 + 1, then ESC[6;3H (6),
  // ESC[m (3) and c.
  const uint32_t white = Indexed | 15, green = Indexed | 2;
  TermScreen typedBefore = Text({"", "", "", "", "", "ab"}, 5, 2);
  Paint(typedBefore, 1, 23, '3', white, green);
  TermScreen typedAfter = Text({"", "", "", "", "", "abc"}, 5, 3);
  Paint(typedAfter, 1, 23, '4', white, green);

  // x in red on row 3, then y in the default colours at the start of the
  // next row: ESC[4;11H (7), ESC[31m (5), x, CR LF (2), ESC[m (3, shorter
  // than op's 8), y.
  TermScreen twoRows = Text({"", "", "", "", "y"}, 4, 1);
  Paint(twoRows, 3, 10, 'x', Indexed | 1, 0);

  // A row cut short to blue blanks: ESC[11G (5), ESC[44m (5), ESC[K (3).
  TermScreen blueTail = Text({"xxxxxxxxxx"}, 0, 10);
  for (int c = 10; c < TermCols; ++c) Paint(blueTail, 0, c, 0, 0, Indexed | 4);

  // The terminal still writes in red from the step before: the blank
  // screen's a needs ESC[m (3) first.
  TermScreen red = Text({});
  red.Pen.Fg = Indexed | 1;

  Check({
      {"typed character with the column figure", typedBefore, typedAfter, 1 + 2 + 7 + 8 + 1 + 2},
      {"another row and colour, and back", Text({}), twoRows, 7 + 5 + 1 + 2 + 3 + 1},
      {"an erase in the tail's colour", Text({std::string(70, 'x')}, 0, 70), blueTail, 5 + 5 + 3},
      {"the pen left by the step before", red, Text({"a"}, 0, 1), 3 + 1},
  });
}

// Rows written out of order: three text rows below the cursor (in the
// middle of row 3) change, in white on blue, and the status line's figure
// in white on green above them. ESC 7 where the cursor is (2); CR LF, new,
// three times (3 x 5); the figure (ESC[2;24H ESC[42m 4: 7 + 5 + 1); ESC 8
// (2) back to the cursor, where an address would take 6. Top to bottom,
// the figure comes first and the rows need their address (3) and colours
// (5) again after it: 38 bytes at the least that way.
TEST(StepBound, RowsInAnyOrderAroundASavedCursor) {
  const uint32_t white = Indexed | 15, green = Indexed | 2, blue = Indexed | 4;
  const auto page = [&](const char* word, char figure) {
    TermScreen screen = Text({"", "", "old 2", std::string(word) + " 3", std::string(word) + " 4",
                              std::string(word) + " 5"},
                             2, 40);
    for (int r = 2; r <= 5; ++r) {
      for (TermCell& cell : screen.Cells[r]) cell.Fg = white, cell.Bg = blue;
    }
    Paint(screen, 1, 23, figure, white, green);
    screen.Pen.Fg = white;
    screen.Pen.Bg = blue;
    return screen;
  };
  Check({{"rows below the cursor, then the status line", page("old", '3'), page("new", '4'),
          2 + 3 * (2 + 3) + 7 + 5 + 1 + 2}});
}

TEST(StepBound, Scrolls) {
  std::vector<std::string> scrolled = Numbered(1, TermRows - 1);
  scrolled.push_back("abc");
  std::vector<std::string> bandBefore = {"status", "legend"};
  std::vector<std::string> bandAfter = bandBefore;
  for (const std::string& row : Numbered(0, TermRows - 2)) bandBefore.push_back(row);
  for (const std::string& row : Numbered(1, TermRows - 3)) bandAfter.push_back(row);
  bandAfter.push_back("abc");
  TermScreen bandInRegion = Text(bandBefore, TermRows - 1, 0);
  bandInRegion.RegionTop = 2;

  // A line opened in blue text while the terminal writes in green: the
  // inserted row comes in the pen's colours, so ESC[44m (5) goes first,
  // then ESC[L (3) at the cursor. With the green pen kept, the row would
  // need ESC[44m and ESC[K after it (11).
  std::vector<std::string> opened = Numbered(0, TermRows);
  opened.insert(opened.begin() + 5, "");
  opened.pop_back();
  TermScreen blueBefore = Text(Numbered(0, TermRows), 5, 0);
  TermScreen blueAfter = Text(opened, 5, 0);
  for (TermScreen* screen : {&blueBefore, &blueAfter}) {
    for (auto& row : screen->Cells) {
      for (TermCell& cell : row) cell.Bg = Indexed | 4;
    }
  }
  blueBefore.Pen.Bg = Indexed | 2;

  Check({
      {"a line opened in the pen's colours", blueBefore, blueAfter, 5 + 3},
      // A line feed on the bottom row (1), then abc.
      {"whole screen scrolls one row", Text(Numbered(0, TermRows), TermRows - 1, 0),
       Text(scrolled, TermRows - 1, 3), 1 + 3},
      // Under two fixed rows, without a region: ESC[3d (4) and ESC[M (3)
      // delete the band's top line, ESC[25d (5) comes back down, abc.
      // Setting the region (ESC[3;25r, 7, which homes the cursor) and
      // ESC[25d LF comes to 13 before abc.
      {"band under two fixed rows scrolls", Text(bandBefore, TermRows - 1, 0),
       Text(bandAfter, TermRows - 1, 3), 4 + 3 + 5 + 3},
      // The terminal already has the band as its region: LF, abc.
      {"band in the region the terminal has", bandInRegion, Text(bandAfter, TermRows - 1, 3),
       1 + 3},
      // ESC[H ESC[2J.
      {"blank screen after text", Text(Numbered(0, TermRows), 9, 9), Text({}, 0, 0), 7},
  });
}

TEST(StepBound, CountsUtf8Length) {
  TermScreen before = Text({}, 0, 0);
  TermScreen after = Text({}, 0, 2);
  after.Cells[0][0].Ch = 0x2500;  // a box-drawing line: three bytes
  after.Cells[0][1].Ch = 'a';
  after.Cells[0][1].Bg = Indexed | 4;
  EXPECT_EQ(StepBound(Xterm(), before, after), 3 + 5 + 1);  // ─, ESC[44m, a
}

}  // namespace
