// Whole edit commands through MemoEdit on a full 64 KB text: each run plays a
// command script on the fake terminal and ends with Esc.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "memo/edit.h"
#include "memo/keys.h"
#include "memo/replace.h"
#include "memo/state.h"
#include "memo/status.h"
#include "memo/textstore.h"
#include "memo/undo.h"
#include "tests/support/fake_terminal.h"

namespace {

constexpr uint16_t BufSize = 65521;

// Paragraphs of five lines of words, an empty line after each, up to about
// 64,000 bytes: room is left for the commands that make the text grow.
const std::string& FullText() {
  static const std::string text = [] {
    std::string t;
    const char* words[] = {"dealer", "stands", "on", "soft", "seventeen", "split", "aces"};
    int w = 0;
    while (t.size() < 64000) {
      for (int line = 0; line < 5; ++line) {
        std::string l;
        while (l.size() < 40) l += std::string(words[w++ % 7]) + " ";
        l.pop_back();
        t += l + "\r\n";
      }
      t += "\r\n";
    }
    t += "end";
    return t;
  }();
  return text;
}

// The editor as autoedit runs it, with its undo record.
struct Editor {
  std::vector<uint8_t> Buf = std::vector<uint8_t>(BufSize);
  std::vector<uint8_t> UndoBlock = std::vector<uint8_t>(MemoUndoBlockSize(BufSize, 2));
  MemoState State{};

  Editor() {
    FakeTerminalStart(25, 80);
    MemoResetSettings();
    MemoReadKey = ReadKeyWord;
    MemoStatusHook = MemoShowStatus;
    Reset();
  }
  void Reset() {
    const std::string& t = FullText();
    std::memcpy(Buf.data(), t.data(), t.size());
    Buf[t.size()] = EndOfText;
    MemoGiveUndoBlock(UndoBlock.data(), static_cast<uint32_t>(UndoBlock.size()));
    MemoSetup(State, 1, 3, 80, 25, 0x07, 0x70, true, true, true, 8, 0, 78, 0, BufSize, Buf.data());
  }
  void ResetEmpty() {
    Buf[0] = EndOfText;
    MemoSetup(State, 1, 3, 80, 25, 0x07, 0x70, true, true, true, 8, 0, 78, 0, BufSize, Buf.data());
  }
  void Run(const std::vector<uint8_t>& script) {
    FakeKeys("<Esc>");
    benchmark::DoNotOptimize(MemoEdit(State, false, script.data()));
  }
};

// Runs the script once per iteration on a fresh copy of the text.
void RunScript(benchmark::State& bs, const std::vector<uint8_t>& script, int commands) {
  Editor ed;
  for (auto _ : bs) {
    bs.PauseTiming();
    ed.Reset();
    bs.ResumeTiming();
    ed.Run(script);
  }
  bs.SetItemsProcessed(bs.iterations() * commands);
}

std::vector<uint8_t> Repeated(uint8_t cmd, int n) {
  std::vector<uint8_t> s(static_cast<size_t>(n), cmd);
  s.push_back(0);
  return s;
}

void TypeAtTextStart(benchmark::State& bs) {
  std::vector<uint8_t> s{1};
  for (int i = 0; i < 40; ++i) s.push_back(static_cast<uint8_t>('a' + i % 26));
  s.push_back(1);
  s.push_back(0);
  RunScript(bs, s, 40);
}
BENCHMARK(TypeAtTextStart);

void EnterAtTextStart(benchmark::State& bs) {
  RunScript(bs, Repeated(CmdNewLine, 16), 16);
}
BENCHMARK(EnterAtTextStart);

void DeleteLineAtTextStart(benchmark::State& bs) {
  RunScript(bs, Repeated(CmdDeleteLine, 16), 16);
}
BENCHMARK(DeleteLineAtTextStart);

void PageDownTopToBottom(benchmark::State& bs) {
  Editor probe;
  const int pages = probe.State.LineCount / 22 + 1;
  RunScript(bs, Repeated(CmdPageDown, pages), pages);
}
BENCHMARK(PageDownTopToBottom)->Unit(benchmark::kMicrosecond);

void TextEndAndTop(benchmark::State& bs) {
  std::vector<uint8_t> s;
  for (int i = 0; i < 8; ++i) {
    s.push_back(CmdTextEnd);
    s.push_back(CmdTextTop);
  }
  s.push_back(0);
  RunScript(bs, s, 16);
}
BENCHMARK(TextEndAndTop)->Unit(benchmark::kMicrosecond);

void ReformatAllOf64K(benchmark::State& bs) {
  Editor ed;
  const int before = ed.State.LineCount;
  for (auto _ : bs) {
    bs.PauseTiming();
    ed.Reset();
    bs.ResumeTiming();
    ed.Run({CmdReformatAll, 0});
  }
  // Paragraphs of five lines of about 44 characters become three at margin 78.
  bs.counters["lines_before"] = before;
  bs.counters["lines_after"] = ed.State.LineCount;
}
BENCHMARK(ReformatAllOf64K)->Unit(benchmark::kMillisecond);

// The text as xterm pastes it (its line ends as CR) into an empty buffer,
// one paste from the keyboard: one command.
void PasteOf64K(benchmark::State& bs) {
  Editor ed;
  MemoReadPaste = ReadPaste;
  MemoBindKey(CmdPaste, 1, KeyPaste, 0);
  std::string pasted;
  for (char c : FullText()) {
    if (c != '\n') pasted += c;
  }
  for (auto _ : bs) {
    bs.PauseTiming();
    ed.ResetEmpty();
    FakePaste(pasted);
    bs.ResumeTiming();
    ed.Run({0});
  }
  bs.counters["lines"] = ed.State.LineCount;
  bs.SetBytesProcessed(bs.iterations() * static_cast<int64_t>(pasted.size()));
}
BENCHMARK(PasteOf64K)->Unit(benchmark::kMillisecond);

// A copy of the first 30,000 bytes of a 35,000-byte text (whole lines) at
// its end, which leaves the buffer nearly full: one command. With no
// command (Esc alone) it is the cost of the call around it.
void CopyBlockOf30K(benchmark::State& bs) {
  const bool copy = bs.range(0) != 0;
  Editor ed;
  const std::string& t = FullText();
  const size_t keep = t.rfind("\r\n", 35000) + 2, block = t.rfind("\r\n", 30000) + 2;
  const auto setUp = [&] {
    ed.Reset();
    ed.Buf[keep] = EndOfText;
    MemoSetup(ed.State, 1, 3, 80, 25, 0x07, 0x70, true, true, true, 8, 0, 78, 0, BufSize,
              ed.Buf.data());
    ed.State.BlockBegin = 1;
    ed.State.BlockEnd = static_cast<uint16_t>(block + 1);
    // The cursor on the last line, on the window's bottom row, as after Ctrl-PgDn.
    ed.State.CurLine = ed.State.LineCount;
    ed.State.CurPos = static_cast<uint16_t>(keep + 1);
    EditSession e{};
    e.State = &ed.State;
    ed.State.TopLine = static_cast<int16_t>(ed.State.LineCount - 22);
    ed.State.TopPos = LineStart(e, ed.State.TopLine);
  };
  for (auto _ : bs) {
    bs.PauseTiming();
    setUp();
    bs.ResumeTiming();
    ed.Run({copy ? CmdBlockCopy : CmdNone, 0});
  }
  if (copy && ed.State.EofPos != keep + block + 1) bs.SkipWithError("the block was not copied");
  bs.counters["block_bytes"] = static_cast<double>(block);
  bs.counters["text_bytes_after"] = ed.State.EofPos - 1;
}
BENCHMARK(CopyBlockOf30K)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Replace All of 1,000 matches in a text of 64,500 bytes, each one byte
// longer, which leaves the buffer full: the whole pass, one undo step.
ReplaceAnswer AnswerAll(MemoState&) {
  return ReplaceAnswer::All;
}

void ReplaceAllOf1000(benchmark::State& bs) {
  Editor ed;
  std::string t;
  for (int i = 0; t.size() < 64500; ++i) {
    t += i < 1000 ? "T24HS against a dealer's four: hit\r\n"
                  : "T24HS against a dealer's four, stand\r\n";
  }
  t.resize(64500);
  const auto setUp = [&] {
    std::memcpy(ed.Buf.data(), t.data(), t.size());
    ed.Buf[t.size()] = EndOfText;
    MemoGiveUndoBlock(ed.UndoBlock.data(), static_cast<uint32_t>(ed.UndoBlock.size()));
    MemoSetup(ed.State, 1, 3, 80, 25, 0x07, 0x70, true, true, true, 8, 0, 78, 0, BufSize,
              ed.Buf.data());
  };
  ReplaceResult r{};
  for (auto _ : bs) {
    bs.PauseTiming();
    setUp();
    bs.ResumeTiming();
    r = MemoReplace(ed.State, "hit", "hits", AnswerAll);
  }
  if (r.Count != 1000) bs.SkipWithError("not 1,000 replaced");
  bs.counters["replaced"] = r.Count;
  bs.counters["text_bytes_after"] = ed.State.EofPos - 1;
}
BENCHMARK(ReplaceAllOf1000)->Unit(benchmark::kMicrosecond);

// The reformat and its undo, which puts the whole text back.
void ReformatAllOf64KAndUndo(benchmark::State& bs) {
  RunScript(bs, {CmdReformatAll, CmdUndo, 0}, 2);
}
BENCHMARK(ReformatAllOf64KAndUndo)->Unit(benchmark::kMillisecond);

}  // namespace
