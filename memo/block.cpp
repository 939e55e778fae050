// The block commands. A copy or a move is judged whole before it is made:
// the lines its pieces make where they meet are measured as they will be,
// so the breaks they need are counted in the room and the line limit.
#include "memo/block.h"

#include <algorithm>
#include <cstring>

#include "memo/marks.h"
#include "memo/view.h"

namespace {

// A stretch of the stored text, from..to-1.
struct Piece {
  uint16_t From, To;
};

// The cursor's position in the stored text, held to its line's end.
uint16_t CursorPos(const MemoState& s) {
  const int len = NextLineEnd(s, s.CurPos) - s.CurPos;
  return static_cast<uint16_t>(s.CurPos + std::min(s.CurCol - 1, len));
}

}  // namespace

// Just after the last CR LF pair that ends before p.
uint16_t StartOfLineAt(const MemoState& s, uint16_t p) {
  for (uint32_t below = p - 1u; below > 1;) {  // an LF at positions 2 .. below
    const void* hit = memrchr(s.Buffer + 1, LF, below - 1u);
    if (hit == nullptr) break;
    const uint32_t lf = static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - s.Buffer) + 1;
    if (BufAt(s, static_cast<uint16_t>(lf - 1)) == CR) return static_cast<uint16_t>(lf + 1);
    below = lf - 1;
  }
  return 1;
}

int BreaksFor(int len) {
  return len > MemoMaxLineLen ? (len - 1) / MemoMaxLineLen : 0;
}

namespace {

// End (the CR of its line end, or EofPos) of the line holding position p.
uint16_t EndOfLineAt(const MemoState& s, uint16_t p) {
  return NextLineEnd(s, p);
}

// What the text from pieces laid end to end holds: its CR LF pairs, and
// the breaks its lines need.
struct Measure {
  int32_t Pairs;
  int32_t Breaks;
};

Measure MeasurePieces(const MemoState& s, const Piece* pieces, int count) {
  Measure m{};
  int len = 0;       // characters of the line so far, a CR that may end it included
  uint8_t prev = 0;  // the byte before, which may be the CR of a pair
  for (int i = 0; i < count; ++i) {
    for (uint16_t p = pieces[i].From; p < pieces[i].To;) {
      const uint8_t* at = &BufAt(s, p);
      const auto* lf = static_cast<const uint8_t*>(memchr(at, LF, pieces[i].To - p));
      if (lf == nullptr) {
        len += pieces[i].To - p;
        prev = BufAt(s, static_cast<uint16_t>(pieces[i].To - 1));
        break;
      }
      const int k = static_cast<int>(lf - at);
      if ((k > 0 ? at[k - 1] : prev) == CR) {
        ++m.Pairs;
        m.Breaks += BreaksFor(len + k - 1);
        len = 0;
        prev = 0;
      } else {
        len += k + 1;
        prev = LF;
      }
      p = static_cast<uint16_t>(p + k + 1);
    }
  }
  m.Breaks += BreaksFor(len);
  return m;
}

// Whether an edit that leaves the text from..to-1 as the pieces (and moves
// `grow` more bytes in) fits; reports the refusal when it does not.
// The edit's line ends are theirs less those of the text it replaces; the
// text store takes them from here rather than count the pieces again.
bool Fits(EditSession& e, Piece old, const Piece* pieces, int count, int32_t grow, int32_t& breaks,
          int32_t& lineEnds) {
  const MemoState& s = *e.State;
  const Measure now = MeasurePieces(s, &old, 1), then = MeasurePieces(s, pieces, count);
  breaks = then.Breaks;
  lineEnds = then.Pairs - now.Pairs;
  const int32_t added = lineEnds + then.Breaks;
  if (added > 0 && s.LineCount + e.ParkedLines + added > s.MaxLines) {
    ReportError(e, ErrLineLimitReached);
    return false;
  }
  return RoomFor(e, grow + 2 * breaks);
}

}  // namespace

// The last line first, so that the positions before stay where they are.
void BreakLongLines(EditSession& e, uint16_t from, uint16_t to) {
  static const uint8_t lineEnd[2] = {CR, LF};
  const MemoState& s = *e.State;
  uint16_t end = to;
  for (;;) {
    const uint16_t start = std::max(from, StartOfLineAt(s, end));
    // The room was judged for every break; the check only guards the buffer.
    for (int k = BreaksFor(end - start); k >= 1 && RoomFor(e, 2, OnRefusal::Quiet); --k) {
      EditText(e, static_cast<uint16_t>(start + k * MemoMaxLineLen), 0, lineEnd, 2);
    }
    if (start <= from) return;
    end = static_cast<uint16_t>(start - 2);
  }
}

namespace {

// The cursor to position p of the stored text, on `line` when the caller
// knows it (0: counted), after an edit that may have moved the lines above
// the window: its top line is found again first.
void GoToPos(EditSession& e, uint16_t p, int16_t line = 0) {
  MemoState& s = *e.State;
  s.TopLine = std::min(s.TopLine, s.LineCount);
  s.TopPos = LineStart(e, s.TopLine);
  if (line == 0) line = static_cast<int16_t>(1 + CountLineEnds(s.Buffer, p - 1u));
  GoToLine(e, line, While::Editing);
  s.CurCol = static_cast<uint8_t>(std::clamp(p - s.CurPos + 1, 1, 255));
  e.RestoreCol = s.CurCol;
}

// The block as it stands in the stored text, with the current line stored;
// false when it is not shown.
bool StoredBlock(EditSession& e, Piece& block) {
  if (!BlockShown(e)) return false;
  StoreLine(e, Blanks::Drop);
  block = {MarkPos(e, MarkBegin), MarkPos(e, MarkEnd)};
  return true;
}

// Ends a copy or a move that put the block at begin, on `line` when the
// caller knows it (0: counted): its long lines broken, the cursor on its
// start.
void Placed(EditSession& e, uint16_t begin, uint16_t n, Piece region, int32_t breaks,
            int16_t line) {
  SetMarks(e, begin, static_cast<uint16_t>(begin + n), false);
  if (breaks > 0) BreakLongLines(e, region.From, region.To);
  GoToPos(e, e.State->BlockBegin, breaks > 0 ? 0 : line);
  e.RedrawAll = true;
}

}  // namespace

void MarkBlockBegin(EditSession& e) {
  MarkAtCursor(e, MarkBegin);
  e.State->BlockHidden = false;
  e.RedrawAll = true;
}

void MarkBlockEnd(EditSession& e) {
  MarkAtCursor(e, MarkEnd);
  e.State->BlockHidden = false;
  e.RedrawAll = true;
}

void MarkBlockLine(EditSession& e) {
  MemoState& s = *e.State;
  StoreLine(e, Blanks::Drop);
  const uint16_t end = NextLineEnd(s, s.CurPos);
  SetMarks(e, s.CurPos, end == s.EofPos ? end : static_cast<uint16_t>(end + 2), false);
  TakeLineMarks(e);
  e.RedrawAll = true;
}

void HideBlock(EditSession& e) {
  e.State->BlockHidden = !e.State->BlockHidden;
  e.RedrawAll = true;
}

void ToBlockBegin(EditSession& e) {
  if (MarkPos(e, MarkBegin) == 0) return;
  StoreLine(e, Blanks::Drop);
  GoToPos(e, MarkPos(e, MarkBegin));
}

void ToBlockEnd(EditSession& e) {
  if (MarkPos(e, MarkEnd) == 0) return;
  StoreLine(e, Blanks::Drop);
  GoToPos(e, MarkPos(e, MarkEnd));
}

//   text:  [line start .. c) [block] [c .. line end)
void CopyBlock(EditSession& e) {
  Piece b{};
  if (!StoredBlock(e, b)) return;
  const MemoState& s = *e.State;
  const uint16_t c = CursorPos(s), n = static_cast<uint16_t>(b.To - b.From);
  if (c > b.From && c < b.To) return;
  const Piece old{StartOfLineAt(s, c), EndOfLineAt(s, c)};
  const Piece pieces[3] = {{old.From, c}, b, {c, old.To}};
  int32_t breaks = 0, lineEnds = 0;
  if (!Fits(e, old, pieces, 3, n, breaks, lineEnds)) return;
  InsertCopy(e, c, b.From, n, lineEnds);
  // The copy starts on the cursor's line, which nothing before it moved.
  Placed(e, c, n, {old.From, static_cast<uint16_t>(old.To + n)}, breaks, s.CurLine);
}

//   block after the cursor:   [.. c) [c .. B) [block) [K ..]  ->  [.. c) [block) [c .. B) [K ..]
//   block before the cursor:  [.. B) [block) [K .. c) [c ..]  ->  [.. B) [K .. c) [block) [c ..]
void MoveBlock(EditSession& e) {
  Piece b{};
  if (!StoredBlock(e, b)) return;
  const MemoState& s = *e.State;
  const uint16_t c = CursorPos(s), n = static_cast<uint16_t>(b.To - b.From);
  if (c >= b.From && c <= b.To) return;
  const bool after = c < b.From;
  const Piece old = after ? Piece{StartOfLineAt(s, c), EndOfLineAt(s, b.To)}
                          : Piece{StartOfLineAt(s, b.From), EndOfLineAt(s, c)};
  const Piece pieces[4] = {after ? Piece{old.From, c} : Piece{old.From, b.From},
                           after ? b : Piece{b.To, c}, after ? Piece{c, b.From} : b,
                           after ? Piece{b.To, old.To} : Piece{c, old.To}};
  int32_t breaks = 0, lineEnds = 0;
  if (!Fits(e, old, pieces, 4, 0, breaks, lineEnds)) return;
  if (after) {
    RotateText(e, c, b.From, b.To, lineEnds);
  } else {
    RotateText(e, b.From, b.To, c, lineEnds);
  }
  Placed(e, after ? c : static_cast<uint16_t>(c - n), n, old, breaks, after ? s.CurLine : 0);
}

void DeleteBlock(EditSession& e) {
  Piece b{};
  if (!StoredBlock(e, b)) return;
  const MemoState& s = *e.State;
  const uint16_t c = CursorPos(s), n = static_cast<uint16_t>(b.To - b.From);
  EditText(e, b.From, n, nullptr, 0);
  GoToPos(e, c <= b.From ? c : static_cast<uint16_t>(c < b.To ? b.From : c - n));
  e.RedrawAll = true;
}

std::string_view MemoBlockText(const MemoState& s) {
  if (s.BlockHidden || s.BlockBegin == 0 || s.BlockBegin >= s.BlockEnd || s.BlockEnd > s.EofPos) {
    return {};
  }
  return {reinterpret_cast<const char*>(&BufAt(s, s.BlockBegin)),
          static_cast<size_t>(s.BlockEnd - s.BlockBegin)};
}
