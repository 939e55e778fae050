// Cursor motion: of the moves the terminal has (an address, a step, a skip,
// a column, line feeds, a step up), the one of fewest bytes.
#include <cstring>

#include "platform/present/parts.h"

namespace PresentParts {

namespace {

void Consider(Motion& best, const char* a, size_t la, const char* b = nullptr, size_t lb = 0,
              int times = 1) {
  if (a == nullptr) return;
  const size_t n = la * static_cast<size_t>(times) + lb;
  if (n >= best.Len || n > sizeof best.Text) return;
  // b first: it is the column part (a carriage return) of a two-part move.
  if (lb > 0) std::memcpy(best.Text, b, lb);
  for (int i = 0; i < times; i++) std::memcpy(best.Text + lb + i * la, a, la);
  best.Len = n;
}

void Consider(Motion& best, Text t) {
  Consider(best, t.S, t.Len);
}

// Whether moving down to row by line feeds keeps clear of the scrolling
// region's bottom, where a line feed scrolls instead.
bool LineFeedsMove(const PresentState& st, int row) {
  return st.RegionKnown && (st.CurRow > st.RegionBottom || row <= st.RegionBottom);
}

// A motion along the row (nothing when s is nullptr and n 0), then down
// the rows by line feeds.
void Along(Motion& best, const PresentState& st, const char* s, size_t n, int down) {
  if (down == 0) {
    Consider(best, s, n);
  } else {
    Consider(best, st.Cud1.Text, st.Cud1.Len, s, n, down);
  }
}

void Along(Motion& best, const PresentState& st, Text t, int down) {
  if (t.S != nullptr) Along(best, st, t.S, t.Len, down);
}

}  // namespace

Motion Route(PresentState& st, int row, int col) {
  const ParamForms& p = st.Forms;
  Motion best{{}, sizeof best.Text + 1};
  Consider(best, Param(st, p.Cup, row, col));
  if (!st.CursorKnown) return best;
  const int dr = row - st.CurRow, dc = col - st.CurCol;
  if (dr == -1) {
    // A row up: the step up, after a carriage return for the first column;
    // never from the scrolling region's top, where it may scroll (a
    // reverse index) or stay.
    if (!st.RegionKnown || st.CurRow == st.RegionTop) return best;
    if (dc == 0) Consider(best, st.Cuu1.Text, st.Cuu1.Len);
    if (col == 0) Consider(best, st.Cuu1.Text, st.Cuu1.Len, st.Cr.Text, st.Cr.Len);
    return best;
  }
  if (dr != 0 && (dr < 0 || dr > 2 || !LineFeedsMove(st, row))) return best;
  // Of moves as short, the one found first stays: down the rows a carriage
  // return before a step back, along the row after it.
  if (dc == 0) Along(best, st, nullptr, 0, dr);
  if (col == 0 && dr > 0) Along(best, st, st.Cr.Text, st.Cr.Len, dr);
  if (dc == 1) Along(best, st, st.Cuf1.Text, st.Cuf1.Len, dr);
  if (dc == -1) Along(best, st, st.Cub1.Text, st.Cub1.Len, dr);
  if (col == 0 && dr == 0) Along(best, st, st.Cr.Text, st.Cr.Len, dr);
  // A skip or a column cannot beat what takes no more than the least of them.
  if (best.Len <= static_cast<size_t>(dr) * st.Cud1.Len + st.SkipFloor) return best;
  if (dc > 1 && p.Cuf.Cap != nullptr) Along(best, st, Param(st, p.Cuf, dc), dr);
  if (p.Hpa.Cap != nullptr) Along(best, st, Param(st, p.Hpa, col), dr);
  return best;
}

void Go(PresentState& st, PresentOut& out, const Motion& m, int row, int col) {
  Append(out, m.Text, m.Len);
  st.CursorKnown = true;
  st.CurRow = static_cast<uint8_t>(row);
  st.CurCol = static_cast<uint8_t>(col);
}

}  // namespace PresentParts
