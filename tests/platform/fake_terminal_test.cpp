// The fake terminal: key scripts, delays, flushes and reading rows back.
#include "tests/support/fake_terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/key_script.h"

namespace {

// The keys of a script spelt one way each: "c" for a character, "^C" for a
// control key, "[CA-Name]" for a named key, "!reason@offset" for an error.
std::vector<std::string> Spelt(std::string_view script) {
  std::vector<std::string> keys;
  size_t at = 0;
  // NextScriptKey moves at past each key it reads, which is what ends the loop.
  while (at < script.size()) {
    ScriptKey k;
    const char* error = nullptr;
    if (!NextScriptKey(script, at, k, error)) {
      // On an error at still stands at the start of the bad key: "ab<F1" gives offset 2, "x^"
      // gives 1. Without the break the same key would fail again forever.
      keys.push_back("!" + std::string(error) + "@" + std::to_string(at));
      break;
    }
    if (k.Kind == ScriptKeyKind::Char) keys.push_back(std::string(1, k.Ch));
    if (k.Kind == ScriptKeyKind::Control) keys.push_back("^" + std::string(1, k.Ch));
    // Ctrl is spelt before Alt, and the dash stays when there is no modifier: "[CA-x]", "[-F2]". A
    // character with a modifier, such as "<A-r>", is a named key too, as is a code like
    // "<0x0082>", whose name is its text.
    if (k.Kind == ScriptKeyKind::Named)
      keys.push_back(std::string("[") + ((k.Mods & ModCtrl) ? "C" : "") +
                     ((k.Mods & ModAlt) ? "A" : "") + "-" + std::string(k.Name) + "]");
  }
  return keys;
}

// The one notation of the fake terminal, the screen harness and termbench.
TEST(KeyScript, EachFormOfKey) {
  using Keys = std::vector<std::string>;
  struct {
    const char* Script;
    Keys Want;
  } cases[] = {
      {"a^q^[<F2>", {"a", "^Q", "^[", "[-F2]"}},
      {"<C-Left><A-F2><A-r><C-A-x>", {"[C-Left]", "[A-F2]", "[A-r]", "[CA-x]"}},
      {"<<><^><>>", {"<", "^", ">"}},
      {"<A->><A-<><A-\\><A-}>", {"[A->]", "[A-<]", "[A-\\]", "[A-}]"}},
      {"<0x0082>>", {"[-0x0082]", ">"}},
      {"x^", {"x", "!^ at the end@1"}},
      {"^1", {"!no control key ^@0"}},
      {"ab<F1", {"a", "b", "!unknown key name@2"}},
      {"<", {"!unknown key name@0"}},
      {"<A->", {"!unknown key name@0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Spelt(c.Script), c.Want) << c.Script;
}

// Takes every waiting key. KeyPressed has to be asked first: a read on the fake's empty queue
// calls the exhausted handler and gives Esc, which would look like one more key.
std::vector<KeyCode> ReadAll() {
  std::vector<KeyCode> keys;
  while (KeyPressed()) keys.push_back(ReadKeyWord());
  return keys;
}

// The high byte of a code is the PC scan code and the low byte the character, 0 for keys such as
// F1. So "a" is 0x1E61, while "<^>" (0x075E) and "^^" (0x071E) share scan code 07 and differ only
// in the character.
TEST(FakeKeys, ScriptsBecomePcKeyCodes) {
  struct {
    const char* Script;
    std::vector<KeyCode> Want;
  } cases[] = {
      {"<F1><F2><C-F2><A-F2><A-R>", {0x3B00, 0x3C00, 0x5F00, 0x6900, 0x1300}},
      {"<Up><Down><Left><Right>", {0x4800, 0x5000, 0x4B00, 0x4D00}},
      {"<Home><End><PgUp><PgDn><Ins><Del>", {0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
      {"<C-Left><C-Right><C-Home><C-End><C-PgUp><C-PgDn>",
       {0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600}},
      {"<F10><F11><F12>", {0x4400, 0x8500, 0x8600}},
      {"<Esc><Enter><Tab><BS><C-BS>", {0x011B, 0x1C0D, 0x0F09, 0x0E08, 0x0E7F}},
      {"^A^S^Q^Y^K^X", {0x1E01, 0x1F13, 0x1011, 0x1519, 0x250B, 0x2D18}},
      {"^s^[^]^\\^^^_", {0x1F13, 0x1A1B, 0x1B1D, 0x2B1C, 0x071E, 0x0C1F}},
      {"<Break><^><<><0x1234><0xff>", {0x0000, 0x075E, 0x333C, 0x1234, 0x00FF}},
      {"aZ 1>", {0x1E61, 0x2C5A, 0x3920, 0x0231, 0x343E}},
      {"\xC3\xA9", {0x00C3, 0x00A9}},  // UTF-8 is not decoded
      {"", {}},
  };
  for (const auto& c : cases) {
    FakeTerminalStart();
    FakeKeys(c.Script);
    // The count is in keys, not script bytes: "<F10><F11><F12>" leaves 3.
    EXPECT_EQ(FakeKeysLeft(), c.Want.size()) << c.Script;
    EXPECT_EQ(ReadAll(), c.Want) << c.Script;
    EXPECT_EQ(FakeKeysLeft(), 0u);
  }
}

TEST(FakeKeys, CodesAndScriptsQueueInOrder) {
  FakeTerminalStart();
  // 0x0000 is a key like any other (it is also what "<Break>" gives), so it must neither end the
  // queue nor stop ReadAll.
  const KeyCode codes[] = {0x4800, 0x0000};
  FakeKeys("x");
  FakeKeyCodes(codes, 2);
  FakeKeys("<Esc>");
  EXPECT_EQ(ReadAll(), (std::vector<KeyCode>{0x2D78, 0x4800, 0x0000, 0x011B}));
}

// Each statement runs in a child process, so the "ab" read before the bad key never reaches this
// process's queue.
TEST(FakeKeysDeathTest, MalformedScriptsStopTheTest) {
  FakeTerminalStart();
  EXPECT_DEATH(FakeKeys("ab<Nope>"), "unknown key name at offset 2");
  EXPECT_DEATH(FakeKeys("<F1"), "unknown key name");
  EXPECT_DEATH(FakeKeys("<0x12345>"), "unknown key name");
  EXPECT_DEATH(FakeKeys("<0xZZ>"), "unknown key name");
  // The expected message is a regular expression, hence the escaped caret.
  EXPECT_DEATH(FakeKeys("x^"), "\\^ at the end");
  EXPECT_DEATH(FakeKeys("^1"), "no control key");
}

unsigned exhaustedCalls;
void CountExhausted() {
  exhaustedCalls++;
}

TEST(FakeKeys, RunningOutCallsTheHandlerAndGivesEsc) {
  FakeTerminalStart();
  exhaustedCalls = 0;
  SetFakeKeysExhausted(CountExhausted);
  FakeKeys("q");
  EXPECT_EQ(ReadKeyWord(), 0x1071);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(exhaustedCalls, 0u) << "asking whether a key waits is not a read";
  EXPECT_EQ(ReadKeyWord(), 0x011B);
  EXPECT_EQ(exhaustedCalls, 1u);
  // Leaves no handler behind for tests that run later in the same process.
  SetFakeKeysExhausted(nullptr);
}

// An empty queue keeps giving Esc, so code waiting for some other key would spin forever; the
// abort ends it. The loop's 200 reads go well past the limit of 100, yet still finish if no abort
// comes.
TEST(FakeKeysDeathTest, EndlessReadsOnAnEmptyQueueAbort) {
  FakeTerminalStart();
  EXPECT_DEATH(
      {
        for (int i = 0; i < 200; i++) ReadKeyWord();
      },
      "ran out 100 times");
}

TEST(FakeTerminal, DelaysAddUpAndFlushesCountUntilTheNextStart) {
  FakeTerminalStart();
  Delay(10);
  Delay(5);
  FlushScreen();
  FakeKeys("a");
  KeyPressed();
  ReadKeyWord();
  EXPECT_EQ(FakeDelayTotal(), 15u);
  EXPECT_EQ(FakeFlushCount(), 1u);
  // Left unread on purpose, so that the second start has a key to discard.
  FakeKeys("b");
  FakeTerminalStart();
  EXPECT_EQ(FakeDelayTotal(), 0u);
  EXPECT_EQ(FakeFlushCount(), 0u);
  EXPECT_EQ(FakeKeysLeft(), 0u);
}

TEST(FakeTerminal, StartResetsTheKeyboardFlags) {
  FakeTerminalStart();
  // Both flags are set to the opposite of what a start must give.
  SetCheckBreak(false);
  SetKbdInsert(true);
  FakeTerminalStart();
  EXPECT_TRUE(GetCheckBreak());
  EXPECT_FALSE(GetKbdInsert());
}

TEST(FakeTerminal, ScreenRowTextClipsToTheRow) {
  FakeTerminalStart(3, 10);
  // Rows and columns count from 1: "hello" at column 6 fills columns 6 to 10, the last of the row.
  // Columns 7 to 9 are then "ell", and an end of 200 is cut to 10, giving "lo".
  FastWrite("hello", 2, 6, 0x07);
  EXPECT_EQ(ScreenRowText(2), "     hello");
  EXPECT_EQ(ScreenRowText(2, 7, 9), "ell");
  EXPECT_EQ(ScreenRowText(2, 9, 200), "lo");
  EXPECT_EQ(ScreenRowText(4), "");
  EXPECT_EQ(ScreenRowText(2, 0, 3), "");
}

TEST(Keyboard, WithoutABackEndNoKeyArrives) {
  SetKeyBackend(nullptr);
  EXPECT_FALSE(KeyPressed());
  // With no back end a read gives 0 at once, not the Esc of an exhausted fake queue.
  EXPECT_EQ(ReadKeyWord(), 0);
  Delay(10);
  FlushScreen();
  FakeTerminalStart();
  EXPECT_EQ(FakeDelayTotal(), 0u);
}

}  // namespace
