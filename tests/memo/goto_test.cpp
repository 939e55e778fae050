// Putting the cursor on a line and column between MemoEdit calls: the cuts
// to the text's lines and the cursor's columns, and where the window goes.
#include "memo/goto.h"

#include "tests/memo/edit_fixture.h"

namespace {

// Lines l1 .. l10 in a window of five rows.
const char* const TenLines = "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10";

using GoToTest = EditTest;

TEST_F(GoToTest, CursorAndWindowGoWhereTheLineAndColumnSay) {
  const std::string wide = "|" + Repeat('x', 200);
  struct {
    const char* Name;
    std::string Text;  // '|' marks the cursor
    int TopBefore, OffsetBefore;
    int32_t Line, Col;
    int CurLine, CurCol, Top, Offset;
  } cases[] = {
      {"a line in the window keeps it", TenLines, 3, 0, 5, 2, 5, 2, 3, 0},
      {"a line below comes onto the bottom row", TenLines, 1, 0, 9, 1, 9, 1, 5, 0},
      {"a line above comes onto the top row", TenLines, 6, 0, 2, 1, 2, 1, 2, 0},
      {"past the last line: the last", TenLines, 1, 0, 11, 1, 10, 1, 6, 0},
      {"far past it", TenLines, 1, 0, INT32_MAX, 1, 10, 1, 6, 0},
      {"below 1: line 1", TenLines, 6, 0, 0, 1, 1, 1, 1, 0},
      {"a column past the line's end", TenLines, 1, 0, 1, 9, 1, 9, 1, 0},
      {"a column past the cursor's reach stops at 128", wide, 1, 0, 1, 500, 1, 128, 1, 48},
      {"a column right of the window scrolls it just far enough", wide, 1, 0, 1, 95, 1, 95, 1, 15},
      {"a column left of the window scrolls it back", wide, 1, 40, 1, 3, 1, 3, 1, 2},
      {"a column below 1: column 1", wide, 1, 40, 1, -5, 1, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(c.Text);
    St.TopLine = static_cast<int16_t>(c.TopBefore);
    St.TopPos = StartOf(c.TopBefore);
    St.ColOffset = static_cast<uint8_t>(c.OffsetBefore);
    const std::string raw = Raw();
    MemoGoTo(St, c.Line, c.Col);
    ExpectPlaced(raw, c.CurLine, c.CurCol, c.Top, c.Offset);
  }
}

// The next MemoEdit call draws the window there with the screen cursor on
// the cell.
TEST_F(GoToTest, TheNextEditCallResumesThere) {
  Open(TenLines);
  MemoGoTo(St, 8, 3);
  bool looked = false;
  EditAndLook("", [&](size_t) {
    looked = true;
    EXPECT_EQ(Row(1), "l4");
    EXPECT_EQ(Row(5), "l8");
    EXPECT_EQ(CursorCol(), 3);
    EXPECT_EQ(CursorRow(), 7);
  });
  EXPECT_TRUE(looked);
  EXPECT_EQ(St.CurLine, 8);
}

}  // namespace
