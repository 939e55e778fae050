// The Auto File editor: edits "Input.dat", saves it with a backup, asks
// before throwing changes away.
#pragma once

#include "shell/shell.h"

// The editor's profile for the shared shell.
extern const ShellProfile AutoEditProfile;

// RunShell with the editor's profile: the whole program after the terminal
// and the memo start-up; returns its exit code.
int RunAutoEdit();
