// Drawing the window and moving the view: rows of cells from text lines,
// scrolling through the platform, and the view step before each command.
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
void DrawWindow(EditSession& e);  // every row; clears RedrawAll
// Moves TopLine by n (down the text when n > 0) with the platform's scroll
// and draws only the rows that came into view, from the stored text.
void ScrollBy(EditSession& e, int16_t n);
// Stores the current line and shows `line` (cut to 1..LineCount) on the top
// row; the cursor's line is not moved.
void SetTopLine(EditSession& e, int16_t line);
void GoToTop(EditSession& e);  // line 1 on top, cursor at line 1, column 1
// Stores the current line, scrolls `line` (cut to LineCount) into view and
// fetches it. limit: true while editing, false while reformatting.
void GoToLine(EditSession& e, int16_t line, bool limit);
// Redraws and reports error 4 when the text has more lines than MaxLines.
void CheckLineLimit(EditSession& e);
// The view step before each command: CurCol held to 128, the window scrolled
// sideways just far enough to show it, the window or the current row drawn,
// and the screen cursor put on the cursor's cell.
void RefreshView(EditSession& e);
// Switches InsertMode; the cursor shape and the keyboard's insert flag follow.
void ToggleInsert(EditSession& e);
