// Line lookups, storing a line, reading a command, measuring and file
// loading and saving, on texts as large as the buffer takes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "memo/files.h"
#include "memo/keys.h"
#include "memo/state.h"
#include "memo/textstore.h"

namespace {

// Times the memo engine's calls directly, with no screen or typed keys. FullText builds a
// repeatable text, Editor sets up a state and a session on it, and each benchmark prepares its
// data before its loop so that only the calls under test are timed. The file benchmarks also work
// in a TempDir of their own. Text lengths are given as FullSize less a few bytes, and that
// difference decides how much room an edit has.
constexpr uint16_t FullSize = 65521;

// A text of lines 30 to 90 characters long filling the buffer but for its
// last few bytes.
std::vector<uint8_t> FullText(uint16_t textLen) {
  std::vector<uint8_t> buf(FullSize, 0);
  std::mt19937 rng(7);
  size_t i = 0;
  // The two bytes held back are for CR LF: a line cut short at textLen - 2 still gets its pair and
  // ends exactly at textLen. A pair that ends one or two bytes earlier leaves no room for another
  // line, so 'z' fills the gap.
  while (i + 2 < textLen) {
    const size_t n = 30 + rng() % 60;
    for (size_t k = 0; k < n && i + 2 < textLen; ++k) buf[i++] = k % 6 == 5 ? ' ' : 'a' + k % 26;
    buf[i++] = CR;
    buf[i++] = LF;
  }
  while (i < textLen) buf[i++] = 'z';
  // The mark takes index textLen, so textLen must be less than FullSize.
  buf[textLen] = EndOfText;
  return buf;
}

// Session holds the address of State, so a copied Editor would still work on the State of the
// first.
struct Editor {
  std::vector<uint8_t> Buf;
  MemoState State{};
  EditSession Session{};
  explicit Editor(uint16_t textLen) : Buf(FullText(textLen)) {
    MemoSetup(State, 1, 3, 80, 25, 7, 0x70, true, true, true, 8, 0, 78, 0, FullSize, Buf.data());
    Session.State = &State;
  }
};

void LineStartWalkDown(benchmark::State& st) {
  Editor ed(65000);
  for (auto _ : st) {
    for (int16_t line = 1; line <= ed.State.LineCount; ++line) {
      benchmark::DoNotOptimize(LineStart(ed.Session, line));
    }
  }
  st.SetItemsProcessed(st.iterations() * ed.State.LineCount);
}
BENCHMARK(LineStartWalkDown);

void LineStartRandomJumps(benchmark::State& st) {
  Editor ed(65000);
  std::mt19937 rng(3);
  std::vector<int16_t> lines(1024);
  // The line numbers are drawn before the loop to keep the generator out of the timing; they
  // repeat after 1024 lookups.
  for (int16_t& l : lines) l = static_cast<int16_t>(1 + rng() % ed.State.LineCount);
  size_t i = 0;
  for (auto _ : st) benchmark::DoNotOptimize(LineStart(ed.Session, lines[i++ % lines.size()]));
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(LineStartRandomJumps);

// Grows line 1 by one character and shrinks it back: each store moves the
// whole text behind it.
void StoreLineAtStartOfFullBuffer(benchmark::State& st) {
  Editor ed(FullSize - 4);
  FetchLine(ed.Session, 1, LineLimit::MaxLineLen);
  const LineString original = ed.Session.LineBuf;
  LineString longer;
  longer.SetLen(static_cast<uint8_t>(original.Len() + 1));
  longer[1] = 'x';
  for (uint8_t c = 1; c <= original.Len(); ++c) longer[static_cast<uint8_t>(c + 1)] = original[c];
  for (auto _ : st) {
    ed.Session.LineBuf = longer;
    StoreLine(ed.Session, Blanks::Keep);
    ed.Session.LineBuf = original;
    // Storing the original again lets every iteration start from the same text, so the growth
    // never adds up.
    StoreLine(ed.Session, Blanks::Keep);
  }
  st.SetItemsProcessed(st.iterations() * 2);
}
BENCHMARK(StoreLineAtStartOfFullBuffer);

// The last default entry, so the match walks the whole table.
constexpr KeyCode LastEntry = 0xED00;
KeyCode LastEntryKey() {
  return LastEntry;
}

void ReadCommandFullTable(benchmark::State& st) {
  ResetMemoKeyTable();
  KeyCode last = 0;
  for (auto _ : st) benchmark::DoNotOptimize(ReadCommand(MemoKeyTable, LastEntryKey, last));
}
BENCHMARK(ReadCommandFullTable);

void MemoSetupFullBuffer(benchmark::State& st) {
  Editor ed(FullSize - 3);
  for (auto _ : st) {
    MemoSetup(ed.State, 1, 3, 80, 25, 7, 0x70, true, true, true, 8, 0, 78, 0, FullSize,
              ed.Buf.data());
    benchmark::DoNotOptimize(ed.State.LineCount);
  }
  st.SetBytesProcessed(st.iterations() * (FullSize - 3));
}
BENCHMARK(MemoSetupFullBuffer);

struct TempDir {
  std::string Path;
  TempDir() {
    char pattern[] = "/tmp/memo-bench-XXXXXX";
    Path = mkdtemp(pattern);
  }
  ~TempDir() {
    // rmdir removes only an empty directory, so a benchmark that writes another file name needs
    // its unlink here too.
    unlink((Path + "/Input.dat").c_str());
    unlink((Path + "/Input.BAK").c_str());
    rmdir(Path.c_str());
  }
};

void SaveWithBackup(benchmark::State& st) {
  TempDir dir;
  Editor ed(FullSize - 3);
  const std::string name = dir.Path + "/Input.dat";
  for (auto _ : st) {
    if (MemoSaveFile(ed.State, name, true) != 0) st.SkipWithError("save failed");
  }
  st.SetBytesProcessed(st.iterations() * ed.State.EofPos);
}
BENCHMARK(SaveWithBackup)->Unit(benchmark::kMillisecond);

// The largest file that loads whole: the buffer less 3 bytes.
void LoadFullFile(benchmark::State& st) {
  TempDir dir;
  Editor ed(FullSize - 4);
  const std::string name = dir.Path + "/Input.dat";
  MemoSaveFile(ed.State, name, false);
  // Loading into a second buffer leaves the editor's text and EofPos untouched for the byte count
  // below.
  std::vector<uint8_t> buf(FullSize);
  for (auto _ : st) {
    int32_t size = 0;
    if (MemoLoadFile(buf.data(), FullSize, name, size) != 0) st.SkipWithError("load failed");
  }
  st.SetBytesProcessed(st.iterations() * ed.State.EofPos);
}
BENCHMARK(LoadFullFile)->Unit(benchmark::kMicrosecond);

}  // namespace
