// Inputs the fuzz target found, each cut down to the few bytes that show the
// fault, run through MemoEdit with the checks of the edit fixture.
#include <cstdlib>

#include "tests/memo/edit_fixture.h"

namespace {

using FuzzRegress = EditTest;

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
TEST_F(FuzzRegress, ReformatInAFullBufferKeepsTheCharactersInOrder) {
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

TEST_F(FuzzRegress, ReformatEndsWhenTheJoinedLineBreaksAtTheJoin) {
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

// A line longer than 255 characters in a full buffer can be neither split
// nor broken in place, so its first 255 characters are held; Ctrl-F across
// them must keep the cursor column in range, not wrap it round to 0.
TEST_F(FuzzRegress, WordRightOnAHeldLongLineKeepsTheColumnInRange) {
  const std::string text = Repeat('a', 300);
  EditOptions o;
  o.BufSize = static_cast<uint16_t>(text.size() + 3);
  OpenRaw(text, o);
  Script({CmdWordRight, 0});
  EXPECT_GE(St.CurCol, 1);
  EXPECT_LE(St.CurCol, MemoMaxLineLen + 1);
}

// A full buffer with no room for the carried part's indentation: the last
// paragraph stays joined and too long, is broken again at its join when the
// cursor fetches it, and the whole-text reformat must not join it anew.
TEST_F(FuzzRegress, ReformatAllEndsWhenTheLastParagraphIsBrokenAgain) {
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

// A held line's last blanks are followed by the rest of the line: moving
// off it must not drop the blank at column 255 and join the words around it.
TEST_F(FuzzRegress, LeavingAHeldLineKeepsItsBlankAtColumn255) {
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
TEST_F(FuzzRegress, EnterOnAShortenedHeldLineStoresItOnce) {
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
