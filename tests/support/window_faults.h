// Memory failures of the window library on demand, through its allocation
// gate.
#pragma once

// The next n allocations of the window library fail; 0 lets all succeed.
// ResetWindowSettings (and so FakeTerminalStart) removes the gate too.
void FailWindowAllocations(unsigned n);
