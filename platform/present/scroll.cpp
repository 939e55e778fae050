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

int64_t RowBytes(const PresentState& st, const Cell* want, const Cell* have) {
  const int cols = st.Cols;
  int tail = cols;
  const Cell last = want[cols - 1];
  if (last.Ch == ' ' && Erasable(st, st.Pens[last.Attrib])) {
    tail = cols - 1;
    while (tail > 0 && SameCell(want[tail - 1], last)) tail--;
  }
  int64_t bytes = 0;
  for (int c = 0; c < tail; c++) {
    if (have == nullptr || !SameCell(want[c], have[c])) bytes += st.Glyphs[want[c].Ch].Len;
  }
  if (tail < cols && (have == nullptr || NextChange(want, have, tail, cols) < cols)) {
    bytes += static_cast<int64_t>(st.El.Len);
  }
  return bytes == 0 ? 0 : bytes + RowStartCost;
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

namespace {

// Whether the terminal can scroll as the model did: whole rows of a band
// that keeps some of them. Anything narrower, or a band scrolled out
// entirely, is left to the diff.
bool Scrollable(const PresentState& st, const ScrollEvent& e) {
  const PresentCaps& c = st.Caps;
  const int top = e.Top - 1, bottom = e.Bottom - 1, shift = e.Rows > 0 ? e.Rows : -e.Rows;
  if (e.Left != 1 || e.Right != st.Cols || top < 0 || bottom >= st.Rows || top > bottom ||
      shift == 0 || shift > bottom - top) {
    return false;
  }
  if ((e.Rows > 0 ? c.Ind : c.Ri) == nullptr) return false;
  return c.Csr != nullptr || (top == 0 && bottom == st.Rows - 1);
}

// What a row would show after the model's scrolls: shown row From, or
// (From < 0) a blank brought in, of attribute Fill.
struct Source {
  int16_t From;
  Attr Fill;
};

bool SameRow(const Cell* a, const Cell* b, int cols) {
  return std::memcmp(a, b, static_cast<size_t>(cols) * sizeof(Cell)) == 0;
}

// Whether the model's scrolls, made on the terminal, save more bytes than
// they take. Scrolls that cancel out (a row opened at a window's bottom,
// then the window scrolled back) save nothing, nor do those that bring in
// rows which must all be written again; then the diff does it all.
bool ScrollsGain(PresentState& st, const PresentFrame& f) {
  const int cols = st.Cols;
  Source from[PresentMaxSide];
  for (int r = 0; r < st.Rows; r++) from[r] = Source{static_cast<int16_t>(r), 0};
  int64_t cost = 0;
  bool region = st.RegionKnown;
  int top0 = st.RegionTop, bottom0 = st.RegionBottom;
  for (size_t i = 0; i < f.ScrollCount; i++) {
    const ScrollEvent& e = f.Scrolls[i];
    if (!Scrollable(st, e)) continue;
    const int top = e.Top - 1, bottom = e.Bottom - 1, n = e.Rows, shift = n > 0 ? n : -n;
    const Attr fill = f.Cells[(n > 0 ? bottom - shift + 1 : top) * cols].Attrib;
    const int64_t scroll = static_cast<int64_t>(ScrollBytes(st, n));
    cost += RowStartCost + (scroll < 0 ? RowStartCost : scroll);
    if (st.Caps.Csr != nullptr && !(region && top0 == top && bottom0 == bottom)) {
      cost += static_cast<int64_t>(Param(st, st.Forms.Csr, top, bottom).Len);
    }
    region = true, top0 = top, bottom0 = bottom;
    if (n > 0) {
      for (int r = top; r <= bottom; r++)
        from[r] = r + n <= bottom ? from[r + n] : Source{-1, fill};
    } else {
      for (int r = bottom; r >= top; r--) from[r] = r + n >= top ? from[r + n] : Source{-1, fill};
    }
  }
  int64_t saved = 0;
  for (int r = 0; r < st.Rows; r++) {
    if (from[r].From == r) continue;
    const Cell* want = f.Cells + r * cols;
    const Cell* have = st.RowStale[r] ? nullptr : st.Shown + r * cols;
    const Cell* after = nullptr;
    Cell blank[PresentMaxSide];
    if (from[r].From >= 0) {
      if (!st.RowStale[from[r].From]) after = st.Shown + from[r].From * cols;
    } else if (Erasable(st, st.Pens[from[r].Fill])) {
      for (int c = 0; c < cols; c++) blank[c] = Cell{' ', from[r].Fill};
      after = blank;
    }
    // A row that comes into place saves at least its start and a cell.
    if (after != nullptr && SameRow(want, after, cols)) {
      if (have == nullptr || !SameRow(want, have, cols)) saved += RowStartCost + 1;
      continue;
    }
    saved += (have == nullptr ? RowBytes(st, want, nullptr) : RowBytes(st, want, have)) -
             RowBytes(st, want, after);
  }
  return saved > cost;
}

}  // namespace

// Lets the terminal scroll where the model scrolled a band of whole rows,
// where that brings rows into place.
void ApplyScrolls(PresentState& st, const PresentFrame& f, PresentOut& out) {
  if (f.ScrollCount == 0 || !ScrollsGain(st, f)) return;
  for (size_t i = 0; i < f.ScrollCount; i++) {
    const ScrollEvent& e = f.Scrolls[i];
    if (!Scrollable(st, e)) continue;
    if (st.Caps.Csr != nullptr) SetRegion(st, out, e.Top - 1, e.Bottom - 1);
    ScrollRows(st, f, out, e.Top - 1, e.Bottom - 1, e.Rows);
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
