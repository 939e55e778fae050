// Moved rows: where whole rows the terminal shows come back in the frame at
// other rows (lines inserted or deleted inside a window, the rows below
// following), the terminal moves them instead of having them written again.
//
// Rows are matched the way screen libraries match lines. Each changed row
// is hashed, as shown and as wanted; a content found once among the shown
// rows and once among the wanted ones ties the two rows, and each tie grows
// over the equal rows around it. Blank and repeated rows tie nothing by
// themselves: they only travel inside a band. A run of tied rows at one
// shift is a band, moved inside the region that holds both its places:
//
//   shown    frame      shown rows 2-4 move down one in the region of rows
//   0 [a]    [a]        2-5; row 2 comes in blank, and the row diff writes
//   1 [b]    [b']       it and row 1
//   2 [c]    [new]
//   3 [d] -> [c]
//   4 [e]    [d]
//   5 [f]    [e]
//
// A band moves only where that costs fewer bytes than it saves, and never
// where its region meets another moved band's.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/present/parts.h"

namespace PresentParts {

namespace {

constexpr int16_t NoTie = -1;

constexpr int64_t Never = INT64_MAX / 4;

struct RowKey {
  uint64_t Hash;
  int16_t Row;
};

uint64_t Mix(uint64_t h, uint64_t w) {
  return (h ^ w) * 0x9E3779B97F4A7C15u;
}

// Four lanes, so that the multiplies overlap.
uint64_t HashRow(const Cell* row, int cols) {
  uint64_t h0 = 1, h1 = 2, h2 = 3, h3 = 4;
  int c = 0;
  for (; c + 16 <= cols; c += 16) {
    uint64_t w[4];
    std::memcpy(w, row + c, sizeof w);
    h0 = Mix(h0, w[0]);
    h1 = Mix(h1, w[1]);
    h2 = Mix(h2, w[2]);
    h3 = Mix(h3, w[3]);
  }
  for (; c < cols; c++) {
    uint16_t x;
    std::memcpy(&x, row + c, sizeof x);
    h0 = Mix(h0, x);
  }
  // Every bit of the result from every cell: the high bits pick the sets' bits.
  uint64_t h = h0 ^ std::rotl(h1, 16) ^ std::rotl(h2, 32) ^ std::rotl(h3, 48);
  h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDu;
  return (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53u;
}

bool Blank(const Cell* row, int cols) {
  if (row[0].Ch != ' ') return false;
  for (int c = 1; c < cols; c++) {
    if (!SameCell(row[c], row[0])) return false;
  }
  return true;
}

bool SameRow(const PresentState& st, const PresentFrame& f, int row, int shownRow) {
  return std::memcmp(f.Cells + row * st.Cols, st.Shown + shownRow * st.Cols,
                     st.Cols * sizeof(Cell)) == 0;
}

struct Ties {
  int16_t From[PresentMaxSide];  // the shown row each row of the frame equals, or NoTie
  bool Taken[PresentMaxSide];    // the shown row is tied
};

// The hashes of one side's rows as bits: a row whose hash the other side
// lacks has no equal there, and most rows are told apart by that alone.
struct HashSet {
  static constexpr size_t Words = 16;
  uint64_t Bits[Words];
  static size_t Word(uint64_t h) { return (h >> 54) % Words; }
  static uint64_t Bit(uint64_t h) { return uint64_t{1} << (h >> 58); }
  void Add(uint64_t h) { Bits[Word(h)] |= Bit(h); }
  bool Has(uint64_t h) const { return (Bits[Word(h)] & Bit(h)) != 0; }
};

// Ties each changed row of the frame (the n rows of changed, of hashes
// wantHash) to the changed shown row of its content where each is the only
// one of it on its side; gives whether it tied any. Blank rows are left out.
bool TieUnique(const PresentState& st, const PresentFrame& f, const int16_t* changed, int n,
               const uint64_t* wantHash, Ties& t) {
  uint64_t haveHash[PresentMaxSide];
  HashSet wantSet{}, haveSet{};
  for (int i = 0; i < n; i++) {
    const int r = changed[i];
    wantSet.Add(wantHash[i]);
    if (st.RowStale[r]) continue;
    haveHash[i] = st.RowHashKnown[r] ? st.RowHash[r] : HashRow(st.Shown + r * st.Cols, st.Cols);
    haveSet.Add(haveHash[i]);
  }
  RowKey want[PresentMaxSide], have[PresentMaxSide];
  int nw = 0, nh = 0;
  for (int i = 0; i < n; i++) {
    const int r = changed[i];
    if (haveSet.Has(wantHash[i]) && !Blank(f.Cells + r * st.Cols, st.Cols)) {
      want[nw++] = RowKey{wantHash[i], static_cast<int16_t>(r)};
    }
    if (!st.RowStale[r] && wantSet.Has(haveHash[i]) && !Blank(st.Shown + r * st.Cols, st.Cols)) {
      have[nh++] = RowKey{haveHash[i], static_cast<int16_t>(r)};
    }
  }
  if (nw == 0 || nh == 0) return false;
  for (int r = 0; r < st.Rows; r++) {
    t.From[r] = NoTie;
    t.Taken[r] = false;
  }
  const auto byHash = [](const RowKey& a, const RowKey& b) { return a.Hash < b.Hash; };
  std::sort(want, want + nw, byHash);
  std::sort(have, have + nh, byHash);
  bool any = false;
  for (int i = 0, j = 0; i < nw && j < nh;) {
    const uint64_t h = want[i].Hash;
    if (h < have[j].Hash) {
      i++;
    } else if (have[j].Hash < h) {
      j++;
    } else {
      int ie = i + 1, je = j + 1;
      while (ie < nw && want[ie].Hash == h) ie++;
      while (je < nh && have[je].Hash == h) je++;
      const int r = want[i].Row, s = have[j].Row;
      if (ie == i + 1 && je == j + 1 && r != s && SameRow(st, f, r, s)) {
        t.From[r] = static_cast<int16_t>(s);
        t.Taken[s] = true;
        any = true;
      }
      i = ie;
      j = je;
    }
  }
  return any;
}

// Row r of the frame takes shown row s where it is free and equal.
void TryTie(const PresentState& st, const PresentFrame& f, Ties& t, int r, int s) {
  if (r < 0 || s < 0 || r >= st.Rows || s >= st.Rows) return;
  if (t.From[r] != NoTie || t.Taken[s] || st.RowStale[s] || !SameRow(st, f, r, s)) return;
  t.From[r] = static_cast<int16_t>(s);
  t.Taken[s] = true;
}

// Each tie takes the equal rows below it, then above it, at its shift.
void Grow(const PresentState& st, const PresentFrame& f, Ties& t) {
  for (int r = 0; r + 1 < st.Rows; r++) {
    if (t.From[r] != NoTie) TryTie(st, f, t, r + 1, t.From[r] + 1);
  }
  for (int r = st.Rows - 1; r > 0; r--) {
    if (t.From[r] != NoTie) TryTie(st, f, t, r - 1, t.From[r] - 1);
  }
}

// A run of rows of the frame tied at one shift.
struct Band {
  int16_t From, To, Length;  // its first row as shown and in the frame, its rows
  int16_t Top, Bottom;       // the region holding both places
  int16_t Shift;             // > 0: up, as a scroll
  int16_t Vacated;           // the first of the Shift rows it leaves, which come in blank
  int64_t Gain;              // bytes saved less those the move takes
};

Band MakeBand(int from, int to, int length) {
  Band b{};
  b.From = static_cast<int16_t>(from);
  b.To = static_cast<int16_t>(to);
  b.Length = static_cast<int16_t>(length);
  b.Shift = static_cast<int16_t>(from - to);
  b.Top = static_cast<int16_t>(from < to ? from : to);
  b.Bottom = static_cast<int16_t>((from > to ? from : to) + length - 1);
  b.Vacated = static_cast<int16_t>(b.Shift > 0 ? b.Bottom - b.Shift + 1 : b.Top);
  return b;
}

int64_t Bytes(size_t n) {
  return n > static_cast<size_t>(Never) ? Never : static_cast<int64_t>(n);
}

bool RegionIs(const PresentState& st, int top, int bottom) {
  return st.RegionKnown && st.RegionTop == top && st.RegionBottom == bottom;
}

bool RegionHolds(const PresentState& st, int top, int bottom) {
  return st.RegionKnown && st.RegionTop <= top && bottom <= st.RegionBottom;
}

// The way by a scrolling region over the band's two places.
int64_t RegionCost(PresentState& st, const Band& b) {
  const bool whole = b.Top == 0 && b.Bottom == st.Rows - 1;
  if (st.Caps.Csr == nullptr && !whole) return Never;
  const int64_t scroll = Bytes(ScrollBytes(st, b.Shift));
  if (scroll == Never) return Never;
  const int row = b.Shift > 0 ? b.Bottom : b.Top;
  int64_t bytes = scroll;
  if (st.Caps.Csr != nullptr && !RegionIs(st, b.Top, b.Bottom)) {
    bytes += Bytes(Param(st, st.Forms.Csr, b.Top, b.Bottom).Len);
    bytes += Bytes(Param(st, st.Forms.Cup, row, 0).Len);  // the region may home the cursor
  } else if (!At(st, row, 0)) {
    bytes += Bytes(Route(st, row, 0).Len);
  }
  if (RegionMustReset(st.Caps) && !whole) {
    bytes += Bytes(Param(st, st.Forms.Csr, 0, st.Rows - 1).Len);
  }
  return bytes;
}

int64_t LineBytes(PresentState& st, bool insert, int n) {
  int times = 0;
  const Text t = insert ? Repeated(st, st.Caps.Il1, st.Forms.Il, n, times)
                        : Repeated(st, st.Caps.Dl1, st.Forms.Dl, n, times);
  return t.S == nullptr ? Never : Bytes(t.Len) * times;
}

// Where the lines are deleted and inserted: inside the region in use, or
// the whole screen set again.
struct LineSteps {
  int First, Second;  // rows of the deletion (up) or insertion (down), then the other; -1: none
  bool Reset;         // the whole screen is set as region first
};

LineSteps LinePlan(const PresentState& st, const Band& b) {
  const bool reset = !RegionHolds(st, b.Top, b.Bottom);
  const int regionBottom = reset ? st.Rows - 1 : st.RegionBottom;
  const int shift = b.Shift > 0 ? b.Shift : -b.Shift;
  const int other = b.Bottom < regionBottom ? b.Bottom - shift + 1 : -1;
  // Up: delete at the top, insert back what the region's rows below lost.
  // Down: delete below the band what the insertion at its top pushes out.
  if (b.Shift > 0) return LineSteps{b.Top, other, reset};
  return LineSteps{other, b.Top, reset};
}

// The way by deleting and inserting lines.
int64_t LinesCost(PresentState& st, const Band& b) {
  const LineSteps s = LinePlan(st, b);
  if (s.Reset && st.Caps.Csr == nullptr) return Never;
  const int shift = b.Shift > 0 ? b.Shift : -b.Shift;
  int64_t bytes = 0;
  if (s.Reset) bytes += Bytes(Param(st, st.Forms.Csr, 0, st.Rows - 1).Len);
  bool first = true;
  for (const int row : {s.First, s.Second}) {
    if (row < 0) continue;
    const bool insert = (row == b.Top) == (b.Shift < 0);
    bytes += LineBytes(st, insert, shift);
    if (first && !s.Reset) {
      bytes += At(st, row, 0) ? 0 : Bytes(Route(st, row, 0).Len);
    } else {
      bytes += Bytes(Param(st, st.Forms.Cup, row, 0).Len);
    }
    first = false;
  }
  return bytes > Never ? Never : bytes;
}

// What the move saves: the band's rows need no writing, the rows it leaves
// are written over blanks instead of what they showed.
int64_t Saving(PresentState& st, const PresentFrame& f, const Band& b) {
  const int cols = st.Cols;
  int64_t saved = 0;
  for (int r = b.To; r < b.To + b.Length; r++) {
    const Cell* have = st.RowStale[r] ? nullptr : st.Shown + r * cols;
    saved += RowBytes(st, f.Cells + r * cols, have);
  }
  const int shift = b.Shift > 0 ? b.Shift : -b.Shift;
  const Cell fill{' ', f.Cells[b.Vacated * cols].Attrib};
  const bool known = Erasable(st, st.Pens[fill.Attrib]);
  Cell blank[PresentMaxSide];
  for (int c = 0; c < cols; c++) blank[c] = fill;
  for (int r = b.Vacated; r < b.Vacated + shift; r++) {
    const Cell* want = f.Cells + r * cols;
    const Cell* have = st.RowStale[r] ? nullptr : st.Shown + r * cols;
    saved += RowBytes(st, want, have) - RowBytes(st, want, known ? blank : nullptr);
  }
  if (known && !PenInUse(st, fill.Attrib)) saved -= RowStartCost;
  return saved;
}

void LineStep(PresentState& st, PresentOut& out, int row, bool insert, int n) {
  MoveTo(st, out, row, 0);
  int times = 0;
  const Text t = insert ? Repeated(st, st.Caps.Il1, st.Forms.Il, n, times)
                        : Repeated(st, st.Caps.Dl1, st.Forms.Dl, n, times);
  for (int i = 0; i < times; i++) Append(out, t);
}

void MoveByLines(PresentState& st, const PresentFrame& f, PresentOut& out, const Band& b) {
  const LineSteps s = LinePlan(st, b);
  if (s.Reset) SetRegion(st, out, 0, st.Rows - 1);
  const int shift = b.Shift > 0 ? b.Shift : -b.Shift;
  Cell fill;
  const bool known = FillPen(st, f, out, b.Vacated, fill);
  for (const int row : {s.First, s.Second}) {
    if (row >= 0) LineStep(st, out, row, (row == b.Top) == (b.Shift < 0), shift);
  }
  ShiftShown(st, f, b.Top, b.Bottom, b.Shift, fill, known);
}

void Move(PresentState& st, const PresentFrame& f, PresentOut& out, const Band& b) {
  if (LinesCost(st, b) < RegionCost(st, b)) {
    MoveByLines(st, f, out, b);
    return;
  }
  if (st.Caps.Csr != nullptr) SetRegion(st, out, b.Top, b.Bottom);
  ScrollRows(st, f, out, b.Top, b.Bottom, b.Shift);
}

// The bands of the ties that gain, their regions apart, in order of rows;
// gives how many.
int Profitable(PresentState& st, const PresentFrame& f, const Ties& t, Band* bands) {
  int n = 0;
  for (int r = 0; r < st.Rows; r++) {
    if (t.From[r] == NoTie) continue;
    const int start = r;
    while (r + 1 < st.Rows && t.From[r + 1] == t.From[r] + 1) r++;
    Band b = MakeBand(t.From[start], start, r - start + 1);
    const int64_t cost = std::min(RegionCost(st, b), LinesCost(st, b));
    b.Gain = cost == Never ? 0 : Saving(st, f, b) - cost;
    if (b.Gain > 0) bands[n++] = b;
  }
  // The most gainful first; a band whose region meets a kept one goes.
  std::sort(bands, bands + n, [](const Band& a, const Band& b) { return a.Gain > b.Gain; });
  int kept = 0;
  for (int i = 0; i < n; i++) {
    bool apart = true;
    for (int k = 0; k < kept && apart; k++) {
      apart = bands[i].Bottom < bands[k].Top || bands[k].Bottom < bands[i].Top;
    }
    if (apart) bands[kept++] = bands[i];
  }
  std::sort(bands, bands + kept, [](const Band& a, const Band& b) { return a.Top < b.Top; });
  return kept;
}

// Whether a changed row of the frame equals another changed row as shown:
// for few rows, shorter than sampling them.
bool AnyEqual(const PresentState& st, const PresentFrame& f, const int16_t* changed, int n) {
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++) {
      const int r = changed[i], s = changed[j];
      if (i == j || st.RowStale[s] || !SameCell(f.Cells[r * st.Cols], st.Shown[s * st.Cols])) {
        continue;
      }
      if (SameRow(st, f, r, s)) return true;
    }
  }
  return false;
}

bool CanMove(const PresentCaps& c) {
  const bool region = c.Ind != nullptr || c.Ri != nullptr;  // a band or the whole screen
  const bool lines = (c.Il1 != nullptr || c.Il != nullptr) && (c.Dl1 != nullptr || c.Dl != nullptr);
  return region || lines;
}

// Once the frame is written every row shows the frame's: the hashes made of
// the changed rows serve as the shown rows' in the next frame. Where none
// were made, those rows' are unknown.
void KeepHashes(PresentState& st, const int16_t* changed, int n, const uint64_t* hashes) {
  for (int i = 0; i < n; i++) {
    st.RowHashKnown[changed[i]] = hashes != nullptr;
    if (hashes != nullptr) st.RowHash[changed[i]] = hashes[i];
  }
}

// The search and the moves, apart from the checks that turn most frames
// away: its arrays would make every frame's stack frame large.
[[gnu::noinline]] int Search(PresentState& st, const PresentFrame& f, PresentOut& out,
                             int16_t* changes, int16_t* changed, int n) {
  uint64_t hashes[PresentMaxSide];
  for (int i = 0; i < n; i++) hashes[i] = HashRow(f.Cells + changed[i] * st.Cols, st.Cols);
  Ties t;
  const bool tied = TieUnique(st, f, changed, n, hashes, t);
  int kept = 0;
  Band bands[PresentMaxSide];
  if (tied) {
    Grow(st, f, t);
    kept = Profitable(st, f, t, bands);
  }
  for (int i = 0; i < kept; i++) {
    Move(st, f, out, bands[i]);
    for (int r = bands[i].Top; r <= bands[i].Bottom; r++) {
      changes[r] = static_cast<int16_t>(FirstChange(st, f, r));
    }
  }
  KeepHashes(st, changed, n, hashes);
  if (kept == 0) return n;
  n = 0;
  for (int r = 0; r < st.Rows; r++) {
    if (changes[r] != st.Cols) changed[n++] = static_cast<int16_t>(r);
  }
  return n;
}

}  // namespace

int MoveRows(PresentState& st, const PresentFrame& f, PresentOut& out, int16_t* changes,
             int16_t* changed, int n) {
  if (!CanMove(st.Caps)) return n;
  // Nothing moved unless two rows changed: the one a row left, the one it went to.
  if (n < 2 || (n <= 3 && !AnyEqual(st, f, changed, n))) {
    KeepHashes(st, changed, n, nullptr);
    return n;
  }
  return Search(st, f, out, changes, changed, n);
}

}  // namespace PresentParts
