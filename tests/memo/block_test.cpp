// The block: its marks as the text is edited around and inside them, its
// copy, move and deletion at the buffer's and the line limit's edges, undo
// and redo of each, and its look in the window.
#include <string>

#include "tests/memo/block_fixture.h"

namespace {

struct BlockCase {
  const char* Name;
  std::string Text;  // '[' and ']' the block's marks, '|' the cursor
  const char* Keys;
  std::string Expected;
  EditOptions Opt = {};
  std::vector<uint16_t> Errors = {};
};

const std::string A100 = Repeat('a', 100), B50 = Repeat('b', 50);

const BlockCase BlockCases[] = {
    // Marking.
    {"BeginAndEndAcrossLines", "ab|cd\nef\ngh", "^KB<Down>^KK", "ab[cd\nef]|\ngh"},
    {"MarksAtTheTextsEnds", "|ab\ncd", "^KB^QC^KK", "[ab\ncd]|"},
    {"MarkPastTheLineEndIsItsEnd", "ab|\ncd", "<Right><Right>^KB<Down>^KK<Home>", "ab[\n|cd]"},
    {"LineWithItsLineEnd", "ab\nc|d\nef", "^KL", "ab\n[c|d\n]ef"},
    {"LastLine", "ab\nc|d", "^KL", "ab\n[c|d]"},
    {"EmptyLine", "ab\n|\nef", "^KL", "ab\n[|\n]ef"},
    // The marks follow typing and deleting before, inside and after them.
    {"TypedBefore", "a|b [cd] e", "XY", "aXY|b [cd] e"},
    {"TypedInside", "ab [c|d] e", "XY", "ab [cXY|d] e"},
    {"TypedAfter", "ab [cd] |e", "XY", "ab [cd] XY|e"},
    {"TypedAtTheBeginGoesIn", "ab |[cd] e", "X", "ab [X|cd] e"},
    {"TypedAtTheEndStaysOut", "ab [cd]| e", "X", "ab [cd]X| e"},
    {"TypedOnAnotherLine", "[ab]\n|cd", "XY", "[ab]\nXY|cd"},
    {"DeletedBefore", "a|bc [de] f", "<Del>", "a|c [de] f"},
    {"DeletedInside", "ab [c|de] f", "<Del>", "ab [c|e] f"},
    {"BackspaceAfter", "ab [cd] e|f", "<BS>", "ab [cd] |f"},
    {"DeletionTakingBothMarks", "ab |cd[ef] gh", "^T", "ab []|gh"},
    {"LineDeletedUnderThem", "ab\n[cd]|\nef", "^Y", "ab\n[]|ef"},
    {"LinesJoinedBefore", "ab\n|cd [ef]", "<BS>", "ab|cd [ef]"},
    {"LineSplitBefore", "a|b [cd]", "<Enter>", "a\n|b [cd]"},
    {"EditedLineThenLeft", "ab [cd] |e\nfghijklmnopq", "XY<Down>", "ab [cd] XYe\nfghijklm|nopq"},
    // Copy, move and delete.
    {"LineCopied", "ab\ncd", "^KL<Down>^KC", "ab\n[|ab\n]cd"},
    {"CopyAtTheBlocksEnd", "[ab]|c", "^KC", "ab[|ab]c"},
    {"CopyIntoItselfDoesNothing", "a[b|c]d", "^KC", "a[b|c]d"},
    {"CopyOfAHiddenBlockDoesNothing", "[ab]|c", "^KH^KC", "[ab]|c"},
    {"CopyWithoutABlockDoesNothing", "[ab|c", "^KC", "[ab|c"},
    {"CopyAcrossLines", "a[b\nc]d\n|ef", "^KC", "ab\ncd\n[|b\nc]ef"},
    {"MovedForward", "[ab]cd|e", "^KV", "cd[|ab]e"},
    {"MovedBack", "a|bc[de]", "^KV", "a[|de]bc"},
    {"MovedLinesDown", "[ab\n]cd\n|ef", "^KV", "cd\n[|ab\n]ef"},
    {"MoveIntoItselfDoesNothing", "[a|b]c", "^KV", "[a|b]c"},
    {"MoveToItsOwnEndDoesNothing", "[ab]|c", "^KV", "[ab]|c"},
    {"Deleted", "x[ab]y|z", "^KY", "x[]y|z"},
    {"DeletedUnderTheCursor", "x[a|b]y", "^KY", "x[]|y"},
    {"DeletedAcrossLines", "|a[b\nc]d", "^KY", "|a[]d"},
    {"DeleteWithoutABlockDoesNothing", "x]ab[y|z", "^KY", "x]ab[y|z"},
    {"ToTheBlocksBegin", "x[ab\ncd]\nef|", "^QB", "x[|ab\ncd]\nef"},
    {"ToTheBlocksEnd", "|x[ab\ncd]\nef", "^QK", "x[ab\ncd]|\nef"},
    // The limits: refused whole, or done whole.
    {"CopyOneByteShortOfRoom", "[abc]|", "^KC", "[abc]|", Room(8), {ErrBufferFull}},
    {"CopyWithJustRoom", "[abc]|", "^KC", "abc[|abc]", Room(9)},
    {"CopyPastTheLineLimit", "[ab\n]|cd", "^KC", "[ab\n]|cd", Lines(2), {ErrLineLimitReached}},
    {"CopyUpToTheLineLimit", "[ab\n]|cd", "^KC", "ab\n[|ab\n]cd", Lines(3)},
    {"CopyWithinTheLineLimit", "[ab]|\ncd", "^KC", "ab[|ab]\ncd", Lines(2)},
    {"CopyMakingALongLineBreaksIt", A100 + "|\n[" + B50 + "]", "^KC",
     A100 + "[|" + Repeat('b', 27) + "\n" + Repeat('b', 23) + "]\n" + B50},
    {"CopyWithNoRoomForTheBreak",
     A100 + "|\n[" + B50 + "]",
     "^KC",
     A100 + "|\n[" + B50 + "]",
     Room(206),
     {ErrBufferFull}},
    {"CopyWithNoLineForTheBreak",
     A100 + "|\n[" + B50 + "]",
     "^KC",
     A100 + "|\n[" + B50 + "]",
     Lines(2),
     {ErrLineLimitReached}},
    {"MoveMakingALongLineBreaksIt", A100 + "|\n[" + B50 + "]", "^KV",
     A100 + "[|" + Repeat('b', 27) + "\n" + Repeat('b', 23) + "]\n"},
    {"MoveWithNoLineForTheBreak",
     A100 + "|\n[" + B50 + "]",
     "^KV",
     A100 + "|\n[" + B50 + "]",
     Lines(2),
     {ErrLineLimitReached}},
    {"MoveWithNoRoomForTheBreak",
     A100 + "|\n[" + B50 + "]",
     "^KV",
     A100 + "|\n[" + B50 + "]",
     Room(156),
     {ErrBufferFull}},
    {"MoveInAFullBuffer", "[ab]cd|", "^KV", "cd[|ab]", Room(7)},
};

void PrintTo(const BlockCase& c, std::ostream* os) {
  *os << c.Name;
}

class BlockCommandTest : public BlockTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockCommandTest, TextMarksAndCursor) {
  const BlockCase& c = GetParam();
  OpenMarked(c.Text, c.Opt);
  Edit(c.Keys);
  EXPECT_EQ(Marked(), c.Expected);
  EXPECT_EQ(Errors(), c.Errors);
}

INSTANTIATE_TEST_SUITE_P(Block, BlockCommandTest, ::testing::ValuesIn(BlockCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Undo gives back the text, the cursor and the marks as they were before
// each edit of the block; redo those after it.
TEST_F(BlockTest, UndoAndRedoBringBackTheMarks) {
  const struct {
    const char* Text;
    const char* Keys;
  } cases[] = {
      {"[ab\n]|cd", "^KC"},       {"[ab\n]cd\n|ef", "^KC"}, {"[ab\n]cd\n|ef", "^KV"},
      {"a|bc[de]", "^KV"},        {"x[a|b]y\nz", "^KY"},    {"ab\n[c|d\n]ef", "^KY"},
      {"ab [c|d] e", "XY<Down>"}, {"ab |cd[ef] gh", "^T"},
  };
  for (const auto& c : cases) {
    OpenMarked(c.Text);
    Edit(c.Keys);
    const std::string after = Marked();
    OpenMarked(c.Text);
    const std::string before = Marked();
    Edit(std::string(c.Keys) + "^U");
    EXPECT_EQ(Marked(), before) << c.Text << " " << c.Keys << " undone";
    Edit("^K^U");
    EXPECT_EQ(Marked(), after) << c.Text << " " << c.Keys << " redone";
  }
}

TEST_F(BlockTest, ARefusedCopyLeavesTheTextUnmodified) {
  OpenMarked("[abc]|", Room(8));
  Edit("^KC");
  EXPECT_FALSE(St.Modified);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrBufferFull});
}

TEST_F(BlockTest, ReadOnlyMarksButChangesNothing) {
  OpenMarked("ab\n|cd");
  Edit("^KL^KC^KV^KY<Up>^KC^KY", true);
  EXPECT_EQ(Marked(), "|ab\n[cd]");
  EXPECT_FALSE(St.Modified);
}

// Cells of window row 1 and 2 in the block's look (the text's 0x07 swapped),
// written as '#' for those and '.' for the rest of the first columns.
TEST_F(BlockTest, TheBlockShowsInTheTextColoursSwapped) {
  const struct {
    const char* Text;
    const char* Keys;
    const char* Row1;
    const char* Row2;
  } cases[] = {
      {"ab[cd\nef]gh|", "", "..##..", "##...."},
      {"a|bcd\nefgh", "^KB<Right><Right>^KK", ".##...", "......"},
      {"a|bcd\nefgh", "^KB<Down>^KK", ".###..", "#....."},
      {"ab[cd\nef]gh|", "^KH", "......", "......"},
      {"ab[cd\nef]gh|", "^KH^KH", "..##..", "##...."},
      {"ab]cd\nef[gh|", "", "......", "......"},
      {"ab\n|cd", "^KL", "......", "##...."},
      {"ab[cd]|", "XY", "..##..", "......"},
      {"a[bcd]|", "<Home><Del>", "###...", "......"},
  };
  for (const auto& c : cases) {
    OpenMarked(c.Text);
    std::string rows[2];
    EditAndLook(c.Keys, [&](size_t left) {
      if (left != 1) return;
      for (int r = 0; r < 2; ++r) {
        rows[r].clear();
        for (uint8_t col = 1; col <= 6; ++col) {
          const Attr a = ScreenCell(static_cast<uint8_t>(St.WinTop + r), col).Attrib;
          rows[r] += a == 0x70 ? '#' : a == 0x07 ? '.' : '?';
        }
      }
    });
    EXPECT_EQ(rows[0], c.Row1) << c.Text << " " << c.Keys;
    EXPECT_EQ(rows[1], c.Row2) << c.Text << " " << c.Keys;
  }
}

}  // namespace

namespace {

// With the memo key table full, the block's keys go to the second table,
// which the loop reads where the first matches nothing; a key that would
// make the tables ambiguous is refused, one bound again takes its new
// command in place, and the reset empties the second table.
TEST_F(EditTest, BindingsPastTheKeyTablesRoomGoToTheSecond) {
  const KeyCode ctrlK = KeyOf(0, 0x0B), ctrlS = KeyOf(0, 0x13), ctrlB = KeyOf(0, 0x02);
  ASSERT_TRUE(MemoBindKey(CmdSave, 2, ctrlK, ctrlS));
  for (uint8_t i = 0; MemoBindKey(CmdMouse, 1, KeyOf(static_cast<uint8_t>(0x90 + i), 0), 0);) ++i;
  uint8_t full[MemoKeyTableSize];
  memcpy(full, MemoKeyTable, sizeof full);

  EXPECT_TRUE(MemoBindMoreKey(CmdBlockBegin, 2, ctrlK, ctrlB));
  EXPECT_FALSE(MemoBindMoreKey(CmdBlockEnd, 1, ctrlK, 0));  // a prefix of both
  const KeyCode ctrlY = KeyOf(0, 0x19);
  EXPECT_FALSE(MemoBindMoreKey(CmdBlockEnd, 2, ctrlY, ctrlB));  // Ctrl-Y alone is bound first
  EXPECT_EQ(memcmp(full, MemoKeyTable, sizeof full), 0);
  EXPECT_EQ(MemoMoreKeys[0], 3);
  Open("ab|c");
  EXPECT_EQ(Edit("^K^B"), CmdQuit);
  EXPECT_EQ(St.BlockBegin, 3);
  EXPECT_EQ(St.BlockEnd, 0);

  EXPECT_TRUE(MemoBindMoreKey(CmdBlockEnd, 2, ctrlK, ctrlB));
  EXPECT_EQ(MemoMoreKeys[4], 0);  // still one entry
  EXPECT_EQ(Edit("<Right>^Kb"), CmdQuit);
  EXPECT_EQ(St.BlockEnd, 4);
  ResetMemoKeyTable();
  EXPECT_EQ(MemoMoreKeys[0], 0);
}

}  // namespace
