// Letter case in the PC character set and the search for a text: candidates
// found sixteen bytes at a time, then compared letter by letter.
#include "memo/find.h"

#include <bit>
#include <cstring>

#include "memo/goto.h"
#include "memo/textstore.h"
#include "platform/screen/cp437.h"

namespace {

struct CaseTable {
  uint8_t Up[256];     // PcUpCase
  uint8_t Other[256];  // the same letter in the other case, or the byte itself
};

// Read from the character set's glyphs: a lower-case Latin letter (a to z,
// and U+00E0 to U+00FE but the division sign) stands 0x20 above its capital.
CaseTable MakeCaseTable() {
  CaseTable t{};
  for (int b = 0; b < 256; ++b) t.Up[b] = t.Other[b] = static_cast<uint8_t>(b);
  for (int b = 0; b < 256; ++b) {
    const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(b));
    const bool lower = (u >= U'a' && u <= U'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7);
    if (!lower) continue;
    const int up = UnicodeToCp437(u - 0x20);
    if (up == NoCp437) continue;
    t.Up[b] = static_cast<uint8_t>(up);
    t.Other[b] = static_cast<uint8_t>(up);
    t.Other[up] = static_cast<uint8_t>(b);
  }
  return t;
}

const CaseTable& Cases() {
  static const CaseTable table = MakeCaseTable();
  return table;
}

constexpr uint32_t NoMatch = UINT32_MAX;
constexpr uint64_t Ones = 0x0101010101010101, Low7 = 0x7F7F7F7F7F7F7F7F;

// 0x80 in every byte of x that is zero and 0 elsewhere; no carry crosses
// from one byte into the next, so every flag is exact.
constexpr uint64_t ZeroBytes(uint64_t x) {
  return ~(((x & Low7) + Low7) | x | Low7);
}

// Offset within the word of the first byte in memory whose flag is set.
uint32_t FirstFlagged(uint64_t flags) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<uint32_t>(std::countr_zero(flags)) / 8;
  } else {
    return static_cast<uint32_t>(std::countl_zero(flags)) / 8;
  }
}

// Flags of the eight bytes at p that are either of two.
uint64_t FlagsOf(const uint8_t* p, uint8_t one, uint8_t other) {
  uint64_t w;
  memcpy(&w, p, 8);
  return ZeroBytes(w ^ (Ones * one)) | ZeroBytes(w ^ (Ones * other));
}

// Sixteen bytes compared at once: every byte of a comparison is all ones
// where it holds, so the high bit of each is its flag.
using Block16 = uint8_t __attribute__((vector_size(16)));

Block16 Load16(const uint8_t* p) {
  Block16 v;
  memcpy(&v, p, 16);
  return v;
}

// Flags of the sixteen bytes v that are either of two, each given in all
// sixteen lanes.
Block16 Either16(Block16 v, Block16 one, Block16 other) {
  return static_cast<Block16>(v == one) | static_cast<Block16>(v == other);
}

// Index of the first byte in [from, to) where the pattern's first two
// characters start, or to when there is none. The second character is read
// from up to index to, which is at most the 26 after the text.
uint32_t NextCandidate(const uint8_t* bytes, uint32_t from, uint32_t to, const MemoPattern& a) {
  uint32_t i = from;
  // Held in locals: the text's bytes may alias the pattern's, so they would
  // be read again for every sixteen.
  const bool pair = a.Pair;
  const Block16 first0 = Load16(a.Lanes[0]), first1 = Load16(a.Lanes[1]);
  const Block16 second0 = Load16(a.Lanes[2]), second1 = Load16(a.Lanes[3]);
  for (; i + 16 <= to; i += 16) {
    Block16 hit = Either16(Load16(bytes + i), first0, first1);
    if (pair) hit &= Either16(Load16(bytes + i + 1), second0, second1);
    uint64_t half[2];
    memcpy(half, &hit, 16);
    if ((half[0] | half[1]) == 0) continue;
    if (half[0] != 0) return i + FirstFlagged(half[0]);
    return i + 8 + FirstFlagged(half[1]);
  }
  const uint8_t f0 = a.Lanes[0][0], f1 = a.Lanes[1][0];
  for (; i + 8 <= to; i += 8) {
    uint64_t flags = FlagsOf(bytes + i, f0, f1);
    if (a.Pair && flags != 0) flags &= FlagsOf(bytes + i + 1, a.Lanes[2][0], a.Lanes[3][0]);
    if (flags != 0) return i + FirstFlagged(flags);
  }
  const uint8_t s0 = a.Lanes[2][0], s1 = a.Lanes[3][0];
  for (; i < to; ++i) {
    const bool second = !a.Pair || bytes[i + 1] == s0 || bytes[i + 1] == s1;
    if ((bytes[i] == f0 || bytes[i] == f1) && second) return i;
  }
  return to;
}

// The bytes searched: the text, or the lines parked after it.
struct Span {
  const uint8_t* Bytes;
  uint32_t Len;
};

// Whether the rest of text follows the byte at index q, in either case.
// The first two are known to follow already when there are two.
bool RestMatches(const MemoPattern& p, Span t, uint32_t q) {
  const std::string_view text = p.Text;
  if (q + text.size() > t.Len) return false;
  for (size_t i = p.Pair ? 2 : 1; i < text.size(); ++i) {
    if (p.Up[t.Bytes[q + i]] != p.Up[static_cast<uint8_t>(text[i])]) return false;
  }
  return true;
}

// Index of the start of the line holding index q: just after the last CR LF
// pair wholly before q.
uint32_t LineStartIndex(Span t, uint32_t q) {
  uint32_t below = q;
  while (below > 0) {
    const void* hit = memrchr(t.Bytes, LF, below);
    if (hit == nullptr) return 0;
    const uint32_t lf = static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - t.Bytes);
    if (lf > 0 && t.Bytes[lf - 1] == CR) return lf + 1;
    below = lf;
  }
  return 0;
}

// Index just after the CR LF that ends the line holding index q, or past
// the end when none does.
uint32_t NextLineIndex(Span t, uint32_t q) {
  for (uint32_t i = q + 1; i < t.Len;) {
    const void* hit = memchr(t.Bytes + i, LF, t.Len - i);
    if (hit == nullptr) break;
    const uint32_t lf = static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - t.Bytes);
    if (t.Bytes[lf - 1] == CR) return lf + 1;
    i = lf + 1;
  }
  return t.Len + 1;
}

// Index of the first match that starts in [from, to) within the cursor's
// reach, or NoMatch. A match too far right skips the rest of its line,
// whose other matches lie further right still.
uint32_t FirstMatch(Span t, const MemoPattern& pattern, uint32_t from, uint32_t to) {
  uint32_t q = from;
  while ((q = NextCandidate(t.Bytes, q, to, pattern)) < to) {
    if (!RestMatches(pattern, t, q)) {
      ++q;
      continue;
    }
    // Within reach of the span's start, the match is within its line's.
    if (q < MemoMaxLineLen || q - LineStartIndex(t, q) < MemoMaxLineLen) return q;
    q = NextLineIndex(t, q);
  }
  return NoMatch;
}

Span TextOf(const MemoState& s) {
  return {s.Buffer, s.EofPos - 1u};
}

// Puts the cursor on index q and moves the window over a match n wide.
void ShowMatch(MemoState& s, uint32_t q, size_t n) {
  const uint32_t start = LineStartIndex(TextOf(s), q);
  const int16_t line = LineNumberOf(s, static_cast<uint16_t>(start + 1));
  // The window's top is then looked up from the match's line, not the text's.
  KeepLineStart(s, line, static_cast<uint16_t>(start + 1));
  ShowCells(s, line, static_cast<uint16_t>(start + 1), static_cast<uint8_t>(q - start + 1),
            static_cast<int>(n));
}

}  // namespace

uint8_t PcUpCase(uint8_t b) {
  return Cases().Up[b];
}

MemoPattern MemoPatternOf(std::string_view text) {
  const CaseTable& c = Cases();
  MemoPattern p{};
  p.Text = text;
  p.Up = c.Up;
  p.Pair = text.size() > 1;
  if (text.empty()) return p;
  const uint8_t first = c.Up[static_cast<uint8_t>(text[0])];
  memset(p.Lanes[0], first, 16);
  memset(p.Lanes[1], c.Other[first], 16);
  if (p.Pair) {
    const uint8_t second = c.Up[static_cast<uint8_t>(text[1])];
    memset(p.Lanes[2], second, 16);
    memset(p.Lanes[3], c.Other[second], 16);
  }
  return p;
}

bool MemoFind(MemoState& state, std::string_view text) {
  if (text.empty() || text.find_first_of("\r\n") != text.npos) return false;
  // Index of the character after the cursor, or of the line end when the
  // cursor is at or past it.
  const uint32_t lineEnd = NextLineEnd(state, state.CurPos) - 1u;
  const uint32_t after = state.CurPos - 1u + state.CurCol;
  const uint32_t first = after < lineEnd ? after : lineEnd;
  const MemoPattern pattern = MemoPatternOf(text);
  uint32_t q = FirstMatch(TextOf(state), pattern, first, state.EofPos - 1u);
  if (q == NoMatch) q = FirstMatch(TextOf(state), pattern, 0, first);
  if (q == NoMatch) return false;
  ShowMatch(state, q, text.size());
  return true;
}

uint32_t MemoFindBetween(const MemoState& state, const MemoPattern& pattern, uint32_t from,
                         uint32_t to) {
  if (pattern.Text.empty() || from >= to) return MemoNoMatch;
  return FirstMatch(TextOf(state), pattern, from, to);
}

uint32_t MemoFindIn(const MemoPattern& pattern, const uint8_t* bytes, uint32_t n) {
  const size_t size = pattern.Text.size();
  if (size == 0 || n < size) return MemoNoMatch;
  // The pair's second byte is read up to index to, which must be within them.
  const uint32_t to = size > 1 ? n - 1u : n;
  return FirstMatch({bytes, n}, pattern, 0, to);
}

void MemoShowMatch(MemoState& state, uint32_t q, size_t n) {
  ShowMatch(state, q, n);
}
