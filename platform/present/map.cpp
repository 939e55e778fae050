// Code page 437 bytes as the terminal's glyphs and PC attributes as its
// pens: the tables the present step makes at set-up.
#include <cstring>

#include "platform/present/parts.h"
#include "platform/screen/cp437.h"

namespace PresentParts {

namespace {

// PC colour numbers 0-7 as terminal colours (PC 1 is blue, ANSI 1 red).
constexpr int16_t AnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The line-drawing characters (VT100 letters, as acsc lists them) and the
// bytes each stands in for; double and mixed lines are drawn single.
struct AcsStandIn {
  char Letter;
  const char* Bytes;
};
constexpr AcsStandIn AcsStandIns[] = {
    {'x', "\xB3\xBA"},
    {'q', "\xC4\xCD"},
    {'u', "\xB4\xB5\xB6\xB9"},
    {'t', "\xC3\xC6\xC7\xCC"},
    {'v', "\xC1\xCA\xCF\xD0"},
    {'w', "\xC2\xCB\xD1\xD2"},
    {'n', "\xC5\xCE\xD7\xD8"},
    {'k', "\xB7\xB8\xBB\xBF"},
    {'j', "\xBC\xBD\xBE\xD9"},
    {'m', "\xC0\xC8\xD3\xD4"},
    {'l', "\xC9\xD5\xD6\xDA"},
    {'a', "\xB0\xB1\xB2"},
    {'0', "\xDB\xDC\xDD\xDE\xDF"},
    {'-', "\x18\x1E"},
    {'.', "\x19\x1F"},
    {'+', "\x1A\x10"},
    {',', "\x1B\x11"},
    {'`', "\x04"},
    {'f', "\xF8"},
    {'g', "\xF1"},
};

char AcsLetter(uint8_t b) {
  for (const AcsStandIn& a : AcsStandIns) {
    if (std::strchr(a.Bytes, b) != nullptr && b != 0) return a.Letter;
  }
  return 0;
}

// The terminal's character for a line-drawing letter, 0 when it has none.
char AcsChar(const PresentCaps& c, char letter) {
  if (letter == 0 || c.Smacs == nullptr || c.Acsc == nullptr) return 0;
  for (const char* p = c.Acsc; p[0] != 0 && p[1] != 0; p += 2) {
    if (p[0] == letter) return p[1];
  }
  return 0;
}

}  // namespace

uint32_t PenCode(Pen p) {
  return uint32_t{static_cast<uint8_t>(p.Fg + 1)} | uint32_t{static_cast<uint8_t>(p.Bg + 1)} << 8 |
         uint32_t{p.Flags} << 16;
}

bool Colour(const PresentCaps& c) {
  return c.Colours >= 8 && c.Setaf != nullptr && c.Setab != nullptr;
}

// A monochrome terminal shows what a PC monochrome screen would: a light
// background as reverse video, a bright foreground as bold, foreground 1 on
// black as underline. On 8 colours a bright foreground is bold.
Pen PenOf(const PresentCaps& c, Attr a) {
  const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  Pen p{-1, -1, 0};
  if ((a & 0x80) != 0) p.Flags |= PenBlink;
  if (Colour(c)) {
    p.Fg = static_cast<int16_t>(AnsiOfPc[fg & 7] + ((fg & 8) != 0 && c.Colours >= 16 ? 8 : 0));
    p.Bg = AnsiOfPc[bg];
    if ((fg & 8) != 0 && c.Colours < 16) p.Flags |= PenBold;
  } else {
    if (bg != 0) p.Flags |= PenReverse;
    if ((fg & 8) != 0) p.Flags |= PenBold;
    if ((a & 0x77) == 0x01) p.Flags |= PenUnderline;
  }
  // A flag the terminal cannot show is left out.
  if (c.Bold == nullptr) p.Flags &= ~PenBold;
  if (c.Blink == nullptr) p.Flags &= ~PenBlink;
  if (c.Rev == nullptr) p.Flags &= ~PenReverse;
  if (c.Smul == nullptr) p.Flags &= ~PenUnderline;
  return p;
}

Glyph GlyphOf(const PresentCaps& c, uint8_t b) {
  Glyph g{};
  if (c.Utf8) {
    g.Len = EncodeUtf8(Cp437ToUnicode(b), g.Bytes);
    return g;
  }
  const char acs = AcsChar(c, AcsLetter(b));
  g.Bytes[0] = acs != 0 ? acs : Cp437ToAscii(b);
  g.Len = 1;
  g.Acs = acs != 0;
  return g;
}

}  // namespace PresentParts
