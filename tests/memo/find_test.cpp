// Finding a text between MemoEdit calls: where the search starts and wraps,
// letter case, where the cursor and the window go, and what a failed search
// leaves alone.
#include "memo/find.h"

#include <random>
#include <tuple>

#include "tests/memo/edit_fixture.h"

namespace {

// Lines l1 .. l10, "key" on lines 2, 6 and 9.
const char* const TenLines = "l1\nl2 key\nl3\nl4\nl5\nl6 key\nl7\nl8\nl9 key\nl10";

// Where the cursor and the window stand; the seek cache counts as well, as
// a failed search must leave the state exactly as it was.
auto Where(const MemoState& s) {
  return std::make_tuple(s.CurLine, s.CurPos, s.CurCol, s.TopLine, s.TopPos, s.ColOffset,
                         s.SeekLine, s.SeekPos, s.Modified, s.EofPos);
}

using FindTest = EditTest;

TEST_F(FindTest, CursorAndWindowGoToTheMatch) {
  const std::string wide = Repeat('x', 90) + " needle";
  struct {
    const char* Name;
    std::string Text;  // '|' marks the cursor
    const char* Find;
    int Line, Col;  // the cursor afterwards
    int Top;        // TopLine afterwards (window of 5 rows)
    int OffsetBefore, Offset;
  } cases[] = {
      {"forward on the cursor's line", "a|bc abc", "abc", 1, 5, 1, 0, 0},
      {"a match under the cursor is passed over", "|abc abc", "abc", 1, 5, 1, 0, 0},
      {"on to a later line", "|xyz\nfoo\nbar xyz", "bar", 3, 1, 1, 0, 0},
      {"from the end of a line", "abc|\nabc", "abc", 2, 1, 1, 0, 0},
      {"wraps to the top", "abc\nx|yz ab", "abc", 1, 1, 1, 0, 0},
      {"wraps round to the match under the cursor", "xx |abc yy", "abc", 1, 4, 1, 0, 0},
      {"capitals find small letters", "|x Hello", "hELLO", 1, 3, 1, 0, 0},
      {"accented letters in either case", "|x \x82t\x90", "\x90T\x82", 1, 3, 1, 0, 0},
      {"control characters and blanks match themselves",
       "|a\x01 b a\x01"
       "b",
       "A\x01"
       "B",
       1, 6, 1, 0, 0},
      {"a line below the window comes onto its bottom row", std::string("|") + TenLines, "l8", 8, 1,
       4, 0, 0},
      {"a line above the window comes onto its top row", std::string(TenLines).insert(40, "|"),
       "key", 2, 4, 2, 0, 0},
      {"a line within the window keeps it", std::string(TenLines).insert(30, "|"), "l6", 6, 1, 4, 0,
       0},
      {"past column 80 the window scrolls sideways to show the match", "|" + wide, "NEEDLE", 1, 92,
       1, 0, 17},
      {"and back when the match lies left of it", "abc ab|c", "abc", 1, 1, 1, 30, 0},
      {"a window already showing the match keeps its offset", "|" + wide, "needle", 1, 92, 1, 20,
       20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(c.Text);
    St.ColOffset = static_cast<uint8_t>(c.OffsetBefore);
    const std::string raw = Raw();
    ASSERT_TRUE(MemoFind(St, c.Find));
    ExpectPlaced(raw, c.Line, c.Col, c.Top, c.Offset);
  }
}

TEST_F(FindTest, NothingFoundLeavesEverythingAsItWas) {
  struct {
    const char* Name;
    const char* Text;
    const char* Find;
  } cases[] = {
      {"absent", "l1\nl2 k|ey\nl3", "lock"},
      {"a match never spans a line end", "|ab\ncd", "bc"},
      {"a text holding a line end's byte", "|ab\ncd", "b\r"},
      {"an accented letter is not its plain letter", "|x \x82t", "et"},
      {"longer than what is left of the text", "|abc", "abcd"},
      {"the empty text", "|abc", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(c.Text);
    St.ColOffset = 3;
    const auto before = Where(St);
    EXPECT_FALSE(MemoFind(St, c.Find));
    EXPECT_EQ(Where(St), before);
  }
}

// The cursor cannot stand past column MemoMaxLineLen + 1, so a match that
// starts beyond MemoMaxLineLen is out of its reach.
TEST_F(FindTest, MatchesOutOfTheCursorsReachAreSkipped) {
  MemoMaxLineLen = 20;
  Open("|" + Repeat('a', 20) + "key\nkey");
  ASSERT_TRUE(MemoFind(St, "key"));
  EXPECT_EQ(St.CurLine, 2);
  EXPECT_EQ(St.CurCol, 1);
  Open("|" + Repeat('a', 19) + "key");
  ASSERT_TRUE(MemoFind(St, "key"));
  EXPECT_EQ(St.CurCol, 20);
}

// The next MemoEdit call shows the match and puts the screen cursor on it.
TEST_F(FindTest, TheNextEditCallResumesOnTheMatch) {
  Open("|" + Repeat('x', 90) + " needle\nnext");
  ASSERT_TRUE(MemoFind(St, "needle"));
  bool looked = false;
  EditAndLook("", [&](size_t) {
    looked = true;
    EXPECT_EQ(Row(1), Repeat('x', 73) + " needle");
    EXPECT_EQ(CursorCol(), 92 - 17);
    EXPECT_EQ(CursorRow(), 3);
  });
  EXPECT_TRUE(looked);
  EXPECT_EQ(St.CurCol, 92);
}

// The find keys end MemoEdit in read-only mode as well, so that the viewer
// can search.
TEST_F(FindTest, FindCommandsEndAReadOnlyEdit) {
  ASSERT_TRUE(MemoBindKey(CmdFind, 2, KeyOf(0, 0x11), KeyOf(0, 0x06)));
  ASSERT_TRUE(MemoBindKey(CmdFindNext, 1, KeyOf(0, 0x0C), 0));
  Open("abc");
  for (const auto& [keys, cmd] : {std::pair{"^Q^F", CmdFind}, std::pair{"^L", CmdFindNext}}) {
    SCOPED_TRACE(keys);
    FakeKeys(keys);
    EXPECT_STREQ(CmdName(MemoEdit(St, true, Empty)), CmdName(cmd));
    EXPECT_EQ(FakeKeysLeft(), 0u);
  }
}

TEST(PcUpCase, CapitalsOfTheLettersTheCharacterSetHoldsInBothCases) {
  uint8_t expected[256];
  for (int b = 0; b < 256; ++b) expected[b] = static_cast<uint8_t>(b);
  for (int b = 'a'; b <= 'z'; ++b) expected[b] = static_cast<uint8_t>(b - 32);
  // ü é ä å ç æ ö ñ; the others (â à ê ...) have no capital in the set.
  const uint8_t pairs[][2] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
                              {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
  for (const auto& p : pairs) expected[p[0]] = p[1];
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(PcUpCase(static_cast<uint8_t>(b)), expected[b]) << "byte 0x" << std::hex << b;
  }
}

// The search against a plain reading of the rules, on random texts of a few
// letters in both cases with accented letters, line ends and lone CR and LF
// bytes, from random cursors; matches fall at every offset in the words the
// search reads sixteen and eight bytes at a time.
TEST_F(FindTest, AgreesWithAPlainSearchOnRandomTexts) {
  const char pool[] = {'a', 'A', 'b', 'B', ' ', '\x82', '\x90', '\x01', '\xFF', '\r', '\n'};
  std::mt19937 rng(11);
  for (int round = 0; round < 400; ++round) {
    std::string raw;
    const size_t len = rng() % 120;
    for (size_t i = 0; i < len; ++i) {
      raw += rng() % 9 == 0 ? std::string("\r\n") : std::string(1, pool[rng() % sizeof pool]);
    }
    std::string find;
    for (size_t i = 1 + rng() % 3; i > 0; --i) find += pool[rng() % 9];
    OpenRaw(raw);
    St.CurLine = static_cast<int16_t>(1 + rng() % St.LineCount);
    St.CurPos = StartOf(St.CurLine);
    St.CurCol = static_cast<uint8_t>(1 + rng() % 20);
    SCOPED_TRACE(::testing::Message() << "round " << round);

    // Plain reading: every start index in order from the character after
    // the cursor (past the line's end, the next line), wrapping once; the
    // text has no CR or LF, so a match lies within a line.
    const auto fold = [](std::string s) {
      for (char& ch : s) ch = static_cast<char>(PcUpCase(static_cast<uint8_t>(ch)));
      return s;
    };
    const std::string text = fold(raw), want = fold(find);
    const size_t lineEnd = raw.find("\r\n", St.CurPos - 1u);
    const size_t end = lineEnd == raw.npos ? raw.size() : lineEnd;
    const size_t first = std::min<size_t>(St.CurPos - 1u + St.CurCol, end);
    size_t hit = raw.npos;
    for (size_t k = 0; k < raw.size() && hit == raw.npos; ++k) {
      const size_t q = (first + k) % raw.size();
      if (text.compare(q, want.size(), want) == 0) hit = q;
    }
    const auto before = Where(St);
    ASSERT_EQ(MemoFind(St, find), hit != raw.npos);
    if (hit == raw.npos) {
      EXPECT_EQ(Where(St), before);
      continue;
    }
    EXPECT_EQ(St.CurPos - 1u + St.CurCol - 1u, hit);
    if (const char* why = CheckInvariants(St, nullptr)) ADD_FAILURE() << why;
  }
}

}  // namespace
