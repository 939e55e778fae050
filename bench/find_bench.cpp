// Find on a full 64 KB text: searches that find nothing read all of it, to
// be held against one screen flush (FlushFullScreenThroughPty).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "memo/find.h"
#include "memo/state.h"

namespace {

constexpr uint16_t BufSize = 65521;

// Lines of words in both cases up to 65,500 bytes: most letters of the
// searches below are common in it.
std::vector<uint8_t> FullText() {
  const char* words[] = {"Dealer", "stands", "on", "soft", "Seventeen", "split", "aces", "NET"};
  std::string t;
  int w = 0;
  while (t.size() < 65400) {
    std::string line;
    while (line.size() < 60) line += std::string(words[w++ % 8]) + " ";
    line.pop_back();
    t += line + "\r\n";
  }
  t += "end";
  std::vector<uint8_t> buf(BufSize);
  std::memcpy(buf.data(), t.data(), t.size());
  buf[t.size()] = EndOfText;
  return buf;
}

// One search from the top of the text for a text it does not hold.
void FindNothing(benchmark::State& bs, const char* text) {
  MemoResetSettings();
  std::vector<uint8_t> buf = FullText();
  MemoState s{};
  MemoSetup(s, 1, 3, 80, 25, 0x07, 0x70, true, true, true, 8, 0, 78, 0, BufSize, buf.data());
  for (auto _ : bs) benchmark::DoNotOptimize(MemoFind(s, text));
  if (MemoFind(s, text)) bs.SkipWithError("the text is there");
  bs.SetBytesProcessed(bs.iterations() * (s.EofPos - 1));
}

// "sevens": every s of either case starts a candidate, and each "seventeen"
// matches five letters before it fails.
BENCHMARK_CAPTURE(FindNothing, CommonFirstLetter, "sevens");
// "quit": no q in the text, so no candidate at all.
BENCHMARK_CAPTURE(FindNothing, AbsentFirstLetter, "quit");
// "#": one character, never there.
BENCHMARK_CAPTURE(FindNothing, OneCharacter, "#");

}  // namespace
