// The working state of one MemoEdit call: the current line's strings and
// the session record, with the look-ups on them that change nothing. Below
// the text store, so that what the store tells (the marks, the undo record)
// can read them without including it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "memo/state.h"

// A length-prefixed string of at most 255 characters; S[0] is the length and
// S[1..Len()] the characters, so columns index it directly.
struct LineString {
  uint8_t S[256] = {};
  uint8_t Len() const { return S[0]; }
  void SetLen(uint8_t n) { S[0] = n; }
  uint8_t& operator[](uint8_t col) { return S[col]; }
  uint8_t operator[](uint8_t col) const { return S[col]; }
  std::string_view View() const { return {reinterpret_cast<const char*>(S + 1), S[0]}; }
  void Assign(std::string_view v);  // cut to 255
  bool operator==(const LineString& o) const { return View() == o.View(); }
};

// Edits of a line string, for the verbs, wrapping and the paste.
// Puts count copies of ch in at col, the rest moving right; the caller keeps
// the length within 255.
void InsertChars(LineString& s, uint8_t col, uint8_t ch, uint8_t count);
// Takes out count characters from col on (fewer past the end).
void DeleteChars(LineString& s, uint8_t col, uint8_t count);
// Character at col, a blank outside 1..Len().
uint8_t CharAt(const LineString& s, int col);
// A CR directly followed by an LF inside a line would become a line end the
// next time the text is measured, so no edit may bring the two together.
constexpr bool FormsLineEnd(uint8_t left, uint8_t right) {
  return left == CR && right == LF;
}

// Working state of one MemoEdit call, shared by the text store, drawing,
// wrapping and the loop.
struct EditSession {
  MemoState* State;      // the editor being run; owned by the program
  LineString LineBuf;    // the current line as being edited
  LineString SavedLine;  // the current line as it stands in the buffer
  bool TextChanged;      // the stored text changed during this call
  uint8_t RestoreCol;    // CurCol when the line was fetched
  bool SplitDone;        // the last split took effect
  bool RedrawAll;        // the whole window must be drawn at the next pass
  bool DrawHeld;         // a whole-text command draws the window once, at its end
  bool SeekAtCursor;     // stores and joins leave the lookup cache on the cursor's line
  uint16_t ParkedBytes;  // text after the visible end, kept at the buffer's top
  int16_t ParkedLines;   // the line ends among those bytes
  uint16_t MarkCol[2];   // a block mark on the current line: its column in
                         // LineBuf, which it follows; 0: the mark is a position
  LineString MarkLine;   // LineBuf as MarkCol last followed it
  uint8_t MarkHint;      // the cursor's column then, where an edit since began
  bool ErrorsHeld;       // a whole-text command reports once, when it is done
  uint16_t HeldError;    // what it will report; 0 for nothing
};

// Position of the CR of the first CR LF pair at or after from, or EofPos
// when the line starting there is the last one. Every line look-up walks
// through here, so it is inline where they are.
inline uint16_t NextLineEnd(const MemoState& s, uint16_t from) {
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

// The current line is longer than 255 bytes, so LineBuf holds only its
// first 255 and the rest stays in the buffer.
inline bool LineHeldInPart(const EditSession& e) {
  const MemoState& s = *e.State;
  return e.SavedLine.Len() == 255 && NextLineEnd(s, s.CurPos) - s.CurPos > 255;
}

// Length LineBuf keeps once storing drops its trailing blanks; a line held
// only in part keeps them, as they are not trailing.
inline uint8_t TrimmedLength(const EditSession& e) {
  // A line held only in part goes on past LineBuf: its last blanks are not
  // trailing, and dropping them would join the words around them.
  uint8_t n = e.LineBuf.Len();
  if (LineHeldInPart(e)) return n;
  while (n > 0 && e.LineBuf[n] == Blank) --n;
  return n;
}
