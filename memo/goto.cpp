// The cursor put on a line and column between MemoEdit calls, the window
// following it as it follows the cursor while editing.
#include "memo/goto.h"

#include "memo/draw.h"
#include "memo/textstore.h"

void ShowCells(MemoState& s, int16_t line, uint16_t lineStart, uint8_t col, int width) {
  s.CurLine = line;
  s.CurPos = lineStart;
  s.CurCol = col;
  const int height = WindowHeight(s);
  if (s.CurLine < s.TopLine) {
    s.TopLine = s.CurLine;
  } else if (s.CurLine > s.TopLine + height - 1) {
    s.TopLine = static_cast<int16_t>(s.CurLine - height + 1);
  }
  EditSession e{};
  e.State = &s;
  s.TopPos = LineStart(e, s.TopLine);
  //   | hidden: offset | window: shown columns |
  //                      col ....... last        shown whole if they fit
  const int shown = WindowWidth(s), last = col + width - 1;
  int offset = s.ColOffset;
  if (last > offset + shown) offset = last - shown;
  if (col <= offset) offset = col - 1;
  s.ColOffset = static_cast<uint8_t>(offset);
}

void MemoGoTo(MemoState& s, int32_t line, int32_t col) {
  if (line > s.LineCount) line = s.LineCount;
  if (line < 1) line = 1;
  const int32_t lastCol = MemoMaxLineLen + 1;
  if (col > lastCol) col = lastCol;
  if (col < 1) col = 1;
  EditSession e{};
  e.State = &s;
  const int16_t n = static_cast<int16_t>(line);
  ShowCells(s, n, LineStart(e, n), static_cast<uint8_t>(col), 1);
}
