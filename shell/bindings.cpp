// The programs' bindings as data: the exit bindings and the paste's, shared
// by both programs and the fuzz driver, and the editor's undo keys.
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

}  // namespace

void AddExitBindings() {
  for (const Binding& b : ExitBindings) MemoBindKey(b.Command, b.NumKeys, b.Key1, b.Key2);
}

void AddLineCheckBinding() {
  MemoBindKey(CmdCheckLines, 2, CtrlKey('Q'), CtrlKey('N'));  // Ctrl-Q Ctrl-N
}

void AddUndoBindings() {
  for (const Binding& b : UndoBindings) MemoBindKey(b.Command, b.NumKeys, b.Key1, b.Key2);
}
