// Find and replace between MemoEdit calls: the answers at each match, the
// round from the top, replacements longer and shorter than the match, the
// buffer's and the line limit's edges, the undo steps and the block's marks.
#include "memo/replace.h"

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "memo/find.h"
#include "tests/memo/block_fixture.h"

namespace {

// The answers the hook gives, in order: Y, N, A, or S for Esc.
std::string Answers;
size_t Asked;
// What the window showed at each question: the match's cells in the
// block's look, the cursor on its first character.
std::string Looks;

ReplaceAnswer Answer(MemoState& s) {
  const uint8_t row = CursorRow(), col = CursorCol();
  const bool onMatch =
      row == s.WinTop + (s.CurLine - s.TopLine) && col == s.WinLeft + (s.CurCol - 1) - s.ColOffset;
  Looks += onMatch && ScreenCell(row, col).Attrib == 0x70 ? '#' : '?';
  if (Asked >= Answers.size()) {
    ADD_FAILURE() << "asked more often than answered";
    return ReplaceAnswer::Stop;
  }
  const char c = Answers[Asked++];
  ReplaceAnswer answer = ReplaceAnswer::Stop;
  EXPECT_TRUE(ReplaceAnswerOf(c == 'S' ? 27 : static_cast<uint8_t>(c), answer)) << c;
  return answer;
}

struct ReplaceCase {
  const char* Name;
  std::string Text;  // '|' the cursor, '[' and ']' the block
  const char* Find;
  std::string With;
  const char* Answers;
  std::string Expected;
  int Count;
  EditOptions Opt = {};
  std::vector<uint16_t> Errors = {};
};

const std::string A120 = Repeat('a', 120);

const ReplaceCase ReplaceCases[] = {
    {"YesNoAll", "ab ab ab ab", "ab", "xyz", "YNA", "xyz ab xyz |xyz", 3},
    {"EscStops", "ab ab ab", "ab", "xyz", "YS", "xyz |ab ab", 1},
    {"EscAtTheFirst", "ab ab", "ab", "xyz", "S", "|ab ab", 0},
    {"ShorterThanTheMatch", "abc abc", "abc", "x", "YY", "x |x", 2},
    {"WithNothing", "a-b-c", "-", "", "A", "ab|c", 2},
    {"LettersInEitherCase", "AB aB", "ab", "q", "A", "q |q", 2},
    {"FromTheCursorRoundFromTheTop", "ab cd |ab ab", "ab", "xyz", "NYY", "|xyz cd ab xyz", 2},
    {"TheRoundEndsWhereItBegan", "ab |ab", "ab", "xyz", "YY", "|xyz xyz", 2},
    {"AReplacementHoldingTheMatch", "a a", "a", "aa", "A", "aa |aa", 2},
    {"AcrossLines", "ab\nab\nab", "ab", "c", "YNY", "c\nab\n|c", 2},
    {"NotThere", "ab|c", "x", "y", "", "ab|c", 0},
    {"AllOnManyLinesAndRound", "ab\nab\n|ab\nab\nab", "ab", "c", "A", "c\n|c\nc\nc\nc", 5},
    {"OverflowInAllKeepsTheLinesAfter",
     "ab\nab\nab\nab",
     "ab",
     "abc",
     "A",
     "abc\n|abc\nab\nab",
     2,
     Room(19),
     {ErrBufferFull}},
    {"TheBlockFollows", "[ab] ab", "ab", "xyz", "A", "[xyz] |xyz", 2},
    {"OverflowStopsIt", "ab ab ab", "ab", "abcd", "A", "|abcd ab ab", 1, Room(13), {ErrBufferFull}},
    {"TheLineLimitStopsIt",
     A120 + " ab\nc",
     "ab",
     "bbbbbbbbbb",
     "A",
     A120 + " |ab\nc",
     0,
     Lines(2),
     {ErrLineLimitReached}},
    {"ALongLineIsBroken", A120 + " ab\nc", "ab", "bbbbbbbbbb", "A", A120 + " |bbbbbb\nbbbb\nc", 1},
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
  *os << c.Name;
}

class ReplaceTest : public BlockTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceTest, TextCursorAndCount) {
  const ReplaceCase& c = GetParam();
  OpenMarked(c.Text, c.Opt);
  Edit("");  // the text as the programs hand it over, between calls
  Answers = c.Answers;
  Asked = 0;
  Looks.clear();
  const ReplaceResult r = MemoReplace(St, c.Find, c.With, Answer);
  EXPECT_EQ(Marked(), c.Expected);
  EXPECT_EQ(r.Count, c.Count);
  EXPECT_EQ(Asked, Answers.size()) << "answers left over";
  EXPECT_EQ(Looks, std::string(Asked, '#')) << "a match not shown as the block";
  EXPECT_EQ(Errors(), c.Errors);
  EXPECT_EQ(CheckInvariants(St, nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Replace, ReplaceTest, ::testing::ValuesIn(ReplaceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A marked text without its cursor.
std::string Plain(std::string marked) {
  std::erase(marked, '|');
  return marked;
}

// A text with its line-end bytes written out, as a failure shows it.
std::string Escaped(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
  return out + '"';
}

// An All sweeps the text once and hands what it cannot make alone back to
// the per-match path; it must replace just what a Yes at every match
// replaces, on texts whose matches sit at line starts and ends, beside lone
// CRs, past the cursor's reach (a deletion that would bring one within it) and
// on the last line; where a replacement breaks a line, meets the end of the
// room or the line limit, where the round from the top ends inside a match
// and where the block's marks lie inside and after replaced text. One undo
// gives the text and the marks back.
class ReplaceAllTest : public BlockTest {
 protected:
  // open() sets up the text, the cursor and the block, the same each time.
  void ExpectAllIsAYesAtEveryMatch(const std::function<void()>& open, const std::string& find,
                                   const std::string& with) {
    open();
    Edit("");
    const std::string before = Raw();
    SCOPED_TRACE(testing::Message() << Escaped(Marked()) << ' ' << find << " -> " << with);
    const uint16_t begin = St.BlockBegin, end = St.BlockEnd;
    Answers = "A";
    Asked = 0;
    Errors().clear();
    const ReplaceResult all = MemoReplace(St, find, with, Answer);
    const std::string afterAll = Marked();
    const std::vector<uint16_t> allErrors = Errors();
    const char* broken = CheckInvariants(St, nullptr);
    EXPECT_EQ(broken, nullptr) << broken;
    Edit("^U");
    EXPECT_EQ(Raw(), before);
    EXPECT_EQ(St.BlockBegin, begin);
    EXPECT_EQ(St.BlockEnd, end);

    open();
    Edit("");
    Answers = std::string(all.Found, 'Y');
    Asked = 0;
    Errors().clear();
    const ReplaceResult yes = MemoReplace(St, find, with, Answer);
    // Stopped by a refusal, an All leaves the cursor on its last
    // replacement and a Yes on the match it could not replace.
    if (all.Error == 0) {
      EXPECT_EQ(afterAll, Marked());
    }
    EXPECT_EQ(Plain(afterAll), Plain(Marked()));
    EXPECT_EQ(all.Count, yes.Count);
    EXPECT_EQ(all.Found, yes.Found);
    EXPECT_EQ(all.Error, yes.Error);
    EXPECT_EQ(allErrors, Errors());
    EXPECT_EQ(Asked, size_t{all.Found});
  }
};

TEST_F(ReplaceAllTest, IsAYesAtEveryMatch) {
  const std::string far = Repeat('x', 270) + "ab" + Repeat('x', 10) + "ab";
  // More matches than a run holds, the room ending in the second run.
  std::string many;
  for (int i = 0; i < 600; ++i) many += i % 2 == 0 ? "ab\n" : "x ab ab\n";
  const struct {
    std::string Text;
    const char* Find;
    const char* With;
    EditOptions Opt = {};
  } cases[] = {
      {"|ab\nab\n\nxab\nabab\nxx\nab", "ab", "c"},
      {"|q\n\rab\nab\r\nb\rab\ra", "ab", "abc"},
      {"|ab\n" + far + "\nab ab\n" + far, "ab", "yy"},
      {"x\n|ab\nx\nAB\naB\nx", "ab", ""},
      {"|a\na\naa\n\na", "a", "bb"},
      {"|nothing\nto see\nhere", "ab", "c"},
      {"|ab " + A120 + " ab ab\nab", "ab", "bbbbbbbbbb"},
      {"ab\n" + A120 + " |ab\nab ab", "ab", "bbbbbbbbbb"},
      {"|ab\nab\nab\nab", "ab", "abc", Room(19)},
      {"ab\nab\n|ab\nab", "ab", "abc", Room(19)},
      {"|ab\n" + A120 + " ab\nab", "ab", "bbbbbbbbbb", Lines(3)},
      {"ab ab\n|ab ab\nab", "ab", "xyz"},
      {"xa|bab\nab", "ab", "q"},
      {"xa|bab\nab", "ab", "abab"},
      {"[x|ab a]b ab", "ab", "c"},
      {"|ab a[b ab\nab]\nab", "ab", "xyz"},
      {"a|b [ab]\nab", "ab", ""},
      {"|ab\n" + Repeat('x', 127) + "ab\nab", "ab", ""},
      {"|" + A120 + " ab ab ab\nab", "ab", ""},
      {"ab\nab|ab\nab ab", "ab", "abab", Room(24)},
      {"|[a]b\nab", "ab", "ab"},  // matches already the replacement: the marks stay
      {"|" + many, "ab", "abc"},
      {"x|" + many, "ab", ""},
      {"|" + many, "ab", "abc", Room(static_cast<uint16_t>(1.2 * many.size() + 400))},
  };
  for (const auto& c : cases) {
    ExpectAllIsAYesAtEveryMatch([&] { OpenMarked(c.Text, c.Opt); }, c.Find, c.With);
  }
}

// The same on texts made at random of what a sweep must judge: the match's
// letters in either case, blanks, line ends, lone CRs and LFs, lines about
// as long as the longest kept, with the cursor anywhere and the block's
// marks set or not, in rooms and line limits from tight to ample.
TEST_F(ReplaceAllTest, IsAYesAtEveryMatchOnRandomTexts) {
  std::mt19937 random(20270103);
  const auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const char* const pieces[] = {"ab", "AB", "a", "b", " b", "\r\n", "\r\n", "\r", "\n", "aba"};
  const char* const finds[] = {"ab", "a", "ba", "aba", "b b"};
  const char* const withs[] = {
      "", "c", "ab", "abab", "xyz", "bbbbbbbbbbbb", "abababababababababab"};
  for (int round = 0; round < 500 && !HasFailure(); ++round) {
    // No line longer than the editor keeps, nor one ending in a blank: the
    // cursor breaks the one and trims the other when it reaches them, as
    // undo's cursor may.
    std::string raw;
    const size_t count = 1 + below(round % 10 == 0 ? 600 : 60);
    for (size_t i = 0, line = 0; i < count; ++i) {
      std::string piece =
          below(25) == 0 ? Repeat('x', 90 + below(37)) : pieces[below(std::size(pieces))];
      if (line + piece.size() > MemoMaxLineLen) {
        raw += "\r\n";
        line = 0;
      }
      raw += piece;
      const size_t pair = raw.rfind("\r\n");
      line = raw.size() - (pair == raw.npos ? 0 : pair + 2);
    }
    EditOptions opt;
    if (below(3) == 0) opt = Room(static_cast<uint16_t>(raw.size() + 3 + below(40)));
    size_t lines = 1;
    for (size_t at = raw.find("\r\n"); at != raw.npos; at = raw.find("\r\n", at + 2)) ++lines;
    if (below(5) == 0) opt.MaxLines = static_cast<int16_t>(lines + below(3));
    const int line = static_cast<int>(1 + below(lines));
    size_t start = 0;
    for (int l = 1; l < line; ++l) start = raw.find("\r\n", start) + 2;
    const size_t lineEnd = raw.find("\r\n", start);
    const size_t length = (lineEnd == raw.npos ? raw.size() : lineEnd) - start;
    const int col = static_cast<int>(1 + below(std::min<size_t>(length, 120) + 1));
    const size_t begin = below(raw.size() + 2), end = below(raw.size() + 2);
    const std::string find = finds[below(std::size(finds))];
    const std::string with = withs[below(std::size(withs))];
    const auto open = [&] {
      OpenRaw(raw, opt);
      St.CurLine = static_cast<int16_t>(line);
      St.CurPos = StartOf(line);
      St.CurCol = static_cast<uint8_t>(col);
      St.TopLine = static_cast<int16_t>(std::max(1, line - opt.Rows + 1));
      St.TopPos = StartOf(St.TopLine);
      St.BlockBegin = static_cast<uint16_t>(begin);
      St.BlockEnd = static_cast<uint16_t>(end);
    };
    ExpectAllIsAYesAtEveryMatch(open, find, with);
  }
}

// A replace or find between calls that leaves the cursor on a line with
// trailing blanks: their drop as the next call takes the line joins the
// change before it, so one undo gives that change back and the history
// before it stays.
TEST_F(BlockTest, UndoAfterLeavingTheCursorOnTrailingBlanks) {
  const struct {
    const char* Text;
    const char* Answers;  // to a replace of ab by nothing; "" for a find of xy
    const char* Typed;    // typed before it
    std::string AfterUndo;
  } cases[] = {
      {"a|b ab", "A", "", "ab ab"},
      {"|ab ab\nc", "NY", "", "ab ab\nc"},
      {"|ab ab\nc", "YY", "q", "q ab\nc"},
      {"|ab\nxy  \nc", "", "q", "ab\nxy  \nc"},
  };
  for (const auto& c : cases) {
    OpenMarked(c.Text);
    Edit(c.Typed);
    Answers = c.Answers;
    Asked = 0;
    if (Answers.empty()) {
      ASSERT_TRUE(MemoFind(St, "xy")) << c.Text;
    } else {
      MemoReplace(St, "ab", "", Answer);
    }
    Edit("^U");
    EXPECT_EQ(Text(), c.AfterUndo) << c.Text << " " << c.Answers;
    EXPECT_EQ(CheckInvariants(St, nullptr), nullptr) << c.Text;
  }
}

// A whole All is one undo step; each Yes is one.
// A match deleted between a lone CR and a lone LF makes a line end of
// them; the line count follows, for an All as for a Yes at each, and undo
// (one step for the All, one a Yes) parts them.
TEST_F(BlockTest, ReplaceAllJoiningALoneCrToALoneLf) {
  const std::string raw = "x\rab\nq\rAB\nab";
  for (const auto& [answers, undo] : {std::pair{"A", "^U"}, std::pair{"YYY", "^U^U^U"}}) {
    OpenRaw(raw);
    Edit("");
    Answers = answers;
    Asked = 0;
    const ReplaceResult r = MemoReplace(St, "ab", "", Answer);
    EXPECT_EQ(r.Count, 3) << answers;
    EXPECT_EQ(Raw(), "x\r\nq\r\n") << answers;
    EXPECT_EQ(St.LineCount, 3) << answers;
    EXPECT_EQ(CheckInvariants(St, nullptr), nullptr) << answers;
    Edit(undo);
    EXPECT_EQ(Raw(), raw) << answers;
  }
}

TEST_F(BlockTest, ReplaceAllIsOneUndoStepEachYesOne) {
  const struct {
    const char* Answers;
    const char* AfterOneUndo;
  } cases[] = {{"YA", "xyz ab ab"}, {"YYY", "xyz xyz ab"}, {"A", "ab ab ab"}};
  for (const auto& c : cases) {
    OpenMarked("ab ab ab");
    Edit("");
    Answers = c.Answers;
    Asked = 0;
    MemoReplace(St, "ab", "xyz", Answer);
    EXPECT_EQ(Text(), "xyz xyz xyz") << c.Answers;
    Edit("^U");
    EXPECT_EQ(Text(), c.AfterOneUndo) << c.Answers;
    Edit("^U^U^U");
    EXPECT_EQ(Text(), "ab ab ab") << c.Answers;
    EXPECT_FALSE(St.Modified) << c.Answers;
    Edit("^K^U^K^U^K^U");
    EXPECT_EQ(Text(), "xyz xyz xyz") << c.Answers;
  }
}

}  // namespace
