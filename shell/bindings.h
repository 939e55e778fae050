// The exit bindings both programs add to the memo key table.
#pragma once

// Binds, in this order: Ctrl-K Ctrl-S and F2 to save, Ctrl-K Ctrl-X and
// Ctrl-F2 to save and leave, Ctrl-K Ctrl-Q and Alt-F2 to abandon, and F1 to
// the program's own help. Results are ignored, as the table always has room.
void AddExitBindings();
