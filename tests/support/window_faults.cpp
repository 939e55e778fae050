// Refuses a counted number of the window library's allocations.
#include "tests/support/window_faults.h"

#include "platform/screen/window.h"

namespace {

unsigned FailsLeft;  // allocations still to refuse

bool CountedGate() {
  if (FailsLeft == 0) return true;
  FailsLeft--;
  return false;
}

}  // namespace

void FailWindowAllocations(unsigned n) {
  FailsLeft = n;
  SetWindowAllocGate(n > 0 ? CountedGate : nullptr);
}
