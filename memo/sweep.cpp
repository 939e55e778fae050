// A replace's All in one pass: the text from the first match is parked at
// the buffer's top and taken back front first, each match replaced on the
// way, so every byte moves once down and once back however many matches:
//
//   parked:   [text .. match) 26 [free ....] [match ...... rest of text]
//   sweeping: [text .. replaced .. ) [free ..] [match ... rest of text]
//                                  EofPos      BufSize + 1
#include "memo/sweep.h"

#include <algorithm>

#include "memo/block.h"
#include "memo/find.h"
#include "memo/textstore.h"

namespace {

// The line holding the match being judged: its start and its end (the CR of
// its line end, or the text's end), as positions in the text.
struct MatchLine {
  uint32_t Start, End;
};

// Whether replacing the n bytes at pos by m changes nothing but those bytes
// as the per-match path makes it: its line not broken, room left, no CR LF
// made of the bytes either side (`after` is the one after it), and in the
// round the match wholly before Start. A line that stays short enough keeps
// its matches in the cursor's reach, so the search's own reach holds.
bool Plain(const EditSession& e, const ReplacePass& p, uint32_t pos, MatchLine l, uint8_t after,
           size_t n, size_t m) {
  const MemoState& s = *e.State;
  const int32_t grown = static_cast<int32_t>(m) - static_cast<int32_t>(n);
  if (BreaksFor(static_cast<int>(l.End - l.Start) + grown) > 0) return false;
  if (int32_t{s.EofPos} + 2 + grown > int32_t{s.BufSize}) return false;
  if (m == 0 && pos > 1 && BufAt(s, static_cast<uint16_t>(pos - 1)) == CR && after == LF) {
    return false;
  }
  return !p.Round || pos - 1u + n <= p.Start;
}

// The parked text's first byte.
const uint8_t* Front(const EditSession& e) {
  return &BufAt(*e.State, static_cast<uint16_t>(e.State->BufSize + 1u));
}

// The match at the parked front replaced, and the pass told as ReplaceAt
// tells it.
void ReplaceFront(EditSession& e, ReplacePass& p, size_t n, std::string_view with, uint32_t& last) {
  MemoState& s = *e.State;
  const uint32_t q = s.EofPos - 1u;
  const uint16_t m = static_cast<uint16_t>(with.size());
  ReplaceParkedFront(e, static_cast<uint16_t>(n), reinterpret_cast<const uint8_t*>(with.data()), m);
  if (p.Round) p.Start = p.Start + m - static_cast<uint32_t>(n);
  p.Next = q + m;
  last = q;
  ++p.Result.Count;
}

}  // namespace

bool SweepMatches(EditSession& e, ReplacePass& p, uint32_t q, std::string_view find,
                  std::string_view with, uint32_t& last) {
  MemoState& s = *e.State;
  const size_t n = find.size();
  const int32_t grown = static_cast<int32_t>(with.size()) - static_cast<int32_t>(n);
  const uint16_t pos = static_cast<uint16_t>(q + 1);
  MatchLine l{StartOfLineAt(s, pos), NextLineEnd(s, pos)};
  if (!Plain(e, p, pos, l, BufAt(s, static_cast<uint16_t>(pos + n)), n, with.size())) {
    return false;
  }
  ParkFrom(e, pos);
  for (;;) {
    ReplaceFront(e, p, n, with, last);
    l.End = static_cast<uint32_t>(static_cast<int32_t>(l.End) + grown);
    const uint8_t* front = Front(e);
    const uint32_t c = MemoFindIn(front, e.ParkedBytes, find);
    if (c == MemoNoMatch) {
      // Nothing is left in this part: the caller's search need not read it again.
      p.Next = p.Round ? p.Start : s.EofPos - 1u + e.ParkedBytes;
      break;
    }
    if (s.EofPos + c >= l.End) {
      l = {s.EofPos + MemoLineStartIn(front, e.ParkedBytes, c),
           s.EofPos + MemoLineEndIn(front, e.ParkedBytes, c)};
    }
    const uint8_t after = c + n < e.ParkedBytes ? front[c + n] : EndOfText;
    UnparkBytes(e, static_cast<uint16_t>(c));
    if (!Plain(e, p, s.EofPos, l, after, n, with.size())) break;  // found again by the caller
    ++p.Result.Found;
  }
  UnparkAll(e);
  BufAt(s, s.EofPos) = EndOfText;  // also when the last match ended the text
  return true;
}
