// Word wrap while typing, the split rule at the margin, and paragraph
// reformatting through the edit loop.
#include <algorithm>
#include <cstdlib>

#include "tests/memo/edit_fixture.h"

namespace {

struct SplitCase {
  const char* Text;
  uint8_t Margin;
  const char* Kept;
  const char* Carried;
};

const SplitCase SplitCases[] = {
    {"abc", 5, "abc", ""},                     // fits
    {"one two three", 6, "one", "two three"},  // "two" crosses the margin
    {"abcd efgh", 4, "abcd", "efgh"},          // a word ending at the margin stays
    {"abcdefghij", 4, "abcd", "efghij"},       // a first word longer than the margin is cut
    {"   abcdefgh", 5, "", "abcdefgh"},        // blanks, then a word crossing the margin
    {"ab   cd ef", 6, "ab", "cd ef"},          // the blanks at the break belong to neither
    {"abc    ", 4, "abc", ""},                 // only blanks past the margin
    {"ab cd", 3, "ab", "cd"},                  // the break blank at the margin
};

TEST(WrapSplitTest, KeptAndCarriedParts) {
  for (const SplitCase& c : SplitCases) {
    LineString s, kept, carried;
    s.Assign(c.Text);
    WrapSplit(s, c.Margin, kept, carried);
    EXPECT_EQ(kept.View(), c.Kept) << '"' << c.Text << "\" at " << int(c.Margin);
    EXPECT_EQ(carried.View(), c.Carried) << '"' << c.Text << "\" at " << int(c.Margin);
  }
}

TEST(WrapSplitTest, LeadingBlanks) {
  const std::pair<const char*, int> cases[] = {
      {"", 0}, {"   ", 0}, {"  a", 2}, {"a  ", 0}, {"    ab cd", 4}};
  for (const auto& [text, n] : cases) {
    LineString s;
    s.Assign(text);
    EXPECT_EQ(LeadingBlanks(s), n) << '"' << text << '"';
  }
}

// "    " + 68 letters + " vwxyz": 78 characters, the last word ending at the
// margin; the cursor stands on its z.
const std::string Filler = "    " + Repeat('a', 68);
const std::string AtMargin = Filler + " vwxyz";

TEST_F(EditTest, TypingInTheWordAtTheMarginWrapsItWithIndent) {
  Open(AtMargin);
  St.CurCol = 78;
  Edit("X");
  EXPECT_EQ(Text(), Filler + "\n    vwxyXz");
  EXPECT_EQ(St.CurLine, 2);
  EXPECT_EQ(St.CurCol, 10);  // still on the z
  EXPECT_EQ(Row(2), "    vwxyXz");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(EditTest, TypingInTheWordAtTheMarginWrapsItWithoutIndent) {
  Open(AtMargin, NoIndent());
  St.CurCol = 78;
  Edit("X");
  EXPECT_EQ(Text(), Filler + "\nvwxyXz");
  EXPECT_EQ(St.CurCol, 6);
}

TEST_F(EditTest, TypingOnAtTheEndCarriesTheWord) {
  Open(Filler + " vwxy|");
  Edit("zQ r");
  EXPECT_EQ(Text(), Filler + "\n    vwxyzQ r");
  EXPECT_EQ(St.CurLine, 2);
  EXPECT_EQ(St.CurCol, 13);
}

TEST_F(EditTest, FirstWordLongerThanTheMarginIsCut) {
  Open(Repeat('a', 78) + "|");
  Edit("bc");
  EXPECT_EQ(Text(), Repeat('a', 78) + "\nbc");
  EXPECT_EQ(St.CurLine, 2);
  EXPECT_EQ(St.CurCol, 3);
}

TEST_F(EditTest, WrapOffTypesPastTheMargin) {
  Open(AtMargin + "|", NoWrap());
  Edit("abc");
  EXPECT_EQ(Text(), AtMargin + "abc");
  Edit("^OW d");  // wrap switched on again: the next character wraps
  EXPECT_EQ(Text(), Filler + "\n    vwxyzabc d");
}

TEST_F(EditTest, WrapRefusedAtTheLineLimit) {
  EditOptions o;
  o.MaxLines = 1;
  Open(Repeat('a', 78) + "|", o);
  Edit("b");
  EXPECT_EQ(Text(), Repeat('a', 78) + "b");
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrLineLimitReached});
  EXPECT_EQ(St.CurCol, 80);
}

struct ReformatCase {
  const char* Name;
  const char* Text;
  const char* Keys;
  const char* Expected;
  int Line, Col;
  uint8_t Margin = 78;
};

const ReformatCase ReformatCases[] = {
    {"ShortLinesBecomeOne", "|aa\nbb\n   cc\n\ndd", "^B", "aa bb cc\n\ndd", 2, 1},
    {"ParagraphAtTheEnd", "|aa\nbb", "^B", "aa bb", 1, 6},
    {"WrapsAtTheMargin", "|aaa bbb ccc ddd\neee", "^B", "aaa bbb\nccc ddd\neee", 3, 4, 10},
    {"BlankLineIsAbsorbed", "|aa\n   \nbb\n\ncc", "^B", "aa bb\n\ncc", 2, 1},
    {"StartsMidText", "xx\n\n|aa\nbb\n\ncc", "^B", "xx\n\naa bb\n\ncc", 4, 1},
    {"OnEmptyLineMovesDown", "aa\n|\nbb", "<Right><Right><Right>^B", "aa\n\nbb", 3, 4},
    {"EmptyLastLineStays", "aa\n|", "^B", "aa\n", 2, 1},
    {"LongWordIsCut", "|abcdefghijkl mn", "^B", "abcdefghij\nkl mn", 2, 6, 10},
    {"WholeText", "aa\nbb\n\ncc\n  dd", "<A-R>", "aa bb\n\ncc dd", 3, 6},
    {"WholeTextWraps", "a b c\nd e f\n\ng h i", "<A-R>", "a b\nc d\ne f\n\ng h\ni", 6, 2, 4},
    {"WholeTextOfOneLongLine", "a b c d e f", "<A-R>", "a b\nc d\ne f", 3, 4, 4},
    {"WholeEmptyText", "", "<A-R>", "", 1, 1},
};

// Failing cases print by name.
void PrintTo(const ReformatCase& c, std::ostream* os) {
  *os << c.Name;
}

class ReformatTest : public EditTest, public ::testing::WithParamInterface<ReformatCase> {};

TEST_P(ReformatTest, TextAndCursor) {
  const ReformatCase& c = GetParam();
  EditOptions o;
  o.Margin = c.Margin;
  Open(c.Text, o);
  Edit(c.Keys);
  EXPECT_EQ(Text(), c.Expected);
  EXPECT_EQ(St.CurLine, c.Line);
  EXPECT_EQ(St.CurCol, c.Col);
  EXPECT_TRUE(Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Wrap, ReformatTest, ::testing::ValuesIn(ReformatCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditTest, ReformatPastTheLineLimitCompletesThenReports) {
  EditOptions o;
  o.Margin = 10;
  o.MaxLines = 2;
  Open("|aaa bbb ccc ddd eee fff", o);
  Edit("^B");
  EXPECT_EQ(Text(), "aaa bbb\nccc ddd\neee fff");
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrLineLimitExceeded});
  EXPECT_EQ(St.MaxLines, 2);  // put back
  Errors().clear();
  Edit("<Enter>");  // further splits are refused
  EXPECT_EQ(Errors(), (std::vector<uint16_t>{ErrLineLimitExceeded, ErrLineLimitReached}));
}

TEST_F(EditTest, ReformatAllKeepsTheEmptyLinesBetweenParagraphs) {
  std::string text, expected;
  for (int p = 0; p < 6; ++p) {
    text += "one\ntwo\n three\n\n";
    expected += "one two three\n\n";
  }
  Open(text + "end");
  Edit("<A-R>");
  EXPECT_EQ(Text(), expected + "end");
  EXPECT_EQ(St.CurLine, 13);
  EXPECT_EQ(St.CurCol, 1);  // stepped over the last empty line onto "end"
  EXPECT_EQ(St.TopLine, 9);
}

// The lines after a paragraph are set aside while it is reformatted and must
// come back exactly, lone CR and LF bytes and over-long lines included.
TEST_F(EditTest, ReformatLeavesTheTextAfterTheParagraphByteForByte) {
  const std::string rest = "x\ry\r\n\nlone\nlf\r\n\r\n" + Repeat('w', 300) + "\r\n  z\r";
  OpenRaw("aa\r\nbb\r\n\nzz\r\n\r\n" + rest);  // the third line begins with a lone LF
  Edit("^B");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buf.data()), St.EofPos - 1),
            "aa bb \nzz\r\n\r\n" + rest);
  EXPECT_EQ(St.CurLine, 2);
  EXPECT_TRUE(Errors().empty());
}

// The error hook, called once when a whole-text reformat is done, sees the
// whole text.
TEST_F(EditTest, ErrorsOfReformatAllSeeTheWholeText) {
  static size_t size;
  static int reports;
  reports = 0;
  MemoErrorHook = [](MemoState& s, uint16_t error) {
    ++reports;
    EXPECT_EQ(error, ErrLineBroken);
    EXPECT_EQ(s.BufSize, size);
    EXPECT_STREQ(CheckInvariants(s, nullptr), nullptr);
  };
  std::string text;
  for (int p = 0; p < 4; ++p) text += "one\r\ntwo\r\n" + Repeat('v', 300) + "\r\n\r\n";
  OpenRaw(text + "end");
  size = Buf.size();
  Edit("<A-R>");
  EXPECT_EQ(reports, 1);  // each long line is broken, and that is told once
  EXPECT_EQ(St.BufSize, size);
  const std::string after = Text();
  EXPECT_EQ(std::count(after.begin(), after.end(), 'v'), 1200);
}

// A text of 255-character lines: Alt-R breaks every one of them, yet as one
// command it reports once (the message of the first break), with the window
// and the status line already showing the reformatted text. The first
// message is the start's, for the cursor's line.
TEST_F(EditTest, ReformatAllOfLongLinesReportsOnceAfterDrawing) {
  static std::vector<std::vector<std::string>> seen;  // the rows at each message
  MemoStatusHook = MemoShowStatus;
  MemoErrorHook = [](MemoState&, uint16_t error) {
    EXPECT_EQ(error, ErrLineBroken);
    std::vector<std::string> rows;
    for (uint8_t row = 2; row <= 7; ++row) rows.push_back(ScreenRowText(row));
    seen.push_back(rows);
  };
  seen.clear();
  std::string line;
  while (line.size() < 255) line += line.size() % 5 == 4 ? ' ' : 'w';
  std::string text;
  for (int i = 0; i < 12; ++i) text += line.substr(0, 255) + "\r\n";
  OpenRaw(text + "end");
  Edit("<A-R>");
  ASSERT_EQ(seen.size(), 2u);
  std::vector<std::string> after;
  for (uint8_t row = 2; row <= 7; ++row) after.push_back(ScreenRowText(row));
  EXPECT_EQ(seen[1], after);
  EXPECT_GT(St.CurLine, 30);  // the text was reformatted to its end
}

// The join puts its blank in before the line end comes out; with no byte to
// spare for it the join is refused rather than written past the buffer.
TEST_F(EditTest, ReformatInABufferWithNoByteToSpareRefusesTheJoin) {
  MemoAfterCommand = nullptr;  // the buffer starts fuller than typing allows
  EditOptions o;
  o.BufSize = 7;
  Open("|aa\nbb", o);  // 6 bytes and the 26: not a byte free
  Edit("^B");
  EXPECT_EQ(Text(), "aa\nbb");
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrBufferFull});
  EXPECT_STREQ(CheckInvariants(St, nullptr), nullptr);
}

// Found by the fuzz target, cut down to the bytes that show the fault.

// The characters of a text other than blanks and line ends, in order.
std::string Content(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\n') out += c;
  }
  return out;
}

// Reformatting a paragraph whose lines join to more than 255 characters, in
// a buffer too full to break the joined line, must keep every character in
// its place; the characters past column 255 must not move up to the end of
// the paragraph's first line.
TEST_F(EditTest, ReformatInAFullBufferKeepsTheCharactersInOrder) {
  std::string text = "aa\r\n";
  for (int i = 0; i < 126; ++i) text += "x ";  // single blanks only
  text += "YZ";
  EditOptions o;
  o.BufSize = static_cast<uint16_t>(text.size() + 3);  // the text fills the buffer
  o.Indent = o.Wrap = false;
  OpenRaw(text, o);
  Script({CmdReformatAll, 0});
  EXPECT_EQ(Content(Text()), Content(Lf(text)));
  EXPECT_EQ(Text().substr(Text().size() - 2), "YZ");
}

// A paragraph line that starts with a blank and makes the joined line longer
// than 255 characters: breaking the joined line at that blank must not undo
// the join and start it over. That holds when the line would fit once its
// leading blank is dropped, too (253 b). The child process gives up after
// many broken-line reports, which only an endless loop makes.
void GiveUpAfterManyReports(MemoState&, uint16_t) {
  static int reports = 0;
  if (++reports > 1000) std::_Exit(3);
}

TEST_F(EditTest, ReformatEndsWhenTheJoinedLineBreaksAtTheJoin) {
  for (int n : {254, 253}) {
    SCOPED_TRACE(n);
    const std::string text = "a\r\n " + Repeat('b', n);
    OpenRaw(text);
    ASSERT_EXIT(
        {
          MemoErrorHook = GiveUpAfterManyReports;
          Script({CmdReformat, 0});
          std::_Exit(Content(Text()) == "a" + Repeat('b', n) ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// A full buffer with no room for the carried part's indentation: the last
// paragraph stays joined and too long, is broken again at its join when the
// cursor fetches it, and the whole-text reformat must not join it anew.
TEST_F(EditTest, ReformatAllEndsWhenTheLastParagraphIsBrokenAgain) {
  std::string first = Repeat(' ', 8);
  while (first.size() < 78) first += "word ";
  first.resize(78);
  first.back() = 'x';
  const std::string text = first + "\r\n " + Repeat('z', 60);
  EditOptions o;
  o.BufSize = static_cast<uint16_t>(text.size() + 3);
  OpenRaw(text, o);
  ASSERT_EXIT(
      {
        MemoErrorHook = GiveUpAfterManyReports;
        Script({CmdReformatAll, 0});
        std::_Exit(Content(Text()) == Content(Lf(text)) ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
