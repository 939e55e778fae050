// Bracketed paste in the key decoder: the mark that opens a paste is a key
// of its own, and the text up to the closing mark decodes into code page 437
// characters with only Tab, CR and LF among the control bytes.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/keydecode.h"

namespace {

// What a paste's bytes give as the terminal reads them: the characters up to
// the end mark, and whatever follows the mark.
struct PasteResult {
  std::string Text;  // code page 437 bytes
  bool Ended = false;
  std::string After;
};

PasteResult DecodePaste(const std::string& input) {
  PasteResult r;
  const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
  size_t pos = 0;
  while (pos < input.size() && !r.Ended) {
    PasteDecoded d = PasteDecode(bytes + pos, input.size() - pos, false);
    if (d.Used == 0) d = PasteDecode(bytes + pos, input.size() - pos, true);
    if (d.Used == 0) {
      ADD_FAILURE() << "no progress at byte " << pos;
      break;
    }
    if (d.Ch >= 0) r.Text += static_cast<char>(d.Ch);
    r.Ended = d.End;
    pos += d.Used;
  }
  r.After = input.substr(pos);
  return r;
}

KeyCode FirstKey(const std::string& input) {
  const KeyDecoded d =
      KeyDecode(reinterpret_cast<const uint8_t*>(input.data()), input.size(), true);
  return d.HasKey ? d.Key : 0;
}

TEST(PasteDecode, TheOpeningMarkIsThePasteKey) {
  KeyDecodeReset(true, 0x7F);
  EXPECT_EQ(FirstKey("\x1b[200~"), KeyPaste);
  const KeyDecoded d = KeyDecode(reinterpret_cast<const uint8_t*>("\x1b[200~ab"), 8, false);
  EXPECT_EQ(d.Used, 6);  // the text after it is not taken with the key
  // Keys sharing its first bytes keep their meaning.
  EXPECT_EQ(FirstKey("\x1b[20~"), KeyF9);
  EXPECT_EQ(FirstKey("\x1b[2~"), KeyIns);
}

TEST(PasteDecode, TextUpToTheEndMark) {
  KeyDecodeReset(true, 0x7F);
  struct Case {
    const char* Name;
    std::string Input, Text;
    bool Ended;
  } cases[] = {
      {"plain text", "ab c\x1b[201~", "ab c", true},
      {"line ends and tab kept", "a\r\nb\nc\rd\te\x1b[201~", "a\r\nb\nc\rd\te", true},
      {"other controls dropped", std::string("a\x01\x08\x1a\x7f\x1b", 6) + "b\x1b[201~", "ab",
       true},
      {"a lone Esc before text", "\x1bOPx\x1b[201~", "OPx", true},
      {"UTF-8 to the code page", "\xc3\xa9\xc2\xa3\xe2\x96\x88\x1b[201~", "\x82\x9c\xdb", true},
      {"no glyph, or a control's glyph",
       "\xe2\x82\xac\xe2\x98\xba"
       "a\x1b[201~",
       "a", true},
      {"a byte that starts no character", "\xf2x\x1b[201~", "x", true},
      {"no end mark yet", "abc", "abc", false},
      {"a cut-off end mark is text", "ab\x1b[20", "ab[20", false},
  };
  for (const Case& c : cases) {
    const PasteResult r = DecodePaste(c.Input);
    EXPECT_EQ(r.Text, c.Text) << c.Name;
    EXPECT_EQ(r.Ended, c.Ended) << c.Name;
  }
  // What follows the end mark is keys again.
  const PasteResult r = DecodePaste("x\x1b[201~\x1b[A");
  EXPECT_TRUE(r.Ended);
  EXPECT_EQ(r.After, "\x1b[A");
}

TEST(PasteDecode, PartsWaitForTheRest) {
  KeyDecodeReset(true, 0x7F);
  for (const char* part : {"\x1b", "\x1b[", "\x1b[201", "\xc3"}) {
    const std::string s = part;
    EXPECT_EQ(PasteDecode(reinterpret_cast<const uint8_t*>(s.data()), s.size(), false).Used, 0)
        << s.substr(1);
  }
}

// A description may name its own marks (PS, PE); they must start with Esc.
TEST(PasteDecode, TheDescriptionsMarks) {
  KeyDecodeLoad(true, [](const char* name) -> const char* {
    const std::string n = name;
    return n == "PS" ? "\x1b[7p" : n == "PE" ? "\x1b[8p" : nullptr;
  });
  EXPECT_EQ(FirstKey("\x1b[7p"), KeyPaste);
  EXPECT_EQ(FirstKey("\x1b[200~"), KeyPaste);
  EXPECT_EQ(DecodePaste("ab\x1b[8pc").Text, "ab");
  EXPECT_EQ(DecodePaste("ab\x1b[201~c").Text, "ab[201~c");

  KeyDecodeLoad(true, [](const char* name) -> const char* {
    return std::string(name) == "PE" ? "[8p" : nullptr;
  });
  EXPECT_TRUE(DecodePaste("ab\x1b[201~").Ended);
}

}  // namespace
