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

struct RowCost {
  int Bytes;       // cells, moves and changes of look within the row, and its erase
  int Start;       // column of the first write; -1 when nothing is written
  int StartLast;   // the last column a row only erased may start at; else Start
  int End;         // where the cursor is after the row (TermCols: after the last column)
  TermCell First;  // the look the first write needs
  TermCell Last;   // the look in use after the row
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
RowCost WriteCells(const TermPrices& p, const TermCell* want, const TermCell* have, int to) {
  RowCost cost{0, -1, -1, -1, {}, {}};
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

// The cheaper of writing every differing cell and writing those before the
// blank tail, then erasing to the end of the line from anywhere in the tail
// up to its first change, in the tail's look.
RowCost RowBound(const TermPrices& p, const TermCell* want, const TermCell* have) {
  RowCost plain = WriteCells(p, want, have, TermCols);
  int tail = BlankTail(want);
  int first = tail;
  while (first < TermCols && SameCell(want[first], have[first])) ++first;
  if (first == TermCols) return plain;
  RowCost head = WriteCells(p, want, have, tail);
  const TermCell& look = want[tail];
  RowCost erase{head.Bytes + p.Erase, tail, first, tail, look, look};
  if (head.Start < 0) return erase.Bytes < plain.Bytes ? erase : plain;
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
  return erase.Bytes < plain.Bytes ? erase : plain;
}

void FillBlank(TermCell* row, const TermCell& look) {
  for (int c = 0; c < TermCols; ++c) row[c] = {0, look.Fg, look.Bg, look.Flags};
}

// Where the cursor is and the look the terminal writes in.
struct Place {
  int Row, Col;
  TermCell Pen;
};

struct Walk {
  const TermPrices& P;
  const TermScreen& After;
  const RowCost* Rows;
  int64_t Bytes;
  Place At;
};

// From where the walk is to (row, col): a move, or on the same row a few
// cells to the right, writing those cells again in their own looks.
void Reach(Walk& w, int row, int col) {
  int64_t bytes = MoveBytes(w.P, w.At.Row, w.At.Col, row, col);
  TermCell pen = w.At.Pen;
  if (w.At.Row == row && col > w.At.Col && col - w.At.Col < LongestRewrite) {
    int64_t rewrite = 0;
    TermCell look = pen;
    for (int c = w.At.Col; c < col; ++c) {
      const TermCell& cell = w.After.Cells[row][c];
      rewrite += PenBytes(w.P, look, cell) + Utf8Length(cell.Ch);
      look = cell;
    }
    if (rewrite < bytes) {
      bytes = rewrite;
      pen = look;
    }
  }
  w.Bytes += bytes;
  w.At = {row, col, pen};
}

void Visit(Walk& w, int r) {
  const RowCost& row = w.Rows[r];
  if (row.Start < 0) return;
  if (row.StartLast > row.Start) {
    // Only erased: from the column of the range cheapest to reach, where
    // the cursor then stays.
    int start = row.Start;
    for (int c = row.Start + 1; c <= row.StartLast; ++c) {
      if (MoveBytes(w.P, w.At.Row, w.At.Col, r, c) < MoveBytes(w.P, w.At.Row, w.At.Col, r, start))
        start = c;
    }
    Reach(w, r, start);
    w.Bytes += PenBytes(w.P, w.At.Pen, row.First) + row.Bytes;
    w.At = {r, start, row.Last};
    return;
  }
  Reach(w, r, row.Start);
  w.Bytes += PenBytes(w.P, w.At.Pen, row.First) + row.Bytes;
  w.At = {r, row.End, row.Last};
}

// Where the cursor is saved on the way, to be restored at the end.
enum SavePoint { SaveNone, SaveAtStart, SaveAfterLead, SaveAtFinal, SavePoints };

// The rows written from `start` with the row `lead` first and `last` last
// (-1 for none), the cursor saved at the start, after the lead row or at
// the final cursor reached first, and restored at the end.
int64_t WalkBytes(const TermPrices& p, const RowCost* rows, const Place& start, int lead, int last,
                  SavePoint save, const TermScreen& after) {
  Walk w{p, after, rows, 0, start};
  Place saved{};
  if (save == SaveAtFinal) Reach(w, after.CursorRow, after.CursorCol);
  if (save == SaveAtStart || save == SaveAtFinal) saved = w.At;
  if (lead >= 0) Visit(w, lead);
  if (save == SaveAfterLead) saved = w.At;
  for (int r = 0; r < TermRows; ++r) {
    if (r != lead && r != last) Visit(w, r);
  }
  if (last >= 0) Visit(w, last);
  if (save != SaveNone) {
    if (saved.Row != after.CursorRow || std::min(saved.Col, TermCols - 1) != after.CursorCol)
      return Never;
    return w.Bytes + p.Save + p.Restore;
  }
  w.At.Col = std::min(w.At.Col, TermCols - 1);  // the cursor waits on the last column
  Reach(w, after.CursorRow, after.CursorCol);
  return w.Bytes;
}

// The cheapest order of the rows after a scroll or clear that cost `fixed`
// and left the terminal at `start`.
int64_t PlanBytes(const TermPrices& p, const RowCost (&rows)[TermRows], int64_t fixed,
                  const Place& start, const TermScreen& after) {
  int64_t best = Never;
  const int leads[2] = {-1, rows[start.Row].Start >= 0 ? start.Row : -1};
  const int lasts[2] = {-1, after.CursorRow};
  const int saves = p.Save < NoSequence ? SavePoints : SaveAtStart;
  for (int lead : leads) {
    for (int last : lasts) {
      if (last >= 0 && (last == lead || rows[last].Start < 0)) continue;
      for (int s = SaveNone; s < saves; ++s) {
        const auto save = static_cast<SavePoint>(s);
        if ((save == SaveAfterLead && lead < 0) || (save == SaveAtFinal && lead >= 0)) continue;
        best = std::min(best, WalkBytes(p, rows, start, lead, last, save, after));
      }
    }
  }
  return fixed + best;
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
              best = std::min(best, PlanBytes(p, rows, look + way.Bytes, way.At, after));
          }
        }
      }
    }
  }
  return best;
}

// Clears the screen to the look of some row's last cell, then repaints.
int64_t BestClear(const TermPrices& p, const TermScreen& before, const TermScreen& after) {
  int64_t best = Never;
  TermCell blank[TermCols];
  for (int lookRow = -1; lookRow < TermRows; ++lookRow) {
    TermCell look = lookRow < 0 ? TermCell{} : after.Cells[lookRow][TermCols - 1];
    look.Ch = 0;
    FillBlank(blank, look);
    RowCost rows[TermRows];
    for (int r = 0; r < TermRows; ++r) rows[r] = RowBound(p, after.Cells[r], blank);
    int64_t fixed = p.Clear + PenBytes(p, before.Pen, look);
    best = std::min(best, PlanBytes(p, rows, fixed, Place{0, 0, look}, after));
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
  return std::min(BestScroll(prices, table, before, after), BestClear(prices, before, after));
}
