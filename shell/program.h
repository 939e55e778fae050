// A program's whole process: its command line, then its run over the real
// terminal. What each main runs.
#pragma once

#include <string_view>

#include "shell/shell.h"

// What a program says of itself on its command line.
struct ProgramAbout {
  std::string_view Name;   // printed by --version, before the version
  std::string_view Usage;  // printed by --help
};

// With --help or --version (the first of them given) prints the usage, or
// the name and version, on standard output and gives 0 (1 when it could not
// be written), the terminal untouched. Otherwise takes the terminal, starts
// the memo editor, runs the program with its profile and gives the terminal
// back: the exit code of RunShell, or 1 when the terminal could not be taken
// (its message is then on standard error). Other arguments are ignored, with
// one line on standard error that says so before the terminal is taken.
int RunProgram(const ShellProfile& profile, const ProgramAbout& about, int argc, char** argv);
