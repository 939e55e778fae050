// The present step (the screen flush) on an 80 x 25 xterm-256color: a whole
// page changed, one typed character with the status line's column figure,
// and a scroll of one line. Each iteration is one present from the frame
// before; the frames are built beforehand.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/present/present.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminfo.h"

namespace {

constexpr uint8_t Rows = 25, Cols = 80;
constexpr Attr StatusAttr = 0x30, TextAttr = 0x1F, MarkAttr = 0x1B;

// The strings the programs take from terminfo for xterm-256color.
bool XtermCaps(PresentCaps& c) {
  if (!TerminfoLoad("xterm-256color", -1)) return false;
  c = TerminalCaps(true);
  return true;
}

using Screen = std::vector<Cell>;

void Text(Screen& s, int row, int col, const char* t, Attr a) {
  for (size_t i = 0; t[i] != 0 && col + static_cast<int>(i) < Cols; i++) {
    s[static_cast<size_t>(row * Cols + col) + i] = Cell{static_cast<uint8_t>(t[i]), a};
  }
}

// A page of the editor: the status line, then text rows of words whose
// first word is marked in another colour, each row different from the
// same row of any other page.
Screen Page(int first) {
  static const char* const Words[] = {"the",   "present", "step",    "writes", "only",
                                      "cells", "that",    "changed", "since",  "last"};
  Screen s(size_t{Rows} * Cols, Cell{' ', TextAttr});
  for (int c = 0; c < Cols; c++) s[static_cast<size_t>(c)] = Cell{' ', StatusAttr};
  Text(s, 0, 1, "Line 1     Col 1    Insert   Indent   Input.dat", StatusAttr);
  for (int r = 1; r < Rows; r++) {
    const int line = first + r;
    int col = 0;
    for (int w = 0; col < 64 + line % 13; w++) {
      const char* word = Words[(line * 7 + w * 3) % 10];
      Text(s, r, col, word, w == 0 ? MarkAttr : TextAttr);
      col += static_cast<int>(std::strlen(word)) + 1;
    }
    char number[12];
    std::snprintf(number, sizeof number, "%d", line);
    Text(s, r, col, number, TextAttr);
  }
  return s;
}

struct Bench {
  static PresentState St;  // large
  char Buffer[1 << 16];
  PresentOut Out{Buffer, sizeof Buffer, 0, nullptr, false};
  size_t Bytes = 0;

  bool Setup(benchmark::State& state) {
    PresentCaps caps;
    if (!XtermCaps(caps)) {
      state.SkipWithError("no terminfo entry for xterm-256color");
      return false;
    }
    PresentSetup(St, caps);
    return true;
  }

  void Show(const Screen& s, uint8_t row, uint8_t col, const ScrollEvent* scrolls = nullptr,
            size_t n = 0) {
    const PresentFrame f{s.data(), Rows, Cols, row, col, CursorShape::Insert, scrolls, n};
    Out.Len = 0;
    Present(St, f, Out);
    Bytes += Out.Len;
    benchmark::DoNotOptimize(Buffer);
  }

  void Report(benchmark::State& state) {
    if (Out.Overflowed) state.SkipWithError("output overflowed");
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(Bytes) / static_cast<double>(state.iterations()));
  }
};
PresentState Bench::St;

// Two pages taking turns: every row of the screen changes.
void PresentFullScreen(benchmark::State& state) {
  Bench b;
  if (!b.Setup(state)) return;
  const Screen pages[2] = {Page(0), Page(24)};
  b.Show(pages[1], 2, 1);
  b.Bytes = 0;
  size_t i = 0;
  for (auto _ : state) b.Show(pages[i++ & 1], 2, 1);
  b.Report(state);
}
BENCHMARK(PresentFullScreen);

// The whole flush of a changed page: the present, then the bytes written to
// a pseudo-terminal in raw mode and read at its other end, as a terminal
// would take them (its drawing not counted). Engine commands are held to this.
void FlushFullScreenThroughPty(benchmark::State& state) {
  Bench b;
  if (!b.Setup(state)) return;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  const int slave = master < 0 || grantpt(master) != 0 || unlockpt(master) != 0
                        ? -1
                        : open(ptsname(master), O_RDWR | O_NOCTTY);
  termios raw{};
  if (slave < 0 || tcgetattr(slave, &raw) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  const Screen pages[2] = {Page(0), Page(24)};
  b.Show(pages[1], 2, 1);
  b.Bytes = 0;
  char sink[1 << 16];
  size_t i = 0;
  for (auto _ : state) {
    b.Show(pages[i++ & 1], 2, 1);
    size_t sent = 0, taken = 0;
    while (sent < b.Out.Len) {
      const ssize_t n = write(slave, b.Buffer + sent, b.Out.Len - sent);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
      while (taken < sent) {
        const ssize_t m = read(master, sink, sizeof sink);
        if (m <= 0) break;
        taken += static_cast<size_t>(m);
      }
    }
    if (taken != b.Out.Len) state.SkipWithError("short write or read");
  }
  b.Report(state);
  close(slave);
  close(master);
}
BENCHMARK(FlushFullScreenThroughPty);

// One character typed into a text row and the column figure of the status
// line following the cursor. Two passes along the row, with other letters,
// make a ring of frames each one keystroke from the one before.
void PresentTypedCharacter(benchmark::State& state) {
  Bench b;
  if (!b.Setup(state)) return;
  constexpr int Row = 12, From = 10, Span = 60;
  std::vector<Screen> frames(2 * Span, Page(0));
  for (int i = 0; i < 2 * Span; i++) {
    const int pass = i / Span, at = i % Span;
    for (int j = 0; j < Span; j++) {
      const char letter = (j <= at) == (pass == 0) ? 'a' : 'b';
      frames[i][static_cast<size_t>(Row * Cols + From + j)] = Cell{uint8_t(letter), TextAttr};
    }
    char figure[12];
    std::snprintf(figure, sizeof figure, "%-3d", From + at + 2);
    Text(frames[i], 0, 16, figure, StatusAttr);
  }
  b.Show(frames.back(), Row + 1, From + Span + 1);
  b.Bytes = 0;
  int i = 0;
  for (auto _ : state) {
    b.Show(frames[i], Row + 1, static_cast<uint8_t>(From + i % Span + 2));
    i = (i + 1) % (2 * Span);
  }
  b.Report(state);
}
BENCHMARK(PresentTypedCharacter);

// The text under the status line moves up one line and a new line comes in
// at the bottom; the two pages' lines come round again after Ring frames.
void PresentScrollOneLine(benchmark::State& state) {
  Bench b;
  if (!b.Setup(state)) return;
  constexpr int Ring = 2 * (Rows - 1);
  const Screen first = Page(0), second = Page(Rows - 1);
  std::vector<Screen> frames(Ring, Screen(size_t{Rows} * Cols));
  for (int k = 0; k < Ring; k++) {
    std::memcpy(frames[k].data(), first.data(), Cols * sizeof(Cell));
    for (int r = 1; r < Rows; r++) {
      // Line n of the ring is a text row of the first page, then of the
      // second.
      const int n = (k + r - 1) % Ring;
      const Cell* from = n < Rows - 1 ? &first[(n + 1) * Cols] : &second[(n - Rows + 2) * Cols];
      std::memcpy(&frames[k][static_cast<size_t>(r * Cols)], from, Cols * sizeof(Cell));
    }
  }
  const ScrollEvent up{1, 2, Cols, Rows, 1};
  b.Show(frames[Ring - 1], 2, 1);
  b.Bytes = 0;
  int k = 0;
  for (auto _ : state) {
    b.Show(frames[k], 2, 1, &up, 1);
    k = (k + 1) % Ring;
  }
  b.Report(state);
}
BENCHMARK(PresentScrollOneLine);

}  // namespace
