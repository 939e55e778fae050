// Fixture for the undo tests: the edit fixture with an undo block given
// before each text is set up, and the programs' undo keys bound.
#pragma once

#include <string>
#include <vector>

#include "memo/undo.h"
#include "tests/memo/edit_fixture.h"

constexpr const char* UndoKey = "^U";
constexpr const char* RedoKey = "^K^U";

class UndoTest : public EditTest {
 protected:
  std::vector<uint8_t> Block;

  void SetUp() override {
    EditTest::SetUp();
    GiveBlock(MemoUndoBlockSize(0xFFF1, 1));
    MemoBindKey(CmdUndo, 1, KeyOf(0, 0x15), 0);
    MemoBindKey(CmdRedo, 2, KeyOf(0, 0x0B), KeyOf(0, 0x15));
  }

  // A block of n bytes for the texts set up from now on.
  void GiveBlock(size_t n) {
    Block.assign(n, 0);
    MemoGiveUndoBlock(Block.data(), static_cast<uint32_t>(n));
  }

  // The text, '\n' for CR LF, and the cursor.
  void ExpectAt(const std::string& text, int line, int col, const std::string& what) {
    EXPECT_EQ(Text(), text) << what;
    EXPECT_EQ(St.CurLine, line) << what;
    EXPECT_EQ(St.CurCol, col) << what;
    EXPECT_GE(St.CurLine, St.TopLine) << what;
    EXPECT_LE(St.CurLine, St.TopLine + (St.WinBottom - St.WinTop)) << what;
  }
};
