// A program's whole process over the real terminal: what each main runs.
#pragma once

#include "shell/shell.h"

// Takes the terminal, starts the memo editor, runs the program with its
// profile and gives the terminal back. The exit code of RunShell, or 1 when
// the terminal could not be taken (its message is then on standard error).
int RunProgram(const ShellProfile& profile);
