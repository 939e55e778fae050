// Scrolling: where the model scrolled a band of whole rows, the terminal
// scrolls its own rows inside a scrolling region instead of being rewritten.
#include <cstring>

#include "platform/present/parts.h"

namespace PresentParts {

Text Repeated(PresentState& st, const char* one, const ParamForm& many, int n, int& times) {
  const Text param = n > 1 && many.Cap != nullptr ? Param(st, many, n) : Text{nullptr, 0};
  if (param.S != nullptr && (one == nullptr || param.Len < std::strlen(one) * n)) {
    times = 1;
    return param;
  }
  times = n;
  return Text{one, Length(one)};
}

namespace {

Text ScrollText(PresentState& st, int n, int& times) {
  return n > 0 ? Repeated(st, st.Caps.Ind, st.Forms.Indn, n, times)
               : Repeated(st, st.Caps.Ri, st.Forms.Rin, -n, times);
}

}  // namespace

size_t ScrollBytes(PresentState& st, int n) {
  int times = 0;
  const Text t = ScrollText(st, n, times);
  return t.S == nullptr ? SIZE_MAX : t.Len * static_cast<size_t>(times);
}

// The rows brought in are blanks of the pen in use: those of the model's
// first cell there when it can erase, else unknown.
bool FillPen(PresentState& st, const PresentFrame& f, PresentOut& out, int row, Cell& fill) {
  fill = Cell{' ', f.Cells[row * st.Cols].Attrib};
  const bool known = Erasable(st, st.Pens[fill.Attrib]);
  if (known) SetPen(st, out, fill.Attrib);
  return known;
}

//   n = 2, up:   top   [a]      [c]
//                      [b]  ->  [d]
//                      [c]      [blank]
//                bottom[d]      [blank]
void ShiftShown(PresentState& st, const PresentFrame& f, int top, int bottom, int n, Cell fill,
                bool known) {
  const int cols = st.Cols, height = bottom - top + 1, shift = n > 0 ? n : -n;
  const int firstNew = n > 0 ? bottom - shift + 1 : top;
  Cell* base = st.Shown + top * cols;
  const size_t moved = static_cast<size_t>((height - shift) * cols);
  if (n > 0) {
    std::memmove(base, base + shift * cols, moved * sizeof(Cell));
    std::memmove(st.RowStale + top, st.RowStale + top + shift, static_cast<size_t>(height - shift));
    std::memmove(st.RowHash + top, st.RowHash + top + shift, (height - shift) * sizeof(uint64_t));
    std::memmove(st.RowHashKnown + top, st.RowHashKnown + top + shift,
                 static_cast<size_t>(height - shift));
  } else {
    std::memmove(base + shift * cols, base, moved * sizeof(Cell));
    std::memmove(st.RowStale + top + shift, st.RowStale + top, static_cast<size_t>(height - shift));
    std::memmove(st.RowHash + top + shift, st.RowHash + top, (height - shift) * sizeof(uint64_t));
    std::memmove(st.RowHashKnown + top + shift, st.RowHashKnown + top,
                 static_cast<size_t>(height - shift));
  }
  for (int r = firstNew; r < firstNew + shift; r++) {
    for (int col = 0; col < cols; col++) st.Shown[r * cols + col] = fill;
    st.RowStale[r] = !known;
    st.RowHashKnown[r] = false;
  }
  // The last cell of a terminal that wraps at once may never have been
  // written: where the screen's last row moves up, that cell is written.
  if (n > 0 && bottom == st.Rows - 1 && st.Caps.AutoMargin && !st.Caps.EatNewline) {
    const int at = (bottom - shift) * cols + cols - 1;
    st.Shown[at] = Cell{static_cast<uint8_t>(f.Cells[at].Ch ^ 1), f.Cells[at].Attrib};
    st.RowHashKnown[bottom - shift] = false;
  }
}

void ScrollRows(PresentState& st, const PresentFrame& f, PresentOut& out, int top, int bottom,
                int n) {
  const int shift = n > 0 ? n : -n;
  Cell fill;
  const bool known = FillPen(st, f, out, n > 0 ? bottom - shift + 1 : top, fill);
  MoveTo(st, out, n > 0 ? bottom : top, 0);
  int times = 0;
  const Text t = ScrollText(st, n, times);
  for (int i = 0; i < times; i++) Append(out, t);
  ShiftShown(st, f, top, bottom, n, fill, known);
}

// The band stays set after a scroll, so the next scroll of the same band
// needs no new one.
void SetRegion(PresentState& st, PresentOut& out, int top, int bottom) {
  if (st.RegionKnown && st.RegionTop == top && st.RegionBottom == bottom) return;
  Append(out, Param(st, st.Forms.Csr, top, bottom));
  st.RegionKnown = true;
  st.RegionTop = static_cast<uint8_t>(top);
  st.RegionBottom = static_cast<uint8_t>(bottom);
  st.CursorKnown = false;  // setting a region may home the cursor
}

// Lets the terminal scroll where the model scrolled a band of whole rows;
// anything narrower, or a band scrolled out entirely, is left to the diff.
void ApplyScrolls(PresentState& st, const PresentFrame& f, PresentOut& out) {
  const PresentCaps& c = st.Caps;
  for (size_t i = 0; i < f.ScrollCount; i++) {
    const ScrollEvent& e = f.Scrolls[i];
    const int top = e.Top - 1, bottom = e.Bottom - 1, shift = e.Rows > 0 ? e.Rows : -e.Rows;
    if (e.Left != 1 || e.Right != st.Cols || top < 0 || bottom >= st.Rows || top > bottom ||
        shift == 0 || shift > bottom - top) {
      continue;
    }
    if ((e.Rows > 0 ? c.Ind : c.Ri) == nullptr) continue;
    const bool whole = top == 0 && bottom == st.Rows - 1;
    if (!whole && c.Csr == nullptr) continue;
    if (c.Csr != nullptr) SetRegion(st, out, top, bottom);
    ScrollRows(st, f, out, top, bottom, e.Rows);
  }
}

// A terminal that wraps at once at the last column would scroll a band left
// set when the band's last cell is written.
bool RegionMustReset(const PresentCaps& c) {
  return c.AutoMargin && !c.EatNewline && c.Csr != nullptr;
}

void ResetRegionIfWrapping(PresentState& st, PresentOut& out) {
  if (RegionMustReset(st.Caps)) SetRegion(st, out, 0, st.Rows - 1);
}

}  // namespace PresentParts

void PresentFullRegion(PresentState& st, PresentOut& out) {
  if (st.Caps.Csr == nullptr || st.Rows == 0) return;
  const bool known = st.CursorKnown;
  const int row = st.CurRow, col = st.CurCol;
  PresentParts::SetRegion(st, out, 0, st.Rows - 1);
  if (known && col < st.Cols) PresentParts::MoveTo(st, out, row, col);
}
