// Random edits through the text-store operations on random texts, checking
// every invariant and the exact bytes of the text after each operation.
#include <random>

#include "tests/memo/test_support.h"

namespace {

using CoreProperty = MemoTest;

// A random byte of the text: mostly letters and blanks, with CR, LF, tabs,
// NUL and high bytes mixed in; never the end-of-text byte.
uint8_t RandomByte(std::mt19937& rng) {
  static const uint8_t pool[] = {'a', 'b', 'c', 'x',  'y',  'z',  '0',  ' ',  ' ',  ' ', CR,
                                 LF,  9,   0,   0x80, 0xB0, 0xDB, 0xE1, 0xFE, 0xFF, 27,  0x1B};
  return pool[rng() % sizeof pool];
}

std::string RandomText(std::mt19937& rng, size_t target) {
  std::string t;
  while (t.size() < target) {
    switch (rng() % 8) {
      case 0:
      case 1:
        t += "\r\n";
        break;
      case 2:
        t += static_cast<char>(RandomByte(rng));
        break;
      case 3:
        t.append(1 + rng() % 5, ' ');
        break;
      case 4: {  // a long line, with or without blanks
        const size_t n = 120 + rng() % 300;
        const bool blanks = rng() % 2 == 0;
        for (size_t i = 0; i < n; ++i) t += blanks && rng() % 7 == 0 ? ' ' : 'a' + i % 26;
        break;
      }
      default:
        for (size_t i = 1 + rng() % 10; i > 0; --i) t += static_cast<char>('a' + rng() % 26);
    }
  }
  t.resize(target);
  return t;
}

// The text as bytes with its exact edits applied, and the operations that
// drive both it and the store.
struct EditRun {
  std::mt19937 Rng;
  MemoText T;
  std::string Model;  // what the stored text must be

  EditRun(uint32_t seed, uint16_t bufSize, size_t textLen, int16_t maxLines)
      : Rng(seed), T(RandomText(Rng, textLen), bufSize, maxLines), Model(T.Text()) {
    T.Session.TextChanged = T.State.Modified;
    FetchLine(T.Session, 1, LineLimit::MaxLineLen);
    Model = T.Text();
  }

  MemoState& S() { return T.State; }
  EditSession& E() { return T.Session; }

  size_t ModelLineEnd(size_t from) const {
    const size_t end = Model.find("\r\n", from);
    return end == std::string::npos ? Model.size() : end;
  }

  uint16_t Pick(uint32_t lo, uint32_t hi) {
    return static_cast<uint16_t>(lo + Rng() % (hi - lo + 1));
  }

  // An edit of LineBuf as the loop makes one, growth admitted by RoomFor.
  void EditLine() {
    LineString& l = E().LineBuf;
    const LineString before = l;
    const uint8_t len = l.Len();
    switch (Rng() % 4) {
      case 0:
        if (len < 255 && RoomFor(E(), 1)) {
          const uint8_t at = static_cast<uint8_t>(Pick(1, len + 1u));
          std::string v(l.View());
          v.insert(v.begin() + (at - 1), static_cast<char>(RandomByte(Rng)));
          l.Assign(v);
        }
        break;
      case 1:
        if (len > 0) {
          std::string v(l.View());
          v.erase(Pick(0, len - 1u), 1 + Rng() % 3);
          l.Assign(v);
        }
        break;
      case 2:
        if (len > 0) l[static_cast<uint8_t>(Pick(1, len))] = RandomByte(Rng);
        break;
      default: {
        const uint8_t n = static_cast<uint8_t>(Pick(1, 4));
        if (len + n <= 255 && RoomFor(E(), n)) {
          l.Assign(std::string(l.View()) + std::string(n, ' '));
        }
      }
    }
    // The loop never makes a line end inside a line: undo edits that would.
    const size_t lineLen = ModelLineEnd(S().CurPos - 1u) - (S().CurPos - 1u);
    const size_t after = S().CurPos - 1u + std::min<size_t>(lineLen, E().SavedLine.Len());
    if (l.View().find("\r\n") != std::string_view::npos ||
        (l.Len() > 0 && l[l.Len()] == CR && Model[after] == '\n')) {
      l = before;
    }
  }

  void Store(bool trim) {
    LineString expect = E().LineBuf;
    while (trim && expect.Len() > 0 && expect[expect.Len()] == ' ') expect.SetLen(expect.Len() - 1);
    if (!(expect == E().SavedLine)) {
      const size_t start = S().CurPos - 1u;
      const size_t lineLen = ModelLineEnd(start) - start;
      Model.replace(start, std::min<size_t>(lineLen, E().SavedLine.Len()), expect.View());
    }
    StoreLine(E(), trim ? Blanks::Drop : Blanks::Keep);
  }

  // A fetch may break the line: only blanks may go, only CR LF may come.
  void Fetch(int16_t line, bool limit) {
    FetchLine(E(), line, limit ? LineLimit::MaxLineLen : LineLimit::Buffer);
    const std::string now = T.Text();
    auto strip = [](const std::string& s) {
      std::string out;
      for (char c : s) {
        if (c != ' ' && c != '\r' && c != '\n') out += c;
      }
      return out;
    };
    EXPECT_EQ(strip(now), strip(Model));
    EXPECT_LE(now.size(), Model.size() + 2);
    Model = now;
  }

  void Split() {
    Store(true);
    const uint8_t col = static_cast<uint8_t>(Pick(1, E().LineBuf.Len() + 1u));
    const size_t p = S().CurPos - 1u + col - 1u;
    size_t q = p;
    while (q > 0 && Model[q - 1] == ' ') --q;
    const int16_t line = S().CurLine;
    E().SplitDone = true;
    SplitLine(E(), line, col);
    if (E().SplitDone) Model.replace(q, p - q, "\r\n");
    Fetch(E().SplitDone && Rng() % 2 ? static_cast<int16_t>(line + 1) : line, true);
  }

  void Remove() {
    if (S().CurLine >= S().LineCount) return;
    const size_t start = S().CurPos - 1u;
    Model.erase(start, ModelLineEnd(start) - start + 2);
    RemoveLine(E(), S().CurLine);
    Fetch(S().CurLine, true);
  }

  // Backspace at column 1: to the line above, then join the line below it.
  void Join() {
    if (S().CurLine < 2) return;
    if (S().TopLine >= S().CurLine) S().TopLine = 1, S().TopPos = 1;
    Store(true);
    Fetch(static_cast<int16_t>(S().CurLine - 1), true);
    if (S().CurLine == S().LineCount) return;
    Model.erase(ModelLineEnd(S().CurPos - 1u), 2);
    JoinWithPrevious(E(), static_cast<int16_t>(S().CurLine + 1));
    Fetch(S().CurLine, Rng() % 2 == 0);
  }

  void Step() {
    const uint16_t eofBefore = S().EofPos;
    switch (Rng() % 10) {
      case 0:
      case 1:
      case 2:
        EditLine();
        break;
      case 3:
        Store(Rng() % 2 == 0);
        break;
      case 4: {
        Store(true);
        Fetch(static_cast<int16_t>(Pick(1, static_cast<uint32_t>(S().LineCount))), Rng() % 3 != 0);
        break;
      }
      case 5:
        Split();
        break;
      case 6:
        Remove();
        break;
      case 7:
        Join();
        break;
      case 8: {  // jumps, and a new window top at or above the current line
        for (int i = 0; i < 3; ++i) {
          const int16_t line = static_cast<int16_t>(Pick(1, static_cast<uint32_t>(S().LineCount)));
          const uint16_t pos = LineStart(E(), line);
          EXPECT_EQ(S().SeekLine, line);
          EXPECT_EQ(S().SeekPos, pos);
        }
        S().TopLine = static_cast<int16_t>(Pick(1, static_cast<uint32_t>(S().CurLine)));
        S().TopPos = LineStart(E(), S().TopLine);
        break;
      }
      default:  // the line limit moves around the line count
        S().MaxLines = static_cast<int16_t>(std::max<int32_t>(1, S().LineCount - 1 + Pick(0, 2)));
    }
    // The window follows the cursor up, as the loop's moves make it.
    if (S().TopLine > S().CurLine) {
      S().TopLine = S().CurLine;
      S().TopPos = S().CurPos;
    }
    ASSERT_EQ(T.Check(), "");
    ASSERT_EQ(T.Text(), Model);
    if (S().EofPos > S().BufSize - 2) {
      ASSERT_LE(S().EofPos, eofBefore);
    }
    ReportedErrors().clear();
  }
};

TEST_F(CoreProperty, RandomEditsKeepEveryInvariant) {
  struct Config {
    uint32_t Seed;
    uint16_t BufSize;
    int TextLen;  // < 0: BufSize + TextLen
    int16_t MaxLines;
  };
  const Config configs[] = {
      {1, 64, 20, 0},     {2, 64, -3, 0},   {3, 300, 150, 0}, {4, 600, -3, 0}, {5, 600, -4, 12},
      {6, 2000, 1200, 0}, {7, 2000, -3, 0}, {8, 1000, -1, 0}, {9, 300, 0, 0},  {10, 4000, -10, 40},
  };
  for (const Config& c : configs) {
    SCOPED_TRACE(c.Seed);
    const size_t len = c.TextLen < 0 ? c.BufSize + c.TextLen : static_cast<size_t>(c.TextLen);
    EditRun run(c.Seed, c.BufSize, len, c.MaxLines);
    ASSERT_EQ(run.T.Check(), "");
    for (int i = 0; i < 600; ++i) {
      SCOPED_TRACE(i);
      run.Step();
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
