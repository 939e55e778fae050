// The one door to the terminal descriptions: loads one and hands out its
// strings, numbers and flags, and evaluates parametrised strings. Only
// terminfo.cpp includes <term.h>; everything else receives strings.
#pragma once

// Loads the description of terminal type name for output on fd (-1: none),
// in place of any loaded before. False when the type is unknown; nothing is
// printed.
bool TerminfoLoad(const char* name, int fd);

// Frees the loaded description: the strings handed out from it are gone.
void TerminfoUnload();

// A string capability of the loaded description; nullptr where it has none.
// The text is the description's own and lasts while it is loaded.
const char* TerminfoString(const char* name);

// The same with any padding ($<5>) taken out, for strings sent as they are:
// emulators need no delays.
const char* TerminfoUnpadded(const char* name);

// A numeric capability; negative where the description has none.
int TerminfoNumber(const char* name);

// A boolean capability; false where the description has none.
bool TerminfoFlag(const char* name);

// The parametrised string cap (not nullptr) evaluated for (a, b); nullptr
// when it cannot be. The text lasts until the next call.
const char* TerminfoParam(const char* cap, int a, int b);

// The parametrised string cap (not nullptr) evaluated for two strings, as
// the clipboard's Ms takes them; nullptr when it cannot be. The text lasts
// until the next call.
const char* TerminfoParamText(const char* cap, const char* a, const char* b);
