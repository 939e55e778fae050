// The present step against an emulated terminal on seeded random frames:
// bands of rows moved up and down as an editor redraws them, the screen's
// own scrolls, rows copied and blanked, cells and colours changed, the
// cursor anywhere. After every frame the terminal must show the model; the
// rows it moves must bring cells into place, and a frame equal to the one
// before, whatever the model scrolled on the way, costs no byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "tests/platform/emulated_terminal.h"

namespace {

constexpr uint8_t Rows = 12, Cols = 30;
constexpr int Frames = 300;

PresentState St;  // large: one for the program

struct Random {
  std::mt19937 Gen;
  int Below(int n) { return static_cast<int>(Gen() % static_cast<unsigned>(n)); }
};

// A few attributes, so that runs of one pen and repeated rows are common.
Attr SomeAttr(Random& r) {
  static const Attr Attrs[] = {0x07, 0x1F, 0x1E, 0x30, 0x70, 0x4F, 0x8C, 0x0F};
  return r.Below(4) == 0 ? static_cast<Attr>(r.Below(256)) : Attrs[r.Below(8)];
}

uint8_t SomeChar(Random& r) {
  static const char Pool[] = "abcdefghij klmnop  QRS-=+.";
  static const uint8_t High[] = {0xB0, 0xC4, 0xDA, 0x82, 0xDB, 0xFE};
  return r.Below(8) == 0 ? High[r.Below(6)] : static_cast<uint8_t>(Pool[r.Below(26)]);
}

// A row from a small set of texts, or blank.
void SomeRow(Random& r, PresentedModel& m, int row) {
  static const char* const Lines[] = {
      "the quick brown fox", "jumps over", "", "-----", "a lazy dog, twice over the fence", "x"};
  char text[Cols + 1] = {};
  const char* line = Lines[r.Below(6)];
  std::snprintf(text, sizeof text, "%s %d", line, r.Below(4) == 0 ? 0 : r.Below(1000));
  m.SetRow(row, r.Below(5) == 0 ? line : text, SomeAttr(r));
}

// Rows top..bottom move by n (> 0 up) with no scroll logged, as an editor
// redrawing its window after a line is inserted or deleted; the rows left
// get new text.
void MoveBand(Random& r, PresentedModel& m) {
  const int top = r.Below(Rows - 2), bottom = top + 1 + r.Below(Rows - top - 1);
  const int height = bottom - top + 1;
  int n = 1 + r.Below(height > 3 ? 3 : height - 1);
  if (r.Below(2) == 0) n = -n;
  m.Scroll(top, bottom, n, 0x07);
  m.Scrolls.pop_back();
  const int first = n > 0 ? bottom - n + 1 : top;
  for (int row = first; row < first + (n > 0 ? n : -n); row++) SomeRow(r, m, row);
}

void Step(Random& r, PresentedModel& m) {
  switch (r.Below(9)) {
    case 0:
    case 1:
    case 2:
      MoveBand(r, m);
      break;
    case 3: {  // the screen's own scroll of whole rows
      const int top = r.Below(Rows - 1), bottom = top + 1 + r.Below(Rows - top - 1);
      const int n = (1 + r.Below(bottom - top)) * (r.Below(2) == 0 ? 1 : -1);
      m.Scroll(top, bottom, n, SomeAttr(r));
      break;
    }
    case 4:
      SomeRow(r, m, r.Below(Rows));
      break;
    case 5: {  // a row repeated elsewhere
      const int from = r.Below(Rows), to = r.Below(Rows);
      for (int c = 0; c < Cols; c++) m.At(to, c) = m.At(from, c);
      break;
    }
    default:
      for (int k = r.Below(6); k >= 0; k--) {
        m.At(r.Below(Rows), r.Below(Cols)) = Cell{SomeChar(r), SomeAttr(r)};
      }
  }
}

// The model scrolls a band and back, and its rows are drawn again as they
// were (a line opened at a window's bottom, then the window scrolled back).
void ScrollAndBack(Random& r, PresentedModel& m) {
  const std::vector<Cell> cells = m.Cells;
  for (int k = r.Below(2); k >= 0; k--) {
    const int top = r.Below(Rows - 1), bottom = top + 1 + r.Below(Rows - top - 1);
    const int n = (1 + r.Below(bottom - top)) * (r.Below(2) == 0 ? 1 : -1);
    m.Scroll(top, bottom, n, SomeAttr(r));
    m.Scroll(top, bottom, -n, SomeAttr(r));
  }
  m.Cells = cells;
}

// Where the bytes first write or erase a cell: the scrolls, insertions and
// deletions of rows all come before.
size_t FirstWrite(const std::string& b) {
  size_t i = 0;
  while (i < b.size()) {
    const unsigned char ch = static_cast<unsigned char>(b[i]);
    if (ch >= 0x20) return i;
    if (ch != 0x1b || i + 1 == b.size()) {
      i++;
    } else if (b[i + 1] == '[') {
      size_t end = i + 2;
      while (end < b.size() && (b[end] < 0x40 || b[end] > 0x7e)) end++;
      if (end < b.size() && std::strchr("JKXb", b[end]) != nullptr) return i;
      i = end + 1;
    } else {
      i += b[i + 1] == '(' ? 3 : 2;
    }
  }
  return i;
}

struct Terminal {
  const char* Name;
  PresentCaps Caps;
};

// Gives the frames whose bytes moved rows, or -1 at the first frame the
// terminal did not show.
int RunFrames(const PresentCaps& caps, uint32_t seed) {
  Random r{std::mt19937(seed)};
  PresentedModel m(St, Rows, Cols, caps);
  for (int row = 0; row < Rows; row++) SomeRow(r, m, row);
  int moved = 0;
  for (int frame = 0; frame < Frames; frame++) {
    const bool same = frame > 0 && r.Below(8) == 0;
    if (same) {
      ScrollAndBack(r, m);
    } else {
      for (int k = r.Below(3); k >= 0; k--) Step(r, m);
      m.CurRow = static_cast<uint8_t>(1 + r.Below(Rows));
      m.CurCol = static_cast<uint8_t>(1 + r.Below(Cols));
    }
    const bool scrolled = !m.Scrolls.empty();
    const int inPlace = m.CellsShowing();
    const std::string contents = m.Term.Contents(Rows, Cols);
    const std::string bytes = m.Present();
    const size_t writes = FirstWrite(bytes);
    m.Term.Feed(bytes.substr(0, writes));
    if (m.Term.Contents(Rows, Cols) != contents && m.CellsShowing() <= inPlace) {
      ADD_FAILURE() << "seed " << seed << " frame " << frame << ": rows moved, no cell into place\n"
                    << bytes;
      return -1;
    }
    m.Term.Feed(bytes.substr(writes));
    if (same && !bytes.empty()) {
      ADD_FAILURE() << "seed " << seed << " frame " << frame << ": an equal frame sent\n" << bytes;
      return -1;
    }
    const std::string differs = m.Differs();
    if (!differs.empty()) {
      ADD_FAILURE() << "seed " << seed << " frame " << frame << ": " << differs << "\n" << bytes;
      return -1;
    }
    moved += !scrolled && MoveCount(bytes) > 0;
  }
  return moved;
}

TEST(PresentRandom, EveryFrameShowsTheModel) {
  PresentCaps wrapsAtOnce = XtermCaps();
  wrapsAtOnce.EatNewline = false;  // the region is given back before cells are written
  std::vector<Terminal> terms = {
      {"xterm, by hand", XtermCaps()},
      {"xterm, wrapping at once", wrapsAtOnce},
      {"lines only", LinesOnlyCaps()},
  };
  for (const char* name : {"xterm-256color", "tmux-256color"}) {
    PresentCaps caps;
    ASSERT_TRUE(DescribedCaps(name, caps)) << name;
    terms.push_back({name, caps});
  }
  for (const Terminal& t : terms) {
    for (const uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(t.Name);
      const int moved = RunFrames(t.Caps, seed);
      ASSERT_GE(moved, 0);
      // The frames are made to move rows: the check covers those paths.
      EXPECT_GT(moved, Frames / 10) << "seed " << seed;
    }
  }
}

}  // namespace
