// Undo and redo through MemoEdit: every kind of change taken back and made
// again, the text byte for byte and the cursor where the change was made.
#include <filesystem>

#include "memo/files.h"
#include "tests/memo/undo_fixture.h"

namespace {

struct ChangeCase {
  const char* Name;
  const char* Text;  // '|' marks the cursor
  const char* Keys;  // one change
  const char* Expected;
  int Line, Col;  // the cursor after the change
  EditOptions Opt = {};
  int StartCol = 0;  // when not 0, the cursor column instead of the marker's
};

EditOptions Margin10() {
  EditOptions o;
  o.Margin = 10;
  return o;
}

const ChangeCase ChangeCases[] = {
    {"TypingRun", "ab|c", "xyz", "abxyzc", 1, 6},
    {"TypingRunMovingInItsLine", "ab|c", "x<Left><Left>y", "aybxc", 1, 3},
    {"OverwriteRun", "a|bc", "xy", "axy", 1, 4, Overwrite()},
    {"TypingPastLineEnd", "ab", "x", "ab  x", 1, 6, {}, 5},
    {"Enter", "    abc |def", "<Enter>", "    abc\n    def", 2, 5},
    {"EnterAtTextEnd", "ab|", "<Enter>", "ab\n", 2, 1},
    {"BackspaceInLine", "ab|c", "<BS>", "ac", 1, 2},
    {"BackspaceJoins", "ab\n|cd", "<BS>", "abcd", 1, 3},
    {"Del", "a|bc", "<Del>", "ac", 1, 2},
    {"CtrlTDeletesWord", "one |two three", "^T", "one three", 1, 5},
    {"CtrlTJoinsAtCursor", "ab\ncd", "^T", "ab  cd", 1, 5, {}, 5},
    {"CtrlY", "ab\nc|d\nef", "^Y", "ab\nef", 2, 1},
    {"CtrlYOnLastLine", "ab\nc|d", "^Y", "ab\n", 2, 1},
    {"CtrlQY", "ab|cd", "^QY", "ab", 1, 3},
    {"Tab", "ab|cd", "<Tab>", "ab      cd", 1, 9},
    {"CtrlP", "ab|", "^P^B", "ab\x02", 1, 4},
    {"Wrap", "aaaa bbbbc|", "d", "aaaa\nbbbbcd", 2, 7, Margin10()},
    {"CtrlB", "one\ntwo\nthree\n\nfour", "^B", "one two three\n\nfour", 2, 1},
    {"AltR", "a\nb\n\nc\nd", "<A-R>", "a b\n\nc d", 3, 4},
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.Name;
}

class UndoChangeTest : public UndoTest, public ::testing::WithParamInterface<ChangeCase> {};

// Back and forward twice; with nothing further to undo or redo the keys
// change nothing.
TEST_P(UndoChangeTest, UndoneAndRedone) {
  const ChangeCase& c = GetParam();
  Open(c.Text, c.Opt);
  if (c.StartCol != 0) St.CurCol = static_cast<uint8_t>(c.StartCol);
  const std::string before = Text();
  const int line = St.CurLine, col = St.CurCol;
  Edit(c.Keys);
  ExpectAt(c.Expected, c.Line, c.Col, "changed");
  for (int round = 0; round < 2; ++round) {
    Edit(UndoKey);
    ExpectAt(before, line, col, "undone");
    EXPECT_FALSE(St.Modified);
    Edit(UndoKey);
    ExpectAt(before, line, col, "nothing more to undo");
    Edit(RedoKey);
    ExpectAt(c.Expected, c.Line, c.Col, "redone");
    EXPECT_TRUE(St.Modified);
    Edit(RedoKey);
    ExpectAt(c.Expected, c.Line, c.Col, "nothing more to redo");
  }
  EXPECT_TRUE(Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Undo, UndoChangeTest, ::testing::ValuesIn(ChangeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Several changes, each taken back in turn with the cursor where it was
// made, then made again in order with the cursor where it ended.
struct Point {
  const char* Text;
  int Line, Col;
};
struct SequenceCase {
  const char* Name;
  const char* Text;
  const char* Keys;
  std::vector<Point> Undone;  // after each undo, newest change first
  std::vector<Point> Redone;  // after each redo
  EditOptions Opt = {};
};

const SequenceCase SequenceCases[] = {
    {"RestoreLineAfterTyping",
     "ab|c",
     "xy^QL",
     {{"abxyc", 1, 5}, {"abc", 1, 3}},
     {{"abxyc", 1, 5}, {"abc", 1, 3}}},
    {"RunsEndOnLeavingTheLine",
     "ab\ncd",
     "x<Down>y<Up>z",
     {{"xab\ncyd", 1, 3}, {"xab\ncd", 2, 2}, {"ab\ncd", 1, 1}},
     {{"xab\ncd", 1, 2}, {"xab\ncyd", 2, 3}, {"xazb\ncyd", 1, 4}}},
    {"TypingThenTheWrapItCauses",
     "aaaa bbb|",
     "bcd",
     {{"aaaa bbbbc", 1, 11}, {"aaaa bbb", 1, 9}},
     {{"aaaa bbbbc", 1, 11}, {"aaaa\nbbbbcd", 2, 7}},
     Margin10()},
    {"TypedThenDeletedWithTheLine",
     "|ab\ncd",
     "x^Y",
     {{"xab\ncd", 1, 2}, {"ab\ncd", 1, 1}},
     {{"xab\ncd", 1, 2}, {"cd", 1, 1}}},
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
  *os << c.Name;
}

class UndoSequenceTest : public UndoTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(UndoSequenceTest, EachChangeInTurn) {
  const SequenceCase& c = GetParam();
  Open(c.Text, c.Opt);
  Edit(c.Keys);
  for (const Point& p : c.Undone) {
    Edit(UndoKey);
    ExpectAt(p.Text, p.Line, p.Col, "undone");
  }
  for (const Point& p : c.Redone) {
    Edit(RedoKey);
    ExpectAt(p.Text, p.Line, p.Col, "redone");
  }
  const std::string last = Text();
  Edit(RedoKey);
  EXPECT_EQ(Text(), last) << "nothing more to redo";
}

INSTANTIATE_TEST_SUITE_P(Undo, UndoSequenceTest, ::testing::ValuesIn(SequenceCases),
                         [](const auto& info) { return std::string(info.param.Name); });
TEST_F(UndoTest, UnmodifiedAgainAtTheSavedText) {
  char dir[] = "/tmp/memo-undo-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/Input.dat";
  Open("ab|");
  Edit("x");
  ASSERT_EQ(MemoSaveFile(St, file, false), SaveOk);
  Edit("y");
  EXPECT_TRUE(St.Modified);
  Edit(UndoKey);
  ExpectAt("abx", 1, 4, "back to the saved text");
  EXPECT_FALSE(St.Modified);
  Edit(UndoKey);
  ExpectAt("ab", 1, 3, "back to the loaded text, which is not the saved one");
  EXPECT_TRUE(St.Modified);
  Edit(RedoKey);
  EXPECT_FALSE(St.Modified);
  Edit(RedoKey);
  ExpectAt("abxy", 1, 5, "redone past the saved text");
  EXPECT_TRUE(St.Modified);
  std::filesystem::remove_all(dir);
}

// Three records of a typed character each fill the ring; five such changes
// leave the newest three to undo.
TEST_F(UndoTest, AFullRecordForgetsTheOldestChanges) {
  EditOptions o;
  o.BufSize = 64;
  GiveBlock(2 * 64 + 3 * (MemoUndoRecordBytes + 1));
  Open("a\nb\nc\nd\ne", o);
  Edit("<End>x<Down><End>x<Down><End>x<Down><End>x<Down><End>x");
  EXPECT_EQ(Text(), "ax\nbx\ncx\ndx\nex");
  for (int i = 0; i < 5; ++i) Edit(UndoKey);
  ExpectAt("ax\nbx\nc\nd\ne", 3, 2, "the three newest undone");
  for (int i = 0; i < 5; ++i) Edit(RedoKey);
  ExpectAt("ax\nbx\ncx\ndx\nex", 5, 3, "and redone");
}

// A change larger than the whole ring cannot be kept, and the changes
// before it no longer fit the text: nothing is left to undo.
TEST_F(UndoTest, AChangeLargerThanTheRecordForgetsEverything) {
  EditOptions o;
  o.BufSize = 200;
  GiveBlock(2 * 200 + 100);
  Open(Repeat('a', 80) + "\n|b", o);
  Edit("x<Up>^Y");
  EXPECT_EQ(Text(), "xb");
  Edit(UndoKey);
  EXPECT_EQ(Text(), "xb");
  EXPECT_TRUE(St.Modified);
}

TEST_F(UndoTest, ReformatOfAFullBufferUndoneAndRedone) {
  std::string raw;
  for (int n = 0; raw.size() < 65400; ++n) {
    raw +=
        "dealer stands on soft seventeen " + std::to_string(n) + (n % 6 == 5 ? "\r\n\r\n" : "\r\n");
  }
  raw += Repeat('z', 65518 - raw.size());  // the text fills the buffer to its last two bytes
  EditOptions o;
  o.BufSize = 0xFFF1;
  OpenRaw(raw, o);
  Edit("<A-R>");
  const std::string reformatted = Raw();
  ASSERT_LT(reformatted.size(), raw.size());
  Edit(UndoKey);
  EXPECT_TRUE(Raw() == raw);
  EXPECT_FALSE(St.Modified);
  Edit(RedoKey);
  EXPECT_TRUE(Raw() == reformatted);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(UndoTest, NeitherKeyActsWhenReadOnly) {
  Open("ab|");
  Edit("x");
  Edit(UndoKey, true);
  EXPECT_EQ(Text(), "abx");
  Edit(UndoKey);
  EXPECT_EQ(Text(), "ab");
  Edit(RedoKey, true);
  EXPECT_EQ(Text(), "ab");
  Edit(RedoKey);
  EXPECT_EQ(Text(), "abx");
}

TEST_F(UndoTest, ANewChangeDropsWhatCouldBeRedone) {
  Open("ab|");
  Edit("x");
  Edit(UndoKey);
  Edit("y");
  Edit(RedoKey);
  EXPECT_EQ(Text(), "aby");
  Edit(UndoKey);
  Edit(UndoKey);
  ExpectAt("ab", 1, 3, "the undone change is gone");
}

// The whole screen and the cursor stay as they were.
TEST_F(UndoTest, NothingToUndoOrRedoShowsNothing) {
  Open("ab\ncd|");
  std::vector<Cell> before, after;
  uint8_t beforeCol = 0, afterCol = 0;
  EditAndLook(std::string(UndoKey) + RedoKey, [&](size_t left) {
    std::vector<Cell>& cells = left == 4 ? before : after;
    cells.assign(ScreenCells(), ScreenCells() + 25 * 80);
    (left == 4 ? beforeCol : afterCol) = CursorCol();
  });
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].Ch, after[i].Ch) << "cell " << i;
    EXPECT_EQ(before[i].Attrib, after[i].Attrib) << "cell " << i;
  }
  EXPECT_EQ(beforeCol, afterCol);
  ExpectAt("ab\ncd", 2, 3, "nothing changed");
  EXPECT_FALSE(St.Modified);
  EXPECT_TRUE(Errors().empty());
}

// The window comes back to the change, its rows drawn from the text as it
// was.
TEST_F(UndoTest, UndoShowsTheChangeInTheWindow) {
  std::string text;
  for (int n = 1; n <= 30; ++n) text += "line " + std::to_string(n) + (n < 30 ? "\n" : "");
  Open(text);
  St.CurLine = 2;
  St.CurPos = StartOf(2);
  Edit("x<C-PgDn>");
  EXPECT_GT(St.TopLine, 2);
  std::string row1, row2;
  EditAndLook(UndoKey, [&](size_t left) {
    if (left != 1) return;
    row1 = Row(1);
    row2 = Row(2);
  });
  ExpectAt(text, 2, 1, "undone");
  EXPECT_EQ(St.TopLine, 1);
  EXPECT_EQ(row1, "line 1");
  EXPECT_EQ(row2, "line 2");
}

// 24 words and "abcd efghi": 129 characters, broken before its last blank
// when the cursor reaches it.
const std::string LongLine = [] {
  std::string l;
  for (int i = 0; i < 25; ++i) l += "abcd ";
  return l + "efghi";
}();

TEST_F(UndoTest, ALineBrokenOnArrivalIsUndoneWithTheChangeBeforeIt) {
  Open("a|b\n" + LongLine);
  Edit("x<Down>");
  const std::string broken = "axb\n" + LongLine.substr(0, 124) + "\n" + LongLine.substr(124);
  EXPECT_EQ(Text(), broken);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrLineBroken});
  Edit(UndoKey);
  ExpectAt("ab\n" + LongLine, 1, 2, "the break and the typing undone");
  Edit(RedoKey);
  ExpectAt(broken, 2, 3, "both redone, the cursor where the move ended");
  EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(UndoTest, ALineBrokenAsEditingStartsStaysBroken) {
  Open(LongLine);
  Edit("x");
  Edit(UndoKey);
  const std::string broken = LongLine.substr(0, 124) + "\n" + LongLine.substr(124);
  EXPECT_EQ(Text(), broken);
  Edit(UndoKey);
  EXPECT_EQ(Text(), broken);
  EXPECT_TRUE(St.Modified);
}

// A text changed between calls where a change was made is not undone over:
// the record forgets it all instead.
TEST_F(UndoTest, ATextChangedBehindTheRecordIsLeftAlone) {
  Open("ab|");
  Edit("x");
  Buf[2] = 'z';
  Edit(UndoKey);
  EXPECT_EQ(Text(), "abz");
  Edit(RedoKey);
  EXPECT_EQ(Text(), "abz");
}

// A paste, however long, is one change, and typing after it is another.
TEST_F(UndoTest, APasteIsOneChange) {
  MemoReadPaste = ReadPaste;
  ASSERT_TRUE(MemoBindKey(CmdPaste, 1, KeyPaste, 0));
  std::string big;
  for (int i = 0; i < 2000; ++i) big += "T24HS and some words\r";
  for (const std::string& pasted : {std::string("one\rtwo  three\r  four"), big}) {
    SCOPED_TRACE(pasted.size());
    EditOptions o;
    o.BufSize = 0xFFF1;
    Open("x\n  y|z", o);
    FakePaste(pasted);
    Edit("");
    const std::string after = Text();
    const int line = St.CurLine, col = St.CurCol;
    ASSERT_NE(after, "x\n  yz");
    Edit("Q");
    Edit(UndoKey);
    ExpectAt(after, line, col, "the typing undone");
    Edit(UndoKey);
    ExpectAt("x\n  yz", 2, 4, "the paste undone");
    EXPECT_FALSE(St.Modified);
    Edit(RedoKey);
    ExpectAt(after, line, col, "the paste redone");
  }
}

}  // namespace

// Lines typed in one call and undone in the next, back to the loaded text:
// unmodified again, while any part of the typing left keeps it modified.
// Typing far past the line's end and the margin wraps the first character
// onto a line of its own.
TEST_F(UndoTest, UndoneInALaterCallToTheLoadedText) {
  Open("abc");
  St.CurCol = 85;
  Edit("x<Enter>yz<Enter>");
  ASSERT_EQ(Text(), "abc\nx\nyz\n");
  ASSERT_TRUE(St.Modified);
  Edit(std::string(UndoKey) + UndoKey + UndoKey);
  ExpectAt("abc\nx", 2, 2, "three of the four changes undone");
  EXPECT_TRUE(St.Modified);
  Edit(UndoKey);
  ExpectAt("abc", 1, 85, "all undone");
  EXPECT_FALSE(St.Modified);
  Edit(std::string(UndoKey) + RedoKey);
  ExpectAt("abc\nx", 2, 2, "nothing more to undo; the first change redone");
  EXPECT_TRUE(St.Modified);
}
