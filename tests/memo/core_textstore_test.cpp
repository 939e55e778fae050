// The text store: lookups, fetching and breaking, storing, splitting,
// removing and joining lines, and the room and line-limit checks.
#include "tests/memo/test_support.h"

namespace {

using CoreTextStore = MemoTest;

// A line of n characters in which the listed columns hold blanks; the other
// columns cycle through the letters so that a lost character shows.
std::string LineWithBlanks(size_t n, std::initializer_list<size_t> blankCols) {
  std::string s;
  for (size_t c = 1; c <= n; ++c) s += static_cast<char>('a' + (c - 1) % 26);
  for (size_t c : blankCols) s[c - 1] = ' ';
  return s;
}

TEST_F(CoreTextStore, ScanForByteBothWays) {
  MemoText t("abcabc");
  EXPECT_EQ(ScanForByte(t.State, 6, 'c', 1), 2);
  EXPECT_EQ(ScanForByte(t.State, 6, 'x', 1), 6);
  EXPECT_EQ(ScanForByte(t.State, 2, 'c', 1), 2);
  EXPECT_EQ(ScanForByte(t.State, 0, 'a', 1), 0);
  EXPECT_EQ(ScanForByte(t.State, -6, 'a', 6), -2);
  EXPECT_EQ(ScanForByte(t.State, -2, 'a', 6), -2);
  EXPECT_EQ(ScanForByte(t.State, -3, 'c', 6), 0);
}

TEST_F(CoreTextStore, LookupsAgreeWithLineCountAroundLoneCrAndLf) {
  // Lines: "a\rb", "\nc\n", "", "\r", "x\n\r", "" (the text ends with CR LF).
  const std::string text = "a\rb\r\n\nc\n\r\n\r\n\r\r\nx\n\r\r\n";
  const std::vector<std::string> want = {"a\rb", "\nc\n", "", "\r", "x\n\r", ""};
  MemoText t(text);
  ASSERT_EQ(t.State.LineCount, 6);
  std::vector<uint16_t> starts;
  for (uint16_t p = 1, i = 0; i < want.size(); ++i) {
    starts.push_back(p);
    p = static_cast<uint16_t>(p + want[i].size() + 2);
  }
  // Forwards, backwards and jumping, each from wherever the cache stands.
  const int16_t order[] = {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 6, 1, 4, 2, 6, 3, 5, 1};
  for (int16_t line : order) {
    SCOPED_TRACE(line);
    EXPECT_EQ(LineStart(t.Session, line), starts[line - 1]);
    EXPECT_EQ(t.State.SeekLine, line);
    EXPECT_EQ(LineLength(t.Session, line), want[line - 1].size());
    LineString got;
    GetLine(t.Session, line, got);
    EXPECT_EQ(got.View(), want[line - 1]);
    EXPECT_EQ(CheckInvariants(t.State, nullptr), nullptr);
  }
  EXPECT_EQ(LineLength(t.Session, 7), 0);
  LineString past;
  past.Assign("junk");
  GetLine(t.Session, 7, past);
  EXPECT_EQ(past.Len(), 0);
}

TEST_F(CoreTextStore, EmptyTextHasOneEmptyLine) {
  MemoText t("");
  EXPECT_EQ(LineStart(t.Session, 1), 1);
  EXPECT_EQ(LineLength(t.Session, 1), 0);
  FetchLine(t.Session, 1, LineLimit::MaxLineLen);
  EXPECT_EQ(t.Session.LineBuf.Len(), 0);
  EXPECT_EQ(t.Check(), "");
}

struct FetchCase {
  const char* Name;
  std::string Line;  // line 1, followed by CR LF and "end"
  LineLimit Limit;
  size_t Kept;           // length of line 1 after the fetch
  std::string NextHead;  // how line 2 then begins
  bool Broken;           // error 2 reported
};

TEST_F(CoreTextStore, FetchBreaksOverLongLines) {
  const std::string l150 = LineWithBlanks(150, {60, 119, 120});
  const FetchCase cases[] = {
      {"127 whole", LineWithBlanks(127, {}), LineLimit::MaxLineLen, 127, "end", false},
      {"128 broken", LineWithBlanks(128, {}), LineLimit::MaxLineLen, 126,
       LineWithBlanks(128, {}).substr(126), true},
      {"255 whole without limit", LineWithBlanks(255, {}), LineLimit::Buffer, 255, "end", false},
      {"256 broken without limit", LineWithBlanks(256, {}), LineLimit::Buffer, 254,
       LineWithBlanks(256, {}).substr(254), true},
      {"200 without blanks", LineWithBlanks(200, {}), LineLimit::MaxLineLen, 126,
       LineWithBlanks(200, {}).substr(126), true},
      {"150 with its last blank at 120", l150, LineLimit::MaxLineLen, 118, l150.substr(119), true},
      {"blank at column 1 only", LineWithBlanks(130, {1}), LineLimit::MaxLineLen, 126,
       LineWithBlanks(130, {1}).substr(126), true},
  };
  for (const FetchCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Errors().clear();
    MemoText t(c.Line + "\r\nend");
    t.State.CurCol = 9;
    FetchLine(t.Session, 1, c.Limit);
    EXPECT_EQ(t.Line(), c.Line.substr(0, c.Kept));
    EXPECT_EQ(t.Session.RestoreCol, 9);
    EXPECT_EQ(t.State.CurCol, 9);
    EXPECT_EQ(t.Check(), "");
    LineString next;
    GetLine(t.Session, 2, next);
    EXPECT_EQ(next.View(), c.NextHead);
    EXPECT_EQ(t.Session.RedrawAll, c.Broken);
    EXPECT_EQ(t.State.Modified, c.Broken);
    EXPECT_EQ(Errors(), c.Broken ? std::vector<uint16_t>{ErrLineBroken} : std::vector<uint16_t>{});
  }
}

TEST_F(CoreTextStore, FetchAtTheLineLimitStillBreaks) {
  MemoText t(Repeat('x', 130) + "\r\nend", 0, 2);
  FetchLine(t.Session, 1, LineLimit::MaxLineLen);
  EXPECT_EQ(t.State.LineCount, 3);
  EXPECT_EQ(t.State.MaxLines, 2);
  EXPECT_EQ(t.Line(), Repeat('x', 126));
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrLineBroken});
  t.State.ReadOnly = true;  // not consulted: the line of a viewer breaks too
  FetchLine(t.Session, 2, LineLimit::Buffer);
  EXPECT_EQ(t.Line(), "xxxx");
}

// With the split refused, the line is broken without losing anything but
// blanks; buffers here have no room left for a CR LF.
TEST_F(CoreTextStore, RefusedSplitLosesNoText) {
  struct Case {
    const char* Name;
    std::string Line;
    int16_t MaxLines;   // 0: no limit; otherwise the text is already past it
    size_t Kept;        // characters fetched into LineBuf
    int16_t LineCount;  // after the fetch
    std::string Text;   // the whole stored text after the fetch
    std::vector<uint16_t> Errors;
  };
  const std::string l200 = LineWithBlanks(200, {50});
  const std::string l300 = LineWithBlanks(300, {100, 200, 201, 280, 281});
  const std::string l300b = LineWithBlanks(300, {10, 11, 100, 257, 258});
  const std::string l300n = LineWithBlanks(300, {20, 40});
  const Case cases[] = {
      {"200 held whole", l200, 0, 200, 2, l200 + "\r\nz", {ErrBufferFull}},
      {"200 held whole past the line limit",
       l200,
       1,
       200,
       2,
       l200 + "\r\nz",
       {ErrLineLimitReached}},
      {"300 broken at its last blank pair",
       l300,
       0,
       199,
       3,
       l300.substr(0, 199) + "\r\n" + l300.substr(201) + "\r\nz",
       {ErrBufferFull, ErrLineBroken}},
      {"300 whose last pair in reach is at 10",
       l300b,
       0,
       9,
       3,
       l300b.substr(0, 9) + "\r\n" + l300b.substr(11) + "\r\nz",
       {ErrBufferFull, ErrLineBroken}},
      {"300 without a blank pair", l300n, 0, 255, 2, l300n + "\r\nz", {ErrBufferFull}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Errors().clear();
    const std::string text = c.Line + "\r\nz";
    MemoText t(text, static_cast<uint16_t>(text.size() + 3), c.MaxLines);
    FetchLine(t.Session, 1, LineLimit::MaxLineLen);
    EXPECT_EQ(t.Line(), c.Line.substr(0, c.Kept));
    EXPECT_EQ(t.State.LineCount, c.LineCount);
    EXPECT_EQ(t.Text(), c.Text);
    EXPECT_EQ(Errors(), c.Errors);
    EXPECT_EQ(t.State.MaxLines, c.MaxLines == 0 ? INT16_MAX : c.MaxLines);  // raised, put back
    EXPECT_EQ(t.Check(), "");
  }
}

TEST_F(CoreTextStore, StoreOfAPartlyFetchedLineKeepsItsTail) {
  const std::string line = LineWithBlanks(300, {});
  const std::string text = line + "\r\nz";
  MemoText t(text, static_cast<uint16_t>(text.size() + 3));
  FetchLine(t.Session, 1, LineLimit::Buffer);
  ASSERT_EQ(t.Line(), line.substr(0, 255));
  // Deleting two characters brings two more of the tail into view.
  t.Session.LineBuf.Assign(t.Line().substr(2));
  StoreLine(t.Session, Blanks::Drop);
  EXPECT_EQ(t.Text(), line.substr(2) + "\r\nz");
  EXPECT_EQ(t.Line(), line.substr(2, 255));
  EXPECT_EQ(t.Check(), "");
  t.Session.LineBuf[1] = 'Q';
  StoreLine(t.Session, Blanks::Drop);
  EXPECT_EQ(t.Text(), "Q" + line.substr(3) + "\r\nz");
  EXPECT_EQ(t.Check(), "");
  // Cut to ten characters, the line fits whole again.
  t.Session.LineBuf.SetLen(10);
  StoreLine(t.Session, Blanks::Drop);
  const std::string whole = "Q" + line.substr(3, 9) + line.substr(257);
  EXPECT_EQ(t.Text(), whole + "\r\nz");
  EXPECT_EQ(t.Line(), whole);
  EXPECT_EQ(t.Check(), "");
}

TEST_F(CoreTextStore, SplitDropsTheBlanksBeforeTheBreak) {
  struct Case {
    std::string Before;
    int16_t Line;
    uint8_t Column;
    std::string After;
  };
  const std::string nine = "abc   def\r\nnext";
  const Case cases[] = {
      {nine, 1, 7, "abc\r\ndef\r\nnext"},
      {nine, 1, 4, "abc\r\n   def\r\nnext"},
      {nine, 1, 1, "\r\nabc   def\r\nnext"},
      {nine, 1, 10, "abc   def\r\n\r\nnext"},
      {nine, 1, 60, "abc   def\r\n\r\nnext"},  // past the end: at the end
      {"  ab", 1, 3, "\r\nab"},                // the run reaches position 1
      {"x\r\n  ab", 2, 3, "x\r\n\r\nab"},      // and stops at a line end
      {"x\r  ab", 1, 5, "x\r\r\nab"},          // a lone CR before the run stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.After);
    MemoText t(c.Before);
    FetchLine(t.Session, c.Line, LineLimit::MaxLineLen);
    const int16_t lines = t.State.LineCount;
    SplitLine(t.Session, c.Line, c.Column);
    EXPECT_TRUE(t.Session.SplitDone);
    EXPECT_EQ(t.Text(), c.After);
    EXPECT_EQ(t.State.LineCount, lines + 1);
    EXPECT_TRUE(t.State.Modified);
    EXPECT_TRUE(t.Session.TextChanged);
    FetchLine(t.Session, c.Line, LineLimit::MaxLineLen);
    EXPECT_EQ(t.Check(), "");
  }
}

TEST_F(CoreTextStore, SplitRefusals) {
  MemoText full("ab", 6);  // EofPos 3: a CR LF needs BufSize 7
  full.Session.SplitDone = true;
  SplitLine(full.Session, 1, 2);
  EXPECT_FALSE(full.Session.SplitDone);
  EXPECT_EQ(full.Text(), "ab");
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrBufferFull});

  Errors().clear();
  MemoText limit("ab\r\ncd", 0, 2);
  limit.Session.SplitDone = true;
  SplitLine(limit.Session, 2, 2);
  EXPECT_FALSE(limit.Session.SplitDone);
  EXPECT_EQ(limit.Text(), "ab\r\ncd");
  EXPECT_FALSE(limit.State.Modified);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrLineLimitReached});
  EXPECT_TRUE(AtLineLimit(limit.Session));
  limit.State.MaxLines = 3;
  limit.Session.SplitDone = true;
  EXPECT_FALSE(AtLineLimit(limit.Session));
  EXPECT_TRUE(limit.Session.SplitDone);
}

TEST_F(CoreTextStore, RoomForAtItsExactBoundary) {
  // EofPos 4; with two characters pending in LineBuf, growth by n fits
  // exactly when BufSize = 4 + 2 + 2 + n.
  for (int32_t n : {-3, 0, 5}) {
    SCOPED_TRACE(n);
    const uint16_t exact = static_cast<uint16_t>(8 + n);
    MemoText t("abc", exact);
    FetchLine(t.Session, 1, LineLimit::MaxLineLen);
    t.Session.LineBuf.Assign("abcde");
    EXPECT_EQ(PendingEofPos(t.Session), 6);
    EXPECT_TRUE(RoomFor(t.Session, n));
    EXPECT_TRUE(RoomFor(t.Session, n, OnRefusal::Quiet));
    EXPECT_TRUE(Errors().empty());
    t.Reset("abc", static_cast<uint16_t>(exact - 1));
    FetchLine(t.Session, 1, LineLimit::MaxLineLen);
    t.Session.LineBuf.Assign("abcde");
    EXPECT_FALSE(RoomFor(t.Session, n, OnRefusal::Quiet));
    EXPECT_TRUE(Errors().empty());
    EXPECT_FALSE(RoomFor(t.Session, n));
    EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrBufferFull});
    EXPECT_EQ(t.Line(), "abcde");
    EXPECT_EQ(t.Text(), "abc");
    Errors().clear();
  }
}

TEST_F(CoreTextStore, StoreLineGrowsAndShrinksInPlace) {
  MemoText t(Lines({"top", "middle", "end"}), 40);
  FetchLine(t.Session, 2, LineLimit::MaxLineLen);
  EXPECT_FALSE(t.State.Modified);

  t.Session.LineBuf.Assign("middle   ");  // trailing blanks only: no change
  StoreLine(t.Session, Blanks::Drop);
  EXPECT_FALSE(t.State.Modified);
  EXPECT_FALSE(t.Session.TextChanged);
  EXPECT_EQ(t.Line(), "middle");

  t.State.SeekLine = 3;
  t.State.SeekPos = 14;
  t.Session.LineBuf.Assign("a much longer middle");
  StoreLine(t.Session, Blanks::Drop);
  EXPECT_EQ(t.Text(), Lines({"top", "a much longer middle", "end"}));
  EXPECT_TRUE(t.State.Modified);
  EXPECT_TRUE(t.Session.TextChanged);
  EXPECT_EQ(t.State.SeekLine, t.State.TopLine);
  EXPECT_EQ(t.Check(), "");

  t.Session.LineBuf.Assign("m ");
  StoreLine(t.Session, Blanks::Keep);  // the blank stays
  EXPECT_EQ(t.Text(), Lines({"top", "m ", "end"}));
  t.Session.LineBuf.Assign("");
  StoreLine(t.Session, Blanks::Drop);
  EXPECT_EQ(t.Text(), Lines({"top", "", "end"}));
  EXPECT_EQ(t.Check(), "");

  // A line end typed into the line is stored as one: LineCount follows it.
  t.Session.LineBuf.Assign("a\r\nb\r");
  StoreLine(t.Session, Blanks::Drop);
  EXPECT_EQ(t.Text(), Lines({"top", "a", "b\r", "end"}));
  EXPECT_EQ(t.State.LineCount, 4);
  EXPECT_EQ(CheckInvariants(t.State, nullptr), nullptr);
}

TEST_F(CoreTextStore, RemoveAndJoin) {
  MemoText t(Lines({"first", "second"}));
  RemoveLine(t.Session, 1);
  EXPECT_EQ(t.Text(), "second");
  EXPECT_EQ(t.State.LineCount, 1);
  EXPECT_TRUE(t.State.Modified);
  FetchLine(t.Session, 1, LineLimit::MaxLineLen);
  EXPECT_EQ(t.Check(), "");

  t.Reset(Lines({"one", "two", "three"}));
  RemoveLine(t.Session, 2);
  EXPECT_EQ(t.Text(), Lines({"one", "three"}));
  JoinWithPrevious(t.Session, 2);
  EXPECT_EQ(t.Text(), "onethree");
  EXPECT_EQ(t.State.EofPos, 9);
  EXPECT_EQ(t.State.LineCount, 1);
  FetchLine(t.Session, 1, LineLimit::MaxLineLen);
  EXPECT_EQ(t.Check(), "");

  // A lone CR meeting a lone LF makes a line end of its own.
  t.Reset("a\r\r\n\nb");
  JoinWithPrevious(t.Session, 2);
  EXPECT_EQ(t.Text(), "a\r\nb");
  EXPECT_EQ(t.State.LineCount, 2);
  FetchLine(t.Session, 1, LineLimit::MaxLineLen);
  EXPECT_EQ(t.Check(), "");
}

TEST_F(CoreTextStore, ReportErrorWithoutHookIsSilent) {
  MemoErrorHook = nullptr;
  MemoText t("abc", 5);
  EXPECT_FALSE(RoomFor(t.Session, 1));
  MemoErrorHook = RecordError;
  ReportError(t.Session, ErrLineLimitExceeded);
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrLineLimitExceeded});
}

}  // namespace
