// The changed-cell bound: the cheapest way, in bytes, to repaint one screen
// into the next, under the cost model described in screen_cost.h, priced
// by the terminal's description (term_prices.h).
#include "screen_cost.h"

#include <algorithm>
#include <climits>

#include "term_prices.h"

namespace {

constexpr int64_t Never = INT64_MAX / 4;  // a plan the terminal cannot carry out
constexpr int LongestRewrite = 6;         // no move costs more than this many cells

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

// One way of writing a row's changes, in one pass from left to right.
struct RowWay {
  int Bytes;       // cells, moves and changes of look within the row, and its erase
  int Start;       // column of the first write; -1 when nothing is written
  int StartLast;   // the last column a row only erased may start at; else Start
  int End;         // where the cursor is after the row (TermCols: after the last column)
  TermCell First;  // the look the first write needs
  TermCell Last;   // the look in use after the row
};

// The ways of writing a row: every differing cell, or those before a blank
// tail and an erase. Count is 0 when the row needs nothing.
struct RowCost {
  RowWay Way[2];
  int Count;
  int Bytes;  // the least of the ways
};

// Between two writes on a row, at `from` and `to`: the cheaper of moving
// over the unchanged cells and writing them again.
int GapBytes(const TermPrices& p, const TermCell* want, int from, int to) {
  int move = p.Col[from + 1][to] + PenBytes(p, want[from], want[to]);
  if (to - from - 1 >= LongestRewrite) return move;
  int rewrite = 0;
  for (int c = from + 1; c <= to; ++c) {
    rewrite += PenBytes(p, want[c - 1], want[c]) + (c < to ? Utf8Length(want[c].Ch) : 0);
  }
  return std::min(move, rewrite);
}

// Writes each cell of want[0, to) that differs from have.
RowWay WriteCells(const TermPrices& p, const TermCell* want, const TermCell* have, int to) {
  RowWay cost{0, -1, -1, -1, {}, {}};
  int last = -1;
  for (int c = 0; c < to; ++c) {
    if (SameCell(want[c], have[c])) continue;
    if (last < 0) {
      cost.Start = c;
      cost.First = want[c];
    } else {
      cost.Bytes += GapBytes(p, want, last, c);
    }
    cost.Bytes += Utf8Length(want[c].Ch);
    last = c;
  }
  if (last >= 0) {
    cost.StartLast = cost.Start;
    cost.End = last + 1;
    cost.Last = want[last];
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

// Writing every differing cell, and writing those before the blank tail,
// then erasing to the end of the line from anywhere in the tail up to its
// first change, in the tail's look.
RowCost RowBound(const TermPrices& p, const TermCell* want, const TermCell* have) {
  RowCost ways{};
  const RowWay plain = WriteCells(p, want, have, TermCols);
  if (plain.Start >= 0) ways.Way[ways.Count++] = plain;
  int tail = BlankTail(want);
  int first = tail;
  while (first < TermCols && SameCell(want[first], have[first])) ++first;
  if (first < TermCols) {
    RowWay head = WriteCells(p, want, have, tail);
    const TermCell& look = want[tail];
    RowWay erase{head.Bytes + p.Erase, tail, first, tail, look, look};
    if (head.Start >= 0) {
      int move = INT_MAX;
      for (int c = tail; c <= first; ++c) {
        if (p.Col[head.End][c] < move) {
          move = p.Col[head.End][c];
          erase.End = c;
        }
      }
      erase.Bytes += move + PenBytes(p, head.Last, look);
      erase.Start = erase.StartLast = head.Start;
      erase.First = head.First;
    }
    ways.Way[ways.Count++] = erase;
  }
  for (int i = 0; i < ways.Count; ++i)
    ways.Bytes = i == 0 ? ways.Way[0].Bytes : std::min(ways.Bytes, ways.Way[i].Bytes);
  return ways;
}

void FillBlank(TermCell* row, const TermCell& look) {
  for (int c = 0; c < TermCols; ++c) row[c] = {0, look.Fg, look.Bg, look.Flags};
}

// Where the cursor is and the look the terminal writes in.
struct Place {
  int Row, Col;
  TermCell Pen;
};

constexpr int64_t Far = int64_t{1} << 40;  // no such step; sums of them stay below Never

// The cells of `row` from `from` up to `to` written again in their own
// looks, starting in the look `pen`, which they leave in it.
int64_t Rewrite(const TermPrices& p, const TermScreen& after, int row, int from, int to,
                TermCell& pen) {
  int64_t bytes = 0;
  for (int c = from; c < to; ++c) {
    const TermCell& cell = after.Cells[row][c];
    bytes += PenBytes(p, pen, cell) + Utf8Length(cell.Ch);
    pen = cell;
  }
  return bytes;
}

// The least that takes the terminal from `at` to writing at (row, col) in
// the look `first`, or with no look to the cursor resting there: a move and
// a change of look, or the cells between written again on the same row (or
// on the next one after a write in the last column, which goes on below).
int64_t Entry(const TermPrices& p, const TermScreen& after, const Place& at, int row, int col,
              const TermCell* first) {
  // A cursor past the last column rests on it: only a write goes on below.
  const int fromCol = first == nullptr ? std::min(at.Col, TermCols - 1) : at.Col;
  int64_t best = MoveBytes(p, at.Row, fromCol, row, col);
  if (first != nullptr) best += PenBytes(p, at.Pen, *first);
  int from = -1;
  if (at.Row == row && fromCol < col) {
    from = fromCol;
  } else if (first != nullptr && at.Col == TermCols && p.WrapsAtMargin && row == at.Row + 1) {
    from = 0;
  }
  if (from >= 0 && col - from < LongestRewrite) {
    TermCell pen = at.Pen;
    int64_t bytes = Rewrite(p, after, row, from, col, pen);
    if (first != nullptr) bytes += PenBytes(p, pen, *first);
    best = std::min(best, bytes);
  }
  return best;
}

// Where a row's way leaves the cursor: one column, or for a row only
// erased any column of its range, from which it erased.
struct End {
  int Row, Lo, Hi;
  TermCell Pen;
};

End EndOf(int row, const RowWay& way) {
  if (way.StartLast > way.Start) return {row, way.Start, way.StartLast, way.Last};
  return {row, way.End, way.End, way.Last};
}

// The least from any column of `end` to writing at (row, col).
int64_t EntryFrom(const TermPrices& p, const TermScreen& after, const End& end, int row, int col,
                  const TermCell* first) {
  int64_t best = Entry(p, after, Place{end.Row, end.Lo, end.Pen}, row, col, first);
  if (end.Hi == end.Lo) return best;
  for (int c : {end.Hi, std::clamp(col, end.Lo, end.Hi)})
    best = std::min(best, Entry(p, after, Place{end.Row, c, end.Pen}, row, col, first));
  return best;
}

// A row's way written from `end`: its bytes and the way in; a row only
// erased starts at whichever column of its range is cheapest.
int64_t WayFrom(const TermPrices& p, const TermScreen& after, const End& end, int row,
                const RowWay& way) {
  int64_t best = EntryFrom(p, after, end, row, way.Start, &way.First);
  if (way.StartLast > way.Start) {
    for (int c : {way.StartLast, std::clamp(end.Lo, way.Start, way.StartLast),
                  std::clamp(end.Hi, way.Start, way.StartLast)})
      best = std::min(best, EntryFrom(p, after, end, row, c, &way.First));
  }
  return way.Bytes + best;
}

int64_t RowFrom(const TermPrices& p, const TermScreen& after, const End& end, int row,
                const RowCost& cost) {
  int64_t best = Far;
  for (int i = 0; i < cost.Count; ++i)
    best = std::min(best, WayFrom(p, after, end, row, cost.Way[i]));
  return best;
}

constexpr int MaxNodes = TermRows + 1;

// The least sum of cost[i][j] over a choice of one j for every i, each j
// taken once (the assignment problem, by shortest augmenting paths).
int64_t Assign(const int64_t (&cost)[MaxNodes][MaxNodes], int n) {
  int64_t u[MaxNodes + 1] = {}, v[MaxNodes + 1] = {};
  int owner[MaxNodes + 1] = {}, via[MaxNodes + 1] = {};
  for (int i = 1; i <= n; ++i) {
    owner[0] = i;
    int j0 = 0;
    int64_t least[MaxNodes + 1];
    bool used[MaxNodes + 1];
    for (int j = 0; j <= n; ++j) least[j] = Never, used[j] = false;
    do {
      used[j0] = true;
      const int i0 = owner[j0];
      int j1 = 0;
      int64_t delta = Never;
      for (int j = 1; j <= n; ++j) {
        if (used[j]) continue;
        const int64_t reduced = cost[i0 - 1][j - 1] - u[i0] - v[j];
        if (reduced < least[j]) least[j] = reduced, via[j] = j0;
        if (least[j] < delta) delta = least[j], j1 = j;
      }
      for (int j = 0; j <= n; ++j) {
        if (used[j]) {
          u[owner[j]] += delta;
          v[j] -= delta;
        } else {
          least[j] -= delta;
        }
      }
      j0 = j1;
    } while (owner[j0] != 0);
    do {
      const int j1 = via[j0];
      owner[j0] = owner[j1];
      j0 = j1;
    } while (j0 != 0);
  }
  int64_t sum = 0;
  for (int j = 1; j <= n; ++j) sum += cost[owner[j] - 1][j - 1];
  return sum;
}

// No assignment costs less than its rows' or its columns' least entries.
int64_t Cheapest(const int64_t (&cost)[MaxNodes][MaxNodes], int n) {
  int64_t rows = 0, cols = 0;
  for (int i = 0; i < n; ++i) {
    int64_t row = Far, col = Far;
    for (int j = 0; j < n; ++j) {
      row = std::min(row, cost[i][j]);
      col = std::min(col, cost[j][i]);
    }
    rows += row;
    cols += col;
  }
  return std::max(rows, cols);
}

// The rows after a scroll or clear that cost `fixed` and left the terminal
// at `start`, written in any order, no cheaper than this. Each row that
// changes, and the cursor's place at the end, is entered once: from the
// start, from the end of another row, or by ESC 8 from where ESC 7 saved
// the cursor and its look (the start, a row's end, the final
// place). A walk through the rows enters each from a place of its own, so
// the least sum of entries with each place used once (an assignment, which
// also admits cycles) is no more than any walk costs.
int64_t PlanBytes(const TermPrices& p, const RowCost (&rows)[TermRows], int64_t fixed,
                  const Place& start, const TermScreen& after, int64_t limit = Never) {
  int written[TermRows];
  int n = 0;
  for (int r = 0; r < TermRows; ++r) {
    if (rows[r].Count > 0) written[n++] = r;
  }
  // Places the walk leaves from: 0 the start, 1 + i the ends of written[i].
  End ends[TermRows + 1][2];
  int endCount[TermRows + 1];
  ends[0][0] = {start.Row, start.Col, start.Col, start.Pen};
  endCount[0] = 1;
  for (int i = 0; i < n; ++i) {
    const RowCost& row = rows[written[i]];
    endCount[i + 1] = row.Count;
    for (int k = 0; k < row.Count; ++k) ends[i + 1][k] = EndOf(written[i], row.Way[k]);
  }
  const int m = n + 1;  // what is entered: the rows, then the final place
  const int finalRow = after.CursorRow, finalCol = after.CursorCol;
  static int64_t cost[MaxNodes][MaxNodes];
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      int64_t best = Far;
      if (i < n && j == i + 1) {
        cost[i][j] = Far;  // a row is not entered from its own end
        continue;
      }
      for (int k = 0; k < endCount[j]; ++k) {
        const End& from = ends[j][k];
        best = std::min(best, i < n ? RowFrom(p, after, from, written[i], rows[written[i]])
                                    : EntryFrom(p, after, from, finalRow, finalCol, nullptr));
      }
      cost[i][j] = best;
    }
  }
  int64_t least = fixed + Cheapest(cost, m) < limit ? Assign(cost, m) : limit - fixed;
  if (p.Save >= NoSequence) return fixed + least;
  // With ESC 7 once, each place may be entered by ESC 8 from a saved place
  // instead: the places saved are those left from (the start, the rows'
  // ends), so the way in from the nearest is the row's least entry, and
  // the final place may itself be saved on the way.
  int64_t restored[MaxNodes];
  for (int i = 0; i < m; ++i) {
    int64_t best = i < n ? Far : 0;
    for (int j = 0; j < m && best > 0; ++j) best = std::min(best, cost[i][j]);
    restored[i] = best + p.Restore;
  }
  // A place entered by ESC 8 leaves the place it would have come from
  // unused; as many places leave as are entered, so giving each entry the
  // cheaper of the two keeps the assignment's least sum.
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) cost[i][j] = std::min(cost[i][j], restored[i]);
  }
  if (fixed + p.Save + Cheapest(cost, m) < std::min(limit, fixed + least))
    least = std::min(least, p.Save + Assign(cost, m));
  return fixed + least;
}

// A scroll brings in blank rows in the look the terminal writes in: the
// one it has, or another set first.
struct RowTable {
  RowCost FromOld[TermRows][TermRows];  // [new row][old row]
  RowCost FromPenBlank[TermRows];       // from a blank row in the look in use before the step
  RowCost FromOwnBlank[TermRows];       // from one in the look of the row's last cell
};

void FillRowTable(const TermPrices& p, const TermScreen& before, const TermScreen& after,
                  RowTable& table) {
  TermCell blank[TermCols];
  for (int r = 0; r < TermRows; ++r) {
    for (int o = 0; o < TermRows; ++o)
      table.FromOld[r][o] = RowBound(p, after.Cells[r], before.Cells[o]);
    FillBlank(blank, before.Pen);
    table.FromPenBlank[r] = RowBound(p, after.Cells[r], blank);
    FillBlank(blank, after.Cells[r][TermCols - 1]);
    table.FromOwnBlank[r] = RowBound(p, after.Cells[r], blank);
  }
}

struct Scroll {
  int64_t Bytes;  // the scroll's own sequences
  Place At;       // where it leaves the cursor
};

// The ways of scrolling a band, each leaving the cursor elsewhere.
struct Scrolls {
  Scroll Ways[5];
  int Count;
  int64_t Least;  // the fewest bytes of them
};

void Consider(Scrolls& ways, int64_t bytes, int row, int col, const TermCell& pen) {
  if (bytes >= Never) return;
  ways.Ways[ways.Count++] = {bytes, {row, col, pen}};
  ways.Least = std::min(ways.Least, bytes);
}

// Rows top..bottom move up by `shift` rows (down when negative) from a
// cursor at `from`: by index or reverse index at the band's edge, their
// counted forms, or deleting or inserting lines at its top, in the band as
// the scrolling region (setting it first homes the cursor, and it is left
// set) or, for lines, in the region the terminal has when the band ends at
// its bottom.
Scrolls ScrollWays(const TermPrices& p, int top, int bottom, int shift, const Place& from,
                   const TermScreen& before) {
  const int n = std::abs(shift);
  const bool up = shift > 0;
  const int64_t feeds = int64_t{up ? p.Ind : p.Ri} * n;
  const int edge = up ? bottom : top;
  const int counted = up ? p.Indn[n] : p.Rin[n];
  const int lines = up ? p.Dl[n] : p.Il[n];
  Scrolls ways{{}, 0, Never};
  auto moves = [&](const Place& at, int row) { return MoveBytes(p, at.Row, at.Col, row, at.Col); };
  if (top == before.RegionTop && bottom == before.RegionBottom) {
    Consider(ways, counted, from.Row, from.Col, from.Pen);
    Consider(ways, moves(from, edge) + feeds, edge, from.Col, from.Pen);
  } else {
    const Place home{0, 0, from.Pen};
    const int64_t region = p.Csr[top][bottom];
    Consider(ways, region + counted, 0, 0, from.Pen);
    Consider(ways, region + moves(home, edge) + feeds, edge, 0, from.Pen);
    Consider(ways, region + moves(home, top) + lines, top, 0, from.Pen);
  }
  if (bottom == before.RegionBottom && top >= before.RegionTop)
    Consider(ways, moves(from, top) + lines, top, from.Col, from.Pen);
  return ways;
}

// The rows of a band that moved, the others in place, and what the plan
// costs before the order of the rows is chosen (no order costs less). The
// blank rows come in the pen's look, or with `own` in the look of the
// first of them (rows of other looks priced at their best, a generous
// guess).
int64_t BandRows(const RowTable& table, int top, int bottom, int shift, bool own,
                 RowCost (&rows)[TermRows]) {
  int64_t bytes = 0;
  for (int r = 0; r < TermRows; ++r) {
    int from = r + shift;
    if (r < top || r > bottom) {
      rows[r] = table.FromOld[r][r];
    } else if (from < top || from > bottom) {
      const RowCost& ownBlank = table.FromOwnBlank[r];
      const RowCost& penBlank = table.FromPenBlank[r];
      rows[r] = own && ownBlank.Bytes < penBlank.Bytes ? ownBlank : penBlank;
    } else {
      rows[r] = table.FromOld[r][from];
    }
    bytes += rows[r].Bytes;
  }
  return bytes;
}

// The look of the blank rows a band's scroll brings in, first of them.
TermCell BroughtInLook(const TermScreen& after, int top, int bottom, int shift) {
  const int row = shift > 0 ? bottom - shift + 1 : top;
  return after.Cells[row][TermCols - 1];
}

int64_t BestScroll(const TermPrices& p, const RowTable& table, const TermScreen& before,
                   const TermScreen& after) {
  const Place start{before.CursorRow, before.CursorCol, before.Pen};
  RowCost rows[TermRows];
  BandRows(table, 0, TermRows - 1, 0, false, rows);
  int64_t best = PlanBytes(p, rows, 0, start, after);
  for (int top = 0; top < TermRows; ++top) {
    for (int bottom = top + 1; bottom < TermRows; ++bottom) {
      int height = bottom - top + 1;
      for (int shift = 1 - height; shift < height; ++shift) {
        if (shift == 0) continue;
        for (bool own : {false, true}) {
          Place from = start;
          int64_t look = 0;
          if (own) {
            from.Pen = BroughtInLook(after, top, bottom, shift);
            look = PenBytes(p, start.Pen, from.Pen);
          }
          const Scrolls ways = ScrollWays(p, top, bottom, shift, from, before);
          const int64_t rowBytes = BandRows(table, top, bottom, shift, own, rows);
          if (look + ways.Least + rowBytes >= best) continue;
          for (int i = 0; i < ways.Count; ++i) {
            const Scroll& way = ways.Ways[i];
            if (look + way.Bytes + rowBytes < best)
              best = std::min(best, PlanBytes(p, rows, look + way.Bytes, way.At, after, best));
          }
        }
      }
    }
  }
  return best;
}

// Clears the screen to the look of some row's last cell, then repaints; the
// cheapest below `best`, or best.
int64_t BestClear(const TermPrices& p, const TermScreen& before, const TermScreen& after,
                  int64_t best) {
  TermCell blank[TermCols];
  for (int lookRow = -1; lookRow < TermRows; ++lookRow) {
    TermCell look = lookRow < 0 ? TermCell{} : after.Cells[lookRow][TermCols - 1];
    look.Ch = 0;
    FillBlank(blank, look);
    RowCost rows[TermRows];
    int64_t fixed = p.Clear + PenBytes(p, before.Pen, look), rowBytes = 0;
    for (int r = 0; r < TermRows; ++r) {
      rows[r] = RowBound(p, after.Cells[r], blank);
      rowBytes += rows[r].Bytes;
    }
    if (fixed + rowBytes < best)
      best = std::min(best, PlanBytes(p, rows, fixed, Place{0, 0, look}, after, best));
  }
  return best;
}

}  // namespace

void ClearScreen(TermScreen& screen) {
  screen = TermScreen{};
  screen.RegionBottom = TermRows - 1;
}

int64_t StepBound(const TermPrices& prices, const TermScreen& before, const TermScreen& after) {
  static RowTable table;  // large; one step is measured at a time
  FillRowTable(prices, before, after, table);
  return BestClear(prices, before, after, BestScroll(prices, table, before, after));
}
