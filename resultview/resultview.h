// The results viewer: shows "Results.sim" read-only.
#pragma once

// The whole program after the terminal and the memo start-up; returns the
// exit code: 0 after a normal end, 1 after a failed load or without memory
// for the help window.
int RunResultView();
