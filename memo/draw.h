// Drawing the window: rows of cells from text lines, and the view step
// before each command.
#pragma once

#include <cstdint>

#include "memo/textstore.h"

// Columns and rows of the state's window.
inline int WindowWidth(const MemoState& s) {
  return s.WinRight - s.WinLeft + 1;
}
inline int WindowHeight(const MemoState& s) {
  return s.WinBottom - s.WinTop + 1;
}

// Writes s straight into the screen cells from (row, col), cursor unmoved:
// bytes below 32 show as the letter b + 64 in ctrlAttr, the rest as
// themselves in textAttr. Clipped at the screen's right edge.
void WriteCtrlText(const LineString& s, uint8_t row, uint8_t col, Attr textAttr, Attr ctrlAttr);
// The cursor's row from LineBuf, shifted by ColOffset, padded or cut to the
// window's width, the shown block in its look.
void DrawCurrentLine(EditSession& e);
void DrawWindow(EditSession& e);       // every row; clears RedrawAll
// Draws stored line n (blank past the text) on its row; never uses LineBuf.
void DrawStoredLine(EditSession& e, int n);
// The view step before each command: CurCol held to 128, the window scrolled
// sideways just far enough to show it, the window or the current row drawn,
// and the screen cursor put on the cursor's cell.
void RefreshView(EditSession& e);
// Ends a hold of errors: the window is brought up to date and what was held,
// if anything, reported, so a whole-text command waits for one key at most.
void ReportHeldError(EditSession& e);
// Switches InsertMode; the cursor shape and the keyboard's insert flag follow.
void ToggleInsert(EditSession& e);
