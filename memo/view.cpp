// Moving the view: the window scrolled through the platform with only the
// rows that came into view drawn, a new top line, the cursor taken to a line.
#include "memo/view.h"

#include "memo/draw.h"
#include "platform/screen/screen.h"

void ScrollBy(EditSession& e, int16_t n) {
  if (n == 0) return;
  MemoState& st = *e.State;
  const int16_t top = static_cast<int16_t>(st.TopLine + n);
  if (e.DrawHeld) {
    st.TopPos = LineStartFrom(st, st.TopLine, st.TopPos, top);
    st.TopLine = top;
    e.RedrawAll = true;
    return;
  }
  const int height = WindowHeight(st);
  const Attr oldAttr = GetTextAttr();
  SetTextAttr(st.TextAttr);
  const int rows = n < 0 ? -n : n;
  const uint8_t moved = static_cast<uint8_t>(rows < height ? rows : height);
  if (n < 0) {
    ScrollDown(st.WinLeft, st.WinTop, st.WinRight, st.WinBottom, moved);
  } else {
    ScrollUp(st.WinLeft, st.WinTop, st.WinRight, st.WinBottom, moved);
  }
  st.TopPos = LineStart(e, top);
  st.TopLine = top;
  // Only the rows that came into view are drawn; a move of a window height
  // or more exposes all of them.
  const int last = st.TopLine + height - 1;
  const int from = n < 0 ? st.TopLine : last - moved + 1;
  for (int line = from; line < from + moved; ++line) DrawStoredLine(e, line);
  SetTextAttr(oldAttr);
}

void SetTopLine(EditSession& e, int16_t line) {
  MemoState& st = *e.State;
  if (line < 1) {
    line = 1;
  } else if (line > st.LineCount) {
    line = st.LineCount;
  }
  StoreLine(e, Blanks::Drop);
  st.TopPos = LineStart(e, line);
  st.TopLine = line;
  DrawWindow(e);
}

void GoToTop(EditSession& e) {
  SetTopLine(e, 1);
  GoToLine(e, 1, While::Editing);
  e.State->CurCol = 1;
  e.RestoreCol = 1;
  DrawWindow(e);
}

void GoToLine(EditSession& e, int16_t line, While work) {
  MemoState& st = *e.State;
  if (line > st.LineCount) line = st.LineCount;
  if (line < 1) line = 1;
  const bool editing = work == While::Editing;
  StoreLine(e, editing ? Blanks::Drop : Blanks::Keep);
  const int bottom = st.TopLine + (st.WinBottom - st.WinTop);
  if (line < st.TopLine) {
    ScrollBy(e, static_cast<int16_t>(line - st.TopLine));
  } else if (line > bottom) {
    ScrollBy(e, static_cast<int16_t>(line - bottom));
  }
  FetchLine(e, line, editing ? LineLimit::MaxLineLen : LineLimit::Buffer);
}

void CheckLineLimit(EditSession& e) {
  if (e.State->LineCount > e.State->MaxLines) {
    DrawWindow(e);
    ReportError(e, ErrLineLimitExceeded);
  }
}
