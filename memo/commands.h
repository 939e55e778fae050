// The commands' verbs, for the edit loop.
#pragma once

#include <cstdint>

#include "memo/command_table.h"
#include "memo/textstore.h"
#include "platform/keyboard/keyboard.h"

// Carries out one command that does not end the loop: its row's verb; key
// is the keystroke read for it, whose low byte CmdChar types. Numbers
// without a row do nothing.
void RunCommand(EditSession& e, Cmd cmd, KeyCode key);
