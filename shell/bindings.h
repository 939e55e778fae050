// The bindings the programs add to the memo key table.
#pragma once

#include "platform/keyboard/keyboard.h"

// A control key as the exit bindings name it. The table matches a character
// key by its character alone, so it is given without its scan code.
constexpr KeyCode CtrlKey(char letter) {
  return KeyOf(0, static_cast<uint8_t>(letter & 0x1F));
}

// Binds, in this order: Ctrl-K Ctrl-S and F2 to save, Ctrl-K Ctrl-X and
// Ctrl-F2 to save and leave, Ctrl-K Ctrl-Q and Alt-F2 to abandon, F1 to the
// program's own help, Ctrl-Q Ctrl-F to find, Ctrl-L to find again and
// Ctrl-Q Ctrl-I to go to a line. All
// end MemoEdit so that the program carries them out. Results are ignored, as
// the table always has room.
void AddExitBindings();

// Binds Ctrl-U to undo and Ctrl-K Ctrl-U to redo, for a program that edits.
// Neither key has a default binding, so both come in as new entries.
void AddUndoBindings();

// Binds the block's marking keys (Ctrl-K B, K, L, H, Ctrl-Q B, K) and
// Ctrl-K W, which sends the block to the terminal's clipboard; for a program
// that edits (edits), also Ctrl-K C, V and Y, which copy, move and delete the
// block, and Ctrl-Q Ctrl-A, replace. They go where MemoBindMoreKey finds
// room, after the exit and undo bindings.
void AddBlockBindings(bool edits);

// Binds Ctrl-Q Ctrl-N to the program's check of its lines, for a program
// that has one.
void AddLineCheckBinding();
