// The row diff: the cells that differ from what the terminal shows, written
// in runs of one pen, with the gaps between crossed by the cheaper of a
// motion and the unchanged cells again (their changes of pen counted), and
// blank tails erased.
#include <cstdint>
#include <cstring>

#include "platform/present/parts.h"

namespace PresentParts {

namespace {

const Glyph& GlyphFor(const PresentState& st, Cell cell) {
  // Black on black shows nothing where there is no colour.
  if (!st.Colourful && (cell.Attrib & 0x77) == 0) return st.Glyphs[0x20];
  return st.Glyphs[cell.Ch];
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

// Writes the cells from the cursor to col, changing pen and set as they
// need.
void PutGap(PresentState& st, PresentOut& out, const Cell* cells, int col) {
  int c = PutPlainRun(st, out, cells, nullptr, st.CurCol, col);
  while (c < col) {
    PutCell(st, out, cells[c++]);
    c = PutPlainRun(st, out, cells, nullptr, c, col);
  }
}

// The pen and set a count of bytes starts from, as writing leaves them.
struct Ink {
  Pen P;
  uint32_t Code;
  int8_t Acs;
};

// What the write after the cursor is brought somewhere needs: the pen and
// set of writing C, or only its pen (an erase). Keep: the pen and set in use.
struct Next {
  bool Keep, PenOnly;
  Cell C;
};

// The set next needs: -1 for either.
int NextAcs(const PresentState& st, const Next& next) {
  return next.PenOnly ? -1 : GlyphFor(st, next.C).Acs ? 1 : 0;
}

// The bytes that make ink ready for attribute a and set acs (-1: either),
// as PutCell and SetPen send them; ink becomes ready.
size_t Ready(PresentState& st, Ink& ink, Attr a, int acs) {
  size_t n = 0;
  if (st.PenCodes[a] != ink.Code) {
    bool endsAcs = false;
    n = PenChangeBytes(st, ink.P, ink.Code, a, endsAcs);
    ink.P = st.Pens[a];
    ink.Code = st.PenCodes[a];
    if (endsAcs) ink.Acs = 0;
  }
  if (acs >= 0 && ink.Acs != acs) {
    n += Length(acs != 0 ? st.Caps.Smacs : st.Caps.Rmacs);
    ink.Acs = static_cast<int8_t>(acs);
  }
  return n;
}

// The cells from `from` on, before to, that the pen and set in use write as
// they are, their bytes added to bytes; gives where they stop.
int PlainSpan(const PresentState& st, const Cell* cells, int from, int to, size_t& bytes) {
  const uint32_t code = st.CurrentCode;
  const int8_t acs = st.AcsOn;
  int c = from;
  for (; c < to; c++) {
    if (st.PenCodes[cells[c].Attrib] != code) break;
    const Glyph& g = GlyphFor(st, cells[c]);
    if ((g.Acs ? 1 : 0) != acs) break;
    bytes += g.Len;
  }
  return c;
}

// The bytes of getting the pen and set in use ready for next.
size_t ReadyNow(PresentState& st, const Next& next) {
  if (next.Keep) return 0;
  Ink ink{st.Current, st.CurrentCode, st.AcsOn};
  return Ready(st, ink, next.C.Attrib, NextAcs(st, next));
}

// Whether writing cells [from, to) again, after plain bytes of cells the pen
// in use writes, and then getting ready for next costs fewer bytes than a
// motion of move bytes and getting ready from the pen in use. Counting
// stops once it cannot be.
bool RewriteWins(PresentState& st, const Cell* cells, int from, int to, const Next& next,
                 size_t plain, size_t move) {
  if (from == to) return plain < move;  // either way the pen stays
  if (next.Keep) return false;
  const size_t limit = move + ReadyNow(st, next);
  Ink ink{st.Current, st.CurrentCode, st.AcsOn};
  size_t n = plain;
  for (int c = from; c < to && n < limit; c++) {
    const Glyph& g = GlyphFor(st, cells[c]);
    n += Ready(st, ink, cells[c].Attrib, g.Acs ? 1 : 0) + g.Len;
  }
  return n < limit && n + Ready(st, ink, next.C.Attrib, NextAcs(st, next)) < limit;
}

// Crosses a gap on the cursor's row to col that is not cheaper to write
// for certain: by the motion, or the cells again where that is shorter.
void CrossGap(PresentState& st, PresentOut& out, int row, int col, const Next& next, int plain,
              size_t bytes) {
  const Cell* shown = st.Shown + row * st.Cols;
  const Motion m = Route(st, row, col);
  if (RewriteWins(st, shown, plain, col, next, bytes, m.Len)) {
    PutGap(st, out, shown, col);
  } else {
    Go(st, out, m, row, col);
  }
}

// Goes to col of another row, or back along this one: by the motion, or by
// a shorter one to the row's start and the cells from there again.
void ReachFromAfar(PresentState& st, PresentOut& out, int row, int col, const Next& next,
                   bool known) {
  const Motion m = Route(st, row, col);
  // From the row's start every cell takes a byte at least.
  const size_t least = static_cast<size_t>(col) + 1;
  if (known && col > 0 && (least < m.Len || least < m.Len + ReadyNow(st, next))) {
    const Motion start = Route(st, row, 0);
    const Cell* shown = st.Shown + row * st.Cols;
    size_t bytes = start.Len;
    const int plain = start.Len < m.Len ? PlainSpan(st, shown, 0, col, bytes) : 0;
    if (start.Len < m.Len && RewriteWins(st, shown, plain, col, next, bytes, m.Len)) {
      Go(st, out, start, row, 0);
      PutGap(st, out, shown, col);
      return;
    }
  }
  Go(st, out, m, row, col);
}

// Brings the cursor to (row, col) ready for next, by the fewest bytes of: a
// motion; writing again the cells the row shows between, from the cursor
// on the row; moving to the row's start and writing them from there.
void Reach(PresentState& st, PresentOut& out, int row, int col, const Next& next) {
  if (At(st, row, col)) return;
  const bool known = st.CursorKnown && st.PenKnown && !st.RowStale[row];
  if (!known || st.CurRow != row || st.CurCol > col) {
    ReachFromAfar(st, out, row, col, next, known);
    return;
  }
  size_t bytes = 0;
  const Cell* shown = st.Shown + row * st.Cols;
  const int plain = PlainSpan(st, shown, st.CurCol, col, bytes);
  // Most gaps are shorter than any move: no need to find the move.
  const size_t floor = col - st.CurCol == 1 ? st.StepFloor : st.SkipFloor;
  if (plain == col && bytes < floor) {
    PutGap(st, out, shown, col);
  } else {
    CrossGap(st, out, row, col, next, plain, bytes);
  }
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

}  // namespace

void MoveTo(PresentState& st, PresentOut& out, int row, int col) {
  Reach(st, out, row, col, Next{true, true, Cell{' ', 0}});
}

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
    if (!At(st, row, c)) Reach(st, out, row, c, Next{false, false, want[c]});
    do {
      PutCell(st, out, want[c++]);
      c = PutPlainRun(st, out, want, stale ? nullptr : have, c, stop);
    } while (c < stop && (stale || !SameCell(want[c], have[c])));
  }
  if (end < cols) {
    Reach(st, out, row, erase, Next{false, true, want[tail]});
    SetPen(st, out, want[tail].Attrib);
    Append(out, st.El);
  }
  // All but a last cell left unwritten now shows what the model has.
  std::memcpy(have, want, static_cast<size_t>(end < cols ? cols : last) * sizeof(Cell));
  st.RowStale[row] = false;
}

}  // namespace PresentParts
