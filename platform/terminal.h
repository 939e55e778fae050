// The real terminal: starts curses over the user's terminal, installs the key
// back end that decodes terminal input into PC key codes, and shows the
// screen model on every flush. Nothing else in the system includes curses.
#pragma once

// Checks the environment (standard input and output terminals, TERM set,
// known, with cursor addressing), starts curses and sizes the screen model to
// the terminal. On failure prints one line naming the problem on standard
// error and returns false without touching the screen.
bool TerminalStart();

// Shows the last screen, restores the user's terminal modes and cursor and
// leaves the screen as it stands (no clearing, no alternate screen). Safe to
// call more than once; also run at exit on every path.
void TerminalStop();
