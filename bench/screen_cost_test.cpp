#include "screen_cost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows of text from the top; the rest of the screen stays blank.
Screen Text(const std::vector<std::string>& rows, int cursor_row = 0, int cursor_col = 0) {
  Screen screen;
  ClearScreen(screen);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) screen.cells[r][c].ch = rows[r][c];
  }
  screen.cursor_row = cursor_row;
  screen.cursor_col = cursor_col;
  return screen;
}

// Every row filled with its own distinct line, shifted by `first`.
std::vector<std::string> Numbered(int first, int count) {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) rows.push_back("line " + std::to_string(first + i) + " of text");
  return rows;
}

struct Case {
  const char* name;
  Screen before;
  Screen after;
  int64_t bound;
};

TEST(StepBound, CostModel) {
  std::vector<std::string> row_of_70(1, std::string(70, 'x'));
  std::vector<std::string> scrolled = Numbered(1, kRows - 1);
  scrolled.push_back("abc");
  std::vector<std::string> band_before = {"status", "legend"};
  std::vector<std::string> band_after = band_before;
  for (const std::string& row : Numbered(0, kRows - 2)) band_before.push_back(row);
  for (const std::string& row : Numbered(1, kRows - 3)) band_after.push_back(row);
  band_after.push_back("abc");

  const Case cases[] = {
      {"nothing changes", Text({"abc"}, 0, 3), Text({"abc"}, 0, 3), 0},
      {"only the cursor moves", Text({"abc"}, 0, 3), Text({"abc"}, 0, 1), 4},
      {"one cell, cursor after it", Text({"abc"}), Text({"abd"}, 0, 3), 5},
      {"typed at the cursor", Text({"ab"}, 0, 2), Text({"abc"}, 0, 3), 1},
      {"one cell, cursor elsewhere", Text({"abc"}), Text({"abd"}, 5, 0), 9},
      {"two runs far apart", Text({"a"}, 5, 0), Text({"b         c"}, 0, 11), 10},
      {"near cells merge into one run", Text({"aaa"}, 5, 0), Text({"bab"}, 0, 3), 7},
      {"shortened line erases its end", Text(row_of_70), Text({"xxxxxxxxxx"}, 0, 10), 7},
      {"whole screen scrolls one row", Text(Numbered(0, kRows)), Text(scrolled, kRows - 1, 3),
       4 + 4 + 3},
      {"band under two fixed rows scrolls", Text(band_before), Text(band_after, kRows - 1, 3),
       12 + 4 + 3},
      {"blank screen after text", Text(Numbered(0, kRows), 9, 9), Text({}, 9, 9), 4},
  };
  for (const Case& c : cases) EXPECT_EQ(StepBound(c.before, c.after), c.bound) << c.name;
}

TEST(StepBound, CountsUtf8LengthAndLookChanges) {
  Screen before = Text({}, 5, 0);
  Screen after = Text({}, 0, 2);
  after.cells[0][0].ch = 0x2500;  // a box-drawing line: three bytes
  after.cells[0][1].ch = 'a';
  after.cells[0][1].bg = 0x01000004;
  EXPECT_EQ(StepBound(before, after), 4 + 3 + 4 + 1);
}

}  // namespace
