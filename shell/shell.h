// The routines both programs share: start-up and loading, the editing loop
// and the normal end. Each program supplies a profile (session.h).
#pragma once

#include <cstddef>

#include "platform/keyboard/keyboard.h"
#include "shell/session.h"

// Puts the record back to its start value: no profile, no editor, no
// start notes.
void ResetShell();

// The whole program after the terminal and the memo start-up: start-up and
// loading, the editing loop with the profile's save (asked first when the
// file changed on disk), quit question and help, and the closing message. Returns the exit code: 0
// after a normal end, 1 after a failed load, after quitting with a failed save not made good, or
// without memory for the help window.
int RunShell(const ShellProfile& profile);

// Keys typed while the terminal is too small for the screen: a question or
// message outside the editor takes every key; the editor takes only its
// ways out (Esc, Alt-F2, Ctrl-K Ctrl-Q, Ctrl-F2, Ctrl-K Ctrl-X, Ctrl-Break),
// which then leave as at any size.
HeldKeys JudgeKeysWhileTooSmall(const KeyCode* keys, size_t n);
