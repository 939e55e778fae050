// The sweep of a replace's All: the matches whose replacement changes
// nothing but their own bytes, replaced a run at a time in one pass over
// the text.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "memo/find.h"
#include "memo/replace.h"
#include "memo/session.h"

// A replace's pass and what it has done.
struct ReplacePass {
  uint32_t Next;   // index the search goes on from
  uint32_t Start;  // index the pass began at, where it ends after the round
  bool Round;      // the search has gone round from the top
  ReplaceResult Result;
};

// Whether the n bytes at text already are the replacement: such a match
// counts as replaced and is left as it is, so that nothing moves, the
// block's marks included, where nothing changes.
inline bool AlreadyReplaced(const uint8_t* text, size_t n, std::string_view with) {
  return n == with.size() && (n == 0 || memcmp(text, with.data(), n) == 0);
}

// Replaces the match at index q and up to 255 matches after it in this
// part of the pass (to the end, or in the round up to Start) as the
// per-match path would, within the open undo step, with `last` the index
// of the last one replaced; stops before a match that would break a line,
// want room, make a line end or reach past Start, and leaves it to that
// path, and after a full run leaves the next to the caller's search. The
// lookup cache is left on the last one's line. False, with nothing done,
// when q itself is such a one.
bool SweepMatches(EditSession& e, ReplacePass& p, uint32_t q, const MemoPattern& find,
                  std::string_view with, uint32_t& last);
