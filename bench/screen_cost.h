// A terminal screen as plain cells, and the least number of bytes any program
// must send to turn one such screen into the next.
#pragma once

#include <cstdint>

constexpr int kRows = 25;  // the benchmark's terminal is 80 by 25
constexpr int kCols = 80;

// Cell flags, one bit each.
enum : uint8_t {
  kBold = 1,
  kUnderline = 2,
  kItalic = 4,
  kBlink = 8,
  kReverse = 16,
  kStrike = 32,
};

struct Cell {
  uint32_t ch;    // first code point; 0 for a cell never written or erased
  uint32_t fg;    // packed colour: tag in the top byte, index or RGB below
  uint32_t bg;    // packed the same way
  uint8_t flags;  // kBold and the rest
};

struct Screen {
  Cell cells[kRows][kCols];  // [row][column], both from 0
  int cursor_row;            // from 0
  int cursor_col;            // from 0
};

// Every cell blank in the default colours, the cursor at the top left.
void ClearScreen(Screen& screen);

// The bytes a step that changed `before` into `after` must at least send.
// The model, in bytes:
//   - each differing cell costs its UTF-8 length;
//   - each run of differing cells costs 4 to position the cursor, where
//     runs closer than 4 cells merge and the cells between are rewritten;
//     the first run costs nothing to reach when it starts at the cursor;
//   - each change of colours or flags between written cells costs 4;
//   - a row whose new content ends in blanks of one look may erase them
//     with an erase-to-end-of-line (3 bytes) instead of writing them;
//   - the old rows may first be scrolled: the whole screen (4 bytes) or one
//     band of rows (12 bytes, the scroll region included), bringing in
//     blank rows; or the screen may first be cleared (4 bytes, 4 more for a
//     colour other than the default);
//   - 4 more when the cursor ends anywhere but just after the last write.
// The cheapest of these plans is the bound.
int64_t StepBound(const Screen& before, const Screen& after);
