// The emergency copy of unsaved changes when a signal ends the program.
#pragma once

// Finds the places a rescue may go, for the profile set in Shell: run at
// start, before any signal may need them.
void PrepareRescue();

// A terminating signal (the platform's terminate handler): when the profile
// asks for it and the text has unsaved changes, writes them to the first
// free name of "<data file>.rescue", ".rescue.1", ... in the current
// directory, or where that cannot take the whole text in the home directory,
// then in the system's temporary directory (a new file, mode 0600, never
// over or through an existing name), and names it on standard error unless
// that is a terminal that hung up. The terminal has already been restored.
// Runs once: a fault while it runs writes no second copy. With fault it
// makes async-signal-safe calls only.
void RescueOnSignal(int sig, bool fault);

// When the profile writes rescue files and one from an earlier run is there,
// queues the start note "Earlier unsaved text is in" and the newest one's
// name (shell/notes.h).
void NoteEarlierRescue();
