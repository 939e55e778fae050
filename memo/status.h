// The ready-made status line and error message routines for the hooks.
#pragma once

#include <cstdint>

#include "memo/state.h"

extern char MemoStatusLine[81];  // 80 characters, kept between calls
// Fills the line, column, buffer-use and insert fields and writes the whole
// line at MemoStatusRow in MemoStatusAttr.
void MemoShowStatus(MemoState& state);
// Shows the error's message on MemoErrorRow, throws away waiting keys, waits
// for one more through MemoReadKey, then blanks the row.
void MemoShowError(MemoState& state, uint16_t error);
const char* MemoErrorText(uint16_t error);  // "Unknown error" outside 1..4
