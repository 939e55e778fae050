// libFuzzer target: the memo engine on arbitrary texts, scripts and keys,
// with the invariant checks of memo_drive after every command.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/memo_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunInput(data, size);
  return 0;
}
