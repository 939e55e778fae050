// The present step: a diff of the shown cells against the model, sent as
// terminfo strings. Scrolls the model made become the terminal's own
// scrolling; each changed cell is reached with the cheapest cursor motion;
// attributes change only when the next cell needs others.
#include "platform/present.h"

#include <bit>
#include <cstring>

#include "platform/cp437.h"
#include "platform/terminfo.h"

namespace {

// PC colour numbers 0-7 as terminal colours (PC 1 is blue, ANSI 1 red).
constexpr int16_t AnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Terminal cursor styles (the Ss parameter) for the PC cursor shapes.
constexpr int StyleSteadyBlock = 2, StyleSteadyUnderline = 4, StyleSteadyBar = 6;

constexpr int8_t AcsUnknown = -1;

constexpr uint32_t PenCodeUnknown = 0xFFFFFFFF;

// One number per distinct pen, so that comparing pens is one compare.
uint32_t PenCode(Pen p) {
  return uint32_t{static_cast<uint8_t>(p.Fg + 1)} | uint32_t{static_cast<uint8_t>(p.Bg + 1)} << 8 |
         uint32_t{p.Flags} << 16;
}

static_assert(sizeof(Cell) == 2);
bool SameCell(Cell a, Cell b) {
  uint16_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

size_t Length(const char* s) {
  return s == nullptr ? 0 : std::strlen(s);
}

FixedString Fixed(const char* s) {
  return FixedString{s, Length(s)};
}

// Appends, with the common case of room in the buffer kept short.
void Append(PresentOut& out, const char* s, size_t n) {
  if (n <= out.Cap - out.Len) {
    std::memcpy(out.Data + out.Len, s, n);
    out.Len += n;
    return;
  }
  PresentAppend(out, s, n);
}

void Append(PresentOut& out, const FixedString& s) {
  if (s.Text != nullptr) Append(out, s.Text, s.Len);
}

bool Colour(const PresentCaps& c) {
  return c.Colours >= 8 && c.Setaf != nullptr && c.Setab != nullptr;
}

// A parametrised capability evaluated by terminfo for (a, b). The same
// colours come back on every flush and evaluating one costs far more than
// looking it up, so results are kept.
const char* Evaluated(PresentState& st, const char* cap, int a, int b, size_t& len) {
  const size_t h = (reinterpret_cast<uintptr_t>(cap) >> 2) * 31 + static_cast<size_t>(a) * 263 +
                   static_cast<size_t>(b);
  ParamString& e = st.Params[h % ParamSlots];
  if (e.Cap == cap && e.A == a && e.B == b) {
    len = e.Len;
    return e.Text;
  }
  const char* s = TerminfoParam(cap, a, b);
  len = Length(s);
  if (s == nullptr || len >= sizeof e.Text) return s;
  e = ParamString{
      cap, static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<uint8_t>(len), {}};
  std::memcpy(e.Text, s, len + 1);
  return e.Text;
}

// Writes v in decimal as %d would; returns the end.
char* PutNumber(char* p, int v) {
  unsigned u = static_cast<unsigned>(v);
  if (v < 0) {
    *p++ = '-';
    u = 0u - u;
  }
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (n > 0) *p++ = digits[--n];
  return p;
}

// A text and its length, as parametrised strings come back.
struct Text {
  const char* S;  // nullptr: none
  size_t Len;
};

Text Param(PresentState& st, const ParamForm& form, int a, int b = 0) {
  Text t;
  t.S = PresentParam(st, form, a, b, t.Len);
  return t;
}

void Append(PresentOut& out, Text t) {
  if (t.S != nullptr) Append(out, t.S, t.Len);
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

void AddSgr(SgrText& t, const char* s, size_t n) {
  if (s == nullptr) return;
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

void AddSgr(SgrText& t, const char* s) {
  AddSgr(t, s, Length(s));
}

void AddSgr(SgrText& t, Text s) {
  AddSgr(t, s.S, s.Len);
}

// The sequence from the pen in use (any, when unknown) to want; resets
// tells whether it starts with normal attributes.
void ComposePen(PresentState& st, Pen want, SgrText& t, bool& resets) {
  const PresentCaps& c = st.Caps;
  Pen cur = st.Current;
  resets = !st.PenKnown || (cur.Flags & ~want.Flags) != 0 || (want.Fg < 0 && cur.Fg >= 0) ||
           (want.Bg < 0 && cur.Bg >= 0);
  if (resets) {
    AddSgr(t, c.Sgr0);
    cur = Pen{-1, -1, 0};
  }
  const uint8_t add = want.Flags & ~cur.Flags;
  if ((add & PenBold) != 0) AddSgr(t, c.Bold);
  if ((add & PenBlink) != 0) AddSgr(t, c.Blink);
  if ((add & PenReverse) != 0) AddSgr(t, c.Rev);
  if ((add & PenUnderline) != 0) AddSgr(t, c.Smul);
  if (want.Fg >= 0 && want.Fg != cur.Fg) AddSgr(t, Param(st, st.Forms.Setaf, want.Fg));
  if (want.Bg >= 0 && want.Bg != cur.Bg) AddSgr(t, Param(st, st.Forms.Setab, want.Bg));
}

void UsePen(PresentState& st, Attr a) {
  st.Current = st.Pens[a];
  st.CurrentCode = st.PenCodes[a];
  st.PenKnown = true;
}

// The same few changes of pen come back on every flush: each is composed
// once and kept.
void SetPen(PresentState& st, PresentOut& out, Attr a) {
  const uint32_t to = st.PenCodes[a];
  if (st.PenKnown && st.CurrentCode == to) return;
  const uint32_t from = st.PenKnown ? st.CurrentCode : PenCodeUnknown;
  uint32_t h = from ^ to * 0x9E3779B1u;
  h ^= h >> 15;
  PenChange& e = st.PenChanges[h % PenChangeSlots];
  if (!e.Used || e.From != from || e.To != to) {
    SgrText t{{}, 0, -1};
    bool resets = false;
    ComposePen(st, st.Pens[a], t, resets);
    const bool endsAcs = resets && st.Sgr0EndsAcs;
    if (t.Len > sizeof e.Text) {  // too long to keep
      Append(out, t.Text, t.Len);
      if (endsAcs) st.AcsOn = 0;
      UsePen(st, a);
      return;
    }
    e = PenChange{from, to, true, endsAcs, static_cast<uint8_t>(t.Len), {}};
    std::memcpy(e.Text, t.Text, t.Len);
  }
  Append(out, e.Text, e.Len);
  if (e.EndsAcs) st.AcsOn = 0;
  UsePen(st, a);
}

// ---- Cursor motion.

constexpr size_t MotionText = 64;
struct Motion {
  char Text[MotionText];
  size_t Len;  // MotionText + 1: no way found
};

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

// The shortest way from the cursor to (row, col), 0-based.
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

bool At(const PresentState& st, int row, int col) {
  return st.CursorKnown && st.CurRow == row && st.CurCol == col;
}

void MoveTo(PresentState& st, PresentOut& out, int row, int col) {
  if (!At(st, row, col)) Go(st, out, Route(st, row, col), row, col);
}

// ---- Cells.

const Glyph& GlyphFor(const PresentState& st, Cell cell) {
  // Black on black shows nothing where there is no colour.
  if (!st.Colourful && (cell.Attrib & 0x77) == 0) return st.Glyphs[0x20];
  return st.Glyphs[cell.Ch];
}

// CurrentCode is PenCodeUnknown, which no pen has, while the pen is unknown.
bool PenInUse(const PresentState& st, Attr a) {
  return st.PenCodes[a] == st.CurrentCode;
}

void SwitchAcs(PresentState& st, PresentOut& out, bool on) {
  if (on) {
    PresentAppend(out, st.Caps.Smacs);
  } else if (st.Caps.Rmacs != nullptr) {
    PresentAppend(out, st.Caps.Rmacs);
  }
  st.AcsOn = on ? 1 : 0;
}

// One cell of any pen and set; runs of one pen go by PutPlainRun.
void PutCell(PresentState& st, PresentOut& out, Cell cell) {
  if (!PenInUse(st, cell.Attrib)) SetPen(st, out, cell.Attrib);
  const Glyph& g = GlyphFor(st, cell);
  if (st.AcsOn != (g.Acs ? 1 : 0)) SwitchAcs(st, out, g.Acs);
  if (out.Cap - out.Len >= sizeof g.Bytes) {
    std::memcpy(out.Data + out.Len, g.Bytes, sizeof g.Bytes);
    out.Len += g.Len;
  } else {
    PresentAppend(out, g.Bytes, g.Len);
  }
  st.CurCol++;
  // At the last column the terminal waits to wrap: where it is is unclear.
  if (st.CurCol >= st.Cols) st.CursorKnown = false;
}

// Writes on from want[c] while the cells differ from have (all of them when
// have is nullptr) and need no other pen or character set, as far as the
// buffer has room for any glyph; returns where it stopped. The bytes go
// straight into the buffer: with the state held in locals, the copies
// cannot make the compiler load it again.
int PutPlainRun(PresentState& st, PresentOut& out, const Cell* want, const Cell* have, int c,
                int stop) {
  const uint32_t code = st.CurrentCode;
  const int8_t acs = st.AcsOn;
  const bool colourful = st.Colourful;
  char* const data = out.Data;
  size_t len = out.Len;
  const size_t room = (out.Cap - len) / sizeof(Glyph::Bytes);
  const int limit = static_cast<size_t>(stop - c) < room ? stop : c + static_cast<int>(room);
  int i = c;
  for (; i < limit; i++) {
    const Cell cell = want[i];
    if (have != nullptr && SameCell(cell, have[i])) break;
    if (st.PenCodes[cell.Attrib] != code) break;
    const Glyph& g = st.Glyphs[!colourful && (cell.Attrib & 0x77) == 0 ? 0x20 : cell.Ch];
    if ((g.Acs ? 1 : 0) != acs) break;
    std::memcpy(data + len, g.Bytes, sizeof g.Bytes);
    len += g.Len;
  }
  out.Len = len;
  st.CurCol = static_cast<uint8_t>(st.CurCol + (i - c));
  if (st.CurCol >= st.Cols) st.CursorKnown = false;
  return i;
}

// Writes the cells from the cursor to col, all of the pen and set in use.
void PutGap(PresentState& st, PresentOut& out, const Cell* want, int col) {
  int c = PutPlainRun(st, out, want, nullptr, st.CurCol, col);
  while (c < col) PutCell(st, out, want[c++]);  // where the buffer ran short
}

// Brings the cursor to (row, col): by writing again the unchanged cells in
// between when they need no other attributes and that is shorter.
void Reach(PresentState& st, PresentOut& out, int row, int col, const Cell* want) {
  if (st.CursorKnown && st.CurRow == row && st.CurCol < col && st.PenKnown) {
    size_t bytes = 0;
    bool plain = true;
    for (int c = st.CurCol; c < col && plain; c++) {
      const Glyph& g = GlyphFor(st, want[c]);
      plain = PenInUse(st, want[c].Attrib) && (g.Acs ? 1 : 0) == st.AcsOn;
      bytes += g.Len;
    }
    // Most gaps are shorter than any move: no need to find the move.
    const size_t least = col - st.CurCol == 1 ? st.StepFloor : st.SkipFloor;
    if (plain && bytes < least) {
      PutGap(st, out, want, col);
      return;
    }
    const Motion m = Route(st, row, col);
    if (plain && bytes < m.Len) {
      PutGap(st, out, want, col);
    } else {
      Go(st, out, m, row, col);
    }
    return;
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

// The first column from c on, before stop, where want and have differ;
// stop when none does. Four cells are compared at a time.
int NextChange(const Cell* want, const Cell* have, int c, int stop) {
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
int FirstChange(const PresentState& st, const PresentFrame& f, int row) {
  if (st.RowStale[row]) return 0;
  const Cell* want = f.Cells + row * st.Cols;
  const Cell* have = st.Shown + row * st.Cols;
  if (std::memcmp(want, have, st.Cols * sizeof(Cell)) == 0) return st.Cols;
  return NextChange(want, have, 0, st.Cols);
}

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
// Each row's first change goes to changes.
int FirstRow(PresentState& st, const PresentFrame& f, int cursorRow, int cursorCol,
             int16_t* changes) {
  int best = -1;
  size_t bestCost = 0;
  for (int r = 0; r < st.Rows; r++) {
    const int c = FirstChange(st, f, r);
    changes[r] = static_cast<int16_t>(c);
    if (c == st.Cols) continue;
    size_t cost = StartCost(st, f, r, c);
    if (r == cursorRow) cost += Param(st, st.Forms.Cup, cursorRow, cursorCol).Len;
    if (best < 0 || cost < bestCost) {
      best = r;
      bestCost = cost;
    }
  }
  return best;
}

// Writes the row's changes, the first of them at column from (cols: none).
void PresentRow(PresentState& st, const PresentFrame& f, PresentOut& out, int row, int from) {
  const int cols = st.Cols;
  if (from == cols) return;
  const Cell* want = f.Cells + row * cols;
  Cell* have = st.Shown + row * cols;
  const bool stale = st.RowStale[row];
  const int tail = ErasableTail(st, want, cols);
  const int erase = stale ? tail : NextChange(want, have, tail, cols);
  const size_t erased = static_cast<size_t>(cols - erase);
  const int end = erase < cols && erased > st.El.Len ? tail : cols;
  // Writing the last cell of a terminal that wraps at once would scroll it.
  const bool lastRow = row == st.Rows - 1 && st.Caps.AutoMargin && !st.Caps.EatNewline;
  const int last = lastRow ? cols - 1 : cols;
  const int stop = end < last ? end : last;
  int c = from;
  while (c < stop) {
    if (!stale && SameCell(want[c], have[c])) {
      c = NextChange(want, have, c + 1, stop);
      continue;
    }
    // A run of changed cells: after each the cursor is at the next.
    if (!At(st, row, c)) Reach(st, out, row, c, want);
    do {
      PutCell(st, out, want[c++]);
      c = PutPlainRun(st, out, want, stale ? nullptr : have, c, stop);
    } while (c < stop && (stale || !SameCell(want[c], have[c])));
  }
  if (end < cols) {
    MoveTo(st, out, row, erase);
    SetPen(st, out, want[tail].Attrib);
    Append(out, st.El);
  }
  // All but a last cell left unwritten now shows what the model has.
  std::memcpy(have, want, static_cast<size_t>(end < cols ? cols : last) * sizeof(Cell));
  st.RowStale[row] = false;
}

// ---- Scrolling.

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
  if (known) SetPen(st, out, fill.Attrib);
  MoveTo(st, out, n > 0 ? bottom : top, 0);
  const char* one = n > 0 ? c.Ind : c.Ri;
  const ParamForm& many = n > 0 ? st.Forms.Indn : st.Forms.Rin;
  const Text param = shift > 1 && many.Cap != nullptr ? Param(st, many, shift) : Text{nullptr, 0};
  if (param.S != nullptr && (one == nullptr || param.Len < std::strlen(one) * shift)) {
    Append(out, param);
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

ParamForm PresentParamForm(const char* cap) {
  ParamForm f{};
  f.Cap = cap;
  if (cap == nullptr) return f;
  int part = 0;
  for (const char* p = cap; *p != 0; p++) {
    char ch = *p;
    if (ch == '%') {
      p++;
      if (*p == 'i' && f.Numbers == 0 && !f.CountFromOne) {
        f.CountFromOne = true;
        continue;
      }
      if (*p == 'p' && (p[1] == '1' || p[1] == '2') && p[2] == '%' && p[3] == 'd' &&
          f.Numbers < 2) {
        f.Arg[f.Numbers++] = static_cast<uint8_t>(p[1] - '1');
        part++;
        p += 3;
        continue;
      }
      if (*p != '%') return f;  // anything else is for terminfo to evaluate
    }
    if (f.TextLen[part] == ParamFormText) return f;
    f.Text[part][f.TextLen[part]++] = ch;
  }
  f.Plain = true;
  return f;
}

const char* PresentParam(PresentState& st, const ParamForm& form, int a, int b, size_t& len) {
  if (form.Cap == nullptr) {
    len = 0;
    return nullptr;
  }
  if (!form.Plain) return Evaluated(st, form.Cap, a, b, len);
  // Whole text slots are copied, each over the end of the one before.
  char* p = st.Scratch;
  std::memcpy(p, form.Text[0], ParamFormText);
  p += form.TextLen[0];
  for (int i = 0; i < form.Numbers; i++) {
    p = PutNumber(p, (form.Arg[i] == 0 ? a : b) + (form.CountFromOne ? 1 : 0));
    std::memcpy(p, form.Text[i + 1], ParamFormText);
    p += form.TextLen[i + 1];
  }
  *p = 0;
  len = static_cast<size_t>(p - st.Scratch);
  return st.Scratch;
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
      PresentParamForm(caps.Ss),  PresentParamForm(caps.Setaf), PresentParamForm(caps.Setab)};
  st.Cuf1 = Fixed(caps.Cuf1);
  st.Cub1 = Fixed(caps.Cub1);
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
  st.CurrentCode = PenCodeUnknown;
  st.AcsOn = AcsUnknown;
  st.CursorKnown = false;
  st.Shape = -1;
}

namespace {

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
    // than the address it would take at the end.
    if (Route(st, row, col).Len + 4 > Param(st, st.Forms.Cup, row, col).Len) return false;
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
  for (int r = 0; r < st.Rows; r++) {
    if (r != row) PresentRow(st, f, out, r, changes[r]);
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
  int16_t changes[PresentMaxSide];
  const int first = FirstRow(st, f, cursorRow, cursorCol, changes);
  if (!PresentAroundCursor(st, f, out, changes, cursorRow, cursorCol)) {
    if (first >= 0) PresentRow(st, f, out, first, changes[first]);
    for (int r = 0; r < st.Rows; r++) {
      if (r != cursorRow && r != first) PresentRow(st, f, out, r, changes[r]);
    }
    if (first != cursorRow) PresentRow(st, f, out, cursorRow, changes[cursorRow]);
  }
  ShowShape(st, out, f.Shape);
  MoveTo(st, out, cursorRow, cursorCol);
}
