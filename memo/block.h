// The block commands: its marks, going to its ends, and its copy, move and
// deletion at the cursor.
#pragma once

#include <cstdint>
#include <string_view>

#include "memo/textstore.h"

// Ctrl-K B and Ctrl-K K: the mark at the cursor, the block shown again.
// Ctrl-K L: the cursor's line with its line end. Ctrl-K H: hidden or shown.
void MarkBlockBegin(EditSession& e);
void MarkBlockEnd(EditSession& e);
void MarkBlockLine(EditSession& e);
void HideBlock(EditSession& e);
// The cursor to the block's first position or the one after its end, when
// the mark is set.
void ToBlockBegin(EditSession& e);
void ToBlockEnd(EditSession& e);

// With the block shown: a copy of it goes in at the cursor (held to the end
// of its line) and becomes the block; the move takes it there; the deletion
// takes it out. The cursor goes to the block's start. A copy or move into
// the block itself does nothing, as does any of them with no block shown.
// Lines the copy or move leaves longer than MemoMaxLineLen are broken after
// each MemoMaxLineLen characters. Room and the line limit are judged for the
// whole edit before any byte changes: one that does not fit changes nothing
// and reports error 1 or 3.
void CopyBlock(EditSession& e);
void MoveBlock(EditSession& e);
void DeleteBlock(EditSession& e);

// Breaks the lines of from..to-1 (whole lines) longer than MemoMaxLineLen
// after every MemoMaxLineLen characters; BreaksFor gives how many breaks a
// line of len characters takes. Room and lines are judged by the caller.
int BreaksFor(int len);
void BreakLongLines(EditSession& e, uint16_t from, uint16_t to);
// Start of the line holding position p.
uint16_t StartOfLineAt(const MemoState& s, uint16_t p);

// Between MemoEdit calls: the bytes of the shown block in the buffer, empty
// when no block is shown.
std::string_view MemoBlockText(const MemoState& state);
