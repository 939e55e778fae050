// The edit loop: runs one editor until an exit command and returns it.
#pragma once

#include <cstdint>

#include "memo/state.h"

// Script: command bytes read one per pass (see the docs); a first byte 0
// hands every command to the keyboard. Returns CmdQuit or 35..54.
uint8_t MemoEdit(MemoState& state, bool readOnly, const uint8_t* script);

// Test hook: called after every command the loop carries out.
using MemoCommandObserver = void (*)(const MemoState& state, const struct EditSession& session,
                                     uint8_t command);
extern MemoCommandObserver MemoAfterCommand;
