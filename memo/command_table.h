// The memo editor's commands, one row each, and what the engine derives from
// the rows: the Cmd numbers, their names, the read-only set, the undo kinds.
// RunCommand (commands.cpp) calls each row's verb.
#pragma once

#include <cstdint>

// What read-only mode does with a command.
enum class ReadOnlyRule : uint8_t {
  Runs,        // movement, scrolling, help, the exit commands
  Suppressed,  // a default member of MemoReadOnlyCommands, which programs may change
  Refused,     // dropped in read-only mode whatever that set holds
};

// How a command takes part in the undo record.
enum class UndoKind : uint8_t {
  Change,  // may change the text: its whole effect is one change
  Typing,  // a typed character: joins the run typed before it on its line
  View,    // moves or switches modes: recorded only if the text store changes bytes
  Replay,  // undo and redo, which play the record back themselves
};

// Rows in the order of their numbers. The verb is a function of commands.cpp
// or of the module it belongs to, taking (EditSession&) or (EditSession&,
// KeyCode key); EndsLoop marks the exit commands, which the programs act on,
// and Nothing the rows the loop never carries out itself. Numbers without a
// row do nothing; exit numbers 35..54 without one still end the loop.
// clang-format off
#define MEMO_COMMANDS(X) \
  /* number, name,      verb,             read-only,  undo */ \
  X( 0, None,           Nothing,          Runs,       View)   \
  X( 1, Char,           TypeChar,         Suppressed, Typing) \
  X( 2, CtrlChar,       Nothing,          Suppressed, Change) /* the loop makes it a CmdChar */ \
  X( 3, NewLine,        NewLine,          Suppressed, Change) \
  X( 4, Quit,           EndsLoop,         Runs,       View)   \
  X( 5, RestoreLine,    RestoreLine,      Suppressed, Change) \
  X( 6, LineStart,      ToLineStart,      Runs,       View)   \
  X( 7, LineEnd,        ToLineEnd,        Runs,       View)   \
  X( 8, Left,           CursorLeft,       Runs,       View)   \
  X( 9, Right,          CursorRight,      Runs,       View)   \
  X(10, Up,             LineUp,           Runs,       View)   \
  X(11, Down,           LineDown,         Runs,       View)   \
  X(12, ScrollUp,       ScrollUpCmd,      Runs,       View)   \
  X(13, ScrollDown,     ScrollDownCmd,    Runs,       View)   \
  X(14, PageUp,         PageUp,           Runs,       View)   \
  X(15, PageDown,       PageDown,         Runs,       View)   \
  X(16, WindowTop,      ToWindowTop,      Runs,       View)   \
  X(17, WindowBottom,   ToWindowBottom,   Runs,       View)   \
  X(18, TextTop,        GoToTop,          Runs,       View)   \
  X(19, TextEnd,        TextEnd,          Runs,       View)   \
  X(20, WordLeft,       WordLeft,         Runs,       View)   \
  X(21, WordRight,      WordRight,        Runs,       View)   \
  X(22, DeleteLeft,     DeleteLeft,       Suppressed, Change) \
  X(23, DeleteChar,     DeleteChar,       Suppressed, Change) \
  X(24, DeleteToEnd,    DeleteToEnd,      Suppressed, Change) \
  X(25, DeleteLine,     DeleteLine,       Suppressed, Change) \
  X(26, DeleteWord,     DeleteWordOrJoin, Suppressed, Change) \
  X(27, Tab,            Tab,              Suppressed, Change) \
  X(28, InsertToggle,   ToggleInsert,     Suppressed, View)   \
  X(29, IndentToggle,   ToggleIndent,     Suppressed, View)   \
  X(30, WrapToggle,     ToggleWrap,       Suppressed, View)   \
  X(31, Reformat,       Reformat,         Suppressed, Change) \
  X(32, ReformatAll,    ReformatText,     Suppressed, Change) \
  X(33, Help,           Help,             Runs,       View)   \
  X(34, Mouse,          Nothing,          Runs,       View)   \
  X(35, Save,           EndsLoop,         Runs,       View)   \
  X(36, SaveExit,       EndsLoop,         Runs,       View)   \
  X(37, Abandon,        EndsLoop,         Runs,       View)   \
  X(44, ShowHelp,       EndsLoop,         Runs,       View)   \
  X(45, Find,           EndsLoop,         Runs,       View)   \
  X(46, FindNext,       EndsLoop,         Runs,       View)   \
  X(47, BlockToClipboard, EndsLoop,       Runs,       View)   \
  X(48, Replace,        EndsLoop,         Runs,       View)   \
  X(50, GoToLine,       EndsLoop,         Runs,       View)   /* bound by the programs */ \
  X(51, CheckLines,     EndsLoop,         Runs,       View)   /* bound by autoedit */ \
  X(55, Undo,           UndoChange,       Refused,    Replay) \
  X(56, Redo,           RedoChange,       Refused,    Replay) \
  X(57, Paste,          PasteText,        Runs,       Change) /* a whole paste (KeyPaste), bound by the programs */ \
  X(58, BlockBegin,     MarkBlockBegin,   Runs,       View)   \
  X(59, BlockEnd,       MarkBlockEnd,     Runs,       View)   \
  X(60, BlockLine,      MarkBlockLine,    Runs,       View)   \
  X(61, BlockHide,      HideBlock,        Runs,       View)   \
  X(62, BlockCopy,      CopyBlock,        Refused,    Change) \
  X(63, BlockMove,      MoveBlock,        Refused,    Change) \
  X(64, BlockDelete,    DeleteBlock,      Refused,    Change) \
  X(65, ToBlockBegin,   ToBlockBegin,     Runs,       View)   \
  X(66, ToBlockEnd,     ToBlockEnd,       Runs,       View)
// clang-format on

#define MEMO_COMMAND_ENUMERATOR(number, name, verb, readOnly, undo) Cmd##name = number,
enum Cmd : uint8_t { MEMO_COMMANDS(MEMO_COMMAND_ENUMERATOR) };
#undef MEMO_COMMAND_ENUMERATOR

constexpr uint8_t CmdFirstExit = 35, CmdLastExit = 54;
constexpr bool IsExitCommand(uint8_t c) {
  return c == CmdQuit || (c >= CmdFirstExit && c <= CmdLastExit);
}

// What the rows say of every number 0..255.
struct CommandFacts {
  const char* Name;  // nullptr for a number without a row
  ReadOnlyRule ReadOnly;
  UndoKind Undo;
};
struct CommandFactTable {
  CommandFacts Of[256];
  bool Ascending;  // every row's number above the one before: no number twice
};

constexpr CommandFactTable MakeCommandFacts() {
  CommandFactTable t{};
  for (int c = 0; c < 256; ++c) {
    t.Of[c] = {nullptr, ReadOnlyRule::Runs, IsExitCommand(c) ? UndoKind::View : UndoKind::Change};
  }
  t.Ascending = true;
  int last = -1;
#define MEMO_COMMAND_FACTS(number, name, verb, readOnly, undo) \
  t.Ascending = t.Ascending && number > last;                  \
  last = number;                                               \
  t.Of[number] = {"Cmd" #name, ReadOnlyRule::readOnly, UndoKind::undo};
  MEMO_COMMANDS(MEMO_COMMAND_FACTS)
#undef MEMO_COMMAND_FACTS
  return t;
}
inline constexpr CommandFactTable CommandTable = MakeCommandFacts();

static_assert(CommandTable.Ascending, "command rows out of order or a number given twice");

// The kind of a command the loop carries out; typed is false for a
// character that came through Ctrl-P, which is a change of its own.
constexpr UndoKind UndoKindOf(Cmd cmd, bool typed) {
  const UndoKind k = CommandTable.Of[cmd].Undo;
  return k == UndoKind::Typing && !typed ? UndoKind::Change : k;
}

constexpr bool CheckExitRows() {
  for (int c = 0; c < 256; ++c) {
    const CommandFacts& f = CommandTable.Of[c];
    if (IsExitCommand(c) && (f.ReadOnly != ReadOnlyRule::Runs || f.Undo != UndoKind::View)) {
      return false;
    }
  }
  return true;
}
static_assert(CheckExitRows(), "exit commands stay available read-only and only move");

constexpr bool OnlyCharTypes() {
  for (int c = 0; c < 256; ++c) {
    if ((CommandTable.Of[c].Undo == UndoKind::Typing) != (c == CmdChar)) return false;
  }
  return true;
}
static_assert(OnlyCharTypes(), "only CmdChar joins a typing run");
