// Code page 437 tables: one printable glyph per byte, and back.
#include "platform/screen/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <cwctype>
#include <string_view>

// The round trip also proves that no two bytes share a glyph, since UnicodeToCp437 can give back
// one byte per character.
TEST(Cp437, EveryByteHasOnePrintableGlyphThatMapsBack) {
  // iswprint and wcwidth follow LC_CTYPE, which is process-wide; without a UTF-8 locale the glyphs
  // beyond ASCII could not be judged, so the test stops here.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int b = 0; b < 256; b++) {
    char32_t u = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_EQ(UnicodeToCp437(u), b) << std::hex << "byte 0x" << b << " glyph U+" << uint32_t{u};
    EXPECT_TRUE(std::iswprint(static_cast<wint_t>(u))) << std::hex << "byte 0x" << b;
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(u)), 1) << std::hex << "byte 0x" << b;
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437, KnownGlyphs) {
  struct {
    uint8_t Byte;
    char32_t Glyph;
  } cases[] = {
      {0x01, 0x263A}, {0x10, 0x25BA}, {0x11, 0x25C4}, {0x18, 0x2191}, {0x19, 0x2193},
      {0x41, U'A'},   {0x7F, 0x2302}, {0x82, 0x00E9}, {0xB3, 0x2502}, {0xC4, 0x2500},
      {0xDA, 0x250C}, {0xDB, 0x2588}, {0xDF, 0x2580}, {0xE1, 0x00DF}, {0xFF, 0x00A0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Cp437ToUnicode(c.Byte), c.Glyph) << std::hex << "byte 0x" << int{c.Byte};
}

// The cases sit on both sides of each change of length: 0x7F takes one byte and 0x80 two, 0x7FF
// two and 0x800 three, 0xFFFF three and 0x10000 four. The null case gives its length, as a plain
// literal would make an empty view.
TEST(Cp437, Utf8AtTheBoundsOfEachLength) {
  const struct {
    char32_t U;
    std::string_view Bytes;
  } cases[] = {
      {0x00, {"\0", 1}},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x263A, "\xE2\x98\xBA"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    char out[4];
    const uint8_t n = EncodeUtf8(c.U, out);
    EXPECT_EQ(std::string_view(out, n), c.Bytes) << std::hex << "U+" << uint32_t{c.U};
  }
}

TEST(Cp437, EveryGlyphsUtf8DecodesBackToIt) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int b = 0; b < 256; b++) {
    const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(b));
    char out[4];
    const uint8_t n = EncodeUtf8(u, out);
    std::mbstate_t st{};
    wchar_t w = 0;
    // mbrtowc returns 0, not the number of bytes read, when it decodes the null character.
    EXPECT_EQ(std::mbrtowc(&w, out, n, &st), u == 0 ? 0u : size_t{n}) << std::hex << "byte 0x" << b;
    EXPECT_EQ(static_cast<char32_t>(w), u) << std::hex << "byte 0x" << b;
  }
  std::setlocale(LC_CTYPE, "C");
}

// U+0007 is refused because byte 7 stands for its printable glyph, not for the control character.
TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte) {
  // U+25AE is the curses block, not the full block 0xDB.
  for (char32_t u : {char32_t{0x25AE}, char32_t{0x00C0}, char32_t{0x20AC}, char32_t{0x0007}})
    EXPECT_EQ(UnicodeToCp437(u), NoCp437) << std::hex << "U+" << uint32_t{u};
}

TEST(Cp437, AsciiStandInsArePrintableAndKeepAscii) {
  for (int b = 0; b < 256; b++) {
    char a = Cp437ToAscii(static_cast<uint8_t>(b));
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << std::hex << "byte 0x" << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(a, static_cast<char>(b));
    }
  }
  // Line and block glyphs keep a rough shape: a corner becomes a plus, and the up arrow at 0x18 a
  // caret.
  EXPECT_EQ(Cp437ToAscii(0xC4), '-');
  EXPECT_EQ(Cp437ToAscii(0xB3), '|');
  EXPECT_EQ(Cp437ToAscii(0xDA), '+');
  EXPECT_EQ(Cp437ToAscii(0xDB), '#');
  EXPECT_EQ(Cp437ToAscii(0x18), '^');
}
