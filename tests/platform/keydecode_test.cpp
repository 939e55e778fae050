// Key decoding: the bytes each terminal sends, decoded with that terminal's
// description loaded, give the PC key codes the key table expects.
#include "platform/terminal/keydecode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/terminal/terminfo.h"

namespace {

// Decodes input as the presenter does: reads everything given, and where a
// sequence is unfinished at the end of the input, decides it as after the
// escape delay.
std::vector<KeyCode> DecodeAll(const std::string& input) {
  std::vector<KeyCode> keys;
  const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
  size_t pos = 0;
  while (pos < input.size()) {
    KeyDecoded d = KeyDecode(bytes + pos, input.size() - pos, false);
    if (d.Used == 0) d = KeyDecode(bytes + pos, input.size() - pos, true);
    if (d.Used == 0) {
      ADD_FAILURE() << "no progress at byte " << pos;
      break;
    }
    if (d.HasKey) keys.push_back(d.Key);
    pos += d.Used;
  }
  return keys;
}

bool LoadTerminal(const char* name) {
  if (!TerminfoLoad(name, STDERR_FILENO)) return false;
  KeyDecodeLoad(true, TerminfoString);  // copies what it needs
  TerminfoUnload();
  return true;
}

struct Sent {
  const char* Key;    // the key's name, for failure messages
  const char* Bytes;  // what the terminal sends
  KeyCode Code;       // what the program must get
};

struct TerminalCase {
  const char* Term;
  std::vector<Sent> Keys;
};

// clang-format off
const TerminalCase Terminals[] = {
    {"xterm-256color", {
        {"F1", "\x1bOP", 0x3B00},        {"F2", "\x1bOQ", 0x3C00},
        {"F5", "\x1b[15~", 0x3F00},      {"F10", "\x1b[21~", 0x4400},
        {"F11", "\x1b[23~", 0x8500},     {"F12", "\x1b[24~", 0x8600},
        {"Ctrl-F2", "\x1b[1;5Q", 0x5F00}, {"Alt-F2", "\x1b[1;3Q", 0x6900},
        {"Home", "\x1b[H", 0x4700},      {"Home (keypad mode)", "\x1bOH", 0x4700},
        {"End", "\x1b[F", 0x4F00},       {"End (keypad mode)", "\x1bOF", 0x4F00},
        {"Up", "\x1b[A", 0x4800},        {"Up (keypad mode)", "\x1bOA", 0x4800},
        {"Down", "\x1b[B", 0x5000},      {"Left", "\x1b[D", 0x4B00},
        {"Right", "\x1b[C", 0x4D00},     {"PgUp", "\x1b[5~", 0x4900},
        {"PgDn", "\x1b[6~", 0x5100},     {"Ins", "\x1b[2~", 0x5200},
        {"Del", "\x1b[3~", 0x5300},      {"Ctrl-Left", "\x1b[1;5D", 0x7300},
        {"Ctrl-Right", "\x1b[1;5C", 0x7400}, {"Ctrl-Home", "\x1b[1;5H", 0x7700},
        {"Ctrl-End", "\x1b[1;5F", 0x7500},   {"Ctrl-PgUp", "\x1b[5;5~", 0x8400},
        {"Ctrl-PgDn", "\x1b[6;5~", 0x7600},  {"Backspace", "\x7f", 0x0E08},
        {"Ctrl-Backspace", "\x08", 0x0E7F},  {"Alt-R (meta sends Esc)", "\x1br", 0x1300},
        {"Alt-R (8-bit meta, UTF-8)", "\xc3\xb2", 0x0095},
    }},
    {"tmux-256color", {
        {"F1", "\x1bOP", 0x3B00},        {"F2", "\x1bOQ", 0x3C00},
        {"Home", "\x1b[1~", 0x4700},     {"End", "\x1b[4~", 0x4F00},
        {"Ctrl-F2", "\x1b[1;5Q", 0x5F00}, {"Alt-F2", "\x1b[1;3Q", 0x6900},
        {"Ctrl-PgUp", "\x1b[5;5~", 0x8400}, {"Ctrl-PgDn", "\x1b[6;5~", 0x7600},
        {"Ctrl-Left", "\x1b[1;5D", 0x7300}, {"Ctrl-Home", "\x1b[1;5H", 0x7700},
        {"Ctrl-End", "\x1b[1;5F", 0x7500},  {"Alt-R", "\x1br", 0x1300},
        {"Backspace", "\x7f", 0x0E08},
    }},
    {"screen-256color", {
        {"F1", "\x1bOP", 0x3B00},        {"Home", "\x1b[1~", 0x4700},
        {"End", "\x1b[4~", 0x4F00},      {"Ctrl-F2", "\x1b[1;5Q", 0x5F00},
        {"Alt-F2", "\x1b[1;3Q", 0x6900}, {"Ctrl-Left", "\x1b[1;5D", 0x7300},
        {"Ctrl-Right", "\x1b[1;5C", 0x7400}, {"Ctrl-PgUp", "\x1b[5;5~", 0x8400},
        {"Ctrl-Home", "\x1b[1;5H", 0x7700},  {"Alt-R", "\x1bR", 0x1300},
    }},
    {"linux", {
        {"F1", "\x1b[[A", 0x3B00},       {"F2", "\x1b[[B", 0x3C00},
        {"F5", "\x1b[[E", 0x3F00},       {"F6", "\x1b[17~", 0x4000},
        {"F12", "\x1b[24~", 0x8600},     {"Home", "\x1b[1~", 0x4700},
        {"End", "\x1b[4~", 0x4F00},      {"Up", "\x1b[A", 0x4800},
        {"Ctrl-Left (a plain Left)", "\x1b[D", 0x4B00},
        {"Alt-R", "\x1br", 0x1300},      {"Backspace", "\x7f", 0x0E08},
    }},
    {"rxvt-unicode-256color", {
        {"F1", "\x1b[11~", 0x3B00},      {"F2", "\x1b[12~", 0x3C00},
        {"Ctrl-F2", "\x1b[12^", 0x5F00}, {"Alt-F2", "\x1b\x1b[12~", 0x6900},
        {"Home", "\x1b[7~", 0x4700},     {"End", "\x1b[8~", 0x4F00},
        {"Ctrl-Home", "\x1b[7^", 0x7700}, {"Ctrl-End", "\x1b[8^", 0x7500},
        {"Ctrl-Left", "\x1bOd", 0x7300}, {"Ctrl-Right", "\x1bOc", 0x7400},
        {"Ctrl-PgUp", "\x1b[5^", 0x8400}, {"Ctrl-PgDn", "\x1b[6^", 0x7600},
        {"Up", "\x1b[A", 0x4800},        {"Alt-R", "\x1br", 0x1300},
    }},
};
// clang-format on

TEST(KeyDecode, EachTerminalsKeysDecodeAloneAndInARow) {
  for (const TerminalCase& t : Terminals) {
    ASSERT_TRUE(LoadTerminal(t.Term)) << t.Term << " is not installed";
    std::string all;
    std::vector<KeyCode> expected;
    for (const Sent& k : t.Keys) {
      std::vector<KeyCode> got = DecodeAll(k.Bytes);
      EXPECT_EQ(got, std::vector<KeyCode>{k.Code}) << t.Term << " " << k.Key;
      all += k.Bytes;
      expected.push_back(k.Code);
    }
    // Keys arriving back to back (typed ahead, or pasted) split correctly.
    EXPECT_EQ(DecodeAll(all), expected) << t.Term;
  }
}

TEST(KeyDecode, PlainAndControlCharacters) {
  KeyDecodeReset(true, 0x7F);
  // clang-format off
  const Sent cases[] = {
      {"a", "a", 0x1E61},       {"A", "A", 0x1E41},         {"space", " ", 0x3920},
      {"1", "1", 0x0231},       {"~", "~", 0x297E},         {"Enter", "\r", 0x1C0D},
      {"Tab", "\t", 0x0F09},    {"Ctrl-A", "\x01", 0x1E01}, {"Ctrl-S", "\x13", 0x1F13},
      {"Ctrl-Q", "\x11", 0x1011}, {"Ctrl-K", "\x0b", 0x250B}, {"Ctrl-Z", "\x1a", 0x2C1A},
      {"Ctrl-J", "\n", 0x240A},
      {"e acute", "\xc3\xa9", 0x0082}, {"pound sign", "\xc2\xa3", 0x009C},
      {"no-break space", "\xc2\xa0", 0x00FF}, {"full block", "\xe2\x96\x88", 0x00DB},
  };
  // clang-format on
  for (const Sent& k : cases) {
    EXPECT_EQ(DecodeAll(k.Bytes), std::vector<KeyCode>{k.Code}) << k.Key;
  }
  EXPECT_EQ(DecodeAll(std::string(1, '\0')), std::vector<KeyCode>{0x0300});
}

TEST(KeyDecode, EscapeAloneAltAndUnknownSequences) {
  KeyDecodeReset(true, 0x7F);
  const uint8_t esc = 0x1B;
  // A lone Esc waits for more, then is Esc once the delay has passed.
  EXPECT_EQ(KeyDecode(&esc, 1, false).Used, 0);
  KeyDecoded d = KeyDecode(&esc, 1, true);
  EXPECT_EQ(d.Used, 1);
  EXPECT_TRUE(d.HasKey);
  EXPECT_EQ(d.Key, 0x011B);

  EXPECT_EQ(DecodeAll("\x1b\x1b"), (std::vector<KeyCode>{0x011B, 0x011B}));
  EXPECT_EQ(DecodeAll("\x1bx"), std::vector<KeyCode>{0x2D00});  // Alt-X
  EXPECT_EQ(DecodeAll("\x1b"
                      "1"),
            std::vector<KeyCode>{0x7800});                           // Alt-1
  EXPECT_EQ(DecodeAll("\x1bO"), std::vector<KeyCode>{0x1800});       // Alt-O after the delay
  EXPECT_EQ(DecodeAll("\x1b\x1bOP"), std::vector<KeyCode>{0x6800});  // Alt-F1, ESC prefix
  EXPECT_EQ(DecodeAll("\x1b\xc3\xa9"), (std::vector<KeyCode>{0x011B, 0x0082}));
  // Sequences nobody defined are swallowed whole, never typed as text.
  EXPECT_EQ(DecodeAll("\x1b[99~x"), std::vector<KeyCode>{0x2D78});
  EXPECT_EQ(DecodeAll("\x1b[1;9Zx"), std::vector<KeyCode>{0x2D78});
  EXPECT_EQ(DecodeAll("\x1b[[Zx"), std::vector<KeyCode>{0x2D78});
  EXPECT_EQ(DecodeAll("\x1bO5Xx"), std::vector<KeyCode>{0x2D78});
  // A sequence cut short by the delay is dropped.
  EXPECT_EQ(DecodeAll("\x1b[1;5"), std::vector<KeyCode>{});
}

TEST(KeyDecode, EightBitMetaAndCharactersOutsideTheCodePage) {
  KeyDecodeReset(true, 0x7F);
  // A byte that starts no UTF-8 character is Alt with its low seven bits.
  EXPECT_EQ(DecodeAll("\xf2"), std::vector<KeyCode>{0x1300});  // Alt-R
  EXPECT_EQ(DecodeAll("\xf2x"), (std::vector<KeyCode>{0x1300, 0x2D78}));
  EXPECT_EQ(DecodeAll("\xe1"), std::vector<KeyCode>{0x1E00});  // Alt-A
  EXPECT_EQ(DecodeAll("\xff"), std::vector<KeyCode>{});        // DEL with meta: nothing
  // Typed U+0080..U+00FF stay letters: o grave is cp437 0x95, never Alt-R.
  EXPECT_EQ(DecodeAll("\xc3\xb2"), std::vector<KeyCode>{0x0095});
  // No glyph in the code page, or a glyph of a control byte: dropped.
  EXPECT_EQ(DecodeAll("\xe2\x82\xac"
                      "a"),
            std::vector<KeyCode>{0x1E61});                       // euro sign
  EXPECT_EQ(DecodeAll("\xe2\x98\xba"), std::vector<KeyCode>{});  // U+263A is 0x01
  // Bytes that arrive in pieces wait for the rest.
  const uint8_t part[] = {0xC3};
  EXPECT_EQ(KeyDecode(part, 1, false).Used, 0);
  // In a single-byte locale ("C" here) an unknown 8-bit byte is meta.
  KeyDecodeReset(false, 0x7F);
  EXPECT_EQ(DecodeAll("\xe9"), std::vector<KeyCode>{0x1700});  // Alt-I
}

TEST(KeyDecode, BackspaceFollowsTheTerminalsBackspaceByte) {
  KeyDecodeReset(true, 0x7F);
  EXPECT_EQ(DecodeAll("\x7f\x08"), (std::vector<KeyCode>{0x0E08, 0x0E7F}));
  KeyDecodeReset(true, 0x08);
  EXPECT_EQ(DecodeAll("\x7f\x08"), (std::vector<KeyCode>{0x0E7F, 0x0E08}));
}

TEST(KeyDecode, TerminalSequencesComeFirstAndMustStartWithEsc) {
  KeyDecodeReset(true, 0x7F);
  EXPECT_FALSE(KeyDecodeAdd("", 0x3B00));
  EXPECT_FALSE(KeyDecodeAdd("P", 0x3B00));
  EXPECT_FALSE(KeyDecodeAdd("\x1b[1234567890123~", 0x3B00));
  ASSERT_TRUE(KeyDecodeAdd("\x1b[H", 0x3B00));
  EXPECT_EQ(DecodeAll("\x1b[H"), std::vector<KeyCode>{0x3B00});
  ASSERT_TRUE(KeyDecodeAdd("\x1b[200q", 0x4400));
  EXPECT_EQ(DecodeAll("\x1b[200q"), std::vector<KeyCode>{0x4400});
  KeyDecodeReset(true, 0x7F);
  EXPECT_EQ(DecodeAll("\x1b[H"), std::vector<KeyCode>{0x4700});
}

// Every generated form of keys whose sequences share their first bytes with
// many others (ESC [ 1 ..., ESC [ 2 ...), alone and back to back.
TEST(KeyDecode, EveryModifierFormOfKeysWithSharedPrefixes) {
  KeyDecodeReset(true, 0x7F);
  struct Row {
    const char* Key;
    char Final;  // 0: numbered forms only
    int Num;     // 0: lettered forms only
    bool Csi;    // the plain key also as ESC [ Final
    KeyCode Plain, Shift, Ctrl, Alt;
  };
  // clang-format off
  const Row rows[] = {
      {"Down", 'B', 0,  true,  0x5000, 0x5000, 0x9100, 0xA000},
      {"Home", 'H', 1,  true,  0x4700, 0x4700, 0x7700, 0x9700},
      {"Home", 0,   7,  false, 0x4700, 0x4700, 0x7700, 0x9700},
      {"F1",   'P', 11, false, 0x3B00, 0x5400, 0x5E00, 0x6800},
      {"Ins",  0,   2,  false, 0x5200, 0x5200, 0x9200, 0xA200},
      {"F12",  0,   24, false, 0x8600, 0x8800, 0x8A00, 0x8C00},
  };
  // clang-format on
  std::string all;
  std::vector<KeyCode> expected;
  auto form = [&](const Row& r, const std::string& bytes, KeyCode code) {
    EXPECT_EQ(DecodeAll(bytes), std::vector<KeyCode>{code}) << r.Key << " " << bytes.substr(1);
    all += bytes;
    expected.push_back(code);
  };
  for (const Row& r : rows) {
    const KeyCode byModifier[8] = {0, 0, r.Shift, r.Alt, r.Alt, r.Ctrl, r.Ctrl, r.Ctrl};
    const std::string num = std::to_string(r.Num);
    if (r.Final != 0) {
      form(r, std::string("\x1bO") + r.Final, r.Plain);
      if (r.Csi) form(r, std::string("\x1b[") + r.Final, r.Plain);
    }
    if (r.Num != 0) {
      form(r, "\x1b[" + num + "~", r.Plain);
      form(r, "\x1b[" + num + "^", r.Ctrl);
      form(r, "\x1b[" + num + "$", r.Shift);
    }
    for (char m = '2'; m <= '7'; m++) {
      if (r.Final != 0) form(r, std::string("\x1b[1;") + m + r.Final, byModifier[m - '0']);
      if (r.Num != 0) form(r, "\x1b[" + num + ";" + m + "~", byModifier[m - '0']);
    }
  }
  EXPECT_EQ(DecodeAll(all), expected);
}

// A terminal's sequence may be a prefix or an extension of a built-in one:
// the longest whole sequence wins, and a prefix waits for more.
TEST(KeyDecode, TerminalSequencesOverlappingBuiltInForms) {
  KeyDecodeReset(true, 0x7F);
  ASSERT_TRUE(KeyDecodeAdd("\x1b[1", 0x3B00));
  ASSERT_TRUE(KeyDecodeAdd("\x1b[Ax", 0x3C00));
  ASSERT_TRUE(KeyDecodeAdd("\x1b[200q", 0x4400));
  ASSERT_TRUE(KeyDecodeAdd("\x1b[200q", 0x4300));  // the first meaning stays
  const auto* prefix = reinterpret_cast<const uint8_t*>("\x1b[1");
  EXPECT_EQ(KeyDecode(prefix, 3, false).Used, 0);
  EXPECT_EQ(DecodeAll("\x1b[1"), std::vector<KeyCode>{0x3B00});
  EXPECT_EQ(DecodeAll("\x1b[1x"), (std::vector<KeyCode>{0x3B00, 0x2D78}));
  EXPECT_EQ(DecodeAll("\x1b[1~"), std::vector<KeyCode>{0x4700});
  EXPECT_EQ(DecodeAll("\x1b[11~"), std::vector<KeyCode>{0x3B00});
  const auto* up = reinterpret_cast<const uint8_t*>("\x1b[A");
  EXPECT_EQ(KeyDecode(up, 3, false).Used, 0);
  EXPECT_EQ(DecodeAll("\x1b[A"), std::vector<KeyCode>{0x4800});
  EXPECT_EQ(DecodeAll("\x1b[Ax\x1b[Ay"), (std::vector<KeyCode>{0x3C00, 0x4800, 0x1579}));
  EXPECT_EQ(DecodeAll("\x1b[200q"), std::vector<KeyCode>{0x4400});
}

// The terminal's table holds 64 sequences of the longest length, none
// sharing more than the Esc, all kept.
TEST(KeyDecode, FullTableOfLongestTerminalSequences) {
  KeyDecodeReset(true, 0x7F);
  auto seq = [](int i) {
    std::string s = "\x1b?123456789~";
    s[1] = static_cast<char>(0xA0 + i);
    return s;
  };
  ASSERT_EQ(seq(63).size(), KeySeqMax);
  for (int i = 0; i < 64; i++) {
    ASSERT_TRUE(KeyDecodeAdd(seq(i), static_cast<KeyCode>(0x0100 + i))) << i;
  }
  EXPECT_FALSE(KeyDecodeAdd("\x1b[5q", 0x4400));
  for (int i = 0; i < 64; i++) {
    EXPECT_EQ(DecodeAll(seq(i)), std::vector<KeyCode>{static_cast<KeyCode>(0x0100 + i)}) << i;
  }
  EXPECT_EQ(DecodeAll("\x1b[5q"), std::vector<KeyCode>{});
  EXPECT_EQ(DecodeAll("\x1b[6;5~"), std::vector<KeyCode>{0x7600});
}

}  // namespace
