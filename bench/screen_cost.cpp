// The changed-cell bound: the cheapest way, in bytes, to repaint one screen
// into the next, under the cost model described in screen_cost.h.
#include "screen_cost.h"

#include <algorithm>

namespace {

constexpr int kMove = 4;         // a cursor position sequence
constexpr int kStyle = 4;        // a change of colours or flags
constexpr int kErase = 3;        // erase to the end of the line
constexpr int kScrollAll = 4;    // scroll the whole screen
constexpr int kScrollBand = 12;  // set a scroll region and scroll it
constexpr int kClear = 4;        // clear the screen

bool SameLook(const Cell& a, const Cell& b) {
  return a.fg == b.fg && a.bg == b.bg && a.flags == b.flags;
}

bool IsBlank(uint32_t ch) {
  return ch == 0 || ch == ' ';
}

bool SameCell(const Cell& a, const Cell& b) {
  bool same_char = a.ch == b.ch || (IsBlank(a.ch) && IsBlank(b.ch));
  return same_char && SameLook(a, b);
}

int Utf8Length(uint32_t ch) {
  if (ch < 0x80) return 1;
  if (ch < 0x800) return 2;
  return ch < 0x10000 ? 3 : 4;
}

struct RowCost {
  int bytes;  // what repainting the row costs
  int start;  // column of the first write; -1 when nothing is written
  int end;    // column just after the last write; -1 when nothing is written
};

// Writes each cell of want[0, to) that differs from have.
RowCost WriteCells(const Cell* want, const Cell* have, int to) {
  RowCost cost{0, -1, -1};
  const Cell* pen = nullptr;
  for (int c = 0; c < to; ++c) {
    if (SameCell(want[c], have[c])) continue;
    if (cost.start < 0) cost.start = c;
    cost.bytes += cost.end < 0 ? kMove : std::min(c - cost.end, kMove);
    if (pen != nullptr && !SameLook(*pen, want[c])) cost.bytes += kStyle;
    pen = &want[c];
    cost.bytes += Utf8Length(want[c].ch);
    cost.end = c + 1;
  }
  return cost;
}

// First column of the blanks of one look that end the row; kCols when the
// last cell is not such a blank. Underlined or reversed blanks are not
// what an erase leaves, so they never count.
int BlankTail(const Cell* row) {
  const Cell& last = row[kCols - 1];
  if (!IsBlank(last.ch) || (last.flags & (kUnderline | kReverse)) != 0) return kCols;
  int c = kCols - 1;
  while (c > 0 && IsBlank(row[c - 1].ch) && SameLook(row[c - 1], last)) --c;
  return c;
}

// The cheaper of writing every differing cell and writing those before the
// blank tail, then erasing to the end of the line.
RowCost RowBound(const Cell* want, const Cell* have) {
  RowCost plain = WriteCells(want, have, kCols);
  int tail = BlankTail(want);
  int first = tail;
  while (first < kCols && SameCell(want[first], have[first])) ++first;
  if (first == kCols) return plain;
  RowCost head = WriteCells(want, have, tail);
  int bytes = head.bytes + kErase + (head.end < 0 ? kMove : std::min(first - head.end, kMove));
  if (head.end > 0 && !SameLook(want[head.end - 1], want[tail])) bytes += kStyle;
  if (bytes >= plain.bytes) return plain;
  return {bytes, head.start < 0 ? first : head.start, first};
}

void FillBlank(Cell* row, const Cell& look) {
  for (int c = 0; c < kCols; ++c) row[c] = {0, look.fg, look.bg, look.flags};
}

// Adds the rows' costs and the cursor's final move to `fixed`. The first
// write needs no cursor move when it starts where the cursor already is,
// unless a scroll or clear came first.
int64_t PlanBytes(const RowCost (&rows)[kRows], int fixed, const Screen& before,
                  const Screen& after) {
  int64_t bytes = fixed;
  int first_row = -1;
  int last_row = -1;
  for (int r = 0; r < kRows; ++r) {
    bytes += rows[r].bytes;
    if (rows[r].end < 0) continue;
    if (first_row < 0) first_row = r;
    last_row = r;
  }
  if (fixed == 0 && first_row >= 0 && first_row == before.cursor_row &&
      rows[first_row].start == before.cursor_col)
    bytes -= kMove;
  bool moved;
  if (last_row < 0) {
    moved = after.cursor_row != before.cursor_row || after.cursor_col != before.cursor_col;
  } else {
    // After writing the last column the cursor stays on it.
    int col = std::min(rows[last_row].end, kCols - 1);
    moved = after.cursor_row != last_row || after.cursor_col != col;
  }
  return bytes + (moved ? kMove : 0);
}

struct RowTable {
  RowCost from_old[kRows][kRows];  // [new row][old row]
  RowCost from_blank[kRows];       // from a blank row scrolled in, in its best look
};

void FillRowTable(const Screen& before, const Screen& after, RowTable& table) {
  Cell blank[kCols];
  for (int r = 0; r < kRows; ++r) {
    for (int o = 0; o < kRows; ++o)
      table.from_old[r][o] = RowBound(after.cells[r], before.cells[o]);
    FillBlank(blank, Cell{});
    RowCost plain = RowBound(after.cells[r], blank);
    FillBlank(blank, after.cells[r][kCols - 1]);
    RowCost own = RowBound(after.cells[r], blank);
    table.from_blank[r] = own.bytes < plain.bytes ? own : plain;
  }
}

// Rows top..bottom move up by `shift` rows (down when negative); rows
// outside the band stay where they are.
int64_t BandBytes(const RowTable& table, int top, int bottom, int shift, const Screen& before,
                  const Screen& after) {
  RowCost rows[kRows];
  for (int r = 0; r < kRows; ++r) {
    int from = r + shift;
    if (r < top || r > bottom) {
      rows[r] = table.from_old[r][r];
    } else if (from < top || from > bottom) {
      rows[r] = table.from_blank[r];
    } else {
      rows[r] = table.from_old[r][from];
    }
  }
  int scroll = shift == 0 ? 0 : (top == 0 && bottom == kRows - 1 ? kScrollAll : kScrollBand);
  return PlanBytes(rows, scroll, before, after);
}

int64_t BestScroll(const RowTable& table, const Screen& before, const Screen& after) {
  int64_t best = BandBytes(table, 0, kRows - 1, 0, before, after);
  for (int top = 0; top < kRows; ++top) {
    for (int bottom = top + 1; bottom < kRows; ++bottom) {
      int height = bottom - top + 1;
      for (int shift = 1 - height; shift < height; ++shift) {
        if (shift != 0) best = std::min(best, BandBytes(table, top, bottom, shift, before, after));
      }
    }
  }
  return best;
}

// Clears the screen to the look of some row's last cell, then repaints.
int64_t BestClear(const Screen& before, const Screen& after) {
  int64_t best = -1;
  Cell blank[kCols];
  for (int look_row = -1; look_row < kRows; ++look_row) {
    Cell look = look_row < 0 ? Cell{} : after.cells[look_row][kCols - 1];
    FillBlank(blank, look);
    RowCost rows[kRows];
    for (int r = 0; r < kRows; ++r) rows[r] = RowBound(after.cells[r], blank);
    int fixed = kClear + (SameLook(look, Cell{}) ? 0 : kStyle);
    int64_t bytes = PlanBytes(rows, fixed, before, after);
    if (best < 0 || bytes < best) best = bytes;
  }
  return best;
}

}  // namespace

void ClearScreen(Screen& screen) {
  screen = Screen{};
}

int64_t StepBound(const Screen& before, const Screen& after) {
  static RowTable table;  // large; one step is measured at a time
  FillRowTable(before, after, table);
  return std::min(BestScroll(table, before, after), BestClear(before, after));
}
