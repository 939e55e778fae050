// The block's two marks: positions in the text that follow its edits, and
// the columns of a line the block covers.
#pragma once

#include <cstdint>

#include "memo/session.h"

constexpr int MarkBegin = 0, MarkEnd = 1;

// A mark's position in the text as the user sees it, with the current line
// as LineBuf holds it; 0 while it is not set.
uint16_t MarkPos(const EditSession& e, int mark);
// Both marks set, the begin before the end, and the block not hidden.
bool BlockShown(const EditSession& e);
// Puts both marks at positions of the stored text (0: not set).
void SetMarks(EditSession& e, uint16_t begin, uint16_t end, bool hidden);
// Puts a mark at the cursor, held to the end of its line.
void MarkAtCursor(EditSession& e, int mark);

// The text store's part. Marks that are positions follow the replacement of
// `removed` bytes at pos by `inserted` bytes: before pos they stay; within
// the removed bytes they go to pos; from their end on they move by the
// difference. A mark at pos stays before what is inserted there.
void MarksFollow(EditSession& e, uint32_t pos, uint32_t removed, uint32_t inserted);
// Marks on the current line follow what changed in LineBuf since the last
// call, found between the common ends, no further left than the cursor was
// or is: an edit happens at the cursor.
void FollowLineEdits(EditSession& e);
// Marks on the current line become positions of the stored text again;
// every move of bytes outside the current line's store comes after it.
void SettleMarks(EditSession& e);
// Marks on the line just fetched follow LineBuf from now on.
void TakeLineMarks(EditSession& e);

// Columns from..to-1 of the line that starts at pos in the stored text
// which the shown block covers; from >= to when it covers none.
void BlockColumns(const EditSession& e, int16_t line, uint16_t pos, int& from, int& to);
// The block's look: the attribute's colours swapped (light grey on black
// becomes black on light grey), without blink.
constexpr Attr BlockAttr(Attr a) {
  return static_cast<Attr>(((a & 0x07) << 4) | ((a >> 4) & 0x07));
}
