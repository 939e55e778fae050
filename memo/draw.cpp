// Drawing the edit window from the text: rows of cells from lines, the view
// step before each command and the insert-mode cursor.
#include "memo/draw.h"

#include <algorithm>
#include <cstring>

#include "memo/marks.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"

namespace {

// Swaps the colours of the cells of line columns from..to-1 that hold
// characters and show in the window.
void ShowBlock(const EditSession& e, int len, int row, int from, int to) {
  const MemoState& st = *e.State;
  const int first = std::max({from, st.ColOffset + 1, 1});
  const int last = std::min({to - 1, len, st.ColOffset + WindowWidth(st)});
  if (row < 1 || row > ScreenRows()) return;
  Cell* cells = ScreenCells() + (row - 1) * ScreenCols() + (st.WinLeft - 1);
  for (int c = first; c <= last; ++c) {
    const int x = c - st.ColOffset - 1;
    if (st.WinLeft + x > ScreenCols()) break;
    cells[x].Attrib = BlockAttr(cells[x].Attrib);
  }
}

// Draws s as the window row at screen row `row`, shifted by ColOffset, the
// block's columns of it (from..to-1) in the block's look.
//
//   line:   | hidden ColOffset | shown: width columns ...|
//   window: WinLeft ............ WinRight
void DrawRowAt(EditSession& e, const LineString& s, int row, int from, int to) {
  if (e.DrawHeld) return;
  const MemoState& st = *e.State;
  const int width = WindowWidth(st);
  // The shown part of s in one copy, blanks after it: every row of every
  // redraw passes here.
  LineString shown;
  const int have = std::clamp(s.Len() - st.ColOffset, 0, width);
  if (have > 0) std::memcpy(&shown.S[1], &s.S[st.ColOffset + 1], static_cast<size_t>(have));
  std::memset(&shown.S[1 + have], Blank, static_cast<size_t>(width - have));
  shown.SetLen(static_cast<uint8_t>(width));
  if (st.CtrlAttr == st.TextAttr) {
    FastWrite(shown.View(), static_cast<uint8_t>(row), st.WinLeft, st.TextAttr);
  } else {
    WriteCtrlText(shown, static_cast<uint8_t>(row), st.WinLeft, st.TextAttr, st.CtrlAttr);
  }
  if (from < to) ShowBlock(e, s.Len(), row, from, to);
}

}  // namespace

void DrawStoredLine(EditSession& e, int n) {
  const MemoState& st = *e.State;
  LineString s;
  int from = 0, to = 0;
  if (n <= st.LineCount) {
    GetLine(e, static_cast<int16_t>(n), s);
    BlockColumns(e, static_cast<int16_t>(n), st.SeekPos, from, to);
  }
  DrawRowAt(e, s, st.WinTop + (n - st.TopLine), from, to);
}

void WriteCtrlText(const LineString& s, uint8_t row, uint8_t col, Attr textAttr, Attr ctrlAttr) {
  const int cols = ScreenCols();
  if (row < 1 || row > ScreenRows() || col < 1) return;
  Cell* cells = ScreenCells() + (row - 1) * cols + (col - 1);
  const int n = std::min(int{s.Len()}, cols - col + 1);
  for (int i = 0; i < n; ++i) {
    const uint8_t b = s.S[i + 1];
    const bool ctrl = b < 32;
    cells[i].Ch = static_cast<uint8_t>(ctrl ? b + 64 : b);
    cells[i].Attrib = ctrl ? ctrlAttr : textAttr;
  }
}

void DrawCurrentLine(EditSession& e) {
  const MemoState& st = *e.State;
  int from = 0, to = 0;
  BlockColumns(e, st.CurLine, st.CurPos, from, to);
  // Blanks at the line's end are dropped before the next command: they are
  // never the block's.
  to = std::min(to, TrimmedLength(e) + 1);
  DrawRowAt(e, e.LineBuf, st.WinTop + (st.CurLine - st.TopLine), from, to);
}

void DrawWindow(EditSession& e) {
  if (e.DrawHeld) {
    // A held request is kept here until RefreshView finds the flag and draws the window.
    e.RedrawAll = true;
    return;
  }
  const MemoState& st = *e.State;
  const int last = st.TopLine + (st.WinBottom - st.WinTop);
  for (int n = st.TopLine; n <= last; ++n) {
    // LineBuf may hold edits of the current line that are not stored yet, so this row must not
    // come from the stored text.
    if (n == st.CurLine) {
      DrawCurrentLine(e);
    } else {
      DrawStoredLine(e, n);
    }
  }
  e.RedrawAll = false;
}

void RefreshView(EditSession& e) {
  MemoState& st = *e.State;
  const int width = WindowWidth(st);
  // The cursor may stand one column past the longest line.
  const int maxCol = MemoMaxLineLen + 1;
  if (st.CurCol > maxCol) st.CurCol = static_cast<uint8_t>(maxCol);
  if (st.CurCol > st.ColOffset + width) {
    // Width 78 and CurCol 80 give offset 2, which puts the cursor in the window's last column.
    st.ColOffset = static_cast<uint8_t>(st.CurCol - width);
    DrawWindow(e);
  } else if (st.CurCol < st.ColOffset + 1) {
    st.ColOffset = static_cast<uint8_t>(st.CurCol - 1);
    DrawWindow(e);
  } else if (e.RedrawAll) {
    DrawWindow(e);
  } else {
    // Only the cursor's row is drawn here, so a command that changes other rows must draw them or
    // set RedrawAll.
    DrawCurrentLine(e);
  }
  SetCursorPos(static_cast<uint8_t>(st.WinLeft + (st.CurCol - 1) - st.ColOffset),
               static_cast<uint8_t>(st.WinTop + (st.CurLine - st.TopLine)));
}

void ReportHeldError(EditSession& e) {
  const uint16_t error = e.HeldError;
  e.ErrorsHeld = false;
  e.HeldError = 0;
  if (error == 0) return;
  RefreshView(e);
  ReportError(e, error);
}

void ToggleInsert(EditSession& e) {
  MemoState& st = *e.State;
  // MemoEdit flips the mode before calling this, so the mode stays as it was while the cursor
  // shape and keyboard flag are brought in line with it.
  st.InsertMode = !st.InsertMode;
  SetCursorShape(st.InsertMode ? CursorShape::Insert : CursorShape::Normal);
  SetKbdInsert(st.InsertMode);
}
