// Cursor motion: of the moves the terminal has (an address, a step, a skip,
// a column, line feeds), the one of fewest bytes.
#include <cstring>

#include "platform/present_parts.h"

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

void Consider(Motion& best, const FixedString& s) {
  Consider(best, s.Text, s.Len);
}

// Whether moving down to row by line feeds keeps clear of the scrolling
// region's bottom, where a line feed scrolls instead.
bool LineFeedsMove(const PresentState& st, int row) {
  return st.RegionKnown && (st.CurRow > st.RegionBottom || row <= st.RegionBottom);
}

}  // namespace

Motion Route(PresentState& st, int row, int col) {
  const ParamForms& p = st.Forms;
  Motion best{{}, sizeof best.Text + 1};
  Consider(best, Param(st, p.Cup, row, col));
  if (!st.CursorKnown) return best;
  const int dr = row - st.CurRow, dc = col - st.CurCol;
  if (dr == 0) {
    if (dc == 1) Consider(best, st.Cuf1);
    if (dc > 1 && p.Cuf.Cap != nullptr) Consider(best, Param(st, p.Cuf, dc));
    if (dc == -1) Consider(best, st.Cub1);
    if (col == 0) Consider(best, st.Cr);
    if (p.Hpa.Cap != nullptr) Consider(best, Param(st, p.Hpa, col));
  } else if (dr > 0 && dr <= 2 && (dc == 0 || col == 0) && LineFeedsMove(st, row)) {
    Consider(best, st.Cud1.Text, st.Cud1.Len, dc == 0 ? nullptr : st.Cr.Text,
             dc == 0 ? 0 : st.Cr.Len, dr);
  }
  return best;
}

void Go(PresentState& st, PresentOut& out, const Motion& m, int row, int col) {
  Append(out, m.Text, m.Len);
  st.CursorKnown = true;
  st.CurRow = static_cast<uint8_t>(row);
  st.CurCol = static_cast<uint8_t>(col);
}

}  // namespace PresentParts
