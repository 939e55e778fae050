// The real terminal: takes over the user's terminal from its terminfo
// description, installs the key back end that decodes terminal input into PC
// key codes, and shows the screen model on every flush. Nothing else in the
// system touches the terminal.
#pragma once

#include "platform/present/present.h"

// Checks the environment (standard input and output terminals, TERM set,
// known, with cursor addressing), sets raw modes, turns on bracketed paste
// and xterm's meta-sends-escape where the terminal has them, and sizes the
// screen model to the terminal. On failure prints one line naming the
// problem on standard error and returns false without touching the screen.
//
// From then on the key wait acts on signals (terminal/signals.cpp lists
// them). SIGHUP (or input that ends, or output nobody reads) and every other
// terminating signal, the crash signals sent by another process included,
// restore the terminal (once it has hung up only its modes: nothing more is
// written to it), run the terminate handler and end the process by that
// signal; SIGPIPE and SIGXFSZ are ignored. SIGTSTP gives the
// user's modes back and stops; SIGCONT repaints the whole screen. SIGWINCH
// resizes the model to the terminal (up to 255 x 255) and runs the resize
// handler; a terminal below the minimum screen shows a notice instead (the
// sizes, or the program's line: SetScreenNotice), hands the keys typed
// meanwhile to the program's judge (SetSmallScreenJudge) and comes back
// when enlarged.
// A real fault in the program (abort and assert included) restores the
// terminal and runs the terminate handler from the signal handler, once,
// before the process dies by that signal. Whatever gives the terminal back turns the input modes off
// again; resuming turns them on.
bool TerminalStart();

// Shows the last screen, turns the input modes off, restores the user's
// terminal modes and cursor and leaves the screen as it stands (no clearing,
// no alternate screen). Safe to call more than once; also run at exit on
// every path.
void TerminalStop();

// The present step's capabilities of the terminal description loaded last
// (TerminfoLoad), padding taken out; for the benchmarks as for the terminal.
PresentCaps TerminalCaps(bool utf8);

// Sets the character set (LC_CTYPE) and the language of error messages
// (LC_MESSAGES) from the environment exactly as setlocale(LC_ALL, "") sets
// them, without loading the other categories where it need not.
void SetLocaleFromEnvironment();
