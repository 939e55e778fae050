// Putting the cursor on a line and column between MemoEdit calls, for the
// programs' go to line, their check of the lines and the search.
#pragma once

#include <cstdint>

#include "memo/state.h"

// Puts the cursor on `line` (cut to 1..LineCount), column `col` (cut to
// 1..MemoMaxLineLen + 1). The window keeps its place when the line is in
// it, else takes it on its top row (from above) or bottom row (from below),
// as moving the cursor there would scroll it; it scrolls sideways just far
// enough to show the column. Only between MemoEdit calls; draws nothing,
// the next call draws the window there.
void MemoGoTo(MemoState& state, int32_t line, int32_t col);

// MemoGoTo for a line whose start is known, with `width` columns from col
// shown whole where they fit (the start, when they are wider than the
// window).
void ShowCells(MemoState& state, int16_t line, uint16_t lineStart, uint8_t col, int width);
