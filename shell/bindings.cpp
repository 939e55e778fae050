#include "shell/bindings.h"

#include "memo/keys.h"

namespace {

struct ExitBinding {
  uint8_t Command;
  uint8_t NumKeys;
  KeyCode Key1, Key2;
};
constexpr ExitBinding ExitBindings[] = {
    {CmdSave, 2, 0x000B, 0x0013},      // Ctrl-K Ctrl-S
    {CmdSave, 1, 0x3C00, 0},           // F2
    {CmdSaveExit, 2, 0x000B, 0x0018},  // Ctrl-K Ctrl-X
    {CmdSaveExit, 1, 0x5F00, 0},       // Ctrl-F2
    {CmdAbandon, 2, 0x000B, 0x0011},   // Ctrl-K Ctrl-Q
    {CmdAbandon, 1, 0x6900, 0},        // Alt-F2
    {CmdShowHelp, 1, 0x3B00, 0},       // F1: the program's help, not the editor's
};

}  // namespace

void AddExitBindings() {
  for (const ExitBinding& b : ExitBindings) MemoBindKey(b.Command, b.NumKeys, b.Key1, b.Key2);
}
