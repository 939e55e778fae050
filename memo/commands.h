// The commands' verbs, for the edit loop.
#pragma once

#include <cstdint>

#include "memo/textstore.h"
#include "platform/keyboard.h"

// Carries out one command that does not end the loop; key is the keystroke
// read for it, whose low byte CmdChar types. Numbers without a verb do
// nothing.
void RunCommand(EditSession& e, uint8_t cmd, KeyCode key);
