// Letter case in the PC character set, and finding a text in the memo
// editor's text between MemoEdit calls.
#pragma once

#include <cstdint>
#include <string_view>

#include "memo/state.h"

// The capital of a lower-case letter: a to z, and each accented letter of
// the PC character set whose capital the set holds too (é to É, ñ to Ñ);
// every other byte is itself.
uint8_t PcUpCase(uint8_t b);

// Looks for text from the character after the cursor to the end of the
// text, then from the top down to the cursor. Letters match in either case
// (PcUpCase); a match lies within one line and starts in one of its first
// MemoMaxLineLen columns, where the cursor can go.
//
// Found: the cursor goes to the match's first character; the window keeps
// its place when the line is in it, else scrolls the line onto its top row
// (from above) or bottom row (from below), and scrolls sideways just far
// enough to show the whole match (its start, when it is wider than the
// window). Gives true; the next MemoEdit call draws the window there.
// Not found, or a text that is empty or holds a CR or LF: nothing changes,
// false. Only between MemoEdit calls, when the buffer holds the whole text;
// allocates nothing and draws nothing.
bool MemoFind(MemoState& state, std::string_view text);

// A text made ready for a run of searches, as a replace makes many: its
// first two characters, each in both cases, across the sixteen bytes the
// search compares at once.
struct MemoPattern {
  std::string_view Text;
  const uint8_t* Up;                 // PcUpCase of every byte
  alignas(16) uint8_t Lanes[4][16];  // the first in two cases, the second in two
  bool Pair;                         // the text has a second character
};
MemoPattern MemoPatternOf(std::string_view text);

// Replace's parts of the search: the index (position - 1) of the first match
// of the pattern starting in from..to-1 within the cursor's reach, or
// MemoNoMatch; and the cursor and window put on the match at index q, n
// characters wide, as a search that found it puts them.
constexpr uint32_t MemoNoMatch = UINT32_MAX;
uint32_t MemoFindBetween(const MemoState& state, const MemoPattern& pattern, uint32_t from,
                         uint32_t to);
void MemoShowMatch(MemoState& state, uint32_t q, size_t n);

// The same over the n bytes from bytes on (a replace's rest of the text),
// its lines counted from index 0.
uint32_t MemoFindIn(const MemoPattern& pattern, const uint8_t* bytes, uint32_t n);
