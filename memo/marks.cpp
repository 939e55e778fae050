// The block's marks. A mark is a position of the stored text, except while
// it lies on the current line: then it is a column of LineBuf and follows
// the edits there, which the buffer does not see until the line is stored.
#include "memo/marks.h"

#include <algorithm>

namespace {

uint16_t& Field(MemoState& s, int mark) {
  return mark == MarkBegin ? s.BlockBegin : s.BlockEnd;
}

uint16_t FieldOf(const MemoState& s, int mark) {
  return mark == MarkBegin ? s.BlockBegin : s.BlockEnd;
}

bool AnyOnLine(const EditSession& e) {
  return e.MarkCol[0] != 0 || e.MarkCol[1] != 0;
}

// The new column of a mark at col after the bytes head+1 .. head+removed of
// the line gave way to `inserted` bytes.
uint16_t FollowColumn(uint16_t col, int head, int removed, int inserted) {
  const int at = col - 1;
  if (at < head || (removed == 0 && at == head)) return col;
  if (at < head + removed) return static_cast<uint16_t>(head + 1);
  return static_cast<uint16_t>(col + inserted - removed);
}

}  // namespace

// The current line counts as it will be stored: without the blanks at its
// end, which the loop drops before every command.
uint16_t MarkPos(const EditSession& e, int mark) {
  const MemoState& s = *e.State;
  const int line = TrimmedLength(e);
  if (e.MarkCol[mark] != 0)
    return static_cast<uint16_t>(s.CurPos + std::min(e.MarkCol[mark] - 1, line));
  const uint16_t p = FieldOf(s, mark);
  // After the current line the text the user sees is longer or shorter by
  // the line's pending edit.
  if (p > s.CurPos + e.SavedLine.Len()) return static_cast<uint16_t>(p + line - e.SavedLine.Len());
  return p;
}

bool BlockShown(const EditSession& e) {
  const MemoState& s = *e.State;
  if (s.BlockHidden) return false;
  const uint16_t b = MarkPos(e, MarkBegin), k = MarkPos(e, MarkEnd);
  return b != 0 && k != 0 && b < k;
}

void SetMarks(EditSession& e, uint16_t begin, uint16_t end, bool hidden) {
  MemoState& s = *e.State;
  e.MarkCol[0] = e.MarkCol[1] = 0;
  s.BlockBegin = begin;
  s.BlockEnd = end;
  s.BlockHidden = hidden;
}

void MarkAtCursor(EditSession& e, int mark) {
  FollowLineEdits(e);
  const int end = e.LineBuf.Len() + 1;
  e.MarkCol[mark] = static_cast<uint16_t>(std::min<int>(e.State->CurCol, end));
  Field(*e.State, mark) = 1;  // set; the column says where
  e.MarkLine = e.LineBuf;
  e.MarkHint = e.State->CurCol;
}

void MarksFollow(EditSession& e, uint32_t pos, uint32_t removed, uint32_t inserted) {
  MemoState& s = *e.State;
  for (int m = 0; m < 2; ++m) {
    uint16_t& p = Field(s, m);
    if (e.MarkCol[m] != 0 || p == 0 || p < pos || (removed == 0 && p == pos)) continue;
    p = static_cast<uint16_t>(p < pos + removed ? pos : p + inserted - removed);
  }
}

void FollowLineEdits(EditSession& e) {
  if (!AnyOnLine(e)) return;
  const LineString &was = e.MarkLine, &now = e.LineBuf;
  const uint8_t cursor = e.State->CurCol;
  if (!(was == now)) {
    const int a = was.Len(), b = now.Len();
    const int limit = std::min({std::min<int>(e.MarkHint, cursor) - 1, a, b});
    int head = 0, tail = 0;
    while (head < limit &&
           was[static_cast<uint8_t>(head + 1)] == now[static_cast<uint8_t>(head + 1)]) {
      ++head;
    }
    while (tail < std::min(a, b) - head &&
           was[static_cast<uint8_t>(a - tail)] == now[static_cast<uint8_t>(b - tail)]) {
      ++tail;
    }
    for (uint16_t& col : e.MarkCol) {
      if (col == 0) continue;
      col = FollowColumn(col, head, a - tail - head, b - tail - head);
      col = static_cast<uint16_t>(std::clamp(int{col}, 1, b + 1));
    }
    e.MarkLine = now;
  }
  e.MarkHint = cursor;
}

void SettleMarks(EditSession& e) {
  if (!AnyOnLine(e)) return;
  FollowLineEdits(e);
  MemoState& s = *e.State;
  const int stored = NextLineEnd(s, s.CurPos) - s.CurPos;
  for (int m = 0; m < 2; ++m) {
    if (e.MarkCol[m] == 0) continue;
    Field(s, m) = static_cast<uint16_t>(s.CurPos + std::min(e.MarkCol[m] - 1, stored));
    e.MarkCol[m] = 0;
  }
}

void TakeLineMarks(EditSession& e) {
  MemoState& s = *e.State;
  bool any = false;
  for (int m = 0; m < 2; ++m) {
    const uint16_t p = Field(s, m);
    if (e.MarkCol[m] != 0 || p < s.CurPos || p - s.CurPos > e.LineBuf.Len()) continue;
    e.MarkCol[m] = static_cast<uint16_t>(p - s.CurPos + 1);
    any = true;
  }
  if (!any) return;
  e.MarkLine = e.LineBuf;
  e.MarkHint = s.CurCol;
}

void BlockColumns(const EditSession& e, int16_t line, uint16_t pos, int& from, int& to) {
  from = to = 0;
  if (!BlockShown(e)) return;
  const MemoState& s = *e.State;
  // Lines below the current one stand where the user sees them once its
  // pending edit is counted.
  const int start = line > s.CurLine ? pos + TrimmedLength(e) - e.SavedLine.Len() : pos;
  from = std::max(1, MarkPos(e, MarkBegin) - start + 1);
  to = MarkPos(e, MarkEnd) - start + 1;
}
