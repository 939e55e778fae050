// The commands' verbs, one function each, and the dispatch from a command
// number to its verb.
#include "memo/commands.h"

#include "memo/block.h"
#include "memo/draw.h"
#include "memo/keys.h"
#include "memo/paste.h"
#include "memo/replay.h"
#include "memo/undo.h"
#include "memo/view.h"
#include "memo/wrap.h"

namespace {

int Len(const EditSession& e) {
  return e.LineBuf.Len();
}

// Column behind the last character, held to the width of a column number.
uint8_t EndCol(const EditSession& e) {
  // A held line of 255 characters would give 256, which wraps to 0 in a byte, so the cursor stays
  // on the last character instead.
  const int c = Len(e) + 1;
  return static_cast<uint8_t>(c > 255 ? 255 : c);
}

// Takes a plain int so that callers can pass sums such as TopLine + height - 1 unchecked; the
// range 1 to LineCount is enforced before the value is narrowed.
int16_t ClampLine(const MemoState& s, int line) {
  if (line < 1) return 1;
  return static_cast<int16_t>(line > s.LineCount ? s.LineCount : line);
}

void GoTo(EditSession& e, int line) {
  GoToLine(e, ClampLine(*e.State, line), While::Editing);
}

void TypeChar(EditSession& e, KeyCode key) {
  const uint8_t ch = KeyChar(key);
  MemoState& s = *e.State;
  LineString& b = e.LineBuf;
  const int m = MemoMaxLineLen;
  const int col = s.CurCol;
  const int len = Len(e);
  if (col > m) return;
  const uint8_t right = CharAt(b, s.InsertMode ? col : col + 1);
  if (FormsLineEnd(CharAt(b, col - 1), ch) || FormsLineEnd(ch, right)) return;
  for (int c = len + 1; c <= col; ++c) b[static_cast<uint8_t>(c)] = Blank;
  if (!s.InsertMode) {
    b[static_cast<uint8_t>(col)] = ch;
    if (ch != Blank && col > len && RoomFor(e, col - len)) b.SetLen(static_cast<uint8_t>(col));
    ++s.CurCol;
  } else if (len < m) {
    if (col > len) {
      if (ch == Blank) {
        ++s.CurCol;
      } else if (RoomFor(e, col - len)) {
        b[static_cast<uint8_t>(col)] = ch;
        b.SetLen(static_cast<uint8_t>(col));
        ++s.CurCol;
      }
    } else if (RoomFor(e, 1)) {
      InsertChars(b, static_cast<uint8_t>(col), ch, 1);
      ++s.CurCol;
    }
  }
  if (s.WordWrap && s.CurCol > s.Margin && Len(e) > s.Margin) {
    WrapLine(e, While::Editing);
    e.RedrawAll = true;
  }
}

void NewLine(EditSession& e) {
  MemoState& s = *e.State;
  const uint8_t i = LeadingBlanks(e.LineBuf);
  bool indent = s.AutoIndent && s.InsertMode;
  if (s.InsertMode) {
    const int len = Len(e);
    if (s.AutoIndent && s.CurCol <= len && i > 0) {
      // The indentation goes in only with room for it and the line break;
      // otherwise the line is split without it.
      if (RoomFor(e, i + 2, OnRefusal::Quiet) && len + i <= 255) {
        InsertChars(e.LineBuf, s.CurCol, Blank, i);
      } else {
        indent = false;
      }
    }
    StoreLine(e, Blanks::Drop);
    if (s.CurCol > Len(e)) s.CurCol = EndCol(e);
    SplitLine(e, s.CurLine, s.CurCol);
    // LineBuf still holds the line as it stood before the break; were it to
    // differ from SavedLine once trimmed (the stored line was held only in
    // part), leaving the line would store it over the shortened line.
    if (e.SplitDone) FetchLine(e, s.CurLine, LineLimit::MaxLineLen);
  }
  if (!e.SplitDone) return;
  GoTo(e, s.CurLine + 1);
  s.CurCol = indent ? static_cast<uint8_t>(i + 1) : 1;
  e.RestoreCol = s.CurCol;
  if (s.InsertMode) e.RedrawAll = true;
}

void Tab(EditSession& e) {
  MemoState& s = *e.State;
  const int t = s.TabSize < 1 ? 1 : s.TabSize;
  const int col = s.CurCol;
  const int len = Len(e);
  // First tab stop to the right of the cursor: with a size of 8, columns 1 to 8 lead to 9, and 9
  // leads to 17.
  int stop = t * ((col - 1) / t + 1) + 1;
  if (stop > MemoMaxLineLen + 1) stop = MemoMaxLineLen + 1;
  if (!s.InsertMode || col > len) {
    s.CurCol = static_cast<uint8_t>(stop);
    return;
  }
  const int n = stop - col;
  if (!RoomFor(e, n)) return;
  // A tab may not push a line up to or over the margin, but a line already beyond it may grow.
  // With margin 78, length 74 and 4 blanks nothing happens, and the cursor stays too.
  if ((len + n < s.Margin || len > s.Margin) && len + n <= 255) {
    InsertChars(e.LineBuf, static_cast<uint8_t>(col), Blank, static_cast<uint8_t>(n));
    s.CurCol = static_cast<uint8_t>(stop);
  }
}

// Skips blanks leftwards, then the word, and stops one column right of where the scan ended; a
// scan that runs off the line ends at 0 and gives column 1. In "ab cd", column 5 leads to 4, and 4
// leads to 1.
void WordLeft(EditSession& e) {
  MemoState& s = *e.State;
  const LineString& b = e.LineBuf;
  const int len = Len(e);
  int col = s.CurCol;
  if (col > 1) {
    --col;
    while (col >= 1 && (col > len || b[static_cast<uint8_t>(col)] == Blank)) --col;
    while (col >= 1 && b[static_cast<uint8_t>(col)] != Blank) --col;
    s.CurCol = static_cast<uint8_t>(col + 1);
  } else if (s.CurLine > 1) {
    GoTo(e, s.CurLine - 1);
    s.CurCol = EndCol(e);
    e.RestoreCol = s.CurCol;
  }
}

void WordRight(EditSession& e) {
  MemoState& s = *e.State;
  const LineString& b = e.LineBuf;
  const int len = Len(e);
  int col = s.CurCol;
  if (col <= len) {
    // From a blank the next word starts after the blanks.
    while (col <= len && b[static_cast<uint8_t>(col)] != Blank) ++col;
    while (col <= len && b[static_cast<uint8_t>(col)] == Blank) ++col;
    s.CurCol = static_cast<uint8_t>(col > 255 ? 255 : col);  // a held line of 255
  } else if (s.CurLine < s.LineCount) {
    GoTo(e, s.CurLine + 1);
    s.CurCol = 1;
    e.RestoreCol = 1;
  }
}

// True when joining line n to the line above would put a CR that ends the
// upper line right before an LF that starts line n. Both are read from the
// buffer, so the current line must be stored or unchanged.
bool JoinFormsLineEnd(EditSession& e, int16_t n) {
  const MemoState& s = *e.State;
  const uint16_t upperLen = LineLength(e, static_cast<int16_t>(n - 1));
  // An empty line has no character to test: the reads below would fall outside its text.
  if (upperLen == 0 || LineLength(e, n) == 0) return false;
  const uint8_t upperLast = BufAt(s, static_cast<uint16_t>(LineStart(e, n - 1) + upperLen - 1));
  return FormsLineEnd(upperLast, BufAt(s, LineStart(e, n)));
}

void DeleteLeft(EditSession& e) {
  MemoState& s = *e.State;
  const int col = s.CurCol;
  if (col > 1) {
    if (col - 1 <= Len(e)) {
      if (FormsLineEnd(CharAt(e.LineBuf, col - 2), CharAt(e.LineBuf, col))) return;
      DeleteChars(e.LineBuf, static_cast<uint8_t>(col - 1), 1);
    }
    s.CurCol = static_cast<uint8_t>(col - 1);
    return;
  }
  if (s.CurLine <= 1) return;
  StoreLine(e, Blanks::Drop);
  if (JoinFormsLineEnd(e, s.CurLine)) return;
  GoTo(e, s.CurLine - 1);
  s.CurCol = EndCol(e);
  JoinWithPrevious(e, static_cast<int16_t>(s.CurLine + 1));
  FetchLine(e, s.CurLine, LineLimit::MaxLineLen);
  e.RedrawAll = true;
  e.RestoreCol = s.CurCol;
}

void DeleteChar(EditSession& e) {
  const int col = e.State->CurCol;
  if (col > Len(e)) return;
  if (FormsLineEnd(CharAt(e.LineBuf, col - 1), CharAt(e.LineBuf, col + 1))) return;
  DeleteChars(e.LineBuf, static_cast<uint8_t>(col), 1);
}

void DeleteLine(EditSession& e) {
  MemoState& s = *e.State;
  s.CurCol = 1;
  if (s.CurLine == s.LineCount) {
    e.LineBuf.SetLen(0);
    StoreLine(e, Blanks::Drop);
    return;
  }
  RemoveLine(e, s.CurLine);
  FetchLine(e, s.CurLine, LineLimit::MaxLineLen);
  e.RedrawAll = true;
}

void ScrollUpCmd(EditSession& e) {
  MemoState& s = *e.State;
  if (s.TopLine <= 1) return;
  ScrollBy(e, -1);
  const int bottom = s.TopLine + WindowHeight(s) - 1;
  // The cursor keeps its text line until that line drops out of the window, then follows the
  // bottom row.
  if (s.CurLine > bottom) GoTo(e, bottom);
}

void ScrollDownCmd(EditSession& e) {
  MemoState& s = *e.State;
  if (s.TopLine >= s.LineCount) return;
  if (s.CurLine == s.TopLine) StoreLine(e, Blanks::Drop);
  ScrollBy(e, 1);
  if (s.CurLine < s.TopLine) GoTo(e, s.TopLine);
}

void PageUp(EditSession& e) {
  MemoState& s = *e.State;
  const int h = WindowHeight(s);
  if (s.TopLine <= 1) {
    GoTo(e, 1);
  } else if (s.CurLine < h - 1) {
    SetTopLine(e, 1);
    GoTo(e, 1);
  } else {
    const int k = s.CurLine - s.TopLine;
    SetTopLine(e, ClampLine(s, s.TopLine - (h - 1)));
    GoTo(e, s.TopLine + k);
  }
}

void PageDown(EditSession& e) {
  MemoState& s = *e.State;
  const int h = WindowHeight(s);
  if (s.LineCount <= h && s.ReadOnly) return;
  if (s.TopLine >= s.LineCount) return;
  // A text that fits the window has no further page, so its last line is brought to the top.
  if (s.LineCount <= h) {
    SetTopLine(e, s.LineCount);
    GoTo(e, s.LineCount);
  } else {
    const int k = s.CurLine - s.TopLine;
    SetTopLine(e, ClampLine(s, s.TopLine + h - 1));
    GoTo(e, s.TopLine + k);
  }
}

void TextEnd(EditSession& e) {
  MemoState& s = *e.State;
  const int h = WindowHeight(s);
  if (s.CurLine < s.LineCount - (h - 1)) SetTopLine(e, ClampLine(s, s.LineCount - (h - 1)));
  GoTo(e, s.LineCount);
  s.CurCol = EndCol(e);
  e.RestoreCol = s.CurCol;
}

void RestoreLine(EditSession& e) {
  e.LineBuf = e.SavedLine;
  e.State->CurCol = e.RestoreCol;
}

void ToLineStart(EditSession& e) {
  e.State->CurCol = 1;
}

void ToLineEnd(EditSession& e) {
  e.State->CurCol = EndCol(e);
}

void CursorLeft(EditSession& e) {
  if (e.State->CurCol > 1) --e.State->CurCol;
}

void CursorRight(EditSession& e) {
  // The cursor may move past the text, up to the largest column a byte holds; TypeChar fills the
  // gap when something is typed there.
  if (e.State->CurCol < 255) ++e.State->CurCol;
}

void LineUp(EditSession& e) {
  if (e.State->CurLine > 1) GoTo(e, e.State->CurLine - 1);
}

void LineDown(EditSession& e) {
  if (e.State->CurLine < e.State->LineCount) GoTo(e, e.State->CurLine + 1);
}

void ToWindowTop(EditSession& e) {
  GoTo(e, e.State->TopLine);
}

void ToWindowBottom(EditSession& e) {
  GoTo(e, e.State->TopLine + WindowHeight(*e.State) - 1);
}

void DeleteToEnd(EditSession& e) {
  const MemoState& s = *e.State;
  // Keeps the characters before the cursor: 10 characters with the cursor at 4 leave 3. In column
  // 1 the line becomes empty but is not removed.
  if (Len(e) >= s.CurCol) e.LineBuf.SetLen(static_cast<uint8_t>(s.CurCol - 1));
}

// Within the line the word at the cursor goes; past its end the next line
// comes up to the cursor.
void DeleteWordOrJoin(EditSession& e) {
  if (e.State->CurCol <= Len(e)) {
    DeleteWord(e);
  } else {
    JoinNextLine(e);
  }
}

void ToggleIndent(EditSession& e) {
  e.State->AutoIndent = !e.State->AutoIndent;
}

void ToggleWrap(EditSession& e) {
  e.State->WordWrap = !e.State->WordWrap;
}

void Reformat(EditSession& e) {
  ReformatParagraph(e);
  CheckLineLimit(e);
}

// The whole text is one command: it waits for no key on its way.
void ReformatText(EditSession& e) {
  e.ErrorsHeld = true;
  ReformatAll(e);
  CheckLineLimit(e);
  ReportHeldError(e);
}

void Help(EditSession& e) {
  MemoState& s = *e.State;
  // The hook is optional; without one the help key does nothing.
  if (MemoHelpHook) MemoHelpHook(MemoHelpKind, s, s.HelpIndex);
}

// Rows the loop never carries out here: exit commands end it first, and
// CmdCtrlChar has become CmdChar or CmdNone.
void EndsLoop(EditSession&) {}
void Nothing(EditSession&) {}

// A verb takes the keystroke only when it needs it.
void Call(void (*verb)(EditSession&), EditSession& e, KeyCode) {
  verb(e);
}
void Call(void (*verb)(EditSession&, KeyCode), EditSession& e, KeyCode key) {
  verb(e, key);
}

constexpr bool IsEndsLoop(void (*verb)(EditSession&)) {
  return verb == &EndsLoop;
}
constexpr bool IsEndsLoop(void (*)(EditSession&, KeyCode)) {
  return false;
}

#define MEMO_COMMAND_EXIT_CHECK(number, name, verb, readOnly, undo) \
  static_assert(IsEndsLoop(&verb) == IsExitCommand(number), "Cmd" #name);
MEMO_COMMANDS(MEMO_COMMAND_EXIT_CHECK)
#undef MEMO_COMMAND_EXIT_CHECK

}  // namespace

void RunCommand(EditSession& e, Cmd cmd, KeyCode key) {
  switch (cmd) {
#define MEMO_COMMAND_CASE(number, name, verb, readOnly, undo) \
  case Cmd##name:                                             \
    Call(&verb, e, key);                                      \
    break;
    MEMO_COMMANDS(MEMO_COMMAND_CASE)
#undef MEMO_COMMAND_CASE
    default:
      break;  // numbers without a row
  }
}
