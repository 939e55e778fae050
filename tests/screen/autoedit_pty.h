// Shared pieces of the programs' screen tests: where the binaries are, the
// PC attribute of a terminal cell, running as an unprivileged user, and
// writing the terminal screen out as a picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/support/frame_check.h"

// The path of the built program, "autoedit" or "resultview".
std::string BuiltProgram(const char* name);

// The options for running a program in a directory holding files.
PtyOptions ProgramOptions(const char* name, std::vector<FixtureFile> files,
                          const char* term = "xterm-256color");

// Runs the program through a wrapper that makes the fixture files read-only
// and, when the tests run as root, drops to user and group 65534 first, so
// that the file permissions really deny writing.
PtyOptions ReadOnlyOptions(const char* name, std::vector<FixtureFile> files);

// The same wrapper with any shell command as the set-up, run in the
// program's directory (as root, when the tests run as root) before the
// program starts; a failing set-up ends the run with exit code 97.
PtyOptions UnprivilegedOptions(const char* name, std::vector<FixtureFile> files,
                               const std::string& setup);

// The cell's colours as a PC attribute byte (background << 4 | foreground).
int AttrAt(const PtyProgram& p, int row, int col);

// The terminal's cells, for PopupFaults; a colour outside the PC's 16 makes
// the attribute -1.
CellReader TerminalCells(const PtyProgram& p);

// Columns of a row whose attribute is not attr, as text; "" when none.
std::string ColumnsNotIn(const PtyProgram& p, int row, int from, int to, int attr);

// The whole screen, characters and colours, for before/after comparisons.
std::vector<std::string> ScreenDump(const PtyProgram& p);

// When WRITE_SCREENSHOTS names a directory, writes the screen there as
// <name>.svg in the PC colours; returns false only when writing failed.
bool WriteScreenshot(const PtyProgram& p, const std::string& name);

// Waits until the program's first screen is complete (its legend is shown).
bool WaitForLegend(PtyProgram& p, int col, const char* legend);
