// A whole paste through MemoEdit on the fake terminal: the text goes in as
// typed text without automatic indentation, line ends of every kind, long
// lines broken or wrapped, one refusal after the paste, nothing drawn until
// its end, and nothing at all when read-only.
#include <cstring>

#include "tests/memo/edit_fixture.h"

namespace {

class PasteTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    MemoReadPaste = ReadPaste;
    ASSERT_TRUE(MemoBindKey(CmdPaste, 1, KeyPaste, 0));
  }
  // Runs MemoEdit on a paste of text (code page 437 bytes) followed by the
  // keys after and Esc.
  uint8_t Paste(std::string_view text, std::string_view after = "", bool readOnly = false) {
    FakePaste(text);
    return Edit(after, readOnly);
  }
};

// Wrap off in a buffer of 1024 bytes.
EditOptions NoWrapIn1K() {
  EditOptions o = NoWrap();
  o.BufSize = 1024;
  return o;
}

struct PasteCase {
  const char* Name;
  const char* Text;  // '|' marks the cursor
  std::string Pasted;
  std::string Expected;
  int Line, Col;  // the cursor afterwards
  EditOptions Opt = {};
};

const std::string X200 = Repeat('x', 200);

const PasteCase PasteCases[] = {
    {"EachLineEndEndsALine", "", "a\r\nb\nc\rd", "a\nb\nc\nd", 4, 2},
    {"CrLfIsOneLfCrTwo", "", "a\r\n\r\nb\n\rc", "a\n\nb\n\nc", 5, 2},
    {"IndentedLinesLandAsPasted", "", "if\r\n    x\r\n        y\r\nz", "if\n    x\n        y\nz", 4,
     2},
    {"NoIndentFromTheLineItGoesInto", "    ab|cd", "x\r\ny", "    abx\nycd", 2, 2},
    {"TabsAreBlanksToTheNextStop", "", "a\tb\t\tc",
     "a" + Repeat(' ', 7) + "b" + Repeat(' ', 15) + "c", 1, 26},
    {"TabInsideALine", "ab|cd", "\t", "ab      cd", 1, 9},
    {"ControlBytesDropped", "",
     std::string("a\x01\x1b\x1a\x7f\x08\x00"
                 "b",
                 8),
     "ab", 1, 3},
    {"CodePageCharactersStay", "", "\x82\x9c\xdb", "\x82\x9c\xdb", 1, 4},
    {"TrailingBlanksGoAsWhenTyped", "", "ab  \r\n  \r\ncd", "ab\n\ncd", 3, 3},
    {"OverwriteModeInsertsToo", "ab|cd", "x\r\ny", "abx\nycd", 2, 2, Overwrite()},
    {"LongLineBrokenAt127WithoutWrap", "", Repeat('x', 300),
     Repeat('x', 127) + "\n" + Repeat('x', 127) + "\n" + Repeat('x', 46), 3, 47, NoWrapIn1K()},
    {"LongLineIntoALineWithoutWrap", "ab|cd", X200,
     "ab" + Repeat('x', 123) + "\n" + Repeat('x', 77) + "cd", 2, 78, NoWrapIn1K()},
    {"BlanksPastTheLongestLineGoOn", "", "ab" + Repeat(' ', 130) + "c",
     "ab\n" + Repeat(' ', 5) + "c", 2, 7, NoWrapIn1K()},
};

void PrintTo(const PasteCase& c, std::ostream* os) {
  *os << c.Name;
}

class PasteCaseTest : public PasteTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteCaseTest, TextAndCursor) {
  const PasteCase& c = GetParam();
  Open(c.Text, c.Opt);
  const bool insert = St.InsertMode, indent = St.AutoIndent;
  EXPECT_EQ(Paste(c.Pasted), CmdQuit);
  EXPECT_EQ(Text(), c.Expected);
  EXPECT_EQ(St.CurLine, c.Line);
  EXPECT_EQ(St.CurCol, c.Col);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(St.InsertMode, insert);
  EXPECT_EQ(St.AutoIndent, indent);
}

INSTANTIATE_TEST_SUITE_P(Paste, PasteCaseTest, ::testing::ValuesIn(PasteCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Words and line ends (CR) go in exactly as typing them with automatic
// indentation off, wrapping included.
TEST_F(PasteTest, TextGoesInAsTypedWithoutIndentation) {
  const std::string words =
      "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
      "fifteen sixteen seventeen eighteen nineteen twenty";
  const std::string texts[] = {
      words + "\rshort\r\r  indented " + words,
      "  " + Repeat('w', 90) + " tail\rend",
      "a  b   c" + words.substr(0, 60),
  };
  EditOptions wide, narrow;
  wide.BufSize = narrow.BufSize = 2048;
  narrow.Margin = 30;
  for (const EditOptions& o : {wide, narrow}) {
    for (const char* start : {"", "    ab|cd", "x\n  y|"}) {
      for (const std::string& text : texts) {
        SCOPED_TRACE(std::string(start) + " / margin " + std::to_string(o.Margin) + " / " + text);
        Open(start, o);
        Paste(text);
        const std::string pasted = Text();
        const int line = St.CurLine, col = St.CurCol;
        EditOptions typing = o;
        typing.Indent = false;
        Open(start, typing);
        std::string keys;
        for (char c : text) keys += c == '\r' ? "<Enter>" : std::string(1, c);
        Edit(keys);
        EXPECT_EQ(pasted, Text());
        EXPECT_EQ(line, St.CurLine);
        EXPECT_EQ(col, St.CurCol);
        EXPECT_TRUE(Errors().empty());
      }
    }
  }
}

// What fits stays, the rest is read and dropped, one message comes after,
// and editing goes on.
TEST_F(PasteTest, RunningOutOfRoomKeepsWhatFitsAndReportsOnce) {
  struct {
    const char* Name;
    EditOptions Opt;
    std::string Expected;
    uint16_t Error;
    int Line, Col;
  } cases[] = {
      // 20 bytes: the text may reach position 18; "klmno" brings it there.
      {"buffer full",
       [] {
         EditOptions o;
         o.BufSize = 20;
         return o;
       }(),
       "abcdefghij\nklmno", ErrBufferFull, 2, 6},
      {"line limit",
       [] {
         EditOptions o;
         o.MaxLines = 2;
         return o;
       }(),
       "abcdefghij\nklmnopqrst", ErrLineLimitReached, 2, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Open("", c.Opt);
    Errors().clear();
    FakePaste("abcdefghij\r\nklmnopqrst\r\nuvw\x19xyz\r\n");
    FakeKeys("<Left>");
    Edit("");
    EXPECT_EQ(Text(), c.Expected);
    EXPECT_EQ(Errors(), std::vector<uint16_t>{c.Error});
    EXPECT_EQ(FakePasteLeft(), 0u);
    EXPECT_EQ(St.CurLine, c.Line);
    EXPECT_EQ(St.CurCol, c.Col - 1);  // the key after the paste was a key
  }
}

TEST_F(PasteTest, ReadOnlyReadsThePasteAndChangesNothing) {
  Open("ab\n|cd");
  Paste("x\r\ny\x1b\x19", "<End>", true);
  EXPECT_EQ(Text(), "ab\ncd");
  EXPECT_FALSE(St.Modified);
  EXPECT_EQ(FakePasteLeft(), 0u);
  EXPECT_EQ(St.CurLine, 2);
  EXPECT_EQ(St.CurCol, 3);
}

// A paste the loop never reads (here after Ctrl-K, which waits for its
// second key) is dropped whole by the next key read.
TEST_F(PasteTest, AnUnreadPasteIsDropped) {
  MemoBindKey(CmdSave, 2, KeyOf(0, 0x0B), KeyOf(0, 0x13));
  Open("ab|");
  FakeKeys("^K");
  FakePaste("xyz");
  Edit("c");
  EXPECT_EQ(Text(), "abc");
  EXPECT_EQ(FakePasteLeft(), 0u);
}

// What a paste reader saw between its reads.
struct PasteWatch {
  uint32_t FirstGeneration = 0, LastGeneration = 0;
  int Reads = 0;
  int Pastes = 0;  // CmdPaste commands carried out
};
PasteWatch Watch;

size_t WatchingReadPaste(uint8_t* out, size_t max) {
  if (Watch.Reads++ == 0) Watch.FirstGeneration = ScreenGeneration();
  Watch.LastGeneration = ScreenGeneration();
  return ReadPaste(out, max);
}

void CountPastes(const MemoState& s, const EditSession& e, uint8_t cmd) {
  if (cmd == CmdPaste) ++Watch.Pastes;
  CheckAfterCommand(s, e, cmd);
}

// 60 KB of lines in one command, with nothing drawn until the whole paste
// has been read.
TEST_F(PasteTest, SixtyKilobytesInOneCommandDrawnOnceAtTheEnd) {
  std::string pasted, expected;
  for (int i = 0; pasted.size() < 60000; ++i) {
    const std::string line = (i % 7 == 0 ? "    " : "") + std::string("line ") + std::to_string(i) +
                             " of the paste with some words in it";
    pasted += line + "\r\n";
    expected += line + "\n";
  }
  EditOptions o;
  o.BufSize = 0xFFF1;
  Open("", o);
  Watch = {};
  MemoReadPaste = WatchingReadPaste;
  MemoAfterCommand = CountPastes;
  Paste(pasted);
  EXPECT_EQ(Text(), expected);
  EXPECT_EQ(Watch.Pastes, 1);
  EXPECT_GT(Watch.Reads, 100);
  EXPECT_EQ(Watch.LastGeneration, Watch.FirstGeneration);
  EXPECT_TRUE(Errors().empty());
  // The window shows the end of the text, the cursor on its last line.
  const int lines = static_cast<int>(std::count(expected.begin(), expected.end(), '\n')) + 1;
  EXPECT_EQ(St.CurLine, lines);
  EXPECT_EQ(Row(5), "");
  const size_t last = expected.rfind('\n', expected.size() - 2);
  EXPECT_EQ(Row(4), expected.substr(last + 1, expected.size() - last - 2));
}

}  // namespace
