// MemoState set-up: measuring the text, margin and line limit, settings.
#include "memo/edit.h"
#include "tests/memo/test_support.h"

namespace {

using CoreState = MemoTest;

// EofPos counts from 1 and names the place of the end byte, so "a\r\nb" followed by 26 gives 5.
// LineCount is one more than the CR LF pairs before that byte.
struct MeasureCase {
  const char* Name;
  std::string Bytes;  // the buffer's whole contents
  uint16_t EofPos;
  int16_t LineCount;
};

TEST_F(CoreState, MeasuresTextUpToTheFirst26) {
  using namespace std::string_literals;
  // In the first case the bytes hold no 26, and the set-up is expected to put one at position 1,
  // which leaves an empty text. In the last case, of the bytes a LF CR b CR CR LF, the final two
  // form the sole pair, giving two lines. The literal that starts with 26 is cut in two because
  // the hex escape would otherwise swallow the letters after it.
  const MeasureCase cases[] = {
      {"no 26 at all", "abc\r\ndef", 1, 1},
      {"26 first",
       "\x1A"
       "abc\r\n",
       1, 1},
      {"three letters", "abc\x1A", 4, 1},
      {"two lines", "a\r\nb\x1A", 5, 2},
      {"empty last line", "a\r\n\x1A", 4, 2},
      {"lone LF", "a\nb\x1A", 4, 1},
      {"lone CR", "a\rb\x1A", 4, 1},
      {"CR before the 26", "a\r\x1A\n", 3, 1},
      {"pairs after the 26", "a\r\nb\x1A\r\n\r\n\x1A", 5, 2},
      {"LF CR is no pair", "a\n\rb\r\r\n\x1A", 8, 2},
  };
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The set-up may write the end byte into its buffer, so it works on a writable copy of the
    // case's bytes.
    std::vector<uint8_t> buf(c.Bytes.begin(), c.Bytes.end());
    MemoState s{};
    // Both flags start out true so that the checks below prove the set-up clears them.
    s.Modified = true;
    s.ReadOnly = true;
    MemoSetup(s, 1, 3, 80, 25, 7, 0x70, true, true, true, 8, 0, 78, 0,
              static_cast<uint16_t>(buf.size()), buf.data());
    EXPECT_EQ(s.EofPos, c.EofPos);
    EXPECT_EQ(s.LineCount, c.LineCount);
    EXPECT_EQ(buf[s.EofPos - 1], EndOfText);
    EXPECT_FALSE(s.Modified);
    EXPECT_FALSE(s.ReadOnly);
    EXPECT_EQ(CheckInvariants(s, nullptr), nullptr);
  }
}

TEST_F(CoreState, MarginAndLineLimitArguments) {
  struct Case {
    uint8_t Left, Right, Margin;
    int16_t MaxLines;
    uint8_t WantMargin;
    int16_t WantMaxLines;
  };
  // A margin of 0 becomes the window's width, Right - Left + 1, so columns 5 to 20 give 16. That
  // width is not cut to 127, as 132 shows, while a margin passed in above 127 is. A line limit of
  // zero or less means 32767.
  const Case cases[] = {
      {1, 80, 0, 0, 80, 32767}, {1, 80, 200, -5, 127, 32767}, {1, 80, 78, 100, 78, 100},
      {1, 132, 0, 1, 132, 1},   {5, 20, 0, 32767, 16, 32767}, {1, 80, 127, 2, 127, 2},
      {1, 80, 128, 3, 127, 3},
  };
  uint8_t buf[8] = {'x', EndOfText};
  for (const Case& c : cases) {
    MemoState s{};
    MemoSetup(s, c.Left, 3, c.Right, 25, 7, 0x70, false, false, false, 4, 9, c.Margin, c.MaxLines,
              sizeof buf, buf);
    EXPECT_EQ(s.Margin, c.WantMargin) << int{c.Margin};
    EXPECT_EQ(s.MaxLines, c.WantMaxLines) << c.MaxLines;
  }
}

TEST_F(CoreState, SetupStartsOverAtLineOne) {
  MemoText t(Lines({"one", "two", "three"}));
  MemoState& s = t.State;
  s.CurLine = s.TopLine = s.SeekLine = 3;
  s.CurPos = s.TopPos = s.SeekPos = 11;
  s.CurCol = 9;
  s.ColOffset = 4;
  MemoSetup(s, 2, 4, 40, 20, 0x1E, 0x4F, false, true, false, 3, 77, 30, 50, s.BufSize, s.Buffer);
  EXPECT_EQ(s.CurLine, 1);
  EXPECT_EQ(s.TopLine, 1);
  EXPECT_EQ(s.SeekLine, 1);
  // The three positions count from 1, so all back at the start they add up to 3.
  EXPECT_EQ(s.CurPos + s.TopPos + s.SeekPos, 3);
  EXPECT_EQ(s.CurCol, 1);
  EXPECT_EQ(s.ColOffset, 0);
  EXPECT_EQ(s.LineCount, 3);
  EXPECT_EQ(s.WinLeft, 2);
  EXPECT_EQ(s.WinBottom, 20);
  EXPECT_EQ(s.TextAttr, 0x1E);
  EXPECT_EQ(s.CtrlAttr, 0x4F);
  EXPECT_FALSE(s.InsertMode);
  EXPECT_TRUE(s.AutoIndent);
  EXPECT_FALSE(s.WordWrap);
  EXPECT_EQ(s.TabSize, 3);
  EXPECT_EQ(s.HelpIndex, 77);
}

TEST_F(CoreState, ResetPutsSettingsBack) {
  // Settings are moved off their defaults first; otherwise the checks after the reset would pass
  // even if it did nothing.
  MemoMaxLineLen = 60;
  MemoLoadPartial = false;
  MemoStatusHook = [](MemoState&) {};
  MemoReadOnlyCommands = CommandSet{0};
  MemoStatusAttr = 0x1F;
  MemoErrorRow = 5;
  MemoKeyTable[0] = 9;
  MemoAfterCommand = [](const MemoState&, const EditSession&, uint8_t) {};
  MemoResetSettings();
  EXPECT_EQ(MemoMaxLineLen, 127);
  EXPECT_TRUE(MemoLoadPartial);
  EXPECT_EQ(MemoStatusHook, nullptr);
  EXPECT_EQ(MemoErrorHook, nullptr);
  EXPECT_EQ(MemoReadKey, nullptr);
  EXPECT_EQ(MemoStatusAttr, 0x0F);
  EXPECT_EQ(MemoErrorRow, 1);
  EXPECT_EQ(MemoStatusRow, 2);
  EXPECT_EQ(MemoErrorAttr, 0x0F);
  EXPECT_EQ(MemoKeyTable[0], 3);
  EXPECT_EQ(MemoAfterCommand, nullptr);
  for (uint8_t c = 0; c < 64; ++c) {
    const bool want = c == 1 || c == 2 || c == 3 || c == 5 || (c >= 22 && c <= 32);
    EXPECT_EQ(MemoReadOnlyCommands.Has(c), want) << CmdName(c);
  }
  // The reset leaves the key reader null; it is the start-up call that installs ReadKeyWord.
  MemoStartup();
  EXPECT_EQ(MemoReadKey, &ReadKeyWord);
}

}  // namespace
