// Line strings and their edits.
#include "memo/session.h"

#include <cstring>

void InsertChars(LineString& s, uint8_t col, uint8_t ch, uint8_t count) {
  const int len = s.Len();
  // The ranges overlap, hence memmove. With length 5, col 3 and count 2, characters 3..5 move to
  // 5..7 before 3 and 4 are filled.
  if (col <= len) std::memmove(&s.S[col + count], &s.S[col], static_cast<size_t>(len - col + 1));
  std::memset(&s.S[col], ch, count);
  s.SetLen(static_cast<uint8_t>(len + count));
}

void DeleteChars(LineString& s, uint8_t col, uint8_t count) {
  const int len = s.Len();
  if (col > len || count == 0) return;
  // With length 5, col 4 and count 9 this leaves 2, so the length ends at 3.
  if (col + count > len + 1) count = static_cast<uint8_t>(len + 1 - col);
  std::memmove(&s.S[col], &s.S[col + count], static_cast<size_t>(len + 1 - col - count));
  s.SetLen(static_cast<uint8_t>(len - count));
}

uint8_t CharAt(const LineString& s, int col) {
  return col >= 1 && col <= s.Len() ? s[static_cast<uint8_t>(col)] : Blank;
}

void LineString::Assign(std::string_view v) {
  const uint8_t n = v.size() > 255 ? 255 : static_cast<uint8_t>(v.size());
  // An empty view may carry a null pointer, which memcpy must not get.
  if (n != 0) memcpy(S + 1, v.data(), n);
  SetLen(n);
}
