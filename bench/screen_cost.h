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
};

// Every cell blank in the default colours, the cursor at the top left.
void ClearScreen(TermScreen& screen);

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
int64_t StepBound(const TermScreen& before, const TermScreen& after);
