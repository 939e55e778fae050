// Word wrap at the margin, paragraph reformatting, and the word deletion and
// line join at the cursor.
#include "memo/wrap.h"

#include <cstring>

#include "memo/draw.h"
#include "memo/view.h"

namespace {

void CopyPart(const LineString& s, int from, int to, LineString& out) {
  const int n = to >= from ? to - from + 1 : 0;
  if (n > 0) std::memcpy(&out.S[1], &s.S[from], static_cast<size_t>(n));
  out.SetLen(static_cast<uint8_t>(n));
}

}  // namespace

// Positions run 1..L; e marks the last kept character (0: nothing kept).
//
//   "one two three", m = 6:  the word "two" crosses column 6, so e backs up
//   to the blank before it and over that blank: kept "one", carried "two three".
void WrapSplit(const LineString& s, uint8_t margin, LineString& kept, LineString& carried) {
  const int len = s.Len();
  const int m = margin < 1 ? 1 : margin;
  if (len <= m) {
    kept = s;
    carried.SetLen(0);
    return;
  }
  int e = m;
  while (e <= len && s[static_cast<uint8_t>(e)] != Blank) ++e;
  if (e > len) e = len;
  while (e > 0 && s[static_cast<uint8_t>(e)] == Blank) --e;
  if (e > m) {
    while (e > 0 && s[static_cast<uint8_t>(e)] != Blank) --e;
    if (e == 0) {
      e = m;
    } else {
      while (e > 0 && s[static_cast<uint8_t>(e)] == Blank) --e;
    }
  }
  int b = e + 1;
  while (b <= len && s[static_cast<uint8_t>(b)] == Blank) ++b;
  CopyPart(s, 1, e, kept);
  CopyPart(s, b, len, carried);
}

uint8_t LeadingBlanks(const LineString& s) {
  int n = 0;
  while (n < s.Len() && s[static_cast<uint8_t>(n + 1)] == Blank) ++n;
  return n == s.Len() ? 0 : static_cast<uint8_t>(n);
}

void WrapLine(EditSession& e, While work) {
  MemoState& st = *e.State;
  if (AtLineLimit(e)) return;
  const LineString orig = e.LineBuf;
  LineString kept, rest;
  WrapSplit(orig, st.Margin, kept, rest);
  if (st.AutoIndent) {
    const uint8_t d = LeadingBlanks(kept);
    if (d > 0) InsertChars(rest, 1, Blank, d);
  }
  // The break and the indentation are admitted together before anything
  // moves: the split alone would be tested against the text without its
  // carried part, and the carried part comes back with its indentation. A
  // line held only in part (no room to break it when it was fetched) has no
  // room to wrap: its kept part would be stored ahead of the unseen tail, and
  // the tail would land in front of the carried part.
  const int32_t growth = LineHeldInPart(e) ? NoRoom : 2 + kept.Len() + rest.Len() - orig.Len();
  if (!RoomFor(e, growth)) {
    e.SplitDone = false;
    return;
  }
  int newCol = st.CurCol + rest.Len() - orig.Len();
  if (newCol < 1) newCol = 1;
  if (newCol > 255) newCol = 255;
  e.LineBuf = kept;
  StoreLine(e, Blanks::Drop);
  DrawCurrentLine(e);
  SplitLine(e, st.CurLine, static_cast<uint8_t>(e.LineBuf.Len() + 1));
  if (e.SplitDone) {
    GoToLine(e, static_cast<int16_t>(st.CurLine + 1), work);
    e.LineBuf = rest;
    StoreLine(e, Blanks::Drop);
    st.ColOffset = 0;
    st.CurCol = static_cast<uint8_t>(newCol);
    e.RestoreCol = st.CurCol;
  } else {
    e.LineBuf = orig;
    StoreLine(e, Blanks::Drop);
  }
}

namespace {

// Joins the next line to the current one with exactly one blank between.
void JoinParagraphLine(EditSession& e) {
  MemoState& st = *e.State;
  InsertChars(e.LineBuf, static_cast<uint8_t>(e.LineBuf.Len() + 1), Blank, 1);
  const int k = e.LineBuf.Len() + 1;
  StoreLine(e, Blanks::Keep);
  JoinWithPrevious(e, static_cast<int16_t>(st.CurLine + 1));
  FetchLine(e, st.CurLine, LineLimit::Buffer);
  while (e.LineBuf.Len() > k && e.LineBuf[static_cast<uint8_t>(k)] == Blank) {
    DeleteChars(e.LineBuf, static_cast<uint8_t>(k), 1);
  }
  TrimLine(e);
}

// The joined line is fetched whole only within 255 characters, the next
// line's leading blanks included; a longer one would be broken again at one
// of those blanks, which can undo the join and start it over for ever.
bool JoinFits(EditSession& e) {
  const int16_t next = static_cast<int16_t>(e.State->CurLine + 1);
  return e.LineBuf.Len() + 1 + LineLength(e, next) <= 255;
}

// The join puts its blank in before the line end comes out, so for a moment
// the text is a byte longer. That moment may use the two bytes kept free at
// the buffer's end, but a buffer set up with nothing to spare has no byte
// for it.
constexpr int32_t JoinBlankGrowth = 1 - 2;

void WrapToMargin(EditSession& e) {
  while (e.LineBuf.Len() > e.State->Margin && e.SplitDone) WrapLine(e, While::Reformatting);
}

}  // namespace

// The paragraph's edits move only the text up to the line after the cursor:
// the lines beyond are parked and come back one at a time as joins reach them.
void ReformatParagraph(EditSession& e) {
  MemoState& st = *e.State;
  StoreLine(e, Blanks::Drop);
  if (e.LineBuf.Len() == 0) {
    ReachLine(e, static_cast<int16_t>(st.CurLine + 1));
    GoToLine(e, static_cast<int16_t>(st.CurLine + 1), While::Editing);
    return;
  }
  // The paragraph may pass the line limit on its way; the limit is judged
  // once the command is done.
  const ScopedValue<int16_t> noLimit(st.MaxLines, INT16_MAX);
  ParkLinesAfter(e, static_cast<int16_t>(st.CurLine + 1));
  ReachLine(e, static_cast<int16_t>(st.CurLine + 1));
  while (st.CurLine < st.LineCount && e.SplitDone) {
    WrapToMargin(e);
    ReachLine(e, static_cast<int16_t>(st.CurLine + 1));
    // A next line too long to join ends the paragraph as an empty one would;
    // the next reformat starts there.
    if (e.SplitDone) {
      e.SplitDone = LineLength(e, static_cast<int16_t>(st.CurLine + 1)) != 0 && JoinFits(e) &&
                    RoomFor(e, JoinBlankGrowth);
    }
    if (e.SplitDone) {
      JoinParagraphLine(e);
      ReachLine(e, static_cast<int16_t>(st.CurLine + 1));
    }
  }
  e.SplitDone = true;
  WrapToMargin(e);
  // A whole-text reformat keeps the rest parked and draws once at its end.
  if (!e.DrawHeld) UnparkAll(e);
  ReachLine(e, static_cast<int16_t>(st.CurLine + 1));
  DrawWindow(e);
  GoToLine(e, static_cast<int16_t>(st.CurLine + 1), While::Editing);
  ReachLine(e, static_cast<int16_t>(st.CurLine + 1));  // is this the last line?
  const int col = st.CurLine == st.LineCount ? e.LineBuf.Len() + 1 : 1;
  st.CurCol = static_cast<uint8_t>(col > 255 ? 255 : col);
  e.RestoreCol = st.CurCol;
}

void ReformatAll(EditSession& e) {
  MemoState& st = *e.State;
  if (st.EofPos == 1) return;
  const ScopedValue<bool> seekAtCursor(e.SeekAtCursor, true);
  e.DrawHeld = true;
  GoToTop(e);
  bool stuck = false;
  for (;;) {
    ReachLine(e, static_cast<int16_t>(st.CurLine + 1));
    if (st.CurLine >= st.LineCount) break;
    const int16_t from = st.CurLine;
    ReformatParagraph(e);
    // Only a last paragraph left too long for want of room, and broken again
    // when fetched, ends where it began; joining it anew would undo that break.
    stuck = st.CurLine <= from;
    if (stuck) break;
  }
  UnparkAll(e);
  e.DrawHeld = false;
  // The run can reach the last line by stepping over an empty line, or start
  // on it in a text of one line; a last line past the margin still needs its
  // wrap.
  if (!stuck && e.LineBuf.Len() > st.Margin) ReformatParagraph(e);
  DrawWindow(e);
}

void DeleteWord(EditSession& e) {
  LineString& b = e.LineBuf;
  const int col = e.State->CurCol;
  const int len = b.Len();
  if (col > len) return;
  int d = col;
  if (b[static_cast<uint8_t>(col)] != Blank) {
    while (d <= len && b[static_cast<uint8_t>(d)] != Blank) ++d;
  }
  while (d <= len && b[static_cast<uint8_t>(d)] == Blank) ++d;
  if (FormsLineEnd(CharAt(b, col - 1), CharAt(b, d))) return;
  DeleteChars(b, static_cast<uint8_t>(col), static_cast<uint8_t>(d - col));
}

void JoinNextLine(EditSession& e) {
  MemoState& st = *e.State;
  if (st.CurLine >= st.LineCount) return;
  const int col = st.CurCol;
  const int len = e.LineBuf.Len();
  if (col == len + 1 && len > 0 && e.LineBuf[static_cast<uint8_t>(len)] == CR) {
    const int16_t next = static_cast<int16_t>(st.CurLine + 1);
    if (LineLength(e, next) > 0 && BufAt(st, LineStart(e, next)) == LF) return;
  }
  if (!RoomFor(e, col - len)) return;
  if (col - 1 > len)
    InsertChars(e.LineBuf, static_cast<uint8_t>(len + 1), Blank,
                static_cast<uint8_t>(col - 1 - len));
  StoreLine(e, Blanks::Keep);
  JoinWithPrevious(e, static_cast<int16_t>(st.CurLine + 1));
  FetchLine(e, st.CurLine, LineLimit::MaxLineLen);
  st.CurCol = static_cast<uint8_t>(col);
  e.RedrawAll = true;
  e.RestoreCol = st.CurCol;
}
