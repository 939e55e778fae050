// Code page 437, the PC character set: each byte's Unicode glyph, the way
// back for typed input, and an ASCII stand-in for terminals without UTF-8.
#pragma once

#include <cstdint>

// The one printable Unicode character (display width 1) that shows byte b.
// Bytes below 0x20 and 0x7F are the PC glyphs (0x01 U+263A ... 0x7F U+2302);
// 0x00 is U+2007 FIGURE SPACE so that it looks blank yet maps back to 0x00.
char32_t Cp437ToUnicode(uint8_t b);

constexpr int NoCp437 = -1;
// The byte whose glyph is u, or NoCp437 when code page 437 has none.
int UnicodeToCp437(char32_t u);

// Writes u as UTF-8 to out and gives its length in bytes (1 to 4).
uint8_t EncodeUtf8(char32_t u, char (&out)[4]);

// A printable ASCII character (0x20..0x7E) that stands in for byte b.
char Cp437ToAscii(uint8_t b);
