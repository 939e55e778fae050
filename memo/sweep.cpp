// A replace's All in one pass: the text from the first match is parked at
// the buffer's top and rebuilt front first, each match replaced on the way,
// so every byte moves once down and once back however many matches. The
// matches are found and judged in the parked bytes as they lie, and handed
// to the text store a batch at a time:
//
//   parked:   [text .. match) 26 [free ....] [match ...... rest of text]
//   sweeping: [text .. replaced .. ) [free ..] [match ... rest of text]
//                                  EofPos      BufSize + 1
#include "memo/sweep.h"

#include <algorithm>

#include "memo/block.h"
#include "memo/textstore.h"

namespace {

constexpr uint16_t Batch = 256;  // matches handed to the text store at once

// The line of a match: where it starts, the CR ending it (or the text's
// end), its number, and the matches on it judged before.
struct SweptLine {
  uint32_t Start, End;
  int16_t Number;
  uint32_t Before;
};

// The sweep under way. Positions are the text's as it was parked, before
// any match of the sweep was replaced; Replaced matches of them are judged
// to be replaced, the first of them at Base.
struct Sweep {
  uint32_t Base;             // position of the first parked byte
  uint32_t EofPos, BufSize;  // of the whole text when it was parked
  uint32_t Start;            // the pass's Start then
  int32_t Grown;             // bytes a replacement adds (m - n)
  size_t N, M;               // the match's length and the replacement's
  uint32_t Replaced;         // matches judged so far
  SweptLine Line;            // the last one's
  int16_t Before;            // the byte before the next one once replaced, or -1
};

// Whether a match on line l at position pos, whose next byte is `after`,
// changes nothing but its own bytes when replaced as the per-match path
// replaces it: its line not broken, room left, no CR LF made of the bytes
// either side, and in the round the match wholly before Start. A line that
// stays short enough keeps its matches in the cursor's reach, so the
// search's own reach holds.
bool Plain(const ReplacePass& p, const Sweep& w, const SweptLine& l, uint32_t pos, int16_t before,
           uint8_t after) {
  const int32_t lineLen = static_cast<int32_t>(l.End - l.Start);
  if (BreaksFor(lineLen + static_cast<int32_t>(l.Before + 1) * w.Grown) > 0) return false;
  const int32_t eof = static_cast<int32_t>(w.EofPos) + static_cast<int32_t>(w.Replaced) * w.Grown;
  if (eof + 2 + w.Grown > static_cast<int32_t>(w.BufSize)) return false;
  if (w.M == 0 && before == CR && after == LF) return false;
  return !p.Round || pos - 1u + w.N <= w.Start;
}

// Hands the batch to the text store and tells the pass of the `judged`
// matches since the last batch, those that already were the replacement
// among them, as replacing each one by one would: `last` the index of the
// last one replaced.
void Replace(EditSession& e, ReplacePass& p, const Sweep& w, const uint16_t* at, uint16_t count,
             uint32_t judged, uint32_t lastPos, std::string_view with, uint32_t& last) {
  if (count != 0) {
    ReplaceParkedMatches(e, at, count, static_cast<uint16_t>(w.N),
                         reinterpret_cast<const uint8_t*>(with.data()), static_cast<uint16_t>(w.M));
  }
  const int32_t grown = static_cast<int32_t>(judged) * w.Grown;
  if (p.Round) p.Start = static_cast<uint32_t>(static_cast<int32_t>(p.Start) + grown);
  last = static_cast<uint32_t>(static_cast<int32_t>(lastPos - 1u) +
                               static_cast<int32_t>(w.Replaced - 1u) * w.Grown);
  p.Next = last + static_cast<uint32_t>(w.M);
  p.Result.Count += judged;
}

}  // namespace

bool SweepMatches(EditSession& e, ReplacePass& p, uint32_t q, const MemoPattern& find,
                  std::string_view with, uint32_t& last) {
  MemoState& s = *e.State;
  const uint16_t pos = static_cast<uint16_t>(q + 1);
  const uint16_t start = StartOfLineAt(s, pos);
  const int16_t number = LineNumberOf(s, start);
  const int16_t before = static_cast<int16_t>(pos > 1 ? BufAt(s, pos - 1u) : -1);
  Sweep w{pos,
          s.EofPos,
          s.BufSize,
          p.Start,
          static_cast<int32_t>(with.size()) - static_cast<int32_t>(find.Text.size()),
          find.Text.size(),
          with.size(),
          0,
          {start, NextLineEnd(s, pos), number, 0},
          before};
  if (!Plain(p, w, w.Line, pos, before, BufAt(s, static_cast<uint16_t>(pos + w.N)))) return false;
  ParkFrom(e, pos);
  const uint8_t* const front = &BufAt(s, static_cast<uint16_t>(s.BufSize + 1u));
  const uint32_t parked = e.ParkedBytes;
  uint16_t at[Batch];
  uint16_t count = 0;
  uint32_t judged = 0;   // matches since the last batch
  uint32_t flushed = 0;  // parked bytes the text store has taken back
  uint32_t c = 0;        // the match judged, as an offset into the parked bytes
  for (;;) {
    // The match at c is to be replaced.
    if (count == Batch) {
      Replace(e, p, w, at, count, judged, w.Base + at[count - 1] + flushed, with, last);
      flushed += at[count - 1] + w.N;
      count = judged = 0;
    }
    if (!MemoIsAlready(front + c, w.N, with)) at[count++] = static_cast<uint16_t>(c - flushed);
    ++judged;
    ++w.Replaced;
    ++w.Line.Before;
    if (w.M != 0) w.Before = static_cast<uint8_t>(with[w.M - 1]);
    const uint32_t from = c + static_cast<uint32_t>(w.N);
    uint32_t lineStart = 0;
    const uint32_t r = MemoFindIn(find, front + from, parked - from, lineStart);
    if (r == MemoNoMatch) {
      // Nothing is left in this part: the caller's search need not read it again.
      Replace(e, p, w, at, count, judged, w.Base + c, with, last);
      p.Next = p.Round ? p.Start : s.EofPos - 1u + e.ParkedBytes;
      break;
    }
    const uint32_t next = from + r;
    SweptLine l = w.Line;
    if (w.Base + next >= l.End) {
      // The line ends between: from the CR ending the last line to the new one's start.
      const uint32_t end = l.End - w.Base;
      l.Start = w.Base + from + lineStart;
      l.Number =
          static_cast<int16_t>(l.Number + CountLineEnds(front + end, l.Start - w.Base - end));
      l.End = w.Base + MemoLineEndIn(front, parked, next);
      l.Before = 0;
    }
    const int16_t b = r != 0 ? front[next - 1] : w.Before;
    const uint8_t after = next + w.N < parked ? front[next + w.N] : EndOfText;
    if (!Plain(p, w, l, w.Base + next, b, after)) {
      Replace(e, p, w, at, count, judged, w.Base + c, with, last);  // found again by the caller
      break;
    }
    w.Line = l;
    w.Before = b;
    ++p.Result.Found;
    c = next;
  }
  UnparkAll(e);
  BufAt(s, s.EofPos) = EndOfText;  // also when the last match ended the text
  // The lookup cache on the last one's line, from which the cursor's line is
  // counted, rather than from the top.
  const uint32_t lineStart =
      w.Line.Start < w.Base
          ? w.Line.Start
          : static_cast<uint32_t>(static_cast<int32_t>(w.Line.Start) +
                                  static_cast<int32_t>(w.Replaced - w.Line.Before) * w.Grown);
  s.SeekLine = w.Line.Number;
  s.SeekPos = static_cast<uint16_t>(lineStart);
  return true;
}
