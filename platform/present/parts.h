// What the files of the present step give each other; nothing outside the
// present step includes it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/present/present.h"

namespace PresentParts {

constexpr int8_t AcsUnknown = -1;

constexpr uint32_t PenCodeUnknown = 0xFFFFFFFF;

static_assert(sizeof(Cell) == 2);
inline bool SameCell(Cell a, Cell b) {
  uint16_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

inline size_t Length(const char* s) {
  return s == nullptr ? 0 : std::strlen(s);
}

// Appends, with the common case of room in the buffer kept short.
inline void Append(PresentOut& out, const char* s, size_t n) {
  if (n <= out.Cap - out.Len) {
    std::memcpy(out.Data + out.Len, s, n);
    out.Len += n;
    return;
  }
  PresentAppend(out, s, n);
}

inline void Append(PresentOut& out, const FixedString& s) {
  if (s.Text != nullptr) Append(out, s.Text, s.Len);
}

// A text and its length, as parametrised strings come back.
struct Text {
  const char* S;  // nullptr: none
  size_t Len;
};

inline Text Param(PresentState& st, const ParamForm& form, int a, int b = 0) {
  Text t;
  t.S = PresentParam(st, form, a, b, t.Len);
  return t;
}

inline void Append(PresentOut& out, Text t) {
  if (t.S != nullptr) Append(out, t.S, t.Len);
}

// CurrentCode is PenCodeUnknown, which no pen has, while the pen is unknown.
inline bool PenInUse(const PresentState& st, Attr a) {
  return st.PenCodes[a] == st.CurrentCode;
}

// The first column from c on, before stop, where want and have differ;
// stop when none does. Four cells are compared at a time.
inline int NextChange(const Cell* want, const Cell* have, int c, int stop) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; c + 4 <= stop; c += 4) {
      uint64_t x, y;
      std::memcpy(&x, want + c, sizeof x);
      std::memcpy(&y, have + c, sizeof y);
      if (x != y) return c + std::countr_zero(x ^ y) / 16;
    }
  }
  while (c < stop && SameCell(want[c], have[c])) c++;
  return c;
}

// The first column of the row that differs from what is shown; cols when
// none does.
inline int FirstChange(const PresentState& st, const PresentFrame& f, int row) {
  if (st.RowStale[row]) return 0;
  const Cell* want = f.Cells + row * st.Cols;
  const Cell* have = st.Shown + row * st.Cols;
  if (std::memcmp(want, have, st.Cols * sizeof(Cell)) == 0) return st.Cols;
  return NextChange(want, have, 0, st.Cols);
}

// ---- Glyphs and pens, the tables made at set-up (present/map.cpp).

// Whether the terminal shows colours.
bool Colour(const PresentCaps& c);

// One number per distinct pen, so that comparing pens is one compare.
uint32_t PenCode(Pen p);

// The pen that shows PC attribute a, and the glyph of code page 437 byte b.
Pen PenOf(const PresentCaps& c, Attr a);
Glyph GlyphOf(const PresentCaps& c, uint8_t b);

// ---- Changes of pen (present/pen.cpp).

// Sends what turns the pen in use into that of attribute a.
void SetPen(PresentState& st, PresentOut& out, Attr a);

// The bytes SetPen sends for a from pen `from` (of code fromCode,
// PenCodeUnknown when unknown), and whether they turn the line-drawing set
// off.
size_t PenChangeBytes(PresentState& st, Pen from, uint32_t fromCode, Attr a, bool& endsAcs);

// Whether erasing with this pen leaves cells that look like its blanks.
inline bool Erasable(const PresentState& st, Pen p) {
  return st.Caps.El != nullptr && (st.Caps.Bce || p.Bg < 0) &&
         (p.Flags & (PenReverse | PenUnderline)) == 0;
}

// ---- Cursor motion (present/motion.cpp).

constexpr size_t MotionText = 64;
struct Motion {
  char Text[MotionText];
  size_t Len;  // MotionText + 1: no way found
};

// The shortest way from the cursor to (row, col), 0-based.
Motion Route(PresentState& st, int row, int col);

// Sends m, which goes to (row, col).
void Go(PresentState& st, PresentOut& out, const Motion& m, int row, int col);

inline bool At(const PresentState& st, int row, int col) {
  return st.CursorKnown && st.CurRow == row && st.CurCol == col;
}

// Brings the cursor to (row, col) keeping the pen and set in use: by a
// motion, or by writing again the cells shown on its way where they need no
// other pen or set and that is shorter (present/row.cpp).
void MoveTo(PresentState& st, PresentOut& out, int row, int col);

// ---- The row diff (present/row.cpp).

// Writes the row's changes, the first of them at column from (cols: none).
void PresentRow(PresentState& st, const PresentFrame& f, PresentOut& out, int row, int from);

// ---- Scrolling (present/scroll.cpp).

// Sets the scrolling region to rows top..bottom, 0-based, unless it is set.
void SetRegion(PresentState& st, PresentOut& out, int top, int bottom);

// Lets the terminal scroll where the model scrolled a band of whole rows.
void ApplyScrolls(PresentState& st, const PresentFrame& f, PresentOut& out);

// A string done n times: one, n times over, or many with the count where
// that is shorter; times tells how often to send the text. A missing one
// and many give no text.
Text Repeated(PresentState& st, const char* one, const ParamForm& many, int n, int& times);

// The bytes of scrolling the region by n (> 0 up) from its bottom or top
// row; SIZE_MAX where the terminal cannot.
size_t ScrollBytes(PresentState& st, int n);

// Scrolls the terminal's rows top..bottom (0-based; the region must be set
// to them) by n (> 0 up), and the shown cells with them.
void ScrollRows(PresentState& st, const PresentFrame& f, PresentOut& out, int top, int bottom,
                int n);

// Sets the pen of the blanks that moving rows brings in at row, when the
// terminal erases to it: gives whether it does, and the blank in fill.
bool FillPen(PresentState& st, const PresentFrame& f, PresentOut& out, int row, Cell& fill);

// Moves the shown cells of rows top..bottom by n (> 0 up) as the terminal
// did; the rows brought in show fill, or are unknown when not known. A
// cell the frame must have written again differs from f's.
void ShiftShown(PresentState& st, const PresentFrame& f, int top, int bottom, int n, Cell fill,
                bool known);

// About what starting to write a row costs: a motion and a pen.
constexpr int64_t RowStartCost = 8;

// About the bytes that turn have (nullptr: unknown) into want: the cells
// that differ, the blanks ending the row in one erase, and a start.
int64_t RowBytes(const PresentState& st, const Cell* want, const Cell* have);

// Whether a band left set must be reset before the cells are written.
bool RegionMustReset(const PresentCaps& c);
void ResetRegionIfWrapping(PresentState& st, PresentOut& out);

// ---- Moved rows (present/moves.cpp).

// Where rows the terminal shows come back in the frame at other rows, moves
// them on the terminal when that costs fewer bytes than writing them.
// changes holds each row's first change (as FirstChange), changed the n
// rows that have one, in order; both are brought up to date, and the new
// count returned.
int MoveRows(PresentState& st, const PresentFrame& f, PresentOut& out, int16_t* changes,
             int16_t* changed, int n);

}  // namespace PresentParts
