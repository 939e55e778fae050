// The edit loop's commands through MemoEdit on the fake terminal: typing, new
// line, tab, deletions, joins and the moves that follow them.
#include "tests/memo/edit_fixture.h"

namespace {

// A table of cases drives one parameterised test, which opens a text, runs the keys through the
// loop until it quits and compares the text, the cursor and the error list. The separate tests
// after it cover what a table row cannot express, such as several runs on one text, read-only runs
// and the mode and Modified flags. Text and cursor live in the fixture and persist from one Edit
// call to the next. Each call ends with Esc, and the line still being edited is stored on the way
// out, so Text can be compared directly afterwards.
struct CommandCase {
  const char* Name;
  const char* Text;  // '|' marks the cursor
  const char* Keys;
  const char* Expected;
  int Line, Col;  // the cursor afterwards
  // The default lets a row end after Col. A row that needs only StartCol still has to write {}
  // here to reach it.
  EditOptions Opt = {};
  int StartCol = 0;  // when not 0, the cursor column instead of the marker's
};

// The table keeps bare pointers from c_str(), so these strings must stay unchanged, live as long
// as the table and be defined above it, since initialisation within a file runs in order.
const std::string Long127 = Repeat('a', 127);
const std::string Line72 = Repeat('a', 72);
// Fills columns 11 to 99, between ten digits and a letter typed at column 100.
const std::string Pad89 = Repeat(' ', 89);

// Columns count from 1, and 128 is the furthest the cursor goes, one past a full line of 127. Tab
// stops lie at 9, 17 and so on, so two tabs and an x end at 18. TabRefusedNearMargin sits on the
// limit: from column 35 to stop 41 takes 6 blanks, and 72 + 6 = 78 is already refused.
// CtrlTPastEndJoinsAtCursor pads "ab" with two blanks so that "cd" begins at the cursor's column
// 5.
const CommandCase CommandCases[] = {
    {"BlankFarPastEndInsert", "0123456789", " ", "0123456789", 1, 101, NoWrap(), 100},
    {"BlankFarPastEndOverwrite", "0123456789", " ", "0123456789", 1, 101, OverwriteNoWrap(), 100},
    {"NothingTypedAtColumn128", "abc", "xy", "abc", 1, 128, NoWrap(), 128},
    {"RightStopsAtColumn128", "abc", "<Right><Right>", "abc", 1, 128, NoWrap(), 127},
    {"FullLineTakesNothingAtEnd", Long127.c_str(), "<End>b", Long127.c_str(), 1, 128, NoWrap()},
    {"FullLineTakesNothingInside", Long127.c_str(), "<Right>b", Long127.c_str(), 1, 2, NoWrap()},
    {"OverwriteInside", "a|bc", "xy", "axy", 1, 4, Overwrite()},
    {"OverwriteAtEndLengthens", "ab|", "cd", "abcd", 1, 5, Overwrite()},
    {"InsertInside", "a|bc", "xy", "axybc", 1, 4},
    {"EnterAutoIndent", "    abc |def", "<Enter>", "    abc\n    def", 2, 5},
    {"EnterAutoIndentAtEnd", "    abc|", "<Enter>", "    abc\n", 2, 5},
    {"EnterNoIndent", "    abc |def", "<Enter>", "    abc\ndef", 2, 1, NoIndent()},
    {"EnterAtLineStart", "|abc", "<Enter>", "\nabc", 2, 1},
    {"OverwriteEnterMovesDown", "a|b\ncd", "<Enter>", "ab\ncd", 2, 1, Overwrite()},
    {"OverwriteEnterOnLastLine", "ab\ncd|e", "<Enter>", "ab\ncde", 2, 1, Overwrite()},
    {"BackspaceInside", "ab|c", "<BS>", "ac", 1, 2},
    {"BackspacePastEndOnlyMoves", "abc", "<BS>", "abc", 1, 9, {}, 10},
    {"BackspaceAtTextStart", "|abc", "<BS>", "abc", 1, 1},
    {"BackspaceJoins", "1\n2\n3\nfour\n|five", "<BS>", "1\n2\n3\nfourfive", 4, 5},
    {"BackspaceJoinsEditedLine", "ab\n|cd", "x<Home><BS>", "abxcd", 1, 3},
    {"DelInside", "a|bc", "<Del>", "ac", 1, 2},
    {"DelPastEnd", "abc\nde", "<Del>", "abc\nde", 1, 5, {}, 5},
    {"CtrlTPastEndJoinsAtCursor", "ab\ncd", "^T", "ab  cd", 1, 5, {}, 5},
    {"CtrlTAtEndJoins", "ab|\ncd", "^T", "abcd", 1, 3},
    {"CtrlTOnLastLinePastEnd", "ab|", "^T", "ab", 1, 3},
    {"CtrlTDeletesWord", "one |two three", "^T", "one three", 1, 5},
    {"CtrlTOnBlanks", "one|   two", "^T", "onetwo", 1, 4},
    {"CtrlTLastWord", "one t|wo", "^T", "one t", 1, 6},
    {"CtrlQYDeletesToEnd", "ab|cd", "^QY", "ab", 1, 3},
    {"CtrlYOnLastLine", "ab\nc|d", "^Y", "ab\n", 2, 1},
    {"CtrlYOnOtherLine", "ab\nc|d\nef", "^Y", "ab\nef", 2, 1},
    {"CtrlYDropsPendingEdit", "|ab\ncd", "x^Y", "cd", 1, 1},
    {"TabOnEmptyLine", "", "<Tab>", "", 1, 9},
    {"TabInsertsBlanks", "ab|cd", "<Tab>", "ab      cd", 1, 9},
    {"TabStops", "", "<Tab><Tab>x", "                x", 1, 18},
    {"TabOverwriteOnlyMoves", "ab|cd", "<Tab>", "abcd", 1, 9, Overwrite()},
    {"TabRefusedNearMargin", Line72.c_str(), "<Tab>", Line72.c_str(), 1, 35, {}, 35},
    {"RestoreLine", "ab|c", "xy^QL", "abc", 1, 3},
    {"WordRightAndLeft", "|one two  three", "^F^F^A", "one two  three", 1, 5},
    {"WordRightToNextLine", "one|\ntwo", "^F", "one\ntwo", 2, 1},
    {"WordRightFromABlank", "one| two three", "^F", "one two three", 1, 5},
    {"WordRightFromBlanks", "one|   two three", "<C-Right>", "one   two three", 1, 7},
    {"WordRightFromInsideAWord", "o|ne two three", "^F", "one two three", 1, 5},
    {"WordRightFromAWordsLastLetter", "on|e two three", "^F", "one two three", 1, 5},
    {"WordRightFromABlankBeforeTheLastWord", "one two| three", "^F", "one two three", 1, 9},
    {"WordLeftToPreviousLine", "one\n|two", "^A", "one\ntwo", 1, 4},
    {"LineEnd", "|abc", "<End>", "abc", 1, 4},
    {"TextEndAndTop", "a\nb\nc\nd\ne\nf\ng", "<C-PgDn>", "a\nb\nc\nd\ne\nf\ng", 7, 2},
    {"TextTop", "a\nb\nc\nd\ne\nf\ng|", "<C-PgUp>", "a\nb\nc\nd\ne\nf\ng", 1, 1},
};

// Failing cases print by name.
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.Name;
}

// GoogleTest builds a new fixture object for each case, so no text, cursor or mode leaks from one
// row into the next.
class CommandTest : public EditTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, TextAndCursor) {
  const CommandCase& c = GetParam();
  Open(c.Text, c.Opt);
  // This has to follow Open, which sets the column from the marker, or to 1 without one.
  if (c.StartCol != 0) St.CurCol = static_cast<uint8_t>(c.StartCol);
  EXPECT_EQ(Edit(c.Keys), CmdQuit);
  EXPECT_EQ(Text(), c.Expected);
  EXPECT_EQ(St.CurLine, c.Line);
  EXPECT_EQ(St.CurCol, c.Col);
  // Keys that are refused in the table, such as a letter on a full line or a tab near the margin,
  // must do so without reporting an error.
  EXPECT_TRUE(Errors().empty());
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// each new row needs its own Name of that form.
INSTANTIATE_TEST_SUITE_P(Edit, CommandTest, ::testing::ValuesIn(CommandCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditTest, LetterFarPastEndMakesLineOfHundred) {
  for (const EditOptions& o : {NoWrap(), OverwriteNoWrap()}) {
    // Opening again gives the second round a fresh text and mode. The column is set afterwards
    // because Open puts the cursor at column 1.
    Open("0123456789", o);
    St.CurCol = 100;
    Edit("x");
    EXPECT_EQ(Text(), "0123456789" + Pad89 + "x");
    EXPECT_EQ(St.CurCol, 101);
  }
}

TEST_F(EditTest, FullLineWithWrapWrapsInsteadOfTyping) {
  // 25 words of four letters and "ab": 127 characters. At column 100, past
  // the margin, nothing is typed but the line is wrapped at 78.
  std::string line;
  for (int i = 0; i < 25; ++i) line += "abcd ";
  line += "ab";
  ASSERT_EQ(line.size(), 127u);
  Open(line);
  St.CurCol = 100;
  Edit("Z");
  // Blanks stand at every fifth column, so the last one within the margin is at 75. The break
  // replaces it: 74 characters stay, and the cursor's column 100 becomes 100 - 75 = 25 on the new
  // line.
  EXPECT_EQ(Text(), line.substr(0, 74) + "\n" + line.substr(75));
  EXPECT_EQ(Text().find('Z'), std::string::npos);
  EXPECT_EQ(St.CurLine, 2);
  EXPECT_EQ(St.CurCol, 25);  // still on the blank it stood on
}

TEST_F(EditTest, TabInMiddleOfSeventyCharacterLine) {
  const std::string line = Repeat('a', 70);
  Open(line);
  St.CurCol = 35;  // stop 41: 6 blanks make 76, under the margin
  Edit("<Tab>");
  EXPECT_EQ(Text(), line.substr(0, 34) + "      " + line.substr(34));
  EXPECT_EQ(St.CurCol, 41);
  St.CurCol = 44;  // stop 49: 5 more blanks would make the line 81 long
  Edit("<Tab>");
  EXPECT_EQ(Text().size(), 76u);
  EXPECT_EQ(St.CurCol, 44);
}

TEST_F(EditTest, EveryEditingKeyIgnoredWhenReadOnly) {
  Open("ab\n  cd ef\ngh");
  St.CurLine = 2;
  St.CurCol = 4;
  // Were ^P still to wait for a character, it would swallow the ^A behind it and the cursor would
  // stay at column 4. Instead ^A moves it to the c at column 3.
  Edit("x<Enter><BS><Del>^T^Y^QY^QL<Tab>^P^A^B<A-R>", true);
  // ^A (word left) is movement and still works.
  Edit("<Ins>^OI^OW<C-BS>", true);
  EXPECT_EQ(Text(), "ab\n  cd ef\ngh");
  EXPECT_FALSE(St.Modified);
  EXPECT_TRUE(St.InsertMode);
  EXPECT_TRUE(St.AutoIndent);
  EXPECT_TRUE(St.WordWrap);
  EXPECT_EQ(St.CurCol, 3);
  Edit("<Down><End>", true);
  EXPECT_EQ(St.CurLine, 3);
  EXPECT_EQ(St.CurCol, 3);
  EXPECT_TRUE(St.ReadOnly);
  Edit("x");
  EXPECT_FALSE(St.ReadOnly);
  EXPECT_EQ(Text(), "ab\n  cd ef\nghx");
}

TEST_F(EditTest, ModeToggles) {
  Open("");
  Edit("<Ins>^OI^OW");
  EXPECT_FALSE(St.InsertMode);
  EXPECT_FALSE(St.AutoIndent);
  EXPECT_FALSE(St.WordWrap);
  // The keyboard's insert flag follows the mode and is not put back when the loop ends, unlike the
  // cursor shape.
  EXPECT_FALSE(GetKbdInsert());
  Edit("<Ins>");
  EXPECT_TRUE(St.InsertMode);
  EXPECT_TRUE(GetKbdInsert());
}

TEST_F(EditTest, ModifiedFollowsPendingAndStoredChanges) {
  Open("ab");
  Edit("x<BS>");
  EXPECT_FALSE(St.Modified);  // typed and deleted before the line was stored
  Edit("<Enter>");
  EXPECT_TRUE(St.Modified);
  St.Modified = false;  // as a save does
  Edit("<BS>");
  EXPECT_TRUE(St.Modified);  // the join changed the stored text
}

TEST_F(EditTest, ResumesWhereThePreviousCallStopped) {
  Open("");
  Edit("ab<Enter>c");
  Edit("d");
  EXPECT_EQ(Text(), "ab\ncd");
  EXPECT_EQ(St.CurLine, 2);
  EXPECT_EQ(St.CurCol, 3);
}

}  // namespace
