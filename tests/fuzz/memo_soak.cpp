// Soak run of the memo engine: random editors, texts, scripts and keys in the
// fuzz target's input layout, until the given number of commands has been
// carried out, with every check of memo_drive after every command. Prints the
// resident memory at the start, the middle and the end to show it stays flat.
//
// Usage: memo_soak COMMANDS [SEED]
#include <sys/resource.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "memo/command_table.h"
#include "tests/fuzz/memo_drive.h"

namespace {

uint64_t Seed = 1;

uint64_t Next() {  // splitmix64
  uint64_t z = (Seed += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint32_t Below(uint32_t n) {
  return static_cast<uint32_t>(Next() % n);
}
bool OneIn(uint32_t n) {
  return Below(n) == 0;
}
uint8_t Byte() {
  return static_cast<uint8_t>(Next());
}

constexpr size_t MaxInput = 32768;
uint8_t Input[MaxInput];
size_t InputLen;

void Put(uint8_t b) {
  if (InputLen < MaxInput) Input[InputLen++] = b;
}

// A character of a text line: mostly letters and blanks, now and then a byte
// the engine has to take care with.
uint8_t TextChar() {
  const uint32_t r = Below(100);
  if (r < 60) return static_cast<uint8_t>('a' + Below(26));
  if (r < 85) return ' ';
  if (r < 90) return static_cast<uint8_t>('0' + Below(10));
  static constexpr uint8_t awkward[] = {0, 26, 13, 10, 9, 0x80, 0xE0, 0xFF, 127, 1, 27};
  return awkward[Below(sizeof awkward)];
}

uint32_t LineLength() {
  static constexpr uint32_t lengths[] = {0,   1,   5,   20,  60,  77,  78, 79,
                                         126, 127, 128, 200, 255, 256, 300};
  const uint32_t base = lengths[Below(sizeof lengths / sizeof lengths[0])];
  return OneIn(3) ? Below(base + 1) : base;
}

// An Auto File: simulation lines, now and then one that breaks the format,
// and blank lines after them.
void PutAutoFile(size_t lenAt) {
  static constexpr char cards[] = "T23456789t";
  static constexpr char actions[] = "HShs";
  const uint32_t lines = 1 + Below(60);
  for (uint32_t l = 0; l < lines; ++l) {
    if (l > 0) {
      Put(13);
      Put(10);
    }
    for (int i = 0; i < 3; ++i) Put(static_cast<uint8_t>(cards[Below(sizeof cards - 1)]));
    for (uint32_t i = 0, n = 1 + Below(4); i < n; ++i) {
      Put(static_cast<uint8_t>(actions[Below(sizeof actions - 1)]));
    }
    if (OneIn(40)) Put(TextChar());
  }
  for (uint32_t i = 0, n = Below(3); i < n; ++i) {
    Put(13);
    Put(10);
  }
  const size_t n = InputLen - lenAt - 2;
  Input[lenAt] = static_cast<uint8_t>(n);
  Input[lenAt + 1] = static_cast<uint8_t>(n >> 8);
}

void PutText() {
  const size_t lenAt = InputLen;
  Put(0);
  Put(0);
  if (OneIn(8)) {
    PutAutoFile(lenAt);
    return;
  }
  const uint32_t lines = OneIn(10) ? Below(400) : Below(40);
  const size_t limit = OneIn(20) ? 16000 : 3000;
  for (uint32_t l = 0; l < lines && InputLen - lenAt < limit; ++l) {
    if (l > 0) {
      const uint32_t r = Below(50);
      if (r == 0) {
        Put(13);
      } else if (r == 1) {
        Put(10);
      } else {
        Put(13);
        Put(10);
      }
    }
    const uint32_t n = LineLength();
    const bool indent = OneIn(4);
    for (uint32_t i = 0; i < n; ++i) Put(indent && i < 4 ? ' ' : TextChar());
  }
  const size_t n = InputLen - lenAt - 2;
  Input[lenAt] = static_cast<uint8_t>(n);
  Input[lenAt + 1] = static_cast<uint8_t>(n >> 8);
}

// A command for the script: mostly the editing commands, sometimes a literal
// run, an exit command or a number without a meaning.
void PutScript() {
  const uint32_t n = OneIn(3) ? Below(60) : 0;
  Put(static_cast<uint8_t>(n));
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t r = Below(100);
    if (r < 75) {
      Put(static_cast<uint8_t>(2 + Below(33)));
    } else if (r < 80) {
      Put(static_cast<uint8_t>(CmdBlockBegin + Below(CmdToBlockEnd - CmdBlockBegin + 1)));
    } else if (r < 90) {
      Put(1);
    } else if (r < 95) {
      Put(static_cast<uint8_t>(35 + Below(20)));
    } else {
      Put(Byte());
    }
  }
}

// A paste in the input's key encoding: lines of text characters, now and
// then a long one.
void PutPaste() {
  const uint32_t n = OneIn(10) ? Below(3000) : Below(200);
  Put(0xE0);
  Put(0xEC);
  Put(static_cast<uint8_t>(n));
  Put(static_cast<uint8_t>(n >> 8));
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t r = Below(100);
    Put(r < 6 ? '\r' : r < 8 ? '\n' : TextChar());
  }
}

// A keystroke in the input's key encoding, or now and then a paste.
void PutKey() {
  static constexpr uint8_t controls[] = {1,  2,  3,  4,  5,  6,  7,  8,   9,  13, 16, 18,
                                         19, 20, 22, 23, 24, 25, 26, 127, 15, 17, 11, 14};
  static constexpr uint8_t scans[] = {0x13, 0x3B, 0x3C, 0x47, 0x48, 0x49, 0x4B, 0x4D,
                                      0x4F, 0x50, 0x51, 0x52, 0x53, 0x73, 0x74, 0x75,
                                      0x76, 0x77, 0x84, 0x5F, 0x69, 0x3D};
  // The block's keys: Ctrl-K or Ctrl-Q and a letter, as the bindings take them.
  static constexpr char blockKeys[] = "BKLHCVYbkcvAa";
  const uint32_t r = Below(1000);
  if (r < 420) {
    Put(static_cast<uint8_t>(OneIn(5) ? ' ' : 'a' + Below(26)));
  } else if (r < 450) {
    Put(OneIn(6) ? 17 : 11);
    Put(static_cast<uint8_t>(blockKeys[Below(sizeof blockKeys - 1)]));
  } else if (r < 700) {
    Put(controls[Below(sizeof controls)]);
  } else if (r < 960) {
    Put(0xE0);
    Put(scans[Below(sizeof scans)]);
  } else if (r < 994) {
    const uint8_t b = Byte();
    Put(b == 0 || b == 27 ? 'x' : b);  // Break and Esc would end the call
  } else if (r < 999) {
    PutPaste();
  } else {
    Put(27);
  }
}

void MakeInput() {
  InputLen = 0;
  const uint32_t kind = Below(10);
  uint8_t sizeByte = Byte();
  if (kind < 4) sizeByte = static_cast<uint8_t>(0x40 | Below(4));  // full or nearly
  if (kind == 4) sizeByte = static_cast<uint8_t>(Below(64));       // a tiny buffer
  Put(sizeByte);
  const uint32_t lines = Below(10);
  Put(lines < 6 ? 0 : lines == 6 ? 0x80 : lines == 7 ? 0x81 : static_cast<uint8_t>(1 + Below(20)));
  Put(OneIn(2) ? 78 : Byte());
  Put(Byte());
  Put(OneIn(2) ? static_cast<uint8_t>(0xE0 | 22) : Byte());
  Put(Byte() & static_cast<uint8_t>(OneIn(3) ? 0xFF : 0xC3));  // mostly writable
  PutText();
  PutScript();
  const uint32_t keys = 50 + Below(400);
  for (uint32_t i = 0; i < keys; ++i) PutKey();
}

long CurrentRssKb() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident * 4;
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void Report(const char* when) {
  std::printf("%-6s inputs %10" PRIu64 "  calls %10" PRIu64 "  commands %11" PRIu64
              "  rss %6ld kB  peak rss %6ld kB\n",
              when, Counts.Inputs, Counts.Calls, Counts.Commands, CurrentRssKb(), PeakRssKb());
  std::fflush(stdout);
}

}  // namespace

// Without a quarantine every freed buffer is reused at once, so the resident
// memory shows what the run holds rather than what AddressSanitizer keeps.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=0";
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s COMMANDS [SEED]\n", argv[0]);
    return 2;
  }
  const uint64_t want = std::strtoull(argv[1], nullptr, 10);
  if (argc > 2) Seed = std::strtoull(argv[2], nullptr, 10);
  const auto start = std::chrono::steady_clock::now();
  bool middle = false;
  MakeInput();
  RunInput(Input, InputLen);
  Report("start");
  while (Counts.Commands < want) {
    MakeInput();
    RunInput(Input, InputLen);
    if (!middle && Counts.Commands >= want / 2) {
      Report("middle");
      middle = true;
    }
  }
  Report("end");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("time %.1f s, %.0f commands/s\n", seconds, Counts.Commands / seconds);
  std::printf("errors: buffer full %" PRIu64 ", line broken %" PRIu64 ", limit reached %" PRIu64
              ", limit exceeded %" PRIu64 "\n",
              Counts.Errors[1], Counts.Errors[2], Counts.Errors[3], Counts.Errors[4]);
  std::printf("commands with the buffer full %" PRIu64 ", at the line limit %" PRIu64
              ", content compared %" PRIu64 "\n",
              Counts.FullBuffer, Counts.AtLineLimit, Counts.ContentChecks);
  std::printf("awkward texts %" PRIu64 " (lines over 255: %" PRIu64 "), help calls %" PRIu64
              ", searches found %" PRIu64 ", pastes %" PRIu64 ", block edits %" PRIu64
              ", matches replaced %" PRIu64 "\n",
              Counts.BadTexts, Counts.LongLines, Counts.HelpCalls, Counts.Finds, Counts.Pastes,
              Counts.BlockEdits, Counts.Replaced);
  std::printf("moves to a line %" PRIu64 ", line checks %" PRIu64 " (at a fault: %" PRIu64 ")\n",
              Counts.GoTos, Counts.LineChecks, Counts.Faults);
  std::puts("all checks held");
  return 0;
}
