// Edits that would break the text: growth past the buffer, a CR brought
// next to an LF inside a line (which would turn into a line end), and lines
// held in part in a full buffer.
#include "tests/memo/edit_fixture.h"

namespace {

struct PairCase {
  const char* Name;
  const char* Raw;  // loaded bytes; lone CR and LF are characters of their lines
  int Line, Col;
  const char* Keys;
  bool Insert;
  const char* Expected;  // raw bytes afterwards
};

const PairCase PairCases[] = {
    {"CtrlPEndOfText", "ab", 1, 2, "^P^Z", true, "ab"},
    {"CtrlPCrBeforeLf", "a\nb", 1, 2, "^P<Enter>", true, "a\nb"},
    {"CtrlPLfAfterCr", "a\rb", 1, 3, "^P^J", true, "a\rb"},
    {"CtrlPCrOverwriteBeforeLf", "a\rx\nb", 1, 3, "^P<Enter>", false, "a\rx\nb"},
    {"CtrlPLfOverwriteAfterCr", "a\rxb", 1, 3, "^P^J", false, "a\rxb"},
    {"CtrlPCrElsewhere", "a\nb", 1, 1, "^P<Enter>", true, "\ra\nb"},
    {"BackspaceBetween", "a\rx\nb", 1, 4, "<BS>", true, "a\rx\nb"},
    {"DelBetween", "a\rx\nb", 1, 3, "<Del>", true, "a\rx\nb"},
    {"DeleteWordBetween", "a\r  \nb", 1, 3, "^T", true, "a\r  \nb"},
    {"BackspaceJoin", "a\r\r\n\nb", 2, 1, "<BS>", true, "a\r\r\n\nb"},
    {"CtrlTJoinAtEnd", "a\r\r\n\nb", 1, 3, "^T", true, "a\r\r\n\nb"},
    {"CtrlTJoinWithGap", "a\r\r\n\nb", 1, 4, "^T", true, "a\r \nb"},
    {"BackspaceJoinOtherBytes", "a\r\r\nb", 2, 1, "<BS>", true, "a\rb"},
};

// Failing cases print by name.
void PrintTo(const PairCase& c, std::ostream* os) {
  *os << c.Name;
}

class PairTest : public EditTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairTest, NoLineEndFormsInsideALine) {
  const PairCase& c = GetParam();
  EditOptions o;
  o.Insert = c.Insert;
  OpenRaw(c.Raw, o);
  const int16_t lines = St.LineCount;
  St.CurLine = static_cast<int16_t>(c.Line);
  St.CurCol = static_cast<uint8_t>(c.Col);
  Edit(c.Keys);
  EXPECT_EQ(Raw(), c.Expected);
  if (Raw() == c.Raw) {
    EXPECT_EQ(St.LineCount, lines);
  }
  EXPECT_TRUE(Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Guard, PairTest, ::testing::ValuesIn(PairCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A buffer with room for the line break of Enter but not for the
// indentation: the split goes in without it.
TEST_F(EditTest, EnterLeavesTheIndentOutWithoutRoom) {
  EditOptions o;
  o.BufSize = 16;  // text of 11: EofPos 12, the split takes 1 byte net
  Open("    abc |def", o);
  Edit("<Enter>");
  EXPECT_EQ(Text(), "    abc\ndef");
  EXPECT_EQ(St.CurLine, 2);
  EXPECT_EQ(St.CurCol, 1);
  EXPECT_TRUE(Errors().empty());
  o.BufSize = 21;  // just enough for the indentation and the break
  Open("    abc |def", o);
  Edit("<Enter>");
  EXPECT_EQ(Text(), "    abc\n    def");
  EXPECT_EQ(St.CurCol, 5);
}

TEST_F(EditTest, EnterWithoutRoomForTheBreakChangesNothing) {
  EditOptions o;
  o.BufSize = 7;
  Open("abc|d", o);  // EofPos 5 = BufSize - 2: no room for a break
  Edit("<Enter>");
  EXPECT_EQ(Text(), "abcd");
  EXPECT_EQ(St.CurLine, 1);
  EXPECT_EQ(St.CurCol, 4);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrBufferFull});
}

const std::string Filler = "    " + Repeat('a', 68);
const std::string AtMargin = Filler + " vwxyz";  // 78 characters

// Typing fits, but the wrap would need 5 bytes more (the break and the
// carried word's indentation): it is refused with error 1 and the line stays.
TEST_F(EditTest, WrapRefusedWithoutRoomForItsIndent) {
  EditOptions o;
  o.BufSize = 84;  // text 78, EofPos 79; one typed byte leaves 2 free
  Open(AtMargin, o);
  St.CurCol = 78;
  Edit("X");
  EXPECT_EQ(Text(), Filler + " vwxyXz");
  EXPECT_EQ(St.CurLine, 1);
  EXPECT_EQ(St.CurCol, 79);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrBufferFull});
}

TEST_F(EditTest, WrapWithoutIndentFitsTheSameBuffer) {
  EditOptions o;
  o.BufSize = 84;
  o.Indent = false;
  Open(AtMargin, o);
  St.CurCol = 78;
  Edit("X");
  EXPECT_EQ(Text(), Filler + "\nvwxyXz");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(EditTest, TypingIntoAFullBuffer) {
  EditOptions o;
  o.BufSize = 7;  // EofPos 5 = BufSize - 2: full
  Open("ab|cd", o);
  Edit("x");
  EXPECT_EQ(Text(), "abcd");
  EXPECT_EQ(St.CurCol, 3);
  Edit("<Del>x");  // one deleted makes room for one
  EXPECT_EQ(Text(), "abxd");
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrBufferFull});
}

TEST_F(EditTest, TabAndJoinWithoutRoom) {
  EditOptions o;
  o.BufSize = 10;  // "ab\ncd": EofPos 7, 1 byte to spare
  Open("a|b\ncd", o);
  Edit("<Tab>");
  EXPECT_EQ(Text(), "ab\ncd");
  EXPECT_EQ(St.CurCol, 2);
  St.CurCol = 6;
  Edit("^T");  // three blanks of padding do not fit
  EXPECT_EQ(Text(), "ab\ncd");
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{ErrBufferFull, ErrBufferFull}));
}

TEST_F(EditTest, ReformatOnAFullBufferKeepsTheText) {
  EditOptions o;
  o.Margin = 5;
  o.BufSize = 15;  // 12 bytes of text: EofPos 13, none to spare
  Open("|aa bb cc\ndd", o);
  ASSERT_EQ(St.EofPos, 13);
  Edit("^B");
  // Only wraps that fit went in; nothing was lost.
  std::string words = Text();
  for (char& ch : words) {
    if (ch == '\n') ch = ' ';
  }
  EXPECT_EQ(words, "aa bb cc dd");
}

// A line the text store could not break (the text is already past its line
// limit) is held whole up to 255 characters; a tab must not take it past
// what a line can hold.
TEST_F(EditTest, TabNeverOverfillsAHeldLine) {
  EditOptions o;
  o.MaxLines = 1;
  const std::string held = Repeat('x', 250);
  Open("a\n" + held, o);
  St.CurLine = 2;
  Edit("<Tab>");
  EXPECT_EQ(Text(), "a\n" + held);
  EXPECT_EQ(St.CurCol, 1);
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{ErrLineLimitReached, ErrLineLimitExceeded}));
}

// Lines held in part in a full buffer, found by the fuzz target.

// A line longer than 255 characters in a full buffer can be neither split
// nor broken in place, so its first 255 characters are held; Ctrl-F across
// them must keep the cursor column in range, not wrap it round to 0.
TEST_F(EditTest, WordRightOnAHeldLongLineKeepsTheColumnInRange) {
  const std::string text = Repeat('a', 300);
  EditOptions o;
  o.BufSize = static_cast<uint16_t>(text.size() + 3);
  OpenRaw(text, o);
  Script({CmdWordRight, 0});
  EXPECT_GE(St.CurCol, 1);
  EXPECT_LE(St.CurCol, MemoMaxLineLen + 1);
}

// A held line's last blanks are followed by the rest of the line: moving
// off it must not drop the blank at column 255 and join the words around it.
TEST_F(EditTest, LeavingAHeldLineKeepsItsBlankAtColumn255) {
  const std::string text = Repeat('a', 254) + " " + Repeat('b', 45) + "\r\nc";
  EditOptions o;
  o.BufSize = static_cast<uint16_t>(text.size() + 3);
  OpenRaw(text, o);
  Script({CmdDown, 0});
  EXPECT_EQ(Raw(), text);
  EXPECT_EQ(St.CurLine, 2);
}

// Enter on a held line that the store makes whole again, ending in a blank:
// the line left behind must not be stored once more over the empty line the
// break leaves at the cursor.
TEST_F(EditTest, EnterOnAShortenedHeldLineStoresItOnce) {
  const std::string text = Repeat('a', 255) + " ";
  EditOptions o;
  o.BufSize = static_cast<uint16_t>(text.size() + 3);
  OpenRaw(text, o);
  std::vector<uint8_t> script(130, CmdDeleteChar);
  script.push_back(CmdNewLine);
  script.push_back(0);
  Script(script);
  EXPECT_EQ(Raw(), "\r\n" + Repeat('a', 125));
  EXPECT_EQ(St.CurLine, 2);
}

}  // namespace
