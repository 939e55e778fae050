// A terminal screen as plain cells, and the least number of bytes any program
// must send to turn one such screen into the next.
#pragma once

#include <cstdint>

constexpr int TermRows = 25;  // the benchmark's terminal is 80 by 25
constexpr int TermCols = 80;

// Cell flags, one bit each.
enum : uint8_t {
  FlagBold = 1,
  FlagUnderline = 2,
  FlagItalic = 4,
  FlagBlink = 8,
  FlagReverse = 16,
  FlagStrike = 32,
};

struct TermCell {
  uint32_t Ch;    // first code point; 0 for a cell never written or erased
  uint32_t Fg;    // packed colour: tag in the top byte, index or RGB below
  uint32_t Bg;    // packed the same way
  uint8_t Flags;  // FlagBold and the rest
};

struct TermScreen {
  TermCell Cells[TermRows][TermCols];  // [row][column], both from 0
  int CursorRow;                       // from 0
  int CursorCol;                       // from 0
  TermCell Pen;                        // the look the terminal writes in next (Ch unused)
  int RegionTop, RegionBottom;         // the scrolling region; 0 and TermRows - 1 when unset
};

// Every cell blank in the default colours, the cursor at the top left, no
// scrolling region.
void ClearScreen(TermScreen& screen);

struct TermPrices;

// The bytes a step that changed `before` into `after` must at least send,
// each move, change of look, erase and scroll priced at the shortest string
// the terminal's description has for it (docs/performance.md, "The bound"):
//   - each differing cell costs its UTF-8 length, and each row's changes
//     are written in one pass from left to right, the unchanged cells
//     between two changes moved over or written again;
//   - a row whose new content ends in blanks of one look may erase them;
//   - the rows are written in any order, each entered from the start, from
//     the end of another row, or by restoring a cursor (and look) saved at
//     the start, at a row's end or at the final cursor, and the
//     cursor then goes where the step left it: no walk through the rows
//     costs less than the cheapest assignment of an entry to each;
//   - the old rows may first be scrolled, whole or one band of rows, by a
//     scrolling region and index or reverse index (or their counted forms),
//     or by deleting or inserting lines, bringing in blank rows in the look
//     the terminal writes in (the one it has, or one set first); or the
//     screen may first be cleared to one look.
// The least of these is the bound.
int64_t StepBound(const TermPrices& prices, const TermScreen& before, const TermScreen& after);
