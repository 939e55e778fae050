// The edit loop: runs one editor until an exit command and returns it.
#pragma once

#include <cstdint>

#include "memo/command_table.h"
#include "memo/state.h"

// Script: command bytes read one per pass (see the docs); a first byte 0
// hands every command to the keyboard. Returns CmdQuit or 35..54.
Cmd MemoEdit(MemoState& state, bool readOnly, const uint8_t* script);

// The session of the MemoEdit call now running, or nullptr between calls.
struct EditSession* MemoActiveSession();

// The state's window corners have changed (the screen was resized). While
// MemoEdit waits for a command, the window is drawn again at once with the
// cursor's line kept in it (on the bottom row when it fell below) and the
// status hook called; at other times during a call, at the start of the next
// pass. Between calls the window is drawn at once from the stored text, the
// screen cursor left where it was.
void MemoWindowChanged(MemoState& state);

// Forgets the loop's own state (the running call, a pending relayout), as
// after a call that never returned; part of MemoResetSettings.
void ResetEditLoop();

#ifdef MEMO_COMMAND_CHECK
// In test and fuzz builds only (the memo_checked loop): called after
// every command the loop carries out; MemoResetSettings clears it.
using MemoCommandObserver = void (*)(const MemoState& state, const struct EditSession& session,
                                     uint8_t command);
extern MemoCommandObserver MemoAfterCommand;
#endif
