// A replace's All a run at a time: the matches from the first on are found
// and judged in the text as it stands, and then handed to the text store,
// which replaces them all in one pass, so that every byte after the first
// moves once however many matches:
//
//   judged:    [text .. m1 ..... m2 ... m3 .......... rest of text] 26
//   replaced:  [text .. r1 ...... r2 .... r3 .......... rest of text] 26
#include "memo/sweep.h"

#include <algorithm>

#include "memo/block.h"
#include "memo/textstore.h"

namespace {

constexpr uint16_t Run = 256;  // matches judged before they are replaced

// The line of a match: where it starts, the CR ending it (or the text's
// end), its number, and the matches on it judged before.
struct SweptLine {
  uint32_t Start, End;
  int16_t Number;
  uint32_t Before;
};

// The run under way. Positions are the text's as it stands, unchanged until
// the run is replaced: Judged of its matches are to be replaced.
struct Sweep {
  int32_t Grown;  // bytes a replacement adds (m - n)
  size_t N, M;    // the match's length and the replacement's
  uint32_t Judged;
  SweptLine Line;  // the last one's
  int16_t Before;  // the byte before the next one once replaced, or -1
};

// Whether a match on line l at position pos, whose next byte is `after`,
// changes nothing but its own bytes when replaced as the per-match path
// replaces it: its line not broken, room left, no CR LF made of the bytes
// either side, and in the round the match wholly before Start. A line that
// stays short enough keeps its matches in the cursor's reach, so the
// search's own reach holds.
bool Plain(const MemoState& s, const ReplacePass& p, const Sweep& w, const SweptLine& l,
           uint32_t pos, int16_t before, uint8_t after) {
  const int32_t lineLen = static_cast<int32_t>(l.End - l.Start);
  if (BreaksFor(lineLen + static_cast<int32_t>(l.Before + 1) * w.Grown) > 0) return false;
  const int32_t eof = int32_t{s.EofPos} + static_cast<int32_t>(w.Judged) * w.Grown;
  if (eof + 2 + w.Grown > int32_t{s.BufSize}) return false;
  if (w.M == 0 && before == CR && after == LF) return false;
  return !p.Round || pos - 1u + w.N <= p.Start;
}

// The line of the match at position pos, the last one's line being l: the
// same, the next (most are, and are found from their start), or a later
// one, found from the match.
SweptLine LineOf(const MemoState& s, const SweptLine& l, uint16_t pos) {
  if (pos < l.End) return l;
  const uint16_t next = static_cast<uint16_t>(l.End + 2);
  const uint16_t end = NextLineEnd(s, next);
  if (pos < end) return {next, end, static_cast<int16_t>(l.Number + 1), 0};
  const uint16_t start = StartOfLineAt(s, pos);
  const uint32_t ends = CountLineEnds(s.Buffer + l.End - 1u, start - l.End);
  return {start, NextLineEnd(s, pos), static_cast<int16_t>(l.Number + ends), 0};
}

}  // namespace

bool SweepMatches(EditSession& e, ReplacePass& p, uint32_t q, const MemoPattern& find,
                  std::string_view with, uint32_t& last) {
  MemoState& s = *e.State;
  const uint16_t pos = static_cast<uint16_t>(q + 1);
  const uint16_t start = StartOfLineAt(s, pos);
  Sweep w{static_cast<int32_t>(with.size()) - static_cast<int32_t>(find.Text.size()),
          find.Text.size(),
          with.size(),
          0,
          {start, NextLineEnd(s, pos), LineNumberOf(s, start), 0},
          static_cast<int16_t>(pos > 1 ? BufAt(s, pos - 1u) : -1)};
  if (!Plain(s, p, w, w.Line, pos, w.Before, BufAt(s, static_cast<uint16_t>(pos + w.N)))) {
    return false;
  }
  const uint32_t text = s.EofPos - 1u;
  uint16_t at[Run];
  uint16_t count = 0;
  bool rest = false;  // no match is left after the run in this part
  for (uint32_t c = q;;) {
    // The match at index c is to be replaced.
    if (!AlreadyReplaced(s.Buffer + c, w.N, with)) at[count++] = static_cast<uint16_t>(c + 1);
    ++w.Judged;
    ++w.Line.Before;
    if (w.M != 0) w.Before = static_cast<uint8_t>(with[w.M - 1]);
    last = c;
    if (w.Judged == Run) break;
    const uint32_t from = c + static_cast<uint32_t>(w.N);
    const uint32_t r = MemoFindIn(find, s.Buffer + from, text - from);
    if (r == MemoNoMatch) {
      rest = true;
      break;
    }
    const uint32_t next = from + r;
    const SweptLine l = LineOf(s, w.Line, static_cast<uint16_t>(next + 1));
    const int16_t before = r != 0 ? s.Buffer[next - 1] : w.Before;
    if (!Plain(s, p, w, l, next + 1, before, s.Buffer[next + w.N]))
      break;  // found again by the caller
    w.Line = l;
    w.Before = before;
    ++p.Result.Found;
    c = next;
  }
  if (count != 0) {
    ReplaceMatches(e, at, count, static_cast<uint16_t>(w.N),
                   reinterpret_cast<const uint8_t*>(with.data()), static_cast<uint16_t>(w.M));
  }
  // Where replacing them one by one would leave the pass: after the last.
  const int32_t grown = static_cast<int32_t>(w.Judged) * w.Grown;
  last = static_cast<uint32_t>(static_cast<int32_t>(last) + grown - w.Grown);
  if (p.Round) p.Start = static_cast<uint32_t>(static_cast<int32_t>(p.Start) + grown);
  p.Next = rest ? (p.Round ? p.Start : s.EofPos - 1u) : last + static_cast<uint32_t>(w.M);
  p.Result.Count += w.Judged;
  // The lookup cache on the last one's line, from which the cursor's line is
  // counted rather than from the top.
  const int32_t above = static_cast<int32_t>(w.Judged - w.Line.Before) * w.Grown;
  KeepLineStart(s, w.Line.Number,
                static_cast<uint16_t>(static_cast<int32_t>(w.Line.Start) + above));
  return true;
}
