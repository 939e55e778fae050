// The changed-cell bound: the cheapest way, in bytes, to repaint one screen
// into the next, under the cost model described in screen_cost.h.
#include "screen_cost.h"

#include <algorithm>

namespace {

constexpr int MoveBytes = 4;         // a cursor position sequence
constexpr int StyleBytes = 4;        // a change of colours or flags
constexpr int EraseBytes = 3;        // erase to the end of the line
constexpr int ScrollAllBytes = 4;    // scroll the whole screen
constexpr int ScrollBandBytes = 12;  // set a scroll region and scroll it
constexpr int ClearBytes = 4;        // clear the screen

bool SameLook(const TermCell& a, const TermCell& b) {
  return a.Fg == b.Fg && a.Bg == b.Bg && a.Flags == b.Flags;
}

bool IsBlank(uint32_t ch) {
  return ch == 0 || ch == ' ';
}

bool SameCell(const TermCell& a, const TermCell& b) {
  bool sameChar = a.Ch == b.Ch || (IsBlank(a.Ch) && IsBlank(b.Ch));
  return sameChar && SameLook(a, b);
}

int Utf8Length(uint32_t ch) {
  if (ch < 0x80) return 1;
  if (ch < 0x800) return 2;
  return ch < 0x10000 ? 3 : 4;
}

struct RowCost {
  int Bytes;  // what repainting the row costs
  int Start;  // column of the first write; -1 when nothing is written
  int End;    // column just after the last write; -1 when nothing is written
};

// Writes each cell of want[0, to) that differs from have.
RowCost WriteCells(const TermCell* want, const TermCell* have, int to) {
  RowCost cost{0, -1, -1};
  const TermCell* pen = nullptr;
  for (int c = 0; c < to; ++c) {
    if (SameCell(want[c], have[c])) continue;
    if (cost.Start < 0) cost.Start = c;
    cost.Bytes += cost.End < 0 ? MoveBytes : std::min(c - cost.End, MoveBytes);
    if (pen != nullptr && !SameLook(*pen, want[c])) cost.Bytes += StyleBytes;
    pen = &want[c];
    cost.Bytes += Utf8Length(want[c].Ch);
    cost.End = c + 1;
  }
  return cost;
}

// First column of the blanks of one look that end the row; TermCols when the
// last cell is not such a blank. Underlined or reversed blanks are not
// what an erase leaves, so they never count.
int BlankTail(const TermCell* row) {
  const TermCell& last = row[TermCols - 1];
  if (!IsBlank(last.Ch) || (last.Flags & (FlagUnderline | FlagReverse)) != 0) return TermCols;
  int c = TermCols - 1;
  while (c > 0 && IsBlank(row[c - 1].Ch) && SameLook(row[c - 1], last)) --c;
  return c;
}

// The cheaper of writing every differing cell and writing those before the
// blank tail, then erasing to the end of the line.
RowCost RowBound(const TermCell* want, const TermCell* have) {
  RowCost plain = WriteCells(want, have, TermCols);
  int tail = BlankTail(want);
  int first = tail;
  while (first < TermCols && SameCell(want[first], have[first])) ++first;
  if (first == TermCols) return plain;
  RowCost head = WriteCells(want, have, tail);
  int bytes =
      head.Bytes + EraseBytes + (head.End < 0 ? MoveBytes : std::min(first - head.End, MoveBytes));
  if (head.End > 0 && !SameLook(want[head.End - 1], want[tail])) bytes += StyleBytes;
  if (bytes >= plain.Bytes) return plain;
  return {bytes, head.Start < 0 ? first : head.Start, first};
}

void FillBlank(TermCell* row, const TermCell& look) {
  for (int c = 0; c < TermCols; ++c) row[c] = {0, look.Fg, look.Bg, look.Flags};
}

// Adds the rows' costs and the cursor's final move to `fixed`. The first
// write needs no cursor move when it starts where the cursor already is,
// unless a scroll or clear came first.
int64_t PlanBytes(const RowCost (&rows)[TermRows], int fixed, const TermScreen& before,
                  const TermScreen& after) {
  int64_t bytes = fixed;
  int firstRow = -1;
  int lastRow = -1;
  for (int r = 0; r < TermRows; ++r) {
    bytes += rows[r].Bytes;
    if (rows[r].End < 0) continue;
    if (firstRow < 0) firstRow = r;
    lastRow = r;
  }
  if (fixed == 0 && firstRow >= 0 && firstRow == before.CursorRow &&
      rows[firstRow].Start == before.CursorCol)
    bytes -= MoveBytes;
  bool moved;
  if (lastRow < 0) {
    moved = after.CursorRow != before.CursorRow || after.CursorCol != before.CursorCol;
  } else {
    // After writing the last column the cursor stays on it.
    int col = std::min(rows[lastRow].End, TermCols - 1);
    moved = after.CursorRow != lastRow || after.CursorCol != col;
  }
  return bytes + (moved ? MoveBytes : 0);
}

struct RowTable {
  RowCost FromOld[TermRows][TermRows];  // [new row][old row]
  RowCost FromBlank[TermRows];          // from a blank row scrolled in, in its best look
};

void FillRowTable(const TermScreen& before, const TermScreen& after, RowTable& table) {
  TermCell blank[TermCols];
  for (int r = 0; r < TermRows; ++r) {
    for (int o = 0; o < TermRows; ++o)
      table.FromOld[r][o] = RowBound(after.Cells[r], before.Cells[o]);
    FillBlank(blank, TermCell{});
    RowCost plain = RowBound(after.Cells[r], blank);
    FillBlank(blank, after.Cells[r][TermCols - 1]);
    RowCost own = RowBound(after.Cells[r], blank);
    table.FromBlank[r] = own.Bytes < plain.Bytes ? own : plain;
  }
}

// Rows top..bottom move up by `shift` rows (down when negative); rows
// outside the band stay where they are.
int64_t BandBytes(const RowTable& table, int top, int bottom, int shift, const TermScreen& before,
                  const TermScreen& after) {
  RowCost rows[TermRows];
  for (int r = 0; r < TermRows; ++r) {
    int from = r + shift;
    if (r < top || r > bottom) {
      rows[r] = table.FromOld[r][r];
    } else if (from < top || from > bottom) {
      rows[r] = table.FromBlank[r];
    } else {
      rows[r] = table.FromOld[r][from];
    }
  }
  int scroll =
      shift == 0 ? 0 : (top == 0 && bottom == TermRows - 1 ? ScrollAllBytes : ScrollBandBytes);
  return PlanBytes(rows, scroll, before, after);
}

int64_t BestScroll(const RowTable& table, const TermScreen& before, const TermScreen& after) {
  int64_t best = BandBytes(table, 0, TermRows - 1, 0, before, after);
  for (int top = 0; top < TermRows; ++top) {
    for (int bottom = top + 1; bottom < TermRows; ++bottom) {
      int height = bottom - top + 1;
      for (int shift = 1 - height; shift < height; ++shift) {
        if (shift != 0) best = std::min(best, BandBytes(table, top, bottom, shift, before, after));
      }
    }
  }
  return best;
}

// Clears the screen to the look of some row's last cell, then repaints.
int64_t BestClear(const TermScreen& before, const TermScreen& after) {
  int64_t best = -1;
  TermCell blank[TermCols];
  for (int lookRow = -1; lookRow < TermRows; ++lookRow) {
    TermCell look = lookRow < 0 ? TermCell{} : after.Cells[lookRow][TermCols - 1];
    FillBlank(blank, look);
    RowCost rows[TermRows];
    for (int r = 0; r < TermRows; ++r) rows[r] = RowBound(after.Cells[r], blank);
    int fixed = ClearBytes + (SameLook(look, TermCell{}) ? 0 : StyleBytes);
    int64_t bytes = PlanBytes(rows, fixed, before, after);
    if (best < 0 || bytes < best) best = bytes;
  }
  return best;
}

}  // namespace

void ClearScreen(TermScreen& screen) {
  screen = TermScreen{};
}

int64_t StepBound(const TermScreen& before, const TermScreen& after) {
  static RowTable table;  // large; one step is measured at a time
  FillRowTable(before, after, table);
  return std::min(BestScroll(table, before, after), BestClear(before, after));
}
