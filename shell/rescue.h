// The emergency copy of unsaved changes when a signal ends the program.
#pragma once

// A terminating signal: when the profile asks for it and the text has
// unsaved changes, writes them to the first free name of "<data
// file>.rescue", ".rescue.1", ... in the current directory (a new file, mode
// 0600, never over or through an existing name) and names it on standard
// error. The terminal has already been restored.
void RescueOnSignal(int sig);

// When the profile writes rescue files and one from an earlier run is there,
// queues the start note "Earlier unsaved text is in" and the newest one's
// name (shell/notes.h).
void NoteEarlierRescue();
