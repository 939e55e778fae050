// Alt-R against Ctrl-B pressed from the top: the whole-text reformat keeps
// its own lookups, parking and drawing, and must still leave every generated
// text, cursor and window exactly as the paragraph steps do, and report once
// what they report one by one; its undo gives the text back byte for byte.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/memo/undo_fixture.h"

namespace {

// A fixed generator, so every run sees the same texts.
struct Rng {
  uint32_t X;
  uint32_t Next() {
    X ^= X << 13;
    X ^= X >> 17;
    X ^= X << 5;
    return X;
  }
  uint32_t Below(uint32_t n) { return Next() % n; }
  bool OneIn(uint32_t n) { return Below(n) == 0; }
};

struct TextKind {
  const char* Name;
  uint32_t Seed;
  size_t Size;  // bytes of text
  uint8_t Margin;
  uint8_t Rows;  // of the window
  size_t Spare;  // bytes of the buffer past the text; 0: the largest buffer
  bool Indent;
  bool Odd;          // tabs, lone CR and LF bytes inside lines
  int16_t MaxLines;  // 0: none
  uint16_t Reaches;  // an error the run must report on its way: 1 no room, 2 a line broken
  uint64_t Digest;   // of the outcome, where Ctrl-B is no reference
};

// Texts where room and the line limit stay out of the way: Alt-R gives what
// Ctrl-B gives.
const TextKind Plain[] = {
    {"Paragraphs", 1, 3000, 78, 5, 256, true, false, 0, ErrLineBroken, 0},
    {"NarrowMargin", 2, 3000, 12, 5, 256, true, false, 0, ErrLineBroken, 0},
    {"OddBytes", 3, 3000, 30, 5, 256, true, true, 0, ErrLineBroken, 0},
    {"NoIndent", 4, 3000, 20, 23, 256, false, true, 0, 0, 0},
    {"Full64K", 8, 65200, 78, 23, 0, true, true, 0, ErrLineBroken, 0},
};

// Where room runs out or a line is broken past the line limit, the refusal
// (SplitDone false) carries over into Alt-R's next paragraph, which is then
// wrapped but not joined, while each Ctrl-B starts afresh; so these outcomes
// are digests recorded from the engine as it stood before the whole-text
// reformat kept its own lookups, with its errors then held to one report.
// A changed digest is a changed outcome, to be understood before anything is
// recorded anew.
const TextKind AtTheLimits[] = {
    {"MarginOne", 5, 500, 1, 5, 256, true, false, 0, ErrBufferFull, 0x7254d13bcbeacf3c},
    {"PastTheLineLimit", 6, 3000, 16, 5, 256, true, false, 40, ErrLineLimitExceeded,
     0x48f8c2cda676e55f},
    {"TightBuffer", 7, 3000, 20, 5, 3, true, false, 0, ErrBufferFull, 0x9a8e673b5e81a6b1},
    {"Full64KRoomRunsOut", 9, 65400, 30, 23, 0, true, false, 0, ErrBufferFull, 0x8b789e720121b9ec},
};

void PrintTo(const TextKind& k, std::ostream* os) {
  *os << k.Name;
}

// Characters of a line: mostly words of one to twelve letters, now and then
// a word longer than the margin, and in odd texts tabs and lone CR or LF
// bytes that never make a pair.
void AddWord(std::string& line, Rng& r, const TextKind& k) {
  const uint32_t len = r.OneIn(40) ? 60 + r.Below(90) : 1 + r.Below(12);
  for (uint32_t i = 0; i < len; ++i) {
    char c = static_cast<char>('a' + r.Below(26));
    if (k.Odd && r.OneIn(30)) c = "\t\r\n"[r.Below(3)];
    if ((c == '\n' && !line.empty() && line.back() == '\r') || (c == '\r' && i + 1 == len)) c = 'q';
    line += c;
  }
}

std::string MakeLine(Rng& r, const TextKind& k) {
  std::string line(r.OneIn(4) ? 1 + r.Below(6) : 0, ' ');
  const uint32_t width = r.OneIn(50) ? 300 : r.OneIn(6) ? k.Margin : 1 + r.Below(100);
  while (line.size() < width) {
    AddWord(line, r, k);
    line += std::string(r.OneIn(8) ? 2 + r.Below(3) : 1, ' ');
  }
  if (r.OneIn(6)) line.resize(width);  // exactly as wide, words cut or blanks kept
  return line;
}

// Paragraphs of one to seven lines between empty lines, lines of blanks and
// runs of empty lines; the first line stays within 127 characters, as the
// entry of each call would break it beyond the reach of undo.
std::string MakeText(const TextKind& k) {
  Rng r{k.Seed * 2654435761u};
  std::string text = "first line";
  while (text.size() < k.Size) {
    const uint32_t lines = 1 + r.Below(7);
    for (uint32_t i = 0; i < lines; ++i) text += "\r\n" + MakeLine(r, k);
    text += r.OneIn(5) ? "\r\n   " : r.OneIn(5) ? "\r\n\r\n" : "\r\n";
  }
  text.resize(k.Size);
  return text;
}

// What a reformat leaves: the text, the cursor, the window and its rows,
// the errors reported.
struct Outcome {
  std::string Raw;
  int Line, Col, Top;
  bool Modified;
  std::vector<std::string> Rows;
  std::vector<uint16_t> Errors;  // without error 4, which Ctrl-B reports after every step
};

class ReformatAllTest : public UndoTest, public ::testing::WithParamInterface<TextKind> {
 protected:
  // Opens the kind's text and gives it to the check.
  std::string OpenKind() {
    const TextKind& k = GetParam();
    const std::string text = MakeText(k);
    EditOptions o;
    o.BufSize = static_cast<uint16_t>(k.Spare == 0 ? 0xFFF1 : text.size() + k.Spare);
    o.Rows = k.Rows;
    o.Margin = k.Margin;
    o.Indent = k.Indent;
    o.MaxLines = k.MaxLines;
    OpenRaw(text, o);
    Errors().clear();
    return text;
  }

  Outcome Take() const {
    Outcome o{Raw(), St.CurLine, St.CurCol, St.TopLine, St.Modified, {}, {}};
    for (int n = 1; n <= St.WinBottom - St.WinTop + 1; ++n) o.Rows.push_back(Row(n));
    for (uint16_t e : Errors()) {
      if (e != ErrLineLimitExceeded) o.Errors.push_back(e);
    }
    return o;
  }

  // Alt-R, with the error the kind is there for reported on the way.
  Outcome ReformatAll(const std::string& text) {
    Script({CmdReformatAll, 0});
    const Outcome o = Take();
    EXPECT_NE(o.Raw, text);
    const uint16_t edge = GetParam().Reaches;
    if (edge != 0) {
      EXPECT_NE(std::count(Errors().begin(), Errors().end(), edge), 0) << "no error " << edge;
    }
    return o;
  }

  // Ctrl-B, one call each, until the cursor rests on the last line or stops
  // moving; a last line still past the margin gets one more.
  Outcome ByParagraphs() {
    bool stuck = false;
    while (St.CurLine < St.LineCount && !stuck) {
      const int from = St.CurLine;
      Script({CmdReformat, 0});
      stuck = St.CurLine <= from;
    }
    if (!stuck && St.EofPos - StartOf(St.CurLine) > St.Margin) Script({CmdReformat, 0});
    return Take();
  }

  // Undo gives back the text as it was loaded, byte for byte.
  void ExpectUndone(const std::string& text) {
    Script({CmdUndo, 0});
    EXPECT_TRUE(Raw() == text);
    EXPECT_FALSE(St.Modified);
  }
};

// The one report Alt-R makes of what Ctrl-B reports one by one: the first
// refusal for room or lines, else the first error.
std::vector<uint16_t> OneReport(const std::vector<uint16_t>& errors) {
  const auto refusal = std::find_if(errors.begin(), errors.end(), [](uint16_t e) {
    return e == ErrBufferFull || e == ErrLineLimitReached || e == ErrLineLimitExceeded;
  });
  if (refusal != errors.end()) return {*refusal};
  if (errors.empty()) return {};
  return {errors.front()};
}

// FNV-1a over everything an outcome holds, the errors 4 included.
uint64_t Digest(const Outcome& o, const std::vector<uint16_t>& errors) {
  uint64_t h = 14695981039346656037u;
  auto add = [&h](std::string_view bytes) {
    for (char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211u;
  };
  add(o.Raw);
  for (const std::string& row : o.Rows) add(row + "\n");
  std::string rest = std::to_string(o.Line) + "," + std::to_string(o.Col) + "," +
                     std::to_string(o.Top) + "," + std::to_string(o.Modified);
  for (uint16_t e : errors) rest += "," + std::to_string(e);
  add(rest);
  return h;
}

using ReformatAllPlain = ReformatAllTest;

TEST_P(ReformatAllPlain, AsCtrlBFromTheTopAndUndoneByteForByte) {
  const std::string text = OpenKind();
  const Outcome want = ByParagraphs();
  OpenKind();
  const Outcome got = ReformatAll(text);
  EXPECT_TRUE(got.Raw == want.Raw)
      << "the texts differ from byte "
      << std::mismatch(got.Raw.begin(), got.Raw.end(), want.Raw.begin(), want.Raw.end()).first -
             got.Raw.begin();
  EXPECT_EQ(got.Line, want.Line);
  EXPECT_EQ(got.Col, want.Col);
  EXPECT_EQ(got.Top, want.Top);
  EXPECT_EQ(got.Modified, want.Modified);
  EXPECT_EQ(got.Rows, want.Rows);
  EXPECT_EQ(got.Errors, OneReport(want.Errors));
  ExpectUndone(text);
}

INSTANTIATE_TEST_SUITE_P(Generated, ReformatAllPlain, ::testing::ValuesIn(Plain),
                         [](const auto& info) { return std::string(info.param.Name); });

using ReformatAllAtTheLimits = ReformatAllTest;

TEST_P(ReformatAllAtTheLimits, AsRecordedAndUndoneByteForByte) {
  const std::string text = OpenKind();
  const Outcome got = ReformatAll(text);
  // One report for the command, after the entry's for a text past its line limit.
  EXPECT_EQ(Errors().size(), GetParam().MaxLines != 0 ? 2u : 1u);
  EXPECT_EQ(Digest(got, Errors()), GetParam().Digest) << std::hex << Digest(got, Errors());
  ExpectUndone(text);
}

INSTANTIATE_TEST_SUITE_P(Generated, ReformatAllAtTheLimits, ::testing::ValuesIn(AtTheLimits),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
