// Command names, the default key table, key folding, reading commands and
// adding bindings.
#include <cstring>

#include "tests/memo/test_support.h"
#include "tests/support/fake_terminal.h"

namespace {

using CoreKeys = MemoTest;

// The low byte of a key code is the character and the high byte the scan code, so CtrlK is
// character 0x0B with scan code 0x25. Where the low byte is 0, as in F1, the table holds two bytes
// for the key: 0 and then the scan code.
constexpr KeyCode CtrlK = 0x250B, CtrlO = 0x180F, CtrlQ = 0x1011, CtrlY = 0x1519, Esc = 0x011B;
constexpr KeyCode F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, Home = 0x4700, AltX = 0x2D00;
constexpr KeyCode CtrlF2 = 0x5F00, AltF2 = 0x6900;
constexpr KeyCode Char(uint8_t c) {
  return c;
}

// The default table as a list of entries: length byte, keys, command.
// clang-format off
const uint8_t ExpectedDefaults[191] = {
    0x03, 0x00, 0x00, 0x04,  0x03, 0x00, 0x13, 0x20,  0x03, 0x00, 0x3B, 0x21,
    0x03, 0x00, 0x47, 0x06,  0x03, 0x00, 0x48, 0x0A,  0x03, 0x00, 0x49, 0x0E,
    0x03, 0x00, 0x4B, 0x08,  0x03, 0x00, 0x4D, 0x09,  0x03, 0x00, 0x4F, 0x07,
    0x03, 0x00, 0x50, 0x0B,  0x03, 0x00, 0x51, 0x0F,  0x03, 0x00, 0x52, 0x1C,
    0x03, 0x00, 0x53, 0x17,  0x03, 0x00, 0x73, 0x14,  0x03, 0x00, 0x74, 0x15,
    0x03, 0x00, 0x75, 0x11,  0x03, 0x00, 0x76, 0x13,  0x03, 0x00, 0x77, 0x10,
    0x03, 0x00, 0x84, 0x12,
    0x02, 0x01, 0x14,  0x02, 0x02, 0x1F,  0x02, 0x03, 0x0F,  0x02, 0x04, 0x09,
    0x02, 0x05, 0x0A,  0x02, 0x06, 0x15,  0x02, 0x07, 0x17,  0x02, 0x08, 0x16,
    0x02, 0x09, 0x1B,  0x02, 0x0D, 0x03,  0x02, 0x10, 0x02,  0x02, 0x12, 0x0E,
    0x02, 0x13, 0x08,  0x02, 0x14, 0x1A,  0x02, 0x16, 0x1C,  0x02, 0x17, 0x0C,
    0x02, 0x18, 0x0B,  0x02, 0x19, 0x19,  0x02, 0x1A, 0x0D,  0x02, 0x1B, 0x04,
    0x02, 0x7F, 0x16,
    0x03, 0x0F, 0x09, 0x1D,  0x03, 0x0F, 0x17, 0x1E,
    0x03, 0x11, 0x03, 0x13,  0x03, 0x11, 0x04, 0x07,  0x03, 0x11, 0x05, 0x10,
    0x03, 0x11, 0x0C, 0x05,  0x03, 0x11, 0x12, 0x12,  0x03, 0x11, 0x13, 0x06,
    0x03, 0x11, 0x18, 0x11,  0x03, 0x11, 0x19, 0x18,
    0x03, 0x00, 0xEF, 0x22,  0x03, 0x00, 0xEE, 0x04,  0x03, 0x00, 0xED, 0x21,
};
// clang-format on

uint16_t EndMarker(const uint8_t* table) {
  // A length byte counts the keys and the command but not itself, so the next entry lies table[i]
  // + 1 further on: 0x03 at offset 0 leads to offset 4. The walk ends at a length byte of 0, and a
  // table without one would send it past the end.
  uint16_t i = 0;
  while (table[i] != 0) i = static_cast<uint16_t>(i + table[i] + 1);
  return i;
}

// Keys from the fake terminal's queue; running out fails the test and ends
// the sequence with Esc instead of hanging.
uint8_t Read(std::vector<KeyCode> keys, size_t& used, KeyCode& last) {
  FakeTerminalStart();
  // The hook must be set before ReadCommand starts asking for keys. It is cleared once the command
  // is in, so it does not carry over into later reads.
  SetFakeKeysExhausted([] { ADD_FAILURE() << "key script ran out"; });
  FakeKeyCodes(keys.data(), keys.size());
  const uint8_t cmd = ReadCommand(MemoKeyTable, ReadKeyWord, last);
  used = keys.size() - FakeKeysLeft();
  SetFakeKeysExhausted(nullptr);
  return cmd;
}

uint8_t ReadAll(std::vector<KeyCode> keys) {
  // Taken before the move below, after which the size of keys can no longer be relied on.
  const size_t n = keys.size();
  size_t used = 0;
  KeyCode last = 0;
  const uint8_t cmd = Read(std::move(keys), used, last);
  EXPECT_EQ(used, n) << "keys left unread";
  return cmd;
}

TEST_F(CoreKeys, DefaultTableByteForByte) {
  EXPECT_EQ(memcmp(MemoKeyTable, ExpectedDefaults, sizeof ExpectedDefaults), 0);
  for (size_t i = sizeof ExpectedDefaults; i < MemoKeyTableSize; ++i) {
    EXPECT_EQ(MemoKeyTable[i], 0) << i;
  }
  EXPECT_EQ(EndMarker(MemoKeyTable), 191);
  // Offset 20 is the length byte of the entry for scan code 0x49. With 0x77 there, a walk by
  // lengths goes from 20 to 140, 156, 174 and 192, so it misses the real end at 191. A reset must
  // therefore rewrite the table without walking it, and must also clear what the binding below
  // left behind the defaults.
  MemoKeyTable[20] = 0x77;
  MemoBindKey(36, 1, F2, 0);
  ResetMemoKeyTable();
  EXPECT_EQ(memcmp(MemoKeyTable, ExpectedDefaults, sizeof ExpectedDefaults), 0);
  EXPECT_EQ(MemoKeyTable[191], 0);
  // Byte 194 would be nonzero whether the F2 entry had been written at 191 (its command, 36) or at
  // 192 (its scan code, 0x3C).
  EXPECT_EQ(MemoKeyTable[194], 0);
}

TEST_F(CoreKeys, CommandNames) {
  EXPECT_STREQ(CmdName(CmdNone), "CmdNone");
  EXPECT_STREQ(CmdName(CmdQuit), "CmdQuit");
  EXPECT_STREQ(CmdName(32), "CmdReformatAll");
  EXPECT_STREQ(CmdName(CmdAbandon), "CmdAbandon");
  EXPECT_STREQ(CmdName(CmdShowHelp), "CmdShowHelp");
  EXPECT_STREQ(CmdName(CmdPaste), "CmdPaste");
  EXPECT_STREQ(CmdName(38), "Cmd38");
  EXPECT_STREQ(CmdName(54), "Cmd54");
  EXPECT_STREQ(CmdName(200), "Cmd200");
  EXPECT_STREQ(CmdName(255), "Cmd255");
  // CmdSave is 35, so this line and the next test both edges of the range: 35 and 54 are exit
  // commands, 34 and 55 are not. CmdQuit, number 4, counts as one from outside the range.
  EXPECT_TRUE(IsExitCommand(CmdQuit) && IsExitCommand(54) && IsExitCommand(CmdSave));
  EXPECT_FALSE(IsExitCommand(34) || IsExitCommand(55) || IsExitCommand(CmdNone));
}

TEST_F(CoreKeys, CtrlFold) {
  // Letters of either case fold to 1 to 26, and '[' to '_' fold to 27 to 31: 'S' is 83, less 64
  // gives 19. '@' stays 64, because folding it would give 0, the byte that introduces an extended
  // key.
  const uint8_t cases[][2] = {
      {'a', 1},   {'s', 19},  {'S', 19},  {19, 19},   {'z', 26},    {'Z', 26}, {'@', 64},
      {'[', 27},  {'\\', 28}, {']', 29},  {'^', 30},  {'_', 31},    {'`', 96}, {'{', 123},
      {'0', '0'}, {0, 0},     {127, 127}, {255, 255}, {0xE1, 0xE1},
  };
  for (const auto& c : cases) EXPECT_EQ(CtrlFold(c[0]), c[1]) << int{c[0]};
}

TEST_F(CoreKeys, KeysToBytes) {
  uint8_t bytes[4] = {};
  uint8_t n = 9;
  // With a count of 1 the second key is ignored, and n is set afresh rather than added to its old
  // 9.
  KeysToBytes(1, F1, CtrlK, bytes, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0x3B);
  KeysToBytes(2, CtrlK, Char('s'), bytes, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(bytes[0], 0x0B);
  EXPECT_EQ(bytes[1], 's');  // no folding here
  KeysToBytes(2, F1, CtrlF2, bytes, n);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 0x5F);
}

TEST_F(CoreKeys, MatchKeysOutcomes) {
  uint8_t cmd = 99;
  uint16_t index = 0;
  const uint8_t ctrlQ[] = {0x11}, ctrlQL[] = {0x11, 0x0C}, f3[] = {0, 0x3D}, zero[] = {0};
  // A partial match reports the first entry that begins with these bytes and leaves cmd untouched,
  // hence still 99 below.
  EXPECT_EQ(MatchKeys(MemoKeyTable, ctrlQ, 1, cmd, index), Partial);
  EXPECT_EQ(index, 147);  // the first Ctrl-Q entry
  EXPECT_EQ(cmd, 99);
  EXPECT_EQ(MatchKeys(MemoKeyTable, ctrlQL, 2, cmd, index), Exact);
  EXPECT_EQ(cmd, CmdRestoreLine);
  // Three four-byte Ctrl-Q entries come before this one: 147 + 3 * 4 = 159.
  EXPECT_EQ(index, 159);
  // Other entries share the leading 0, but none goes on with 0x3D, so a common first byte alone is
  // not a partial match.
  EXPECT_EQ(MatchKeys(MemoKeyTable, f3, 2, cmd, index), NoMatch);
  EXPECT_EQ(MatchKeys(MemoKeyTable, zero, 1, cmd, index), Partial);
  EXPECT_EQ(index, 0);
}

TEST_F(CoreKeys, ReadCommandSequences) {
  struct Case {
    const char* Name;
    std::vector<KeyCode> Keys;
    uint8_t Command;
  };
  const Case cases[] = {
      {"Ctrl-Q l", {CtrlQ, Char('l')}, CmdRestoreLine},
      {"Ctrl-Q L", {CtrlQ, Char('L')}, CmdRestoreLine},
      {"Ctrl-Q Ctrl-L", {CtrlQ, 0x260C}, CmdRestoreLine},
      {"Ctrl-O w", {CtrlO, Char('w')}, CmdWrapToggle},
      {"Ctrl-Q Home", {CtrlQ, Home}, CmdNone},
      {"Ctrl-Q F1", {CtrlQ, F1}, CmdNone},
      {"Ctrl-Q @", {CtrlQ, Char('@')}, CmdNone},
      {"Ctrl-Q a types nothing", {CtrlQ, Char('a')}, CmdNone},
      {"a", {Char('a')}, CmdChar},
      {"blank", {Char(' ')}, CmdChar},
      {"F3", {F3}, CmdNone},
      {"Alt-X", {AltX}, CmdNone},
      {"Ctrl-J", {Char(0x0A)}, CmdNone},
      {"Ctrl-N", {Char(0x0E)}, CmdNone},
      {"Ctrl-K", {CtrlK}, CmdNone},
      {"255", {Char(255)}, CmdChar},
      {"127", {Char(127)}, CmdDeleteLeft},
      {"key code 0", {0}, CmdQuit},
      {"Esc", {Esc}, CmdQuit},
      {"Home", {Home}, CmdLineStart},
      {"Ctrl-S with its scan code", {0x1F13}, CmdLeft},
      {"Enter", {0x1C0D}, CmdNewLine},
      {"F1", {F1}, CmdHelp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    size_t used = 0;
    // A value that no case uses, so a read that fails to set last is noticed.
    KeyCode last = 0x1234;
    EXPECT_STREQ(CmdName(Read(c.Keys, used, last)), CmdName(c.Command));
    EXPECT_EQ(used, c.Keys.size());
    EXPECT_EQ(last, c.Keys.back());
  }
}

TEST_F(CoreKeys, BindInPlaceAndByPrefixConflict) {
  EXPECT_TRUE(MemoBindKey(CmdShowHelp, 1, F1, 0));
  // The F1 entry starts at offset 8, so its command byte is at 8 + 3 = 11. Rebinding changes that
  // byte alone and the end marker stays put.
  EXPECT_EQ(MemoKeyTable[11], CmdShowHelp);
  EXPECT_EQ(EndMarker(MemoKeyTable), 191);
  EXPECT_STREQ(CmdName(ReadAll({F1})), "CmdShowHelp");

  uint8_t before[MemoKeyTableSize];
  memcpy(before, MemoKeyTable, sizeof before);
  // Ctrl-Q begins longer entries, and as a command of its own it would end the read before their
  // second key.
  EXPECT_FALSE(MemoBindKey(35, 1, CtrlQ, 0));
  // The reverse conflict: Ctrl-Y is already a complete command, so a sequence starting with it
  // could never be finished.
  EXPECT_FALSE(MemoBindKey(35, 2, CtrlY, Char('a')));
  EXPECT_FALSE(MemoBindKey(35, 2, CtrlY, 0x1F13));
  EXPECT_FALSE(MemoBindKey(35, 0, F2, 0));
  EXPECT_FALSE(MemoBindKey(35, 3, F2, 0));
  EXPECT_EQ(memcmp(before, MemoKeyTable, sizeof before), 0);
}

TEST_F(CoreKeys, TheProgramsBindingsLeave35Bytes) {
  EXPECT_TRUE(MemoBindKey(CmdSave, 1, F2, 0));
  EXPECT_TRUE(MemoBindKey(CmdSave, 2, CtrlK, 0x1F13));
  EXPECT_TRUE(MemoBindKey(CmdSaveExit, 2, CtrlK, 0x2D18));
  EXPECT_TRUE(MemoBindKey(CmdSaveExit, 1, CtrlF2, 0));
  EXPECT_TRUE(MemoBindKey(CmdAbandon, 2, CtrlK, 0x1011));
  EXPECT_TRUE(MemoBindKey(CmdAbandon, 1, AltF2, 0));
  EXPECT_TRUE(MemoBindKey(CmdShowHelp, 1, F1, 0));
  // Six new entries of 4 bytes move the end from 191 to 215, and F1 is rebound in place at no
  // cost. The capacity is 250, which leaves 35.
  EXPECT_EQ(MemoKeyCapacity - EndMarker(MemoKeyTable), 35);
  const uint8_t firstNew[] = {0x03, 0x00, 0x3C, 35, 0x03, 0x0B, 0x13, 35};
  EXPECT_EQ(memcmp(MemoKeyTable + 191, firstNew, sizeof firstNew), 0);
  // Ctrl-K now waits for its second key, folded.
  EXPECT_STREQ(CmdName(ReadAll({CtrlK, Char('x')})), "CmdSaveExit");
  EXPECT_STREQ(CmdName(ReadAll({CtrlK, Char('q')})), "CmdAbandon");
  // The unmatched second key is used up along with Ctrl-K and is not typed as a character.
  EXPECT_STREQ(CmdName(ReadAll({CtrlK, Char('z')})), "CmdNone");
  EXPECT_STREQ(CmdName(ReadAll({CtrlF2})), "CmdSaveExit");
}

TEST_F(CoreKeys, BindingsUpToCapacity) {
  // 59 bytes free: fourteen extended keys of 4 bytes fit, the fifteenth not.
  for (uint8_t i = 0; i < 14; ++i) {
    EXPECT_TRUE(AddBinding(MemoKeyTable, MemoKeyCapacity, 40, 1, KeyOf(0x90 + i, 0), 0)) << int{i};
  }
  // 191 + 14 * 4 = 247, which leaves 3 bytes, one too few for another extended key.
  EXPECT_EQ(EndMarker(MemoKeyTable), 247);
  EXPECT_FALSE(AddBinding(MemoKeyTable, MemoKeyCapacity, 40, 1, KeyOf(0xA0, 0), 0));
  // A one-byte sequence needs 3 bytes and still fits.
  EXPECT_TRUE(AddBinding(MemoKeyTable, MemoKeyCapacity, 41, 1, Char('~'), 0));
  EXPECT_EQ(EndMarker(MemoKeyTable), 250);
  EXPECT_FALSE(AddBinding(MemoKeyTable, MemoKeyCapacity, 41, 1, Char('!'), 0));
  // The end marker sits at the capacity offset itself, so the array must be at least one byte
  // longer than the capacity.
  EXPECT_EQ(MemoKeyTable[250], 0);
  EXPECT_STREQ(CmdName(ReadAll({KeyOf(0x9D, 0)})), "Cmd40");
  EXPECT_STREQ(CmdName(ReadAll({Char('~')})), "Cmd41");
}

TEST_F(CoreKeys, DisablingAndReusingEntries) {
  ASSERT_TRUE(MemoBindKey(38, 1, Char('x'), 0));
  EXPECT_STREQ(CmdName(ReadAll({Char('x')})), "Cmd38");
  const uint16_t end = EndMarker(MemoKeyTable);
  ASSERT_TRUE(MemoBindKey(CmdNone, 1, Char('x'), 0));
  // The entry is 2, 'x', 38, so end - 2 is its key byte. Disabling overwrites the key with 0xFF
  // and keeps the length, so later entries stay where they are and 'x' types itself again.
  EXPECT_EQ(MemoKeyTable[end - 2], 0xFF);
  EXPECT_STREQ(CmdName(ReadAll({Char('x')})), "CmdChar");
  // Another one-byte sequence takes over the disabled slot.
  ASSERT_TRUE(MemoBindKey(39, 1, Char('#'), 0));
  EXPECT_EQ(EndMarker(MemoKeyTable), end);
  EXPECT_STREQ(CmdName(ReadAll({Char('#')})), "Cmd39");

  // An unbound sequence bound to 0 is appended and yields CmdNone, and can
  // be taken over in its turn.
  ASSERT_TRUE(MemoBindKey(CmdNone, 1, Char('y'), 0));
  EXPECT_EQ(EndMarker(MemoKeyTable), end + 3);
  EXPECT_STREQ(CmdName(ReadAll({Char('y')})), "CmdNone");
  ASSERT_TRUE(MemoBindKey(40, 1, Char(0x0E), 0));
  // The slot of 'y' is reused because its command is 0, although its key byte was never set to
  // 0xFF.
  EXPECT_EQ(EndMarker(MemoKeyTable), end + 3);
  EXPECT_STREQ(CmdName(ReadAll({Char('y')})), "CmdChar");
  EXPECT_STREQ(CmdName(ReadAll({Char(0x0E)})), "Cmd40");

  // A disabled two-byte entry makes 255 wait for a second key.
  ASSERT_TRUE(MemoBindKey(CmdNone, 2, CtrlQ, Char(0x0C)));
  EXPECT_STREQ(CmdName(ReadAll({CtrlQ, Char('l')})), "CmdNone");
  EXPECT_STREQ(CmdName(ReadAll({Char(255), Char('a')})), "CmdNone");

  // A plain second letter is stored as typed and can never be reached; the
  // disabled Ctrl-Q Ctrl-L slot takes it.
  ASSERT_TRUE(MemoBindKey(45, 2, CtrlK, Char('S')));
  const uint8_t reused[] = {0x03, 0x0B, 'S', 45};
  EXPECT_EQ(memcmp(MemoKeyTable + 159, reused, sizeof reused), 0);
  EXPECT_EQ(EndMarker(MemoKeyTable), end + 3);
  // Ctrl-K now waits for a second key, but 'S' is folded to 0x13 before the lookup and so does not
  // equal the stored 'S'.
  EXPECT_STREQ(CmdName(ReadAll({CtrlK, Char('S')})), "CmdNone");
}

}  // namespace
