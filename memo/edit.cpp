// The edit loop: one pass per command, from the script or the keyboard.
#include "memo/edit.h"

#include "memo/commands.h"
#include "memo/draw.h"
#include "memo/keys.h"
#include "memo/marks.h"
#include "memo/textstore.h"
#include "memo/undo.h"
#include "memo/view.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"

#ifdef MEMO_COMMAND_CHECK
MemoCommandObserver MemoAfterCommand = nullptr;
#endif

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

// The next command: from the script while it has bytes, else the keyboard.
Cmd NextCommand(Loop& l) {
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
    const Cmd cmd = ReadCommandFrom(MemoKeyTable, MemoMoreKeys, MemoReadKey, l.LastKey);
    AwaitingCommand = false;
    return cmd;
  }
  ++l.ScriptIndex;
  if (b == 1) {
    l.LiteralMode = true;
    return CmdNone;
  }
  return static_cast<Cmd>(b);
}

// Turns the command into what the pass carries out: read-only suppression,
// script characters that are really commands, and the literal character.
Cmd FilterCommand(Loop& l, Cmd cmd) {
  const MemoState& s = *l.E.State;
  // Refused commands (undo, redo) change the text too; the set itself keeps
  // its fixed members.
  if (s.ReadOnly &&
      (MemoReadOnlyCommands.Has(cmd) || CommandTable.Of[cmd].ReadOnly == ReadOnlyRule::Refused)) {
    return CmdNone;
  }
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

// Test and fuzz builds check the state after every command; shipped builds
// have neither the call nor the hook.
void AfterCommand([[maybe_unused]] const EditSession& e, [[maybe_unused]] Cmd cmd) {
#ifdef MEMO_COMMAND_CHECK
  if (MemoAfterCommand) MemoAfterCommand(*e.State, e, cmd);
#endif
}

// A window that lost rows keeps the cursor's line: on its bottom row when
// it fell below.
void KeepCurrentLineInWindow(EditSession& e) {
  MemoState& s = *e.State;
  if (s.CurLine <= s.TopLine + WindowHeight(s) - 1) return;
  s.TopLine = static_cast<int16_t>(s.CurLine - WindowHeight(s) + 1);
  s.TopPos = LineStart(e, s.TopLine);
}

void Relayout(EditSession& e) {
  KeepCurrentLineInWindow(e);
  e.RedrawAll = true;
  RefreshView(e);
  ShowStatus(e);
}

// The entry steps once the screen's cursor and Ctrl-Break setting are
// kept: the cursor shape that goes with insert mode, the lookup cache
// afresh, the current line fetched and the line limit checked.
void Enter(EditSession& e, bool readOnly) {
  MemoState& state = *e.State;
  SetCheckBreak(false);
  state.InsertMode = !state.InsertMode;
  ToggleInsert(e);
  state.SeekLine = 1;
  state.SeekPos = 1;
  e.TextChanged = state.Modified;
  state.ReadOnly = readOnly;
  {
    // A find or replace between calls may leave the cursor on a line with
    // trailing blanks: their drop joins the change before it, as a line's
    // does when the cursor reaches it, and forgets no history.
    const UndoStep step(e, UndoKind::View);
    FetchLine(e, state.CurLine, LineLimit::MaxLineLen);
  }
  e.RedrawAll = true;
  CheckLineLimit(e);
}

}  // namespace

void ResetEditLoop() {
  Active = nullptr;
  AwaitingCommand = false;
  RelayoutDue = false;
#ifdef MEMO_COMMAND_CHECK
  MemoAfterCommand = nullptr;
#endif
}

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

Cmd MemoEdit(MemoState& state, bool readOnly, const uint8_t* script) {
  static const uint8_t kEmptyScript[1] = {0};
  Loop l{};
  EditSession& e = l.E;
  e.State = &state;
  l.Script = script ? script : kEmptyScript;
  Active = &e;

  const uint8_t cursorCol = CursorCol(), cursorRow = CursorRow();
  const CursorShape cursorShape = GetCursorShape();
  const bool checkBreak = GetCheckBreak();
  Enter(e, readOnly);

  Cmd cmd = CmdNone;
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
    const Cmd read = NextCommand(l);
    cmd = FilterCommand(l, read);
    if (IsExitCommand(cmd)) {
      {
        const UndoStep step(e, UndoKind::View);
        StoreLine(e, Blanks::Drop);
      }
      AfterCommand(e, cmd);
      break;
    }
    {
      const UndoStep step(e, UndoKindOf(cmd, read == CmdChar));
      RunCommand(e, cmd, l.LastKey);
      FollowLineEdits(e);
    }
    AfterCommand(e, cmd);
  }

  // Between calls the marks are positions of the stored text.
  SettleMarks(e);
  DrawWindow(e);
  Active = nullptr;
  SetCheckBreak(checkBreak);
  SetCursorShape(cursorShape);
  SetCursorPos(cursorCol, cursorRow);
  return cmd;
}
