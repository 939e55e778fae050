// The results viewer: shows "Results.sim" read-only.
#pragma once

#include "shell/shell.h"

// The viewer's profile for the shared shell.
extern const ShellProfile ResultViewProfile;

// RunShell with the viewer's profile: the whole program after the terminal
// and the memo start-up; returns its exit code.
int RunResultView();
