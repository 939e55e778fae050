// The programs' bindings as data: the exit bindings and the paste's, shared
// by both programs and the fuzz driver, the editor's undo keys and the
// block's keys.
#include "shell/bindings.h"

#include "memo/keys.h"

namespace {

struct Binding {
  uint8_t Command;
  uint8_t NumKeys;
  KeyCode Key1, Key2;
};
constexpr Binding ExitBindings[] = {
    {CmdSave, 2, CtrlKey('K'), CtrlKey('S')},      // Ctrl-K Ctrl-S
    {CmdSave, 1, KeyF2, 0},                        // F2
    {CmdSaveExit, 2, CtrlKey('K'), CtrlKey('X')},  // Ctrl-K Ctrl-X
    {CmdSaveExit, 1, KeyCtrlF2, 0},                // Ctrl-F2
    {CmdAbandon, 2, CtrlKey('K'), CtrlKey('Q')},   // Ctrl-K Ctrl-Q
    {CmdAbandon, 1, KeyAltF2, 0},                  // Alt-F2
    {CmdShowHelp, 1, KeyF1, 0},                    // F1: the program's help, not the editor's
    {CmdFind, 2, CtrlKey('Q'), CtrlKey('F')},      // Ctrl-Q Ctrl-F
    {CmdFindNext, 1, CtrlKey('L'), 0},             // Ctrl-L
    {CmdGoToLine, 2, CtrlKey('Q'), CtrlKey('I')},  // Ctrl-Q Ctrl-I
    {CmdPaste, 1, KeyPaste, 0},                    // a whole paste from the terminal
};
constexpr Binding UndoBindings[] = {
    {CmdUndo, 1, CtrlKey('U'), 0},             // Ctrl-U
    {CmdRedo, 2, CtrlKey('K'), CtrlKey('U')},  // Ctrl-K Ctrl-U
};

// Ctrl-K and Ctrl-Q followed by a letter: the second key is matched folded,
// so the letter and its control key both reach these.
constexpr Binding MarkBindings[] = {
    {CmdBlockBegin, 2, CtrlKey('K'), CtrlKey('B')},        // Ctrl-K B
    {CmdBlockEnd, 2, CtrlKey('K'), CtrlKey('K')},          // Ctrl-K K
    {CmdBlockLine, 2, CtrlKey('K'), CtrlKey('L')},         // Ctrl-K L
    {CmdBlockHide, 2, CtrlKey('K'), CtrlKey('H')},         // Ctrl-K H
    {CmdToBlockBegin, 2, CtrlKey('Q'), CtrlKey('B')},      // Ctrl-Q B
    {CmdToBlockEnd, 2, CtrlKey('Q'), CtrlKey('K')},        // Ctrl-Q K
    {CmdBlockToClipboard, 2, CtrlKey('K'), CtrlKey('W')},  // Ctrl-K W
};
constexpr Binding BlockEditBindings[] = {
    {CmdBlockCopy, 2, CtrlKey('K'), CtrlKey('C')},    // Ctrl-K C
    {CmdBlockMove, 2, CtrlKey('K'), CtrlKey('V')},    // Ctrl-K V
    {CmdBlockDelete, 2, CtrlKey('K'), CtrlKey('Y')},  // Ctrl-K Y
    {CmdReplace, 2, CtrlKey('Q'), CtrlKey('A')},      // Ctrl-Q Ctrl-A
};

}  // namespace

void AddBlockBindings(bool edits) {
  for (const Binding& b : MarkBindings) MemoBindMoreKey(b.Command, b.NumKeys, b.Key1, b.Key2);
  if (!edits) return;
  for (const Binding& b : BlockEditBindings) MemoBindMoreKey(b.Command, b.NumKeys, b.Key1, b.Key2);
}

void AddExitBindings() {
  for (const Binding& b : ExitBindings) MemoBindKey(b.Command, b.NumKeys, b.Key1, b.Key2);
}

void AddLineCheckBinding() {
  MemoBindKey(CmdCheckLines, 2, CtrlKey('Q'), CtrlKey('N'));  // Ctrl-Q Ctrl-N
}

void AddUndoBindings() {
  for (const Binding& b : UndoBindings) MemoBindKey(b.Command, b.NumKeys, b.Key1, b.Key2);
}
