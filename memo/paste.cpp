// A whole paste typed in as one command: its bytes go in as typed characters
// and line ends, the drawing held and refusals kept until the paste has been
// read to its end.
#include "memo/paste.h"

#include "memo/draw.h"
#include "memo/view.h"
#include "memo/wrap.h"

namespace {

// A CR ends a line, so an LF right after it ends none.
bool AfterCr;

int Len(const EditSession& e) {
  return e.LineBuf.Len();
}

// A line end at the cursor: the rest of the line starts the next one, which
// the cursor goes to, without indentation. SplitDone tells whether it went in.
void EndLine(EditSession& e) {
  MemoState& s = *e.State;
  StoreLine(e, Blanks::Drop);
  if (s.CurCol > Len(e)) s.CurCol = static_cast<uint8_t>(Len(e) + 1);
  SplitLine(e, s.CurLine, s.CurCol);
  if (!e.SplitDone) return;
  // LineBuf still holds the line as it was before the break.
  FetchLine(e, s.CurLine, LineLimit::MaxLineLen);
  GoToLine(e, static_cast<int16_t>(s.CurLine + 1), While::Editing);
  s.CurCol = 1;
  e.RestoreCol = 1;
}

// A character typed in insert mode. A blank past the line's end only moves
// the cursor; the blanks up to a character typed there go in with it.
void PasteChar(EditSession& e, uint8_t ch) {
  MemoState& s = *e.State;
  if (Len(e) >= MemoMaxLineLen || s.CurCol > MemoMaxLineLen) {
    EndLine(e);
    if (!e.SplitDone) return;
  }
  LineString& b = e.LineBuf;
  const int col = s.CurCol, len = Len(e);
  if (col > len) {
    if (ch == Blank) {
      ++s.CurCol;
      return;
    }
    if (!RoomFor(e, col - len)) return;
    for (int c = len + 1; c < col; ++c) b[static_cast<uint8_t>(c)] = Blank;
    b[static_cast<uint8_t>(col)] = ch;
    b.SetLen(static_cast<uint8_t>(col));
  } else {
    if (!RoomFor(e, 1)) return;
    InsertChars(b, static_cast<uint8_t>(col), ch, 1);
  }
  ++s.CurCol;
  if (s.WordWrap && s.CurCol > s.Margin && Len(e) > s.Margin) WrapLine(e, While::Editing);
}

void PasteTab(EditSession& e) {
  const MemoState& s = *e.State;
  const int t = s.TabSize < 1 ? 1 : s.TabSize;
  for (int n = t - (s.CurCol - 1) % t; n > 0 && !HeldRefusal(e); --n) PasteChar(e, Blank);
}

void PasteByte(EditSession& e, uint8_t b) {
  const bool afterCr = AfterCr;
  AfterCr = b == CR;
  if (b == CR || (b == LF && !afterCr)) {
    EndLine(e);
  } else if (b == '\t') {
    PasteTab(e);
  } else if (b >= Blank && b != 127) {
    PasteChar(e, b);
  }
}

}  // namespace

// The lines after the cursor's are parked for the paste, so each line end
// moves only the bytes up to the end of the visible text.
void PasteText(EditSession& e) {
  if (MemoReadPaste == nullptr) return;
  MemoState& s = *e.State;
  uint8_t chunk[512];
  if (s.ReadOnly) {
    while (MemoReadPaste(chunk, sizeof chunk) != 0) {
    }
    return;
  }
  AfterCr = false;
  e.ErrorsHeld = true;
  {
    const ScopedValue<bool> noIndent(s.AutoIndent, false);
    const ScopedValue<bool> insert(s.InsertMode, true);
    const ScopedValue<bool> drawHeld(e.DrawHeld, true);
    ParkLinesAfter(e, s.CurLine);
    // A refusal for want of room or lines ends the typing, and the rest is
    // read and dropped; a line broken when fetched does not.
    for (size_t n; (n = MemoReadPaste(chunk, sizeof chunk)) != 0;) {
      for (size_t i = 0; i < n && !HeldRefusal(e); ++i) PasteByte(e, chunk[i]);
    }
    UnparkAll(e);
  }
  e.RedrawAll = true;
  ReportHeldError(e);
}
