// The routines both programs share: start-up and loading, the editing loop
// and the normal end. Each program supplies a profile (session.h).
#pragma once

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
