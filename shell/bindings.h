// The exit bindings both programs add to the memo key table.
#pragma once

#include "platform/keyboard.h"

// Key codes the exit bindings name. The table matches a character key by
// its character alone, so a control key is given without its scan code.
constexpr KeyCode KeyF1 = KeyOf(Scan::F1, 0), KeyF2 = KeyOf(Scan::F2, 0),
                  KeyCtrlF2 = KeyOf(Scan::CtrlF2, 0), KeyAltF2 = KeyOf(Scan::AltF2, 0);
constexpr KeyCode CtrlKey(char letter) {
  return KeyOf(0, static_cast<uint8_t>(letter & 0x1F));
}

// Binds, in this order: Ctrl-K Ctrl-S and F2 to save, Ctrl-K Ctrl-X and
// Ctrl-F2 to save and leave, Ctrl-K Ctrl-Q and Alt-F2 to abandon, and F1 to
// the program's own help. Results are ignored, as the table always has room.
void AddExitBindings();
