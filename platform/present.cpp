// The present step: a diff of the shown cells against the model, sent as
// terminfo strings. Scrolls the model made become the terminal's own
// scrolling; each changed cell is reached with the cheapest cursor motion;
// attributes change only when the next cell needs others.
#include "platform/present.h"

#include <term.h>

#include <cstring>

#include "platform/cp437.h"

namespace {

// PC colour numbers 0-7 as terminal colours (PC 1 is blue, ANSI 1 red).
constexpr int16_t AnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Terminal cursor styles (the Ss parameter) for the PC cursor shapes.
constexpr int StyleSteadyBlock = 2, StyleSteadyUnderline = 4, StyleSteadyBar = 6;

constexpr int8_t AcsUnknown = -1;

bool SamePen(Pen a, Pen b) {
  return a.Fg == b.Fg && a.Bg == b.Bg && a.Flags == b.Flags;
}

bool SameCell(Cell a, Cell b) {
  return a.Ch == b.Ch && a.Attrib == b.Attrib;
}

size_t Length(const char* s) {
  return s == nullptr ? 0 : std::strlen(s);
}

bool Colour(const PresentCaps& c) {
  return c.Colours >= 8 && c.Setaf != nullptr && c.Setab != nullptr;
}

// A parametrised capability for (a, b); nullptr for a missing one. The same
// moves and colours come back on every flush and evaluating one costs far
// more than looking it up, so results are kept.
const char* Param(PresentState& st, const char* cap, int a, int b = 0) {
  if (cap == nullptr) return nullptr;
  const size_t h = (reinterpret_cast<uintptr_t>(cap) >> 2) * 31 + static_cast<size_t>(a) * 263 +
                   static_cast<size_t>(b);
  ParamString& e = st.Params[h % ParamSlots];
  if (e.Cap == cap && e.A == a && e.B == b) return e.Text;
  const char* s = tiparm(cap, a, b);
  const size_t n = Length(s);
  if (s == nullptr || n >= sizeof e.Text) return s;
  e = ParamString{
      cap, static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<uint8_t>(n), {}};
  std::memcpy(e.Text, s, n + 1);
  return e.Text;
}

// ---- Tables made at set-up.

// A monochrome terminal shows what a PC monochrome screen would: a light
// background as reverse video, a bright foreground as bold, foreground 1 on
// black as underline. On 8 colours a bright foreground is bold.
Pen PenOf(const PresentCaps& c, Attr a) {
  const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  Pen p{-1, -1, 0};
  if ((a & 0x80) != 0) p.Flags |= PenBlink;
  if (Colour(c)) {
    p.Fg = static_cast<int16_t>(AnsiOfPc[fg & 7] + ((fg & 8) != 0 && c.Colours >= 16 ? 8 : 0));
    p.Bg = AnsiOfPc[bg];
    if ((fg & 8) != 0 && c.Colours < 16) p.Flags |= PenBold;
  } else {
    if (bg != 0) p.Flags |= PenReverse;
    if ((fg & 8) != 0) p.Flags |= PenBold;
    if ((a & 0x77) == 0x01) p.Flags |= PenUnderline;
  }
  // A flag the terminal cannot show is left out.
  if (c.Bold == nullptr) p.Flags &= ~PenBold;
  if (c.Blink == nullptr) p.Flags &= ~PenBlink;
  if (c.Rev == nullptr) p.Flags &= ~PenReverse;
  if (c.Smul == nullptr) p.Flags &= ~PenUnderline;
  return p;
}

// The line-drawing characters (VT100 letters, as acsc lists them) and the
// bytes each stands in for; double and mixed lines are drawn single.
struct AcsStandIn {
  char Letter;
  const char* Bytes;
};
constexpr AcsStandIn AcsStandIns[] = {
    {'x', "\xB3\xBA"},
    {'q', "\xC4\xCD"},
    {'u', "\xB4\xB5\xB6\xB9"},
    {'t', "\xC3\xC6\xC7\xCC"},
    {'v', "\xC1\xCA\xCF\xD0"},
    {'w', "\xC2\xCB\xD1\xD2"},
    {'n', "\xC5\xCE\xD7\xD8"},
    {'k', "\xB7\xB8\xBB\xBF"},
    {'j', "\xBC\xBD\xBE\xD9"},
    {'m', "\xC0\xC8\xD3\xD4"},
    {'l', "\xC9\xD5\xD6\xDA"},
    {'a', "\xB0\xB1\xB2"},
    {'0', "\xDB\xDC\xDD\xDE\xDF"},
    {'-', "\x18\x1E"},
    {'.', "\x19\x1F"},
    {'+', "\x1A\x10"},
    {',', "\x1B\x11"},
    {'`', "\x04"},
    {'f', "\xF8"},
    {'g', "\xF1"},
};

char AcsLetter(uint8_t b) {
  for (const AcsStandIn& a : AcsStandIns) {
    if (std::strchr(a.Bytes, b) != nullptr && b != 0) return a.Letter;
  }
  return 0;
}

// The terminal's character for a line-drawing letter, 0 when it has none.
char AcsChar(const PresentCaps& c, char letter) {
  if (letter == 0 || c.Smacs == nullptr || c.Acsc == nullptr) return 0;
  for (const char* p = c.Acsc; p[0] != 0 && p[1] != 0; p += 2) {
    if (p[0] == letter) return p[1];
  }
  return 0;
}

Glyph GlyphOf(const PresentCaps& c, uint8_t b) {
  Glyph g{};
  if (c.Utf8) {
    const char32_t u = Cp437ToUnicode(b);
    if (u < 0x80) {
      g.Bytes[0] = static_cast<char>(u);
      g.Len = 1;
    } else if (u < 0x800) {
      g.Bytes[0] = static_cast<char>(0xC0 | u >> 6);
      g.Bytes[1] = static_cast<char>(0x80 | (u & 0x3F));
      g.Len = 2;
    } else {
      g.Bytes[0] = static_cast<char>(0xE0 | u >> 12);
      g.Bytes[1] = static_cast<char>(0x80 | (u >> 6 & 0x3F));
      g.Bytes[2] = static_cast<char>(0x80 | (u & 0x3F));
      g.Len = 3;
    }
    return g;
  }
  const char acs = AcsChar(c, AcsLetter(b));
  g.Bytes[0] = acs != 0 ? acs : Cp437ToAscii(b);
  g.Len = 1;
  g.Acs = acs != 0;
  return g;
}

// ---- Output.

// Joins attribute sequences of the form ESC [ params m into one.
struct SgrText {
  char Text[160];
  size_t Len;
  long Open;  // where a joinable ESC [ ... m ends the text, -1 for none
};

bool IsSgr(const char* s, size_t n) {
  if (n < 3 || s[0] != '\x1b' || s[1] != '[' || s[n - 1] != 'm') return false;
  for (size_t i = 2; i + 1 < n; i++) {
    if ((s[i] < '0' || s[i] > '9') && s[i] != ';') return false;
  }
  return true;
}

void AddSgr(SgrText& t, const char* s) {
  if (s == nullptr) return;
  const size_t n = std::strlen(s);
  if (t.Len + n + 2 > sizeof t.Text) return;
  if (t.Open >= 0 && IsSgr(s, n)) {
    t.Len--;  // the 'm'
    if (t.Len == static_cast<size_t>(t.Open) + 2) t.Text[t.Len++] = '0';
    t.Text[t.Len++] = ';';
    std::memcpy(t.Text + t.Len, s + 2, n - 2);
    t.Len += n - 2;
    return;
  }
  std::memcpy(t.Text + t.Len, s, n);
  t.Len += n;
  // A string ending in ESC [ ... m (sgr0 often does) can take the next one.
  t.Open = -1;
  for (size_t i = n; i >= 2; i--) {
    if (s[i - 2] == '\x1b' && s[i - 1] == '[') {
      if (IsSgr(s + i - 2, n - (i - 2))) t.Open = static_cast<long>(t.Len - (n - (i - 2)));
      break;
    }
  }
}

void SetPen(PresentState& st, PresentOut& out, Pen want) {
  if (st.PenKnown && SamePen(st.Current, want)) return;
  const PresentCaps& c = st.Caps;
  SgrText t{{}, 0, -1};
  Pen cur = st.Current;
  if (!st.PenKnown || (cur.Flags & ~want.Flags) != 0 || (want.Fg < 0 && cur.Fg >= 0) ||
      (want.Bg < 0 && cur.Bg >= 0)) {
    AddSgr(t, c.Sgr0);
    cur = Pen{-1, -1, 0};
    if (c.Rmacs != nullptr && c.Sgr0 != nullptr && std::strstr(c.Sgr0, c.Rmacs) != nullptr) {
      st.AcsOn = 0;
    }
  }
  const uint8_t add = want.Flags & ~cur.Flags;
  if ((add & PenBold) != 0) AddSgr(t, c.Bold);
  if ((add & PenBlink) != 0) AddSgr(t, c.Blink);
  if ((add & PenReverse) != 0) AddSgr(t, c.Rev);
  if ((add & PenUnderline) != 0) AddSgr(t, c.Smul);
  if (want.Fg >= 0 && want.Fg != cur.Fg) AddSgr(t, Param(st, c.Setaf, want.Fg));
  if (want.Bg >= 0 && want.Bg != cur.Bg) AddSgr(t, Param(st, c.Setab, want.Bg));
  PresentAppend(out, t.Text, t.Len);
  st.Current = want;
  st.PenKnown = true;
}

// ---- Cursor motion.

struct Motion {
  char Text[64];
  size_t Len;
};

void Consider(Motion& best, const char* a, const char* b = nullptr, int times = 1) {
  if (a == nullptr) return;
  const size_t la = std::strlen(a), lb = Length(b);
  const size_t n = la * static_cast<size_t>(times) + lb;
  if (n >= best.Len || n > sizeof best.Text) return;
  // b first: it is the column part (a carriage return) of a two-part move.
  if (lb > 0) std::memcpy(best.Text, b, lb);
  for (int i = 0; i < times; i++) std::memcpy(best.Text + lb + i * la, a, la);
  best.Len = n;
}

// Whether moving down to row by line feeds keeps clear of the scrolling
// region's bottom, where a line feed scrolls instead.
bool LineFeedsMove(const PresentState& st, int row) {
  return st.RegionKnown && (st.CurRow > st.RegionBottom || row <= st.RegionBottom);
}

// The shortest way from the cursor to (row, col), 0-based.
Motion Route(PresentState& st, int row, int col) {
  const PresentCaps& c = st.Caps;
  Motion best{{}, sizeof best.Text + 1};
  Consider(best, Param(st, c.Cup, row, col));
  if (!st.CursorKnown) return best;
  const int dr = row - st.CurRow, dc = col - st.CurCol;
  if (dr == 0) {
    if (dc == 1) Consider(best, c.Cuf1);
    if (dc > 1 && c.Cuf != nullptr) Consider(best, Param(st, c.Cuf, dc));
    if (dc == -1) Consider(best, c.Cub1);
    if (col == 0) Consider(best, c.Cr);
    if (c.Hpa != nullptr) Consider(best, Param(st, c.Hpa, col));
  } else if (dr > 0 && dr <= 2 && (dc == 0 || col == 0) && LineFeedsMove(st, row)) {
    Consider(best, c.Cud1, dc == 0 ? nullptr : c.Cr, dr);
  }
  return best;
}

void MoveTo(PresentState& st, PresentOut& out, int row, int col) {
  if (st.CursorKnown && st.CurRow == row && st.CurCol == col) return;
  const Motion m = Route(st, row, col);
  PresentAppend(out, m.Text, m.Len);
  st.CursorKnown = true;
  st.CurRow = static_cast<uint8_t>(row);
  st.CurCol = static_cast<uint8_t>(col);
}

// ---- Cells.

const Glyph& GlyphFor(const PresentState& st, Cell cell) {
  // Black on black shows nothing where there is no colour.
  if (!Colour(st.Caps) && (cell.Attrib & 0x77) == 0) return st.Glyphs[0x20];
  return st.Glyphs[cell.Ch];
}

void PutCell(PresentState& st, PresentOut& out, Cell cell) {
  SetPen(st, out, st.Pens[cell.Attrib]);
  const Glyph& g = GlyphFor(st, cell);
  const int8_t acs = g.Acs ? 1 : 0;
  if (st.AcsOn != acs) {
    if (g.Acs) {
      PresentAppend(out, st.Caps.Smacs);
    } else if (st.Caps.Rmacs != nullptr) {
      PresentAppend(out, st.Caps.Rmacs);
    }
    st.AcsOn = acs;
  }
  PresentAppend(out, g.Bytes, g.Len);
  st.CurCol++;
  // At the last column the terminal waits to wrap: where it is is unclear.
  if (st.CurCol >= st.Cols) st.CursorKnown = false;
}

// Brings the cursor to (row, col): by writing again the unchanged cells in
// between when they need no other attributes and that is shorter.
void Reach(PresentState& st, PresentOut& out, int row, int col, const Cell* want) {
  if (st.CursorKnown && st.CurRow == row && st.CurCol < col && st.PenKnown) {
    size_t bytes = 0;
    bool plain = true;
    for (int c = st.CurCol; c < col && plain; c++) {
      const Glyph& g = GlyphFor(st, want[c]);
      plain = SamePen(st.Pens[want[c].Attrib], st.Current) && (g.Acs ? 1 : 0) == st.AcsOn;
      bytes += g.Len;
    }
    if (plain && bytes < Route(st, row, col).Len) {
      for (int c = st.CurCol; c < col; c++) PutCell(st, out, want[c]);
      return;
    }
  }
  MoveTo(st, out, row, col);
}

// Whether erasing with this pen leaves cells that look like its blanks.
bool Erasable(const PresentState& st, Pen p) {
  return st.Caps.El != nullptr && (st.Caps.Bce || p.Bg < 0) &&
         (p.Flags & (PenReverse | PenUnderline)) == 0;
}

// First column of the blanks of one attribute that end the row and can be
// erased to the end of the line; cols when there are none.
int ErasableTail(const PresentState& st, const Cell* want, int cols) {
  const Cell last = want[cols - 1];
  if (GlyphFor(st, last).Bytes[0] != ' ' || !Erasable(st, st.Pens[last.Attrib])) return cols;
  int c = cols - 1;
  while (c > 0 && SameCell(want[c - 1], last)) c--;
  return c;
}

// The first column of the row that differs from what is shown; cols when
// none does.
int FirstChange(const PresentState& st, const PresentFrame& f, int row) {
  if (st.RowStale[row]) return 0;
  const Cell* want = f.Cells + row * st.Cols;
  const Cell* have = st.Shown + row * st.Cols;
  if (std::memcmp(want, have, st.Cols * sizeof(Cell)) == 0) return st.Cols;
  int c = 0;
  while (c < st.Cols && SameCell(want[c], have[c])) c++;
  return c;
}

// About what starting to write at (row, col) costs: the motion there and a
// change of attributes (typically ESC [ n n ; n n m).
constexpr size_t PenChangeCost = 8;
size_t StartCost(PresentState& st, const PresentFrame& f, int row, int col) {
  const Pen pen = st.Pens[f.Cells[row * st.Cols + col].Attrib];
  const size_t penCost = st.PenKnown && SamePen(pen, st.Current) ? 0 : PenChangeCost;
  if (st.CursorKnown && st.CurRow == row && st.CurCol == col) return penCost;
  return Route(st, row, col).Len + penCost;
}

// The row to write first: the one cheapest to start on. The cursor's row
// otherwise comes last, so that the writes end near the cursor: taking it
// first costs a move back to the cursor at the end. -1 when none changed.
int FirstRow(PresentState& st, const PresentFrame& f, int cursorRow, int cursorCol) {
  int best = -1;
  size_t bestCost = 0;
  for (int r = 0; r < st.Rows; r++) {
    const int c = FirstChange(st, f, r);
    if (c == st.Cols) continue;
    size_t cost = StartCost(st, f, r, c);
    if (r == cursorRow) cost += Length(Param(st, st.Caps.Cup, cursorRow, cursorCol));
    if (best < 0 || cost < bestCost) {
      best = r;
      bestCost = cost;
    }
  }
  return best;
}

void PresentRow(PresentState& st, const PresentFrame& f, PresentOut& out, int row) {
  const int cols = st.Cols;
  const Cell* want = f.Cells + row * cols;
  Cell* have = st.Shown + row * cols;
  const bool stale = st.RowStale[row];
  if (!stale && std::memcmp(want, have, cols * sizeof(Cell)) == 0) return;
  const int tail = ErasableTail(st, want, cols);
  int erase = tail;
  while (erase < cols && !stale && SameCell(want[erase], have[erase])) erase++;
  int end = cols;
  if (erase<cols&& static_cast<size_t>(cols - erase)> Length(st.Caps.El)) end = tail;
  // Writing the last cell of a terminal that wraps at once would scroll it.
  const bool lastRow = row == st.Rows - 1 && st.Caps.AutoMargin && !st.Caps.EatNewline;
  for (int c = 0; c < end; c++) {
    if (!stale && SameCell(want[c], have[c])) continue;
    if (lastRow && c == cols - 1) continue;
    Reach(st, out, row, c, want);
    PutCell(st, out, want[c]);
    have[c] = want[c];
  }
  if (end < cols) {
    MoveTo(st, out, row, erase);
    SetPen(st, out, st.Pens[want[tail].Attrib]);
    PresentAppend(out, st.Caps.El);
    for (int c = erase; c < cols; c++) have[c] = want[c];
  }
  st.RowStale[row] = false;
}

// ---- Scrolling.

// The band stays set after a scroll, so the next scroll of the same band
// needs no new one.
void SetRegion(PresentState& st, PresentOut& out, int top, int bottom) {
  if (st.RegionKnown && st.RegionTop == top && st.RegionBottom == bottom) return;
  PresentAppend(out, Param(st, st.Caps.Csr, top, bottom));
  st.RegionKnown = true;
  st.RegionTop = static_cast<uint8_t>(top);
  st.RegionBottom = static_cast<uint8_t>(bottom);
  st.CursorKnown = false;  // setting a region may home the cursor
}

// Scrolls the terminal's rows top..bottom (0-based) by n (> 0 up) and the
// shown cells with them. The rows brought in are blanks of the pen in use:
// those of the model's first cell there when it can erase, else unknown.
//
//   n = 2, up:   top   [a]      [c]
//                      [b]  ->  [d]
//                      [c]      [blank]
//                bottom[d]      [blank]
void ScrollRows(PresentState& st, const PresentFrame& f, PresentOut& out, int top, int bottom,
                int n) {
  const PresentCaps& c = st.Caps;
  const int cols = st.Cols, height = bottom - top + 1, shift = n > 0 ? n : -n;
  const int firstNew = n > 0 ? bottom - shift + 1 : top;
  const Cell fill = {' ', f.Cells[firstNew * cols].Attrib};
  const bool known = Erasable(st, st.Pens[fill.Attrib]);
  if (known) SetPen(st, out, st.Pens[fill.Attrib]);
  MoveTo(st, out, n > 0 ? bottom : top, 0);
  const char* one = n > 0 ? c.Ind : c.Ri;
  const char* many = n > 0 ? c.Indn : c.Rin;
  const char* param = shift > 1 && many != nullptr ? Param(st, many, shift) : nullptr;
  if (param != nullptr && (one == nullptr || std::strlen(param) < std::strlen(one) * shift)) {
    PresentAppend(out, param);
  } else {
    for (int i = 0; i < shift; i++) PresentAppend(out, one);
  }
  Cell* base = st.Shown + top * cols;
  const size_t moved = static_cast<size_t>((height - shift) * cols);
  if (n > 0) {
    std::memmove(base, base + shift * cols, moved * sizeof(Cell));
    std::memmove(st.RowStale + top, st.RowStale + top + shift, static_cast<size_t>(height - shift));
  } else {
    std::memmove(base + shift * cols, base, moved * sizeof(Cell));
    std::memmove(st.RowStale + top + shift, st.RowStale + top, static_cast<size_t>(height - shift));
  }
  for (int r = firstNew; r < firstNew + shift; r++) {
    for (int col = 0; col < cols; col++) st.Shown[r * cols + col] = fill;
    st.RowStale[r] = !known;
  }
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
  // A terminal that wraps at once at the last column would scroll a band
  // left set when the band's last cell is written.
  if (c.AutoMargin && !c.EatNewline && c.Csr != nullptr) SetRegion(st, out, 0, st.Rows - 1);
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
    PresentAppend(out, Param(st, c.Ss, style));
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
  SetPen(st, out, st.Pens[a]);
  PresentAppend(out, st.Caps.Clear);
  const int n = st.Rows * st.Cols;
  for (int i = 0; i < n; i++) st.Shown[i] = Cell{' ', static_cast<Attr>(a)};
  for (int r = 0; r < st.Rows; r++) st.RowStale[r] = false;
  st.CursorKnown = true;
  st.CurRow = st.CurCol = 0;
}

}  // namespace

void PresentAppend(PresentOut& out, const char* s, size_t n) {
  while (n > 0) {
    if (out.Len == out.Cap) {
      if (out.Drain == nullptr) {
        out.Overflowed = true;
        return;
      }
      out.Drain(out);
    }
    size_t room = out.Cap - out.Len;
    const size_t k = n < room ? n : room;
    std::memcpy(out.Data + out.Len, s, k);
    out.Len += k;
    s += k;
    n -= k;
  }
}

void PresentAppend(PresentOut& out, const char* s) {
  if (s != nullptr) PresentAppend(out, s, std::strlen(s));
}

void PresentSetup(PresentState& st, const PresentCaps& caps) {
  st.Caps = caps;
  for (ParamString& p : st.Params) p.Cap = nullptr;
  for (int b = 0; b < 256; b++) {
    st.Glyphs[b] = GlyphOf(caps, static_cast<uint8_t>(b));
    st.Pens[b] = PenOf(caps, static_cast<Attr>(b));
  }
  st.StyleSent = false;
  PresentInvalidate(st);
}

void PresentFullRegion(PresentState& st, PresentOut& out) {
  if (st.Caps.Csr == nullptr || st.Rows == 0) return;
  const bool known = st.CursorKnown;
  const int row = st.CurRow, col = st.CurCol;
  SetRegion(st, out, 0, st.Rows - 1);
  if (known && col < st.Cols) MoveTo(st, out, row, col);
}

void PresentInvalidate(PresentState& st) {
  for (bool& r : st.RowStale) r = true;
  st.RegionKnown = false;
  st.PenKnown = false;
  st.Current = Pen{-1, -1, 0};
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
  const int cursorRow = (f.CursorRow < 1 ? 1 : f.CursorRow > f.Rows ? f.Rows : f.CursorRow) - 1;
  const int cursorCol = (f.CursorCol < 1 ? 1 : f.CursorCol > f.Cols ? f.Cols : f.CursorCol) - 1;
  // The cheapest row to start on first, the others in order, the cursor's
  // last. A hidden cursor is placed too: it shows there when shown.
  const int first = FirstRow(st, f, cursorRow, cursorCol);
  if (first >= 0) PresentRow(st, f, out, first);
  for (int r = 0; r < st.Rows; r++) {
    if (r != cursorRow && r != first) PresentRow(st, f, out, r);
  }
  if (first != cursorRow) PresentRow(st, f, out, cursorRow);
  ShowShape(st, out, f.Shape);
  MoveTo(st, out, cursorRow, cursorCol);
}
