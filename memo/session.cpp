// Line strings, their edits, and the look-ups on a session that change
// nothing.
#include "memo/session.h"

#include <cstring>

// Lookups walk lines through here, so it scans with memchr directly.
uint16_t NextLineEnd(const MemoState& s, uint16_t from) {
  const uint8_t* text = s.Buffer - 1;  // text[p] is position p
  // An LF at from + 1 .. EofPos - 1 whose CR is at from or later closes the line.
  const uint8_t* p = text + from + 1;
  const uint8_t* const end = text + s.EofPos;
  while (p < end) {
    const auto* lf = static_cast<const uint8_t*>(memchr(p, LF, static_cast<size_t>(end - p)));
    if (lf == nullptr) break;
    if (lf[-1] == CR) return static_cast<uint16_t>(lf - 1 - text);
    p = lf + 1;
  }
  return s.EofPos;
}

void InsertChars(LineString& s, uint8_t col, uint8_t ch, uint8_t count) {
  const int len = s.Len();
  if (col <= len) std::memmove(&s.S[col + count], &s.S[col], static_cast<size_t>(len - col + 1));
  std::memset(&s.S[col], ch, count);
  s.SetLen(static_cast<uint8_t>(len + count));
}

void DeleteChars(LineString& s, uint8_t col, uint8_t count) {
  const int len = s.Len();
  if (col > len || count == 0) return;
  if (col + count > len + 1) count = static_cast<uint8_t>(len + 1 - col);
  std::memmove(&s.S[col], &s.S[col + count], static_cast<size_t>(len + 1 - col - count));
  s.SetLen(static_cast<uint8_t>(len - count));
}

uint8_t CharAt(const LineString& s, int col) {
  return col >= 1 && col <= s.Len() ? s[static_cast<uint8_t>(col)] : Blank;
}

void LineString::Assign(std::string_view v) {
  const uint8_t n = v.size() > 255 ? 255 : static_cast<uint8_t>(v.size());
  if (n != 0) memcpy(S + 1, v.data(), n);
  SetLen(n);
}

bool LineHeldInPart(const EditSession& e) {
  const MemoState& s = *e.State;
  return e.SavedLine.Len() == 255 && NextLineEnd(s, s.CurPos) - s.CurPos > 255;
}

uint8_t TrimmedLength(const EditSession& e) {
  // A line held only in part goes on past LineBuf: its last blanks are not
  // trailing, and dropping them would join the words around them.
  uint8_t n = e.LineBuf.Len();
  if (LineHeldInPart(e)) return n;
  while (n > 0 && e.LineBuf[n] == Blank) --n;
  return n;
}
