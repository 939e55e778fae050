// The invariant checks the engine's tests and the fuzz targets run after
// every command; they are no part of the shipped engine.
#pragma once

#include "memo/state.h"
#include "memo/textstore.h"

// Checks every invariant of the state, buffer and session; returns nullptr
// when all hold, else a short description of the first that fails. The
// session may be null between MemoEdit calls; with one, a line must be
// current (fetched), and SavedLine must equal its first 255 bytes. Not
// checked: EofPos <= BufSize - 2, which a buffer may be set up beyond.
const char* CheckInvariants(const MemoState& s, const EditSession* e);

// The invariants the edit loop keeps after every command on top of those:
// two bytes free at the buffer's end, the cursor's line in the window, no
// line end or 26 inside the current line. Returns nullptr when all hold,
// else the first that fails.
const char* CheckLoopInvariants(const MemoState& s, const EditSession& e);
