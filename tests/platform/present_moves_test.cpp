// Rows that moved: a small editor screen (a status line, a window of text, a
// key bar) where lines are inserted and deleted in the window. On each
// terminal the bytes must move the rows instead of writing them, and the
// emulated terminal must end up showing the model.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/emulated_terminal.h"

namespace {

constexpr uint8_t Rows = 10, Cols = 24;
constexpr int WindowTop = 1, WindowBottom = 8, KeyBar = 9;
constexpr Attr StatusAttr = 0x30, TextAttr = 0x1F, KeyAttr = 0x70;

PresentState Moving, Writing;  // large: one each for the program

// The same terminal unable to move rows: what writing them costs.
PresentCaps WithoutMoves(PresentCaps c) {
  c.Csr = c.Ind = c.Indn = c.Ri = c.Rin = nullptr;
  c.Il1 = c.Il = c.Dl1 = c.Dl = nullptr;
  return c;
}

// Line n of the text, different from every other.
std::string TextLine(int n) {
  static const char* const Words[] = {"alpha", "beta", "gamma", "delta", "omega", "sigma"};
  std::string s = "L" + std::to_string(n);
  for (int w = 0; s.size() < 20; w++) s += std::string(" ") + Words[(n + w * 5) % 6];
  return s.substr(0, 20);
}

void Screen(PresentedModel& m) {
  m.SetRow(0, " Line 3  Col 1", StatusAttr);
  for (int r = WindowTop; r <= WindowBottom; r++) m.SetRow(r, TextLine(r).c_str(), TextAttr);
  m.SetRow(KeyBar, "F1 Help  F2 Save", KeyAttr);
  m.CurRow = 4, m.CurCol = 1;
}

// Window rows from..to (0-based) move by n (> 0 up) as the engine redraws
// them: no scroll is logged.
void Shift(PresentedModel& m, int from, int to, int n) {
  std::vector<Cell> old = m.Cells;
  for (int r = from; r <= to; r++) {
    for (int c = 0; c < Cols; c++) m.At(r - n, c) = old[size_t(r) * Cols + size_t(c)];
  }
}

struct MoveCase {
  const char* Name;
  void (*Before)(PresentedModel&);  // on the first screen; nullptr for none
  void (*Edit)(PresentedModel&);
  int Moves;    // the fewest move sequences expected; 0: none at all
  int Percent;  // the most bytes sent, in percent of writing the rows
};

const MoveCase Cases[] = {
    {"a line inserted", nullptr,
     [](PresentedModel& m) {
       Shift(m, 3, WindowBottom - 1, -1);
       m.SetRow(3, "new line", TextAttr);
       m.CurRow = 5;
     },
     1, 50},
    {"a line deleted", nullptr,
     [](PresentedModel& m) {
       Shift(m, 4, WindowBottom, 1);
       m.SetRow(WindowBottom, TextLine(40).c_str(), TextAttr);
     },
     1, 50},
    {"two lines deleted", nullptr,
     [](PresentedModel& m) {
       Shift(m, 4, WindowBottom, 2);
       m.SetRow(WindowBottom - 1, TextLine(40).c_str(), TextAttr);
       m.SetRow(WindowBottom, TextLine(41).c_str(), TextAttr);
     },
     1, 55},
    {"a line deleted above, one inserted below", nullptr,
     [](PresentedModel& m) {
       Shift(m, 2, 3, 1);
       m.SetRow(3, "joined", TextAttr);
       Shift(m, 5, 6, -1);
       m.SetRow(5, "split", TextAttr);
     },
     2, 75},
    {"a line deleted where blank lines follow",
     [](PresentedModel& m) {
       for (int r = 6; r <= WindowBottom; r++) m.SetRow(r, "", TextAttr);
     },
     [](PresentedModel& m) {
       Shift(m, 3, WindowBottom, 1);
       m.SetRow(WindowBottom, "", TextAttr);
     },
     1, 55},
    {"typing and the status figure", nullptr,
     [](PresentedModel& m) {
       m.At(3, 0) = Cell{'x', TextAttr};
       m.At(0, 13) = Cell{'2', StatusAttr};
       m.CurCol = 2;
     },
     0, 100},
    {"blank and repeated lines change", nullptr,
     [](PresentedModel& m) {
       for (int r = 2; r <= 7; r++) m.SetRow(r, r % 2 == 0 ? "" : "----", TextAttr);
     },
     0, 100},
};

struct Terminal {
  const char* Name;
  PresentCaps Caps;
};

std::vector<Terminal> Terminals() {
  std::vector<Terminal> t = {{"xterm, by hand", XtermCaps()}, {"lines only", LinesOnlyCaps()}};
  for (const char* name : {"xterm-256color", "tmux-256color"}) {
    PresentCaps caps;
    EXPECT_TRUE(DescribedCaps(name, caps)) << name;
    t.push_back({name, caps});
  }
  return t;
}

TEST(PresentMoves, MovedRowsAreMovedAndTheScreenShowsTheModel) {
  for (const Terminal& term : Terminals()) {
    for (const MoveCase& c : Cases) {
      SCOPED_TRACE(std::string(term.Name) + ": " + c.Name);
      PresentedModel m(Moving, Rows, Cols, term.Caps);
      PresentedModel w(Writing, Rows, Cols, WithoutMoves(term.Caps));
      Screen(m);
      Screen(w);
      if (c.Before != nullptr) c.Before(m), c.Before(w);
      m.Flush();
      w.Flush();
      ASSERT_EQ(m.Differs(), "");
      c.Edit(m);
      c.Edit(w);
      const std::string moved = m.Flush(), written = w.Flush();
      EXPECT_EQ(m.Differs(), "");
      EXPECT_EQ(w.Differs(), "");
      EXPECT_EQ(moved.find("F1 Help"), std::string::npos);  // the key bar stays
      if (c.Moves == 0) {
        EXPECT_EQ(moved, written);
      } else {
        EXPECT_GE(MoveCount(moved), c.Moves) << moved;
        EXPECT_LE(moved.size() * 100, written.size() * size_t(c.Percent)) << moved;
      }
      EXPECT_EQ(m.Flush(), "");
    }
  }
}

// Ctrl-Y on the same row again and again: the region set by the first
// move serves the next ones, and every frame shows the model.
TEST(PresentMoves, RepeatedDeletionsKeepTheRegion) {
  for (const Terminal& term : Terminals()) {
    SCOPED_TRACE(term.Name);
    PresentedModel m(Moving, Rows, Cols, term.Caps);
    Screen(m);
    m.Flush();
    size_t most = 0;
    for (int k = 0; k < 6; k++) {
      Shift(m, 4, WindowBottom, 1);
      m.SetRow(WindowBottom, TextLine(50 + k).c_str(), TextAttr);
      const std::string bytes = m.Flush();
      ASSERT_EQ(m.Differs(), "") << k;
      if (k > 0) most = std::max(most, bytes.size());
    }
    // The new bottom line's 20 characters and little more.
    EXPECT_LT(most, 50u);
  }
}

}  // namespace
