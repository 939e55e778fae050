// The text store: line lookups, the current line's working copy and every
// move of the text's bytes. Line ends are complete CR LF pairs everywhere, so
// lookups, lengths and LineCount always agree; a lone CR or LF is text.
#include "memo/textstore.h"

#include <algorithm>
#include <cstring>

#include "memo/marks.h"

TextWatch TextStoreWatch{};

namespace {

// Tells the watcher, if any, of the bytes about to change.
void Touch(EditSession& e, uint32_t from, uint32_t to) {
  if (TextStoreWatch.Touch != nullptr) TextStoreWatch.Touch(e, from, to);
}

uint8_t* At(const MemoState& s, uint32_t p) {
  return s.Buffer + (p - 1);
}

// Start of the line before the one that starts at pos (pos > 1, so the
// bytes pos - 2 and pos - 1 are the CR LF ending that earlier line).
uint16_t PreviousLineStart(const MemoState& s, uint16_t pos) {
  //   ... CR LF [line wanted ......] CR LF [line at pos]
  //             ^result              pos-2
  int32_t hi = static_cast<int32_t>(pos) - 3;
  while (hi >= 2) {
    const int32_t count = -(hi - 1);  // positions hi down to 2
    const int32_t d = ScanForByte(s, count, LF, static_cast<uint16_t>(hi));
    if (d == count) break;
    const int32_t lf = hi + d;
    if (BufAt(s, static_cast<uint16_t>(lf - 1)) == CR) return static_cast<uint16_t>(lf + 1);
    hi = lf - 1;
  }
  return 1;
}

void MarkChanged(EditSession& e) {
  e.State->Modified = true;
  e.TextChanged = true;
}

void CopyLine(const MemoState& s, uint16_t pos, uint16_t len, LineString& out) {
  const uint8_t n = len > 255 ? 255 : static_cast<uint8_t>(len);
  if (n != 0) memcpy(out.S + 1, At(s, pos), n);
  out.SetLen(n);
}

// Rightmost column c <= 255 such that columns c and c + 1 are both blanks,
// or 0 when there is none.
uint8_t BlankPairColumn(const MemoState& s, uint16_t pos) {
  for (uint8_t c = 255; c >= 1; --c) {
    if (BufAt(s, static_cast<uint16_t>(pos + c - 1)) == Blank &&
        BufAt(s, static_cast<uint16_t>(pos + c)) == Blank) {
      return c;
    }
  }
  return 0;
}

// Breaks an over-long line when the split was refused (no room, or the text
// already past its line limit). Nothing but blanks may be lost: a line of up
// to 255 characters stays whole; a longer one has a pair of blanks at or
// before column 256 turned into its line end; without such a pair only its
// first 255 characters are fetched and StoreLine leaves the rest in place.
// Gives whether the text was changed, which is when error 2 is due.
bool BreakInPlace(EditSession& e, uint16_t len) {
  MemoState& s = *e.State;
  if (len <= 255) return false;
  const uint8_t c = BlankPairColumn(s, s.CurPos);
  if (c == 0) return false;
  Touch(e, s.CurPos + c - 1u, s.CurPos + c + 1u);
  BufAt(s, static_cast<uint16_t>(s.CurPos + c - 1)) = CR;
  BufAt(s, static_cast<uint16_t>(s.CurPos + c)) = LF;
  ++s.LineCount;
  MarkChanged(e);
  return true;
}

}  // namespace

int32_t ScanForByte(const MemoState& s, int32_t count, uint8_t b, uint16_t start) {
  if (count >= 0) {
    const void* hit = count == 0 ? nullptr : memchr(At(s, start), b, static_cast<size_t>(count));
    return hit == nullptr ? count
                          : static_cast<int32_t>(static_cast<const uint8_t*>(hit) - At(s, start));
  }
  const uint8_t* low = At(s, static_cast<uint32_t>(start + count + 1));
  const void* hit = memrchr(low, b, static_cast<size_t>(-count));
  return hit == nullptr ? count
                        : -static_cast<int32_t>(At(s, start) - static_cast<const uint8_t*>(hit));
}

namespace {

// Moves (at, pos), a line and its true start, line by line to `line`; the
// walk keeps them in locals, as the text's bytes could alias them.
inline void WalkToLine(const MemoState& s, int16_t& at, uint16_t& pos, int16_t line) {
  int16_t n = at;
  uint16_t p = pos;
  while (n < line) {
    const uint16_t end = NextLineEnd(s, p);
    if (end == s.EofPos) break;
    p = static_cast<uint16_t>(end + 2);
    ++n;
  }
  while (n > line) {
    p = PreviousLineStart(s, p);
    --n;
  }
  at = n;
  pos = p;
}

// A stored line or a join changes the text from the cursor's line down, and
// the window's top is never below it; the cache goes back to one of those
// starts: the top, or in a whole-text reformat the cursor's line, next to
// the lookups that follow.
void ResetSeek(EditSession& e) {
  MemoState& s = *e.State;
  s.SeekLine = e.SeekAtCursor ? s.CurLine : s.TopLine;
  s.SeekPos = e.SeekAtCursor ? s.CurPos : s.TopPos;
}

}  // namespace

uint16_t LineStart(EditSession& e, int16_t line) {
  MemoState& s = *e.State;
  if (line > s.LineCount) line = s.LineCount;
  if (line <= 1) {
    s.SeekLine = 1;
    s.SeekPos = 1;
    return 1;
  }
  WalkToLine(s, s.SeekLine, s.SeekPos, line);
  return s.SeekPos;
}

uint16_t LineStartFrom(const MemoState& s, int16_t from, uint16_t pos, int16_t line) {
  if (line > s.LineCount) line = s.LineCount;
  if (line <= 1) return 1;
  WalkToLine(s, from, pos, line);
  return pos;
}

int16_t LineNumberOf(const MemoState& s, uint16_t start) {
  const bool above = s.SeekPos <= start;
  const uint32_t from = above ? s.SeekPos - 1u : 0;
  return static_cast<int16_t>((above ? s.SeekLine : 1) +
                              CountLineEnds(s.Buffer + from, start - 1u - from));
}

void KeepLineStart(MemoState& s, int16_t line, uint16_t start) {
  s.SeekLine = line;
  s.SeekPos = start;
}

uint16_t LineLength(EditSession& e, int16_t line) {
  const MemoState& s = *e.State;
  if (line < 1 || line > s.LineCount) return 0;
  const uint16_t start = LineStart(e, line);
  return static_cast<uint16_t>(NextLineEnd(s, start) - start);
}

void GetLine(EditSession& e, int16_t line, LineString& out) {
  const MemoState& s = *e.State;
  if (line < 1 || line > s.LineCount) {
    out.SetLen(0);
    return;
  }
  const uint16_t len = LineLength(e, line);
  CopyLine(s, s.SeekPos, len, out);
}

int32_t PendingEofPos(const EditSession& e) {
  return int32_t{e.State->EofPos} + int32_t{e.LineBuf.Len()} - int32_t{e.SavedLine.Len()};
}

bool RoomFor(EditSession& e, int32_t n, OnRefusal refusal) {
  if (PendingEofPos(e) + 2 + n <= int32_t{e.State->BufSize}) return true;
  if (refusal == OnRefusal::Report) ReportError(e, ErrBufferFull);
  return false;
}

void TrimLine(EditSession& e) {
  e.LineBuf.SetLen(TrimmedLength(e));
}

void StoreLine(EditSession& e, Blanks blanks) {
  MemoState& s = *e.State;
  if (blanks == Blanks::Drop) TrimLine(e);
  FollowLineEdits(e);
  if (e.LineBuf == e.SavedLine) return;
  // Only the bytes SavedLine was taken from are replaced: the whole line
  // when it was fetched whole, the first 255 of a longer one.
  const uint16_t lineLen = static_cast<uint16_t>(NextLineEnd(s, s.CurPos) - s.CurPos);
  const uint16_t oldLen = lineLen < e.SavedLine.Len() ? lineLen : e.SavedLine.Len();
  const uint16_t newLen = e.LineBuf.Len();
  // Bytes typed literally may pair with each other or with the byte after
  // the line; LineCount follows whatever pairs the stored bytes make.
  const uint32_t pairsBefore = CountLineEnds(At(s, s.CurPos), oldLen + 1u);
  Touch(e, s.CurPos, s.CurPos + oldLen);
  MarksFollow(e, s.CurPos, oldLen, newLen);
  memmove(At(s, s.CurPos + newLen), At(s, s.CurPos + oldLen),
          static_cast<size_t>(s.EofPos - (s.CurPos + oldLen) + 1));
  if (newLen != 0) memcpy(At(s, s.CurPos), e.LineBuf.S + 1, newLen);
  s.EofPos = static_cast<uint16_t>(s.EofPos + newLen - oldLen);
  const uint32_t pairsAfter = CountLineEnds(At(s, s.CurPos), newLen + 1u);
  s.LineCount = static_cast<int16_t>(s.LineCount + static_cast<int32_t>(pairsAfter) -
                                     static_cast<int32_t>(pairsBefore));
  // A line held only in part shows what now stands in its first columns.
  if (oldLen < lineLen) {
    CopyLine(s, s.CurPos, static_cast<uint16_t>(NextLineEnd(s, s.CurPos) - s.CurPos), e.LineBuf);
  }
  ResetSeek(e);
  e.SavedLine = e.LineBuf;
  MarkChanged(e);
}

void FetchLine(EditSession& e, int16_t line, LineLimit limit) {
  MemoState& s = *e.State;
  SettleMarks(e);
  s.CurPos = LineStart(e, line);
  s.CurLine = s.SeekLine;
  uint16_t len = LineLength(e, s.CurLine);
  const uint8_t max = limit == LineLimit::MaxLineLen ? MemoMaxLineLen : 255;
  if (len > max) {
    uint8_t w = max;
    for (uint8_t c = max; c >= 2; --c) {
      if (BufAt(s, static_cast<uint16_t>(s.CurPos + c - 1)) == Blank) {
        w = c;
        break;
      }
    }
    {
      // The raised limit lets a text exactly at its line limit still be broken.
      const ScopedValue<int16_t> raised(
          s.MaxLines, s.MaxLines < INT16_MAX ? static_cast<int16_t>(s.MaxLines + 1) : s.MaxLines);
      SplitLine(e, s.CurLine, w);
    }
    const bool broken = e.SplitDone || BreakInPlace(e, len);
    if (broken) {
      ReportError(e, ErrLineBroken);
      e.RedrawAll = true;
    }
    len = LineLength(e, s.CurLine);
  }
  CopyLine(s, s.CurPos, len, e.LineBuf);
  e.SavedLine = e.LineBuf;
  e.RestoreCol = s.CurCol;
  s.Modified = e.TextChanged;
  TakeLineMarks(e);
  if (TextStoreWatch.LineFetched != nullptr) TextStoreWatch.LineFetched(e);
}

void SplitLine(EditSession& e, int16_t line, uint8_t column) {
  MemoState& s = *e.State;
  if (AtLineLimit(e)) return;
  // A column past the line's end would put the break inside its line end.
  const uint16_t len = LineLength(e, line);
  const uint16_t start = s.SeekPos;
  if (column < 1) column = 1;
  const uint16_t p = static_cast<uint16_t>(start + (column > len + 1 ? len : column - 1));
  uint16_t q = p;
  while (q > 1 && BufAt(s, static_cast<uint16_t>(q - 1)) == Blank) --q;
  // The blanks q .. p - 1 give way to the CR LF:  text q[   ]p rest
  //                                          ->  text q[CR LF]rest
  e.SplitDone = RoomFor(e, 2 - (p - q));
  if (!e.SplitDone) return;
  SettleMarks(e);
  Touch(e, q, p);
  MarksFollow(e, q, p - q, 2);
  memmove(At(s, q + 2u), At(s, p), static_cast<size_t>(s.EofPos - p + 1));
  BufAt(s, q) = CR;
  BufAt(s, static_cast<uint16_t>(q + 1)) = LF;
  s.EofPos = static_cast<uint16_t>(s.EofPos + 2 - (p - q));
  ++s.LineCount;
  MarkChanged(e);
}

void RemoveLine(EditSession& e, int16_t line) {
  MemoState& s = *e.State;
  if (line < 1 || line >= s.LineCount) return;
  const uint16_t p = LineStart(e, line);
  const uint16_t k = static_cast<uint16_t>(NextLineEnd(s, p) - p + 2);
  SettleMarks(e);
  Touch(e, p, p + k);
  MarksFollow(e, p, k, 0);
  memmove(At(s, p), At(s, p + k), static_cast<size_t>(s.EofPos - (p + k) + 1));
  s.EofPos = static_cast<uint16_t>(s.EofPos - k);
  --s.LineCount;
  MarkChanged(e);
}

void JoinWithPrevious(EditSession& e, int16_t line) {
  MemoState& s = *e.State;
  if (line < 2 || line > s.LineCount) return;
  const uint16_t p = LineStart(e, line);
  SettleMarks(e);
  Touch(e, p - 2u, p);
  MarksFollow(e, p - 2u, 2, 0);
  memmove(At(s, p - 2u), At(s, p), static_cast<size_t>(s.EofPos - p + 1));
  s.EofPos = static_cast<uint16_t>(s.EofPos - 2);
  --s.LineCount;
  // A lone CR ending the upper line and a lone LF starting the lower one
  // now meet and make a line end of their own.
  if (p >= 4 && BufAt(s, static_cast<uint16_t>(p - 3)) == CR &&
      BufAt(s, static_cast<uint16_t>(p - 2)) == LF) {
    ++s.LineCount;
  }
  ResetSeek(e);
  MarkChanged(e);
}

namespace {

// The lookup cache after a change at pos: a line that starts at or before
// pos keeps its start and its number, as every byte before pos does.
void KeepSeekBefore(MemoState& s, uint16_t pos) {
  if (s.SeekPos <= pos) return;
  s.SeekLine = 1;
  s.SeekPos = 1;
}

}  // namespace

void ReplaceText(EditSession& e, uint16_t pos, uint16_t n, const uint8_t* bytes, uint16_t m) {
  MemoState& s = *e.State;
  // A pair may join a replaced byte to the byte before or the one after.
  const uint16_t from = pos > 1 ? static_cast<uint16_t>(pos - 1) : pos;
  const uint32_t pairsBefore = CountLineEnds(At(s, from), pos + n + 1u - from);
  memmove(At(s, pos + m), At(s, pos + n), static_cast<size_t>(s.EofPos - (pos + n) + 1));
  if (m != 0) memcpy(At(s, pos), bytes, m);
  s.EofPos = static_cast<uint16_t>(s.EofPos + m - n);
  const uint32_t pairsAfter = CountLineEnds(At(s, from), pos + m + 1u - from);
  s.LineCount = static_cast<int16_t>(s.LineCount + static_cast<int32_t>(pairsAfter) -
                                     static_cast<int32_t>(pairsBefore));
  KeepSeekBefore(s, pos);
  MarkChanged(e);
}

void EditText(EditSession& e, uint16_t pos, uint16_t n, const uint8_t* bytes, uint16_t m) {
  SettleMarks(e);
  Touch(e, pos, pos + n);
  MarksFollow(e, pos, n, m);
  ReplaceText(e, pos, n, bytes, m);
}

//   before:  [.. pos) [rest ......... 26]        [.. src+n) or (src ..)
//   after:   [.. pos) [copy: n bytes] [rest .. 26]
void InsertCopy(EditSession& e, uint16_t pos, uint16_t src, uint16_t n, int32_t lineEnds) {
  MemoState& s = *e.State;
  SettleMarks(e);
  Touch(e, pos, pos);
  MarksFollow(e, pos, 0, n);
  memmove(At(s, pos + n), At(s, pos), static_cast<size_t>(s.EofPos - pos + 1));
  // A block after pos has just moved up by n.
  memcpy(At(s, pos), At(s, src >= pos ? src + n : src), n);
  s.EofPos = static_cast<uint16_t>(s.EofPos + n);
  s.LineCount = static_cast<int16_t>(s.LineCount + lineEnds);
  KeepSeekBefore(s, pos);
  MarkChanged(e);
}

void RotateText(EditSession& e, uint16_t from, uint16_t mid, uint16_t to, int32_t lineEnds) {
  MemoState& s = *e.State;
  SettleMarks(e);
  Touch(e, from, to);
  std::rotate(At(s, from), At(s, mid), At(s, to));
  s.LineCount = static_cast<int16_t>(s.LineCount + lineEnds);
  KeepSeekBefore(s, from);
  MarkChanged(e);
}

bool AtLineLimit(EditSession& e) {
  if (e.State->LineCount + e.ParkedLines < e.State->MaxLines) return false;
  ReportError(e, ErrLineLimitReached);
  e.SplitDone = false;
  return true;
}

namespace {

bool IsRefusal(uint16_t error) {
  return error == ErrBufferFull || error == ErrLineLimitReached || error == ErrLineLimitExceeded;
}

}  // namespace

void ReportError(EditSession& e, uint16_t error) {
  UnparkAll(e);
  if (e.ErrorsHeld) {
    if (e.HeldError == 0 || (IsRefusal(error) && !IsRefusal(e.HeldError))) e.HeldError = error;
    return;
  }
  if (MemoErrorHook == nullptr) return;
  ShowStatus(e);
  MemoErrorHook(*e.State, error);
}

bool HeldRefusal(const EditSession& e) {
  return e.ErrorsHeld && IsRefusal(e.HeldError);
}

void ShowStatus(EditSession& e) {
  if (!MemoStatusHook) return;
  MemoState& s = *e.State;
  const ScopedValue<uint16_t> eof(s.EofPos, static_cast<uint16_t>(PendingEofPos(e)));
  MemoStatusHook(s);
}

//   before:  [text .. line | CR LF rest of text] 26 [free ...........]
//   parked:  [text .. line] 26 [free .........] [CR LF rest of text]
//                          EofPos             BufSize + 1
void ParkLinesAfter(EditSession& e, int16_t line) {
  MemoState& s = *e.State;
  if (e.ParkedBytes != 0 || line < 1 || line >= s.LineCount) return;
  const uint16_t end = NextLineEnd(s, LineStart(e, line));
  const uint16_t n = static_cast<uint16_t>(s.EofPos - end);
  memmove(At(s, s.BufSize - n + 1u), At(s, end), n);
  e.ParkedBytes = n;
  e.ParkedLines = static_cast<int16_t>(s.LineCount - line);
  s.BufSize = static_cast<uint16_t>(s.BufSize - n);
  s.EofPos = end;
  s.LineCount = line;
  BufAt(s, s.EofPos) = EndOfText;
}

namespace {

// Brings the first parked line, with the CR LF before it, to the text's end.
void UnparkLine(EditSession& e) {
  MemoState& s = *e.State;
  const uint8_t* first = At(s, s.BufSize + 1u);
  uint16_t n = e.ParkedBytes;
  if (e.ParkedLines > 1) {
    // Its end is the first LF after its own CR LF whose CR is within the line.
    for (const uint8_t* p = first + 3;; ++p) {
      p = static_cast<const uint8_t*>(memchr(p, LF, static_cast<size_t>(first + n - p)));
      if (p[-1] == CR) {
        n = static_cast<uint16_t>(p - 1 - first);
        break;
      }
    }
  }
  memmove(At(s, s.EofPos), first, n);
  s.EofPos = static_cast<uint16_t>(s.EofPos + n);
  BufAt(s, s.EofPos) = EndOfText;
  s.BufSize = static_cast<uint16_t>(s.BufSize + n);
  ++s.LineCount;
  --e.ParkedLines;
  e.ParkedBytes = static_cast<uint16_t>(e.ParkedBytes - n);
}

}  // namespace

void ReachLine(EditSession& e, int16_t line) {
  while (e.ParkedBytes != 0 && e.State->LineCount < line) UnparkLine(e);
}

void UnparkAll(EditSession& e) {
  MemoState& s = *e.State;
  if (e.ParkedBytes == 0) return;
  memmove(At(s, s.EofPos), At(s, s.BufSize + 1u), e.ParkedBytes);
  s.EofPos = static_cast<uint16_t>(s.EofPos + e.ParkedBytes);
  BufAt(s, s.EofPos) = EndOfText;
  s.BufSize = static_cast<uint16_t>(s.BufSize + e.ParkedBytes);
  s.LineCount = static_cast<int16_t>(s.LineCount + e.ParkedLines);
  e.ParkedBytes = 0;
  e.ParkedLines = 0;
}

namespace {

// Moves of the short runs between matches, sixteen bytes at a time without
// a call each. MoveUp takes len bytes to a place after them, from the back;
// MoveDown to a place before them, from the front. Each sixteen are read
// before any of them are written over, and the run's other end, read first
// as a whole, is written last.
void MoveUp(uint8_t* to, const uint8_t* from, size_t len) {
  if (len < 16) {
    while (len-- > 0) to[len] = from[len];
    return;
  }
  uint8_t head[16], piece[16];
  memcpy(head, from, 16);
  for (size_t at = len - 16; at > 0; at = at > 16 ? at - 16 : 0) {
    memcpy(piece, from + at, 16);
    memcpy(to + at, piece, 16);
  }
  memcpy(to, head, 16);
}

void MoveDown(uint8_t* to, const uint8_t* from, size_t len) {
  if (len < 16) {
    for (size_t i = 0; i < len; ++i) to[i] = from[i];
    return;
  }
  uint8_t tail[16], piece[16];
  memcpy(tail, from + len - 16, 16);
  for (size_t at = 0; at + 16 < len; at += 16) {
    memcpy(piece, from + at, 16);
    memcpy(to + at, piece, 16);
  }
  memcpy(to + len - 16, tail, 16);
}

}  // namespace

void ReplaceMatches(EditSession& e, const uint16_t* at, uint16_t count, uint16_t n,
                    const uint8_t* bytes, uint16_t m) {
  MemoState& s = *e.State;
  const int32_t grown = int32_t{m} - int32_t{n};
  const uint16_t first = at[0], end = static_cast<uint16_t>(at[count - 1] + n);
  SettleMarks(e);
  Touch(e, first, end);
  if (s.BlockBegin != 0 || s.BlockEnd != 0) {
    for (uint16_t i = 0; i < count; ++i) MarksFollow(e, at[i] + i * grown, n, m);
  }
  // Each match's new place: ahead by what the replacements before it add.
  const auto to = [&](uint32_t pos, uint32_t before) {
    return At(
        s, static_cast<uint16_t>(static_cast<int32_t>(pos) + static_cast<int32_t>(before) * grown));
  };
  const uint16_t tail = static_cast<uint16_t>(s.EofPos + 1u - end);  // the rest, its 26 too
  if (grown <= 0) {
    // Front first: nothing is written ahead of what is still to be read.
    for (uint16_t i = 0; i < count; ++i) {
      const uint16_t from = i == 0 ? at[0] : static_cast<uint16_t>(at[i - 1] + n);
      MoveDown(to(from, i), At(s, from), static_cast<size_t>(at[i] - from));
      MoveDown(to(at[i], i), bytes, m);
    }
    memmove(to(end, count), At(s, end), tail);
  } else {
    // Back first, the rest of the text before it all.
    memmove(to(end, count), At(s, end), tail);
    for (uint16_t i = count; i-- > 0;) {
      const uint16_t from = static_cast<uint16_t>(at[i] + n);
      const uint16_t upTo = i + 1 == count ? from : at[i + 1];
      MoveUp(to(from, i + 1u), At(s, from), static_cast<size_t>(upTo - from));
      MoveDown(to(at[i], i), bytes, m);
    }
  }
  s.EofPos = static_cast<uint16_t>(s.EofPos + count * grown);
  KeepSeekBefore(s, first);
  MarkChanged(e);
}
