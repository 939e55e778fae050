// The edit loop: one pass per command, from the script or the keyboard, with
// the commands' verbs.
#include "memo/edit.h"

#include "memo/draw.h"
#include "memo/keys.h"
#include "memo/textstore.h"
#include "memo/wrap.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

MemoCommandObserver MemoAfterCommand = nullptr;

namespace {

EditSession* Active = nullptr;  // the running call's session
bool AwaitingCommand = false;   // it is reading the keys of the next command
bool RelayoutDue = false;       // the window changed while it was busy

// What the loop keeps for itself for the length of one call.
struct Loop {
  EditSession E;
  const uint8_t* Script;  // command bytes; 0 hands over to the keyboard
  size_t ScriptIndex;     // 0-based read position
  bool LiteralMode;       // script bytes are typed as characters
  KeyCode LastKey;        // the last keystroke read; CmdChar types its low byte
};

int Height(const MemoState& s) {
  return s.WinBottom - s.WinTop + 1;
}
int Len(const EditSession& e) {
  return e.LineBuf.Len();
}

// Column behind the last character, held to the width of a column number.
uint8_t EndCol(const EditSession& e) {
  const int c = Len(e) + 1;
  return static_cast<uint8_t>(c > 255 ? 255 : c);
}

int16_t ClampLine(const MemoState& s, int line) {
  if (line < 1) return 1;
  return static_cast<int16_t>(line > s.LineCount ? s.LineCount : line);
}

void GoTo(EditSession& e, int line) {
  GoToLine(e, ClampLine(*e.State, line), true);
}

void TypeChar(EditSession& e, uint8_t ch) {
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
    WrapLine(e, true);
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
    StoreLine(e, true);
    if (s.CurCol > Len(e)) s.CurCol = EndCol(e);
    SplitLine(e, s.CurLine, s.CurCol);
    // LineBuf still holds the line as it stood before the break; were it to
    // differ from SavedLine once trimmed (the stored line was held only in
    // part), leaving the line would store it over the shortened line.
    if (e.SplitDone) FetchLine(e, s.CurLine, true);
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
  int stop = t * ((col - 1) / t + 1) + 1;
  if (stop > MemoMaxLineLen + 1) stop = MemoMaxLineLen + 1;
  if (!s.InsertMode || col > len) {
    s.CurCol = static_cast<uint8_t>(stop);
    return;
  }
  const int n = stop - col;
  if (!RoomFor(e, n)) return;
  if ((len + n < s.Margin || len > s.Margin) && len + n <= 255) {
    InsertChars(e.LineBuf, static_cast<uint8_t>(col), Blank, static_cast<uint8_t>(n));
    s.CurCol = static_cast<uint8_t>(stop);
  }
}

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
    ++col;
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
  StoreLine(e, true);
  if (JoinFormsLineEnd(e, s.CurLine)) return;
  GoTo(e, s.CurLine - 1);
  s.CurCol = EndCol(e);
  JoinWithPrevious(e, static_cast<int16_t>(s.CurLine + 1));
  FetchLine(e, s.CurLine, true);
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
    StoreLine(e, true);
    return;
  }
  RemoveLine(e, s.CurLine);
  FetchLine(e, s.CurLine, true);
  e.RedrawAll = true;
}

void ScrollUpCmd(EditSession& e) {
  MemoState& s = *e.State;
  if (s.TopLine <= 1) return;
  ScrollBy(e, -1);
  const int bottom = s.TopLine + Height(s) - 1;
  if (s.CurLine > bottom) GoTo(e, bottom);
}

void ScrollDownCmd(EditSession& e) {
  MemoState& s = *e.State;
  if (s.TopLine >= s.LineCount) return;
  if (s.CurLine == s.TopLine) StoreLine(e, true);
  ScrollBy(e, 1);
  if (s.CurLine < s.TopLine) GoTo(e, s.TopLine);
}

void PageUp(EditSession& e) {
  MemoState& s = *e.State;
  const int h = Height(s);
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
  const int h = Height(s);
  if (s.LineCount <= h && s.ReadOnly) return;
  if (s.TopLine >= s.LineCount) return;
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
  const int h = Height(s);
  if (s.CurLine < s.LineCount - (h - 1)) SetTopLine(e, ClampLine(s, s.LineCount - (h - 1)));
  GoTo(e, s.LineCount);
  s.CurCol = EndCol(e);
  e.RestoreCol = s.CurCol;
}

// Carries out one command that does not end the loop.
void RunCommand(Loop& l, uint8_t cmd) {
  EditSession& e = l.E;
  MemoState& s = *e.State;
  switch (cmd) {
    case CmdChar:
      TypeChar(e, KeyChar(l.LastKey));
      break;
    case CmdNewLine:
      NewLine(e);
      break;
    case CmdRestoreLine:
      e.LineBuf = e.SavedLine;
      s.CurCol = e.RestoreCol;
      break;
    case CmdLineStart:
      s.CurCol = 1;
      break;
    case CmdLineEnd:
      s.CurCol = EndCol(e);
      break;
    case CmdLeft:
      if (s.CurCol > 1) --s.CurCol;
      break;
    case CmdRight:
      if (s.CurCol < 255) ++s.CurCol;
      break;
    case CmdUp:
      if (s.CurLine > 1) GoTo(e, s.CurLine - 1);
      break;
    case CmdDown:
      if (s.CurLine < s.LineCount) GoTo(e, s.CurLine + 1);
      break;
    case CmdScrollUp:
      ScrollUpCmd(e);
      break;
    case CmdScrollDown:
      ScrollDownCmd(e);
      break;
    case CmdPageUp:
      PageUp(e);
      break;
    case CmdPageDown:
      PageDown(e);
      break;
    case CmdWindowTop:
      GoTo(e, s.TopLine);
      break;
    case CmdWindowBottom:
      GoTo(e, s.TopLine + Height(s) - 1);
      break;
    case CmdTextTop:
      GoToTop(e);
      break;
    case CmdTextEnd:
      TextEnd(e);
      break;
    case CmdWordLeft:
      WordLeft(e);
      break;
    case CmdWordRight:
      WordRight(e);
      break;
    case CmdDeleteLeft:
      DeleteLeft(e);
      break;
    case CmdDeleteChar:
      DeleteChar(e);
      break;
    case CmdDeleteToEnd:
      if (Len(e) >= s.CurCol) e.LineBuf.SetLen(static_cast<uint8_t>(s.CurCol - 1));
      break;
    case CmdDeleteLine:
      DeleteLine(e);
      break;
    case CmdDeleteWord:
      if (s.CurCol <= Len(e)) {
        DeleteWord(e);
      } else {
        JoinNextLine(e);
      }
      break;
    case CmdTab:
      Tab(e);
      break;
    case CmdInsertToggle:
      ToggleInsert(e);
      break;
    case CmdIndentToggle:
      s.AutoIndent = !s.AutoIndent;
      break;
    case CmdWrapToggle:
      s.WordWrap = !s.WordWrap;
      break;
    case CmdReformat:
      ReformatParagraph(e);
      CheckLineLimit(e);
      break;
    case CmdReformatAll:
      ReformatAll(e);
      CheckLineLimit(e);
      break;
    case CmdHelp:
      if (MemoHelpHook) MemoHelpHook(MemoHelpKind, s, s.HelpIndex);
      break;
    default:
      break;  // CmdNone, CmdMouse and the numbers without a meaning
  }
}

// The next command: from the script while it has bytes, else the keyboard.
uint8_t NextCommand(Loop& l) {
  if (l.LiteralMode) {
    const uint8_t b = l.Script[l.ScriptIndex++];
    if (b == 1) {
      l.LiteralMode = false;
      return CmdNone;
    }
    l.LastKey = static_cast<KeyCode>((l.LastKey & 0xFF00) | b);
    return CmdChar;
  }
  const uint8_t b = l.Script[l.ScriptIndex];
  if (b == 0) {
    AwaitingCommand = true;
    const uint8_t cmd = ReadCommand(MemoKeyTable, MemoReadKey, l.LastKey);
    AwaitingCommand = false;
    return cmd;
  }
  ++l.ScriptIndex;
  if (b == 1) {
    l.LiteralMode = true;
    return CmdNone;
  }
  return b;
}

// Turns the command into what the pass carries out: read-only suppression,
// script characters that are really commands, and the literal character.
uint8_t FilterCommand(Loop& l, uint8_t cmd) {
  const MemoState& s = *l.E.State;
  if (s.ReadOnly && MemoReadOnlyCommands.Has(cmd)) return CmdNone;
  if (cmd == CmdChar) {
    const uint8_t ch = KeyChar(l.LastKey);
    if (ch == CR) return CmdNewLine;
    if (ch == LF || ch == EndOfText) return CmdNone;
  }
  if (cmd == CmdCtrlChar) {
    if (s.CtrlAttr == s.TextAttr) return CmdNone;
    SetCursorShape(CursorShape::Block);
    l.LastKey = MemoReadKey();
    SetCursorShape(s.InsertMode ? CursorShape::Insert : CursorShape::Normal);
    // A 26 inside the text would end it at the next load.
    if (KeyChar(l.LastKey) == EndOfText) return CmdNone;
    return CmdChar;
  }
  return cmd;
}

// The hook sees the text as it will be with the current line stored.
void ShowStatus(EditSession& e) {
  if (!MemoStatusHook) return;
  MemoState& s = *e.State;
  const ScopedValue<uint16_t> eof(s.EofPos, static_cast<uint16_t>(PendingEofPos(e)));
  MemoStatusHook(s);
}

// A window that lost rows keeps the cursor's line: on its bottom row when
// it fell below.
void KeepCurrentLineInWindow(EditSession& e) {
  MemoState& s = *e.State;
  if (s.CurLine <= s.TopLine + Height(s) - 1) return;
  s.TopLine = static_cast<int16_t>(s.CurLine - Height(s) + 1);
  s.TopPos = LineStart(e, s.TopLine);
}

void Relayout(EditSession& e) {
  KeepCurrentLineInWindow(e);
  e.RedrawAll = true;
  RefreshView(e);
  ShowStatus(e);
}

}  // namespace

EditSession* MemoActiveSession() {
  return Active;
}

void MemoWindowChanged(MemoState& state) {
  if (Active != nullptr && Active->State == &state) {
    if (AwaitingCommand) {
      Relayout(*Active);
    } else {
      RelayoutDue = true;
    }
    return;
  }
  // Between calls the current line is stored, so the buffer is the text.
  EditSession e{};
  e.State = &state;
  GetLine(e, state.CurLine, e.LineBuf);
  e.SavedLine = e.LineBuf;
  const uint8_t col = CursorCol(), row = CursorRow();
  Relayout(e);
  SetCursorPos(col, row);
}

uint8_t MemoEdit(MemoState& state, bool readOnly, const uint8_t* script) {
  static const uint8_t kEmptyScript[1] = {0};
  Loop l{};
  EditSession& e = l.E;
  e.State = &state;
  l.Script = script ? script : kEmptyScript;
  Active = &e;

  const uint8_t cursorCol = CursorCol(), cursorRow = CursorRow();
  const CursorShape cursorShape = GetCursorShape();
  const bool checkBreak = GetCheckBreak();
  SetCheckBreak(false);
  state.InsertMode = !state.InsertMode;
  ToggleInsert(e);
  state.SeekLine = 1;
  state.SeekPos = 1;
  e.TextChanged = state.Modified;
  state.ReadOnly = readOnly;
  FetchLine(e, state.CurLine, true);
  e.RedrawAll = true;
  CheckLineLimit(e);

  uint8_t cmd = CmdNone;
  for (;;) {
    e.SplitDone = true;
    if (RelayoutDue) {
      RelayoutDue = false;
      KeepCurrentLineInWindow(e);
      e.RedrawAll = true;
    }
    RefreshView(e);
    TrimLine(e);
    state.Modified = e.TextChanged || !(e.LineBuf == e.SavedLine);
    ShowStatus(e);
    cmd = FilterCommand(l, NextCommand(l));
    if (IsExitCommand(cmd)) {
      StoreLine(e, true);
      if (MemoAfterCommand) MemoAfterCommand(state, e, cmd);
      break;
    }
    RunCommand(l, cmd);
    if (MemoAfterCommand) MemoAfterCommand(state, e, cmd);
  }

  DrawWindow(e);
  Active = nullptr;
  SetCheckBreak(checkBreak);
  SetCursorShape(cursorShape);
  SetCursorPos(cursorCol, cursorRow);
  return cmd;
}
