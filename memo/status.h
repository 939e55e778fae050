// The ready-made status line and error message routines for the hooks.
#pragma once

#include <cstdint>

#include "memo/state.h"

extern char MemoStatusLine[81];  // 80 characters, kept between calls
void MemoShowStatus(MemoState& state);
void MemoShowError(MemoState& state, uint16_t error);
const char* MemoErrorText(uint16_t error);
