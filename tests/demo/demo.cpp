// A small program over the real terminal for the screen tests: glyphs,
// colours, a framed pop-up with a shadow, a scrolling band, the cursor shapes,
// and the code of the last key decoded. Esc twice in a row ends it.
//
//   row 1      title bar, the closing message at the end
//   row 2      code page 437 bytes 0x01..0x1F, 0x7F, 0xDB, 0xB0..0xB2, 0x82
//   row 3      swatches: two cells per attribute of Swatches, one apart
//   row 4      "Key hhhh n=c": the last key code and how many keys came
//   rows 8-14  pop-up window " DEMO ", single frame, shadow
//   rows 17-21 a band that "s" scrolls up by one row
//   rows 22-23 after "p": one "x" in every attribute without blink,
//              fg + 16 * bg at row 22 + bg / 4, column 1 + (bg % 4) * 16 + fg
//   last row   "Esc Esc ends the demo" in black on light grey
//
// Keys: b, i, n, h set the cursor block, insert, normal, hidden; s scrolls;
// p shows every attribute; A aborts, as a crash would end it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr Attr Swatches[] = {0x07, 0x1F, 0x2F, 0x4E, 0x70, 0x1B, 0x1C,
                             0x30, 0x38, 0x0F, 0x8C, 0x5D, 0x6A, 0x00};

constexpr uint8_t BandTop = 17, BandBottom = 21;

void DrawStatic() {
  const uint8_t cols = ScreenCols();
  FastWrite(std::string(cols, ' '), 1, 1, 0x1F);
  FastWrite(" Platform demo", 1, 1, 0x1F);

  std::string glyphs;
  for (int b = 0x01; b <= 0x1F; b++) glyphs += static_cast<char>(b);
  glyphs += "\x7f\xdb\xb0\xb1\xb2\x82";
  FastWrite(glyphs, 2, 1, 0x07);

  uint8_t col = 1;
  for (Attr a : Swatches) {
    FastWrite("##", 3, col, a);
    col = static_cast<uint8_t>(col + 3);
  }

  FastWrite(std::string(cols, ' '), ScreenRows(), 1, 0x70);
  FastWrite(" Esc Esc ends the demo", ScreenRows(), 1, 0x70);

  for (uint8_t r = BandTop; r <= BandBottom; r++) {
    FastWrite("Line " + std::to_string(r - BandTop + 1), r, 1, 0x1B);
  }
}

bool ShowPopup() {
  SetFrameChars({0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xB3});
  PopWindow* w = nullptr;
  if (!MakeWindow(w, 30, 8, 60, 14, true, true, true, 0x30, 0x38, 0x0F, " DEMO ")) return false;
  if (!DisplayWindow(w)) return false;
  WriteText("Inside the window");
  return true;
}

void ShowAllAttributes() {
  for (int bg = 0; bg < 8; bg++) {
    for (int fg = 0; fg < 16; fg++) {
      FastWrite("x", static_cast<uint8_t>(22 + bg / 4),
                static_cast<uint8_t>(1 + (bg % 4) * 16 + fg), static_cast<Attr>(fg | bg << 4));
    }
  }
}

void ShowKey(KeyCode k, unsigned count) {
  char text[32];
  std::snprintf(text, sizeof text, "Key %04X n=%u  ", k, count);
  FastWrite(text, 4, 1, 0x07);
}

}  // namespace

int main() {
  if (!TerminalStart()) return 1;
  DrawStatic();
  if (!ShowPopup()) return 1;
  FastWrite("Key ----", 4, 1, 0x07);
  SetCursorPos(9, 4);
  SetCursorShape(CursorShape::Normal);

  unsigned count = 0, lines = BandBottom - BandTop + 1;
  KeyCode last = 0;
  for (;;) {
    KeyCode k = ReadKeyWord();
    ShowKey(k, ++count);
    if (k == 0x011B && last == 0x011B) break;
    last = k;
    switch (KeyChar(k)) {
      case 'b':
        SetCursorShape(CursorShape::Block);
        break;
      case 'i':
        SetCursorShape(CursorShape::Insert);
        break;
      case 'n':
        SetCursorShape(CursorShape::Normal);
        break;
      case 'h':
        SetCursorShape(CursorShape::Hidden);
        break;
      case 'p':
        ShowAllAttributes();
        break;
      case 'A':
        std::abort();
      case 's':
        ScrollUp(1, BandTop, ScreenCols(), BandBottom, 1);
        FastWrite("Line " + std::to_string(++lines), BandBottom, 1, 0x1B);
        break;
      default:
        break;
    }
  }
  FastWrite(" Demo finished", 1, 1, 0x1F);
  TerminalStop();
  return 0;
}
