// The programs' help window and the out-of-memory end it alone can reach.
#pragma once

// Writes the profile's help lines at the top-left of the current
// text-output window.
void WriteHelpText();

// Pops up the help window, waits for one key and closes it, leaving every
// cell as it was. False when the window could not be made: OutOfMemory has
// then run and the program must end with 1.
bool ShowHelp();

// Clears the screen in the normal attribute and writes "Insufficient Memory".
void OutOfMemory();
