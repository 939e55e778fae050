#include "screen_cost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows of text from the top; the rest of the screen stays blank.
TermScreen Text(const std::vector<std::string>& rows, int cursorRow = 0, int cursorCol = 0) {
  TermScreen screen;
  ClearScreen(screen);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) screen.Cells[r][c].Ch = rows[r][c];
  }
  screen.CursorRow = cursorRow;
  screen.CursorCol = cursorCol;
  return screen;
}

// Every row filled with its own distinct line, shifted by `first`.
std::vector<std::string> Numbered(int first, int count) {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) rows.push_back("line " + std::to_string(first + i) + " of text");
  return rows;
}

struct Case {
  const char* Name;
  TermScreen Before;
  TermScreen After;
  int64_t Bound;
};

TEST(StepBound, CostModel) {
  std::vector<std::string> rowOf70(1, std::string(70, 'x'));
  std::vector<std::string> scrolled = Numbered(1, TermRows - 1);
  scrolled.push_back("abc");
  std::vector<std::string> bandBefore = {"status", "legend"};
  std::vector<std::string> bandAfter = bandBefore;
  for (const std::string& row : Numbered(0, TermRows - 2)) bandBefore.push_back(row);
  for (const std::string& row : Numbered(1, TermRows - 3)) bandAfter.push_back(row);
  bandAfter.push_back("abc");

  const Case cases[] = {
      {"nothing changes", Text({"abc"}, 0, 3), Text({"abc"}, 0, 3), 0},
      {"only the cursor moves", Text({"abc"}, 0, 3), Text({"abc"}, 0, 1), 4},
      {"one cell, cursor after it", Text({"abc"}), Text({"abd"}, 0, 3), 5},
      {"typed at the cursor", Text({"ab"}, 0, 2), Text({"abc"}, 0, 3), 1},
      {"one cell, cursor elsewhere", Text({"abc"}), Text({"abd"}, 5, 0), 9},
      {"two runs far apart", Text({"a"}, 5, 0), Text({"b         c"}, 0, 11), 10},
      {"near cells merge into one run", Text({"aaa"}, 5, 0), Text({"bab"}, 0, 3), 7},
      {"shortened line erases its end", Text(rowOf70), Text({"xxxxxxxxxx"}, 0, 10), 7},
      {"whole screen scrolls one row", Text(Numbered(0, TermRows)), Text(scrolled, TermRows - 1, 3),
       4 + 4 + 3},
      {"band under two fixed rows scrolls", Text(bandBefore), Text(bandAfter, TermRows - 1, 3),
       12 + 4 + 3},
      {"blank screen after text", Text(Numbered(0, TermRows), 9, 9), Text({}, 9, 9), 4},
  };
  for (const Case& c : cases) EXPECT_EQ(StepBound(c.Before, c.After), c.Bound) << c.Name;
}

TEST(StepBound, CountsUtf8LengthAndLookChanges) {
  TermScreen before = Text({}, 5, 0);
  TermScreen after = Text({}, 0, 2);
  after.Cells[0][0].Ch = 0x2500;  // a box-drawing line: three bytes
  after.Cells[0][1].Ch = 'a';
  after.Cells[0][1].Bg = 0x01000004;
  EXPECT_EQ(StepBound(before, after), 4 + 3 + 4 + 1);
}

}  // namespace
