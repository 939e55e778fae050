// The editor after its window changed size: at once while it waits for a
// command, at the next pass while it is busy, and between calls.
#include "tests/memo/edit_fixture.h"

namespace {

const char* const TenLines = "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10";

unsigned StatusCalls = 0;
void CountStatus(MemoState&) {
  ++StatusCalls;
}

class WindowChangedTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    StatusCalls = 0;
    MemoStatusHook = CountStatus;
  }
};

TEST_F(WindowChangedTest, WhileWaitingForACommandTheWindowIsDrawnAtOnce) {
  const std::string longLine = "\n" + Repeat('a', 45) + "|" + Repeat('b', 15);
  struct {
    const char* Name;
    std::string Text;
    uint8_t Right, Bottom;  // the new window corner; rows start at 3
    int Top;                // TopLine afterwards
    int Offset;             // ColOffset afterwards
    int CursorCol, CursorRow;
    int Row;              // a window row ...
    const char* RowText;  // ... and what it shows
  } cases[] = {
      {"fewer rows keep the cursor's line on the bottom row", std::string(TenLines).insert(12, "|"),
       80, 5, 3, 0, 1, 5, 1, "l3"},
      {"more rows show more of the text", std::string(TenLines).insert(18, "|"), 80, 10, 3, 0, 1, 7,
       6, "l8"},
      {"a narrower window scrolls sideways to the cursor", longLine, 20, 7, 1, 26, 20, 4, 2,
       "aaaaaaaaaaaaaaaaaaab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(c.Text);
    const std::string raw = Raw();
    bool looked = false;
    EditAndLook("", [&](size_t) {
      if (looked) return;
      looked = true;
      const unsigned calls = StatusCalls;
      St.WinRight = c.Right;
      St.WinBottom = c.Bottom;
      MemoWindowChanged(St);
      EXPECT_EQ(St.TopLine, c.Top);
      EXPECT_EQ(St.ColOffset, c.Offset);
      EXPECT_EQ(CursorCol(), c.CursorCol);
      EXPECT_EQ(CursorRow(), c.CursorRow);
      EXPECT_EQ(Row(c.Row).substr(0, c.Right), c.RowText);
      EXPECT_EQ(StatusCalls, calls + 1);
    });
    EXPECT_TRUE(looked);
    EXPECT_EQ(Raw(), raw);
  }
}

// The error hook's key wait is inside a command: the new layout waits for
// the next pass.
int TopAtFirstError = 0;
void ShrinkOnError(MemoState& s, uint16_t) {
  s.WinBottom = 4;
  MemoWindowChanged(s);
  if (TopAtFirstError == 0) TopAtFirstError = s.TopLine;
}

TEST_F(WindowChangedTest, WhileBusyTheNextPassLaysTheWindowOut) {
  EditOptions o;
  o.BufSize = 48;  // the ten lines and a few bytes more
  Open("l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10|", o);
  MemoErrorHook = ShrinkOnError;
  // Until the next pass the cursor's line lies below the shrunken window,
  // which the check after each command would report.
  MemoAfterCommand = nullptr;
  TopAtFirstError = 0;
  int looks = 0;
  EditAndLook("xxxxxxxxxxxxxxxxxxxx", [&](size_t left) {
    ++looks;
    if (left == 1) {  // the last pass
      EXPECT_EQ(St.TopLine, 9);
      EXPECT_EQ(CursorRow(), 4);
      EXPECT_EQ(Row(1), "l9");
    }
  });
  EXPECT_EQ(looks, 21);
  EXPECT_EQ(TopAtFirstError, 6);
  EXPECT_EQ(St.WinBottom, 4);
}

TEST_F(WindowChangedTest, BetweenCallsTheWindowIsDrawnFromTheStoredText) {
  Open(std::string(TenLines).insert(21, "|"));  // line 8, on the bottom row
  Edit("<Home>Q");
  const std::string raw = Raw();
  SetCursorPos(29, 1);
  St.WinBottom = 4;
  St.WinRight = 40;
  const unsigned calls = StatusCalls;
  MemoWindowChanged(St);
  EXPECT_EQ(St.TopLine, 7);
  EXPECT_EQ(Row(1), "l7");
  EXPECT_EQ(Row(2), "Ql8");
  EXPECT_EQ(CursorCol(), 29);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(StatusCalls, calls + 1);
  EXPECT_EQ(Raw(), raw);
  EXPECT_EQ(MemoActiveSession(), nullptr);
}

}  // namespace
