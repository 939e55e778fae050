// Random edits, then undo and redo walked back and forth: every undo must
// reach a text the edits passed through, in reverse order, and redo must
// walk the same texts forward; every invariant is checked after every
// command.
#include <random>

#include "tests/memo/undo_fixture.h"

namespace {

// The text after each command, as the user sees it: the buffer with the
// current line as LineBuf holds it once its trailing blanks are dropped.
std::vector<std::string>& Seen() {
  static std::vector<std::string> seen;
  return seen;
}

void RecordSeen(const MemoState& s, const EditSession& e, uint8_t cmd) {
  CheckAfterCommand(s, e, cmd);
  const std::string_view text(reinterpret_cast<const char*>(s.Buffer), s.EofPos - 1u);
  const size_t cur = s.CurPos - 1u;
  const size_t lineLen = std::min(text.find("\r\n", cur), text.size()) - cur;
  const size_t stored = std::min<size_t>(lineLen, e.SavedLine.Len());
  Seen().push_back(std::string(text.substr(0, cur)) +
                   std::string(e.LineBuf.View().substr(0, TrimmedLength(e))) +
                   std::string(text.substr(cur + stored)));
}

// Letters are the likeliest, so that runs grow and lines wrap.
const char* const EditKeys[] = {
    "a",      "b",     "c",      "d",      "a",       "b",        "c",       "d",       " ",
    "a",      "b",     "c",      " ",      " ",       "e",        "<Enter>", "<Enter>", "<BS>",
    "<BS>",   "<Del>", "^T",     "^Y",     "^QY",     "<Tab>",    "^QL",     "^B",      "^P^A",
    "<Up>",   "<Up>",  "<Down>", "<Down>", "<Left>",  "<Right>",  "<Home>",  "<End>",   "<PgDn>",
    "<PgUp>", "<Ins>", "^OW",    "^OI",    "<C-End>", "<C-Home>", "<A-R>",   "^P^M",    "^P^J",
};

// Up to twelve lines of words, each line within the limit and without
// trailing blanks; at most max bytes.
std::string RandomText(std::mt19937& rng, size_t max) {
  std::string t;
  const size_t lines = 1 + rng() % 12;
  for (size_t i = 0; i < lines; ++i) {
    if (i > 0) t += '\n';
    const size_t words = rng() % 12;
    for (size_t w = 0; w < words; ++w) {
      if (w > 0 || rng() % 4 == 0) t += ' ';
      t.append(1 + rng() % 9, static_cast<char>('a' + rng() % 5));
    }
  }
  t.resize(std::min(t.size(), max));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// Lines the editor changes when they become current: trailing blanks, lines
// longer than it keeps (with and without blanks to break at); and bytes that
// are text though they look like line ends: a lone CR or LF. At most max
// bytes.
std::string AwkwardText(std::mt19937& rng, size_t max) {
  std::string t;
  for (size_t lines = 1 + rng() % 8; lines > 0; --lines) {
    switch (rng() % 5) {
      case 0:
        t += "ab  ";
        break;
      case 1:
        for (size_t i = 130 + rng() % 200; i > 0; --i) t += rng() % 6 == 0 ? ' ' : 'x';
        break;
      case 2:
        t += std::string(140 + rng() % 150, 'y');
        break;
      case 3:
        t += "c\rd\ne";
        break;
      default:
        t += "word word";
    }
    t += "\r\n";
  }
  t.resize(std::min(t.size(), max));
  return t;
}

class UndoProperty : public UndoTest {
 protected:
  // Runs keys and gives the text after each command.
  std::vector<std::string> Run(const std::string& keys) {
    Seen().clear();
    MemoAfterCommand = RecordSeen;
    Edit(keys);
    MemoAfterCommand = CheckAfterCommand;
    Seen().pop_back();  // the closing Esc
    return Seen();
  }

  std::mt19937 Rng;
  std::vector<std::string> History;  // the text before the edits and after each
  std::vector<std::string> Path;     // the text after the edits and after each undo

  // Sets up a text (from AwkwardText when awkward is set) and edits it at
  // random.
  void EditAtRandom(uint32_t seed, const EditOptions& o, size_t blockSize, bool awkward) {
    Rng.seed(seed);
    GiveBlock(blockSize);
    if (awkward) {
      OpenRaw(AwkwardText(Rng, o.BufSize != 0 ? o.BufSize / 2 : 4000), o);
    } else {
      Open(RandomText(Rng, o.BufSize != 0 ? o.BufSize / 2 : 180), o);
    }
    Edit("");  // a line too long at the start is broken on entry, for good
    History = {Raw()};
    std::string keys;
    for (int i = 0; i < 250; ++i) keys += EditKeys[Rng() % std::size(EditKeys)];
    for (const std::string& t : Run(keys)) History.push_back(t);
  }

  // Undoes all it can: each undo must reach a text the edits left, older
  // than the one before, until one is refused, and then nothing changes.
  void UndoAll() {
    std::string keys;
    for (int i = 0; i < 300; ++i) keys += UndoKey;
    Path = {History.back()};
    size_t at = History.size() - 1;
    bool refused = false;
    for (const std::string& t : Run(keys)) {
      if (t == Path.back()) {
        refused = true;  // nothing was left
        continue;
      }
      ASSERT_FALSE(refused) << "an undo after a refused one";
      size_t j = at;
      while (j > 0 && History[j - 1] != t) --j;
      ASSERT_GT(j, 0u) << "undo reached a text the edits never left";
      at = j - 1;
      Path.push_back(t);
    }
  }

  // Undo and redo at random over the same texts; then a new change drops
  // what could be redone.
  void WalkBackAndForth() {
    size_t p = Path.size() - 1;
    std::string keys;
    std::vector<size_t> expected;
    for (int i = 0; i < 80; ++i) {
      const bool redo = Rng() % 2 == 0;
      keys += redo ? RedoKey : UndoKey;
      p = redo ? (p > 0 ? p - 1 : 0) : (p + 1 < Path.size() ? p + 1 : p);
      expected.push_back(p);
    }
    const std::vector<std::string> walked = Run(keys);
    ASSERT_EQ(walked.size(), expected.size());
    for (size_t i = 0; i < walked.size(); ++i) {
      ASSERT_EQ(walked[i], Path[expected[i]]) << "step " << i;
    }
    const std::string before = Raw();
    Edit("q");
    const std::string changed = Raw();
    if (p > 0 && changed != before) {
      Edit(RedoKey);
      EXPECT_EQ(Raw(), changed);
    }
  }

  // All three; with holdsAll the block holds every change, so undo goes
  // back to the first text.
  void Walk(uint32_t seed, const EditOptions& o, size_t blockSize, bool awkward, bool holdsAll) {
    SCOPED_TRACE(seed);
    EditAtRandom(seed, o, blockSize, awkward);
    UndoAll();
    if (HasFatalFailure()) return;
    if (holdsAll) {
      EXPECT_EQ(Path.back(), History.front());
    }
    WalkBackAndForth();
  }
};

enum class Texts : uint8_t { Plain, Awkward, Alternating };

struct WalkCase {
  const char* Name;
  uint32_t FirstSeed;  // 61 seeds from here
  uint16_t BufSize;    // 0: the text's length + 256
  uint32_t RingBytes;  // 0: room for every change; else a few records' worth
  Texts Kind;          // Alternating: awkward on even seeds
  uint8_t MarginFrom;  // the margin is MarginFrom + seed % MarginSpread
  uint8_t MarginSpread;
};

// Changes the editor makes to awkward lines on their first visit are undone
// only with a change made before them, so the first text may stay out of
// reach; a small ring forgets the oldest changes.
const WalkCase WalkCases[] = {
    {"RoomyBlock", 1, 0, 0, Texts::Plain, 20, 40},
    {"AwkwardTexts", 200, 0, 0, Texts::Awkward, 20, 100},
    {"TightBufferAndSmallBlock", 100, 300, 200, Texts::Alternating, 15, 30},
};

void PrintTo(const WalkCase& c, std::ostream* os) {
  *os << c.Name;
}

class UndoWalk : public UndoProperty, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(UndoWalk, UndoAndRedoRetraceTheEdits) {
  const WalkCase& c = GetParam();
  for (uint32_t seed = c.FirstSeed; seed <= c.FirstSeed + 60; ++seed) {
    EditOptions o;
    o.BufSize = c.BufSize;
    o.Margin = static_cast<uint8_t>(c.MarginFrom + seed % c.MarginSpread);
    o.Insert = seed % 3 != 0;
    const bool awkward =
        c.Kind == Texts::Awkward || (c.Kind == Texts::Alternating && seed % 2 == 0);
    const size_t block = c.RingBytes == 0 ? MemoUndoBlockSize(0xFFF1, 8)
                                          : 2u * c.BufSize + c.RingBytes + seed % 7 * 40;
    Walk(seed, o, block, awkward, c.RingBytes == 0 && !awkward);
  }
}

INSTANTIATE_TEST_SUITE_P(Undo, UndoWalk, ::testing::ValuesIn(WalkCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
