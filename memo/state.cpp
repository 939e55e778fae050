// The memo editor's process-wide settings and their start values.
#include "memo/state.h"

#include <cstring>

#include "memo/command_table.h"
#include "platform/keyboard/keyboard.h"

namespace {

// The rows whose rule is Suppressed.
constexpr CommandSet MakeDefaultReadOnlyCommands() {
  CommandSet set{};
  for (int c = 0; c < 256; ++c) {
    if (CommandTable.Of[c].ReadOnly == ReadOnlyRule::Suppressed) {
      set.Bits[c >> 6] |= uint64_t{1} << (c & 63);
    }
  }
  return set;
}
constexpr CommandSet DefaultReadOnlyCommands = MakeDefaultReadOnlyCommands();

// The set programs and stored settings know: 1, 2, 3, 5 and 22..32. A new
// command read-only mode must drop is Refused instead.
constexpr bool IsTheKnownSet(const CommandSet& set) {
  for (int c = 0; c < 256; ++c) {
    const bool want = c == 1 || c == 2 || c == 3 || c == 5 || (c >= 22 && c <= 32);
    if (set.Has(static_cast<uint8_t>(c)) != want) return false;
  }
  return true;
}
static_assert(IsTheKnownSet(DefaultReadOnlyCommands));

}  // namespace

uint8_t MemoMaxLineLen = 127;
bool MemoLoadPartial = true;
MemoKeyFunc MemoReadKey = nullptr;
MemoPasteFunc MemoReadPaste = nullptr;
MemoStatusProc MemoStatusHook = nullptr;
MemoErrorProc MemoErrorHook = nullptr;
MemoHelpProc MemoHelpHook = nullptr;
CommandSet MemoReadOnlyCommands = DefaultReadOnlyCommands;
uint8_t MemoStatusRow = 2;
Attr MemoStatusAttr = 0x0F;
uint8_t MemoErrorRow = 1;
Attr MemoErrorAttr = 0x0F;

void MemoStartup() {
  MemoReadKey = ReadKeyWord;
  MemoReadPaste = ReadPaste;
}

void ResetSettings() {
  MemoMaxLineLen = 127;
  MemoLoadPartial = true;
  MemoReadKey = nullptr;
  MemoReadPaste = nullptr;
  MemoStatusHook = nullptr;
  MemoErrorHook = nullptr;
  MemoHelpHook = nullptr;
  MemoReadOnlyCommands = DefaultReadOnlyCommands;
  MemoStatusRow = 2;
  MemoStatusAttr = 0x0F;
  MemoErrorRow = 1;
  MemoErrorAttr = 0x0F;
}

uint32_t CountLineEnds(const uint8_t* bytes, uint32_t n) {
  uint32_t count = 0;
  // A few bytes, as round one replaced byte, cost less than a call.
  if (n <= 16) {
    for (uint32_t i = 1; i < n; ++i) count += bytes[i] == LF && bytes[i - 1] == CR;
    return count;
  }
  // A few lines: each LF found closes a pair when a CR stands just before it.
  if (n < 512) {
    for (const uint8_t *p = bytes, *end = bytes + n; p < end;) {
      const void* hit = memchr(p, LF, static_cast<size_t>(end - p));
      if (hit == nullptr) break;
      const uint8_t* lf = static_cast<const uint8_t*>(hit);
      if (lf > bytes && lf[-1] == CR) ++count;
      p = lf + 1;
    }
    return count;
  }
  // Many: sixteen LFs at a time, each against the byte before it. A lane of
  // a pair is all ones, so taking it away counts one there, up to 255
  // rounds before the lanes are summed.
  using Lanes = uint8_t __attribute__((vector_size(16)));
  const Lanes cr = Lanes{} + CR, lf = Lanes{} + LF;
  uint32_t i = 1;
  while (i + 16 <= n) {
    Lanes sum{};
    for (int round = 0; round < 255 && i + 16 <= n; ++round, i += 16) {
      Lanes here, before;
      memcpy(&here, bytes + i, 16);
      memcpy(&before, bytes + i - 1, 16);
      sum -= static_cast<Lanes>((here == lf) & (before == cr));
    }
    for (int k = 0; k < 16; ++k) count += sum[k];
  }
  for (; i < n; ++i) count += bytes[i] == LF && bytes[i - 1] == CR;
  return count;
}
