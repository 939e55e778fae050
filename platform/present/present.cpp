// The present step: a diff of the shown cells against the model, sent as
// terminfo strings. This file orders the work of one frame (the model's
// scrolls, a clear of a screen whose contents are unknown, the rows, the
// cursor) and keeps what the terminal shows from one frame to the next; the
// parts live beside it: present/param.cpp (parametrised strings),
// present/map.cpp (glyphs and pens), present/pen.cpp (changes of pen),
// present/motion.cpp (cursor motion), present/row.cpp (the row diff),
// present/scroll.cpp (scrolling) and present/moves.cpp (rows that moved).
#include "platform/present/present.h"

#include "platform/present/parts.h"

using namespace PresentParts;

namespace {

// Terminal cursor styles (the Ss parameter) for the PC cursor shapes.
constexpr int StyleSteadyBlock = 2, StyleSteadyUnderline = 4, StyleSteadyBar = 6;

FixedString Fixed(const char* s) {
  return FixedString{s, Length(s)};
}

// The fewest bytes the form can take; SIZE_MAX for a missing one.
size_t Floor(const ParamForm& f) {
  if (f.Cap == nullptr) return SIZE_MAX;
  if (!f.Plain) return 0;
  return size_t{f.TextLen[0]} + f.TextLen[1] + f.TextLen[2] + f.Numbers;
}

size_t Floor(const FixedString& s) {
  return s.Text == nullptr ? SIZE_MAX : s.Len;
}

size_t Least(size_t a, size_t b) {
  return a < b ? a : b;
}

// ---- The order of the rows.

// About what starting to write at (row, col) costs: the motion there and a
// change of attributes (typically ESC [ n n ; n n m).
constexpr size_t PenChangeCost = 8;
size_t StartCost(PresentState& st, const PresentFrame& f, int row, int col) {
  const size_t penCost = PenInUse(st, f.Cells[row * st.Cols + col].Attrib) ? 0 : PenChangeCost;
  if (At(st, row, col)) return penCost;
  return Route(st, row, col).Len + penCost;
}

// The row to write first: the one cheapest to start on. The cursor's row
// otherwise comes last, so that the writes end near the cursor: taking it
// first costs a move back to the cursor at the end. -1 when none changed.
// changes holds each row's first change, changed the n rows that have one.
int FirstRow(PresentState& st, const PresentFrame& f, int cursorRow, int cursorCol,
             const int16_t* changes, const int16_t* changed, int n) {
  int best = -1;
  size_t bestCost = 0;
  for (int i = 0; i < n; i++) {
    const int r = changed[i], c = changes[r];
    size_t cost = StartCost(st, f, r, c);
    if (r == cursorRow) cost += Param(st, st.Forms.Cup, cursorRow, cursorCol).Len;
    if (best < 0 || cost < bestCost) {
      best = r;
      bestCost = cost;
    }
  }
  return best;
}

// ---- The cursor.

void ShowShape(PresentState& st, PresentOut& out, CursorShape shape) {
  const int s = static_cast<int>(shape);
  if (s == st.Shape) return;
  const PresentCaps& c = st.Caps;
  if (shape == CursorShape::Hidden) {
    PresentAppend(out, c.Civis);
  } else if (c.Ss != nullptr) {
    if (st.Shape < 0 || st.Shape == static_cast<int>(CursorShape::Hidden)) {
      PresentAppend(out, c.Cnorm);
    }
    const int style = shape == CursorShape::Normal   ? StyleSteadyUnderline
                      : shape == CursorShape::Insert ? StyleSteadyBar
                                                     : StyleSteadyBlock;
    Append(out, Param(st, st.Forms.Ss, style));
    st.StyleSent = true;
  } else if (shape == CursorShape::Normal || c.Cvvis == nullptr) {
    PresentAppend(out, c.Cnorm);
  } else {
    PresentAppend(out, c.Cvvis);
  }
  st.Shape = s;
}

// Blanks of the attribute most of the screen's blanks have, when the
// terminal can clear to them; -1 otherwise.
int ClearAttr(const PresentState& st, const PresentFrame& f) {
  unsigned count[256] = {};
  const int n = f.Rows * f.Cols;
  for (int i = 0; i < n; i++) {
    if (f.Cells[i].Ch == ' ') count[f.Cells[i].Attrib]++;
  }
  int best = -1;
  for (int a = 0; a < 256; a++) {
    if (count[a] == 0 || !Erasable(st, st.Pens[a])) continue;
    if (best < 0 || count[a] > count[best]) best = a;
  }
  return best;
}

// A screen whose contents are unknown is cleared to its commonest blank
// first, so that those cells need nothing more.
void ClearIfUnknown(PresentState& st, const PresentFrame& f, PresentOut& out) {
  for (int r = 0; r < st.Rows; r++) {
    if (!st.RowStale[r]) return;
  }
  const int a = st.Caps.Clear != nullptr ? ClearAttr(st, f) : -1;
  if (a < 0) return;
  SetPen(st, out, static_cast<Attr>(a));
  PresentAppend(out, st.Caps.Clear);
  const int n = st.Rows * st.Cols;
  for (int i = 0; i < n; i++) st.Shown[i] = Cell{' ', static_cast<Attr>(a)};
  for (int r = 0; r < st.Rows; r++) st.RowStale[r] = false, st.RowHashKnown[r] = false;
  st.CursorKnown = true;
  st.CurRow = st.CurCol = 0;
}

// ---- Writing around the cursor.

bool SavesAttributes(const PresentCaps& c) {
  return c.Sc != nullptr && c.Rc != nullptr && std::strcmp(c.Sc, "\0337") == 0 &&
         std::strcmp(c.Rc, "\0338") == 0;
}

// Whether the cursor's row, written first, would end just before the
// frame's cursor: its last change is there.
bool RowEndsAtCursor(const PresentState& st, const PresentFrame& f, int row, int col, int from) {
  if (from == st.Cols || st.RowStale[row] || col == 0) return false;
  const Cell* want = f.Cells + row * st.Cols;
  const Cell* have = st.Shown + row * st.Cols;
  int last = st.Cols - 1;
  while (last > from && SameCell(want[last], have[last])) last--;
  return last == col - 1;
}

// About what setting the pen back costs when the cursor's cell has the pen
// in use and another row's first change is in another.
size_t PenLost(const PresentState& st, const PresentFrame& f, const int16_t* changes, int row,
               int col) {
  if (!PenInUse(st, f.Cells[row * st.Cols + col].Attrib)) return 0;
  for (int r = 0; r < st.Rows; r++) {
    if (r != row && changes[r] != st.Cols &&
        !PenInUse(st, f.Cells[r * st.Cols + changes[r]].Attrib)) {
      return PenChangeCost;
    }
  }
  return 0;
}

// Typing changes the cell before the cursor and a figure elsewhere (the
// status line): writing the cursor's row first, then the others between
// ESC 7 and ESC 8, brings back both the cursor and its attributes in four
// bytes, where a move back and a change of colours take fifteen. A cursor
// that only moves a little goes there first the same way. Gives whether it
// wrote the rows.
bool PresentAroundCursor(PresentState& st, const PresentFrame& f, PresentOut& out,
                         const int16_t* changes, int row, int col) {
  if (!SavesAttributes(st.Caps) || !st.CursorKnown || !st.PenKnown) return false;
  bool others = false;
  for (int r = 0; r < st.Rows && !others; r++) others = r != row && changes[r] != st.Cols;
  if (!others) return false;
  if (changes[row] == st.Cols) {
    // Only the cursor moves on its row: there first, when that is shorter
    // than the address it would take at the end and the colours of the
    // cursor's cell, which the next key is likely to write in, lost to the
    // other rows.
    const size_t back = Param(st, st.Forms.Cup, row, col).Len + PenLost(st, f, changes, row, col);
    if (Route(st, row, col).Len + 4 > back) return false;
    MoveTo(st, out, row, col);
  } else {
    if (!RowEndsAtCursor(st, f, row, col, changes[row])) return false;
    PresentRow(st, f, out, row, changes[row]);
  }
  const bool around = At(st, row, col) && st.PenKnown;
  const Pen pen = st.Current;
  const uint32_t code = st.CurrentCode;
  const int8_t acs = st.AcsOn;
  if (around) Append(out, "\0337", 2);
  // From the row below round to the one above: the next row is a line feed
  // away.
  for (int i = 1; i < st.Rows; i++) {
    const int r = (row + i) % st.Rows;
    PresentRow(st, f, out, r, changes[r]);
  }
  if (!around) return true;
  Append(out, "\0338", 2);
  st.CursorKnown = true;
  st.CurRow = static_cast<uint8_t>(row);
  st.CurCol = static_cast<uint8_t>(col);
  st.PenKnown = true;
  st.Current = pen;
  st.CurrentCode = code;
  // Whether the character set comes back too differs between terminals.
  if (st.AcsOn != acs) st.AcsOn = AcsUnknown;
  return true;
}

}  // namespace

void PresentSetup(PresentState& st, const PresentCaps& caps) {
  st.Caps = caps;
  for (ParamString& p : st.Params) p.Cap = nullptr;
  for (PenChange& p : st.PenChanges) p.Used = false;
  for (int b = 0; b < 256; b++) {
    st.Glyphs[b] = GlyphOf(caps, static_cast<uint8_t>(b));
    st.Pens[b] = PenOf(caps, static_cast<Attr>(b));
    st.PenCodes[b] = PenCode(st.Pens[b]);
  }
  st.Colourful = Colour(caps);
  st.Sgr0EndsAcs = caps.Rmacs != nullptr && caps.Sgr0 != nullptr &&
                   std::strstr(caps.Sgr0, caps.Rmacs) != nullptr;
  st.Forms = ParamForms{
      PresentParamForm(caps.Cup), PresentParamForm(caps.Hpa),   PresentParamForm(caps.Cuf),
      PresentParamForm(caps.Csr), PresentParamForm(caps.Indn),  PresentParamForm(caps.Rin),
      PresentParamForm(caps.Ss),  PresentParamForm(caps.Setaf), PresentParamForm(caps.Setab),
      PresentParamForm(caps.Il),  PresentParamForm(caps.Dl)};
  st.Cuf1 = Fixed(caps.Cuf1);
  st.Cub1 = Fixed(caps.Cub1);
  st.Cuu1 = Fixed(caps.Cuu1);
  st.Cud1 = Fixed(caps.Cud1);
  st.Cr = Fixed(caps.Cr);
  st.El = Fixed(caps.El);
  // What Route can find going right: an address, a step or a skip, a
  // column; never more than it reports for no way.
  const size_t any = Least(Least(Floor(st.Forms.Cup), Floor(st.Forms.Hpa)), MotionText + 1);
  st.StepFloor = Least(any, Floor(st.Cuf1));
  st.SkipFloor = Least(any, Floor(st.Forms.Cuf));
  st.StyleSent = false;
  PresentInvalidate(st);
}

void PresentInvalidate(PresentState& st) {
  for (bool& r : st.RowStale) r = true;
  for (bool& r : st.RowHashKnown) r = false;
  st.RegionKnown = false;
  st.PenKnown = false;
  st.Current = Pen{-1, -1, 0};
  st.CurrentCode = PenCodeUnknown;
  st.AcsOn = AcsUnknown;
  st.CursorKnown = false;
  st.Shape = -1;
}

void Present(PresentState& st, const PresentFrame& f, PresentOut& out) {
  if (f.Rows != st.Rows || f.Cols != st.Cols) {
    PresentInvalidate(st);
    st.Rows = f.Rows;
    st.Cols = f.Cols;
  }
  // Line feeds move the cursor only where the region is known.
  if (!st.RegionKnown) {
    if (st.Caps.Csr != nullptr) {
      SetRegion(st, out, 0, st.Rows - 1);
    } else {
      st.RegionKnown = true;
      st.RegionTop = 0;
      st.RegionBottom = static_cast<uint8_t>(st.Rows - 1);
    }
  }
  ApplyScrolls(st, f, out);
  ClearIfUnknown(st, f, out);
  int16_t changes[PresentMaxSide], changed[PresentMaxSide];
  int n = 0;
  for (int r = 0; r < st.Rows; r++) {
    changes[r] = static_cast<int16_t>(FirstChange(st, f, r));
    if (changes[r] != st.Cols) changed[n++] = static_cast<int16_t>(r);
  }
  n = MoveRows(st, f, out, changes, changed, n);
  ResetRegionIfWrapping(st, out);
  const int cursorRow = (f.CursorRow < 1 ? 1 : f.CursorRow > f.Rows ? f.Rows : f.CursorRow) - 1;
  const int cursorCol = (f.CursorCol < 1 ? 1 : f.CursorCol > f.Cols ? f.Cols : f.CursorCol) - 1;
  // The cheapest row to start on first, the others in order, the cursor's
  // last. A hidden cursor is placed too: it shows there when shown.
  const int first = FirstRow(st, f, cursorRow, cursorCol, changes, changed, n);
  if (!PresentAroundCursor(st, f, out, changes, cursorRow, cursorCol)) {
    if (first >= 0) PresentRow(st, f, out, first, changes[first]);
    // Those after the first round to those before: the next is a line feed
    // away.
    for (int i = 1; first >= 0 && i < st.Rows; i++) {
      const int r = (first + i) % st.Rows;
      if (r != cursorRow) PresentRow(st, f, out, r, changes[r]);
    }
    if (first != cursorRow) PresentRow(st, f, out, cursorRow, changes[cursorRow]);
  }
  ShowShape(st, out, f.Shape);
  MoveTo(st, out, cursorRow, cursorCol);
}
