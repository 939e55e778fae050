// The state, buffer, session and loop invariants of the memo engine, read
// independently of the engine's own bookkeeping.
#include "tests/memo/invariants.h"

#include <cstring>
#include <string_view>

namespace {

// Start of line n counted from position 1, or 0 when the text has fewer lines.
uint32_t TrueLineStart(const MemoState& s, int32_t n) {
  uint32_t pos = 1;
  for (int32_t line = 1; line < n; ++line) {
    const uint16_t end = NextLineEnd(s, static_cast<uint16_t>(pos));
    if (end == s.EofPos) return 0;
    pos = end + 2u;
  }
  return pos;
}

bool IsLineStart(const MemoState& s, int16_t line, uint16_t pos) {
  return line >= 1 && line <= s.LineCount && TrueLineStart(s, line) == pos;
}

}  // namespace

// EofPos <= BufSize - 2 is not checked here: a buffer may be set up with
// less room than that, and only growth of the text is held to it.
const char* CheckInvariants(const MemoState& s, const EditSession* e) {
  if (s.Buffer == nullptr || s.BufSize == 0) return "no buffer";
  if (s.EofPos < 1 || s.EofPos > s.BufSize) return "EofPos outside the buffer";
  if (BufAt(s, s.EofPos) != EndOfText) return "no 26 at EofPos";
  if (s.EofPos > 1 && memchr(s.Buffer, EndOfText, s.EofPos - 1u) != nullptr) {
    return "26 inside the text";
  }
  if (s.LineCount != static_cast<int32_t>(CountLineEnds(s.Buffer, s.EofPos - 1u)) + 1) {
    return "LineCount is not the CR LF pairs plus 1";
  }
  if (s.MaxLines < 1) return "MaxLines below 1";
  if (!IsLineStart(s, s.TopLine, s.TopPos)) return "TopPos is not the start of TopLine";
  if (!IsLineStart(s, s.CurLine, s.CurPos)) return "CurPos is not the start of CurLine";
  if (!IsLineStart(s, s.SeekLine, s.SeekPos)) return "SeekPos is not the start of SeekLine";
  if (s.CurCol < 1) return "CurCol below 1";
  if (e == nullptr) {
    if (s.BlockBegin > s.EofPos || s.BlockEnd > s.EofPos) return "a block mark past the text";
    return nullptr;
  }
  if (e->State != &s) return "session of another state";
  const uint16_t len = static_cast<uint16_t>(NextLineEnd(s, s.CurPos) - s.CurPos);
  LineString stored;
  stored.Assign(std::string_view(reinterpret_cast<const char*>(&BufAt(s, s.CurPos)), len));
  if (!(stored == e->SavedLine)) return "SavedLine differs from the stored line";
  const uint32_t end = uint32_t{s.EofPos} + e->ParkedBytes;
  for (int m = 0; m < 2; ++m) {
    const uint16_t field = m == 0 ? s.BlockBegin : s.BlockEnd;
    if (e->MarkCol[m] == 0 ? field > end : e->MarkCol[m] > e->LineBuf.Len() + 1) {
      return "a block mark past the text or its line";
    }
    // A mark on the current line follows LineBuf's edits only as a column.
    if (e->MarkCol[m] == 0 && field >= s.CurPos && field <= s.CurPos + len && len <= 255) {
      return "a block mark on the current line is not a column";
    }
  }
  return nullptr;
}

const char* CheckLoopInvariants(const MemoState& s, const EditSession& e) {
  if (s.EofPos + 2u > s.BufSize) return "text past BufSize - 2";
  if (s.CurLine < s.TopLine || s.CurLine > s.TopLine + (s.WinBottom - s.WinTop)) {
    return "cursor line outside the window";
  }
  const std::string_view line = e.LineBuf.View();
  if (line.find('\x1A') != line.npos) return "26 inside the current line";
  if (line.find("\r\n") != line.npos) return "line end inside the current line";
  return nullptr;
}
