// The presenter through a real pseudo-terminal with libvterm as the terminal:
// the demo program's glyphs, colours and cursor as the model holds them, the
// keys it decodes per TERM, the screen it leaves, and refused environments.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/screen/cp437.h"
#include "tests/harness/harness.h"
#include "tests/screen/autoedit_pty.h"

namespace {

PtyOptions Demo(const char* term = "xterm-256color") {
  PtyOptions o;
  o.Program = DEMO_PROGRAM;
  o.Term = term;
  return o;
}

// The demo is ready once its key row is drawn.
void WaitReady(PtyProgram& p) {
  ASSERT_TRUE(p.Started());
  ASSERT_TRUE(p.WaitText(4, 1, "Key ----")) << p.Text(4);
  ASSERT_TRUE(p.Settle());
}

std::string KeyRow(const char* hex, unsigned n) {
  return std::string("Key ") + hex + " n=" + std::to_string(n);
}

void QuitDemo(PtyProgram& p) {
  p.Keys("<Esc>");
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
}

TEST(DemoScreen, GlyphsOfEveryControlByteAndTheBlocks) {
  PtyProgram p(Demo());
  WaitReady(p);
  for (int b = 0x01; b <= 0x1F; b++) {
    EXPECT_EQ(p.Cell(2, b).Byte, b) << "byte " << b;
    EXPECT_EQ(p.Cell(2, b).Ch, Cp437ToUnicode(static_cast<uint8_t>(b))) << "byte " << b;
  }
  EXPECT_EQ(p.Cell(2, 32).Byte, 0x7F);
  EXPECT_EQ(p.Cell(2, 33).Ch, U'\u2588');  // the full block, not the curses block
  EXPECT_EQ(p.Cell(2, 34).Byte, 0xB0);
  EXPECT_EQ(p.Cell(2, 36).Byte, 0xB2);
  EXPECT_EQ(p.Cell(2, 37).Ch, U'é');
  // Nothing reached the terminal as a control code: the row is intact.
  EXPECT_EQ(p.Text(1, 1, 14), " Platform demo");
  EXPECT_EQ(p.Cell(2, 38).Ch, U' ');
  QuitDemo(p);
}

TEST(DemoScreen, ColoursAsTheModelHoldsThem) {
  const uint8_t swatches[] = {0x07, 0x1F, 0x2F, 0x4E, 0x70, 0x1B, 0x1C,
                              0x30, 0x38, 0x0F, 0x8C, 0x5D, 0x6A, 0x00};
  for (const char* term : {"xterm-256color", "linux"}) {
    PtyProgram p(Demo(term));
    WaitReady(p);
    for (size_t i = 0; i < std::size(swatches); i++) {
      const uint8_t a = swatches[i];
      const ScreenCell c = p.Cell(3, static_cast<int>(1 + 3 * i));
      EXPECT_EQ(c.Fg, a & 0x0F) << term << " attribute " << std::hex << int(a);
      EXPECT_EQ(c.Bg, (a >> 4) & 0x07) << term << " attribute " << std::hex << int(a);
      EXPECT_EQ(c.Blink, (a & 0x80) != 0) << term << " attribute " << std::hex << int(a);
      EXPECT_FALSE(c.Reverse) << term;
    }
    QuitDemo(p);
  }
}

// TERM=linux has 8 colours: bright foregrounds become bold, and every one
// of the 128 combinations shows as asked (colours are set directly, so no
// limit on colour pairs applies).
TEST(DemoScreen, EveryAttributeExactOnEightColours) {
  PtyProgram p(Demo("linux"));
  WaitReady(p);
  p.Send("p");
  ASSERT_TRUE(p.WaitFor([&] { return p.Cell(23, 64).Ch == U'x'; }));
  ASSERT_TRUE(p.Settle());
  for (int bg = 0; bg < 8; bg++) {
    for (int fg = 0; fg < 16; fg++) {
      const ScreenCell c = p.Cell(22 + bg / 4, 1 + (bg % 4) * 16 + fg);
      EXPECT_EQ(c.Fg, fg) << fg << " on " << bg;
      EXPECT_EQ(c.Bg, bg) << fg << " on " << bg;
      EXPECT_EQ(c.Bold, (fg & 8) != 0) << fg << " on " << bg;
      EXPECT_FALSE(c.Reverse) << fg << " on " << bg;
    }
  }
  QuitDemo(p);
}

TEST(DemoScreen, MonochromeTerminalShowsAttributesReadably) {
  PtyProgram p(Demo("vt100"));
  WaitReady(p);
  const ScreenCell grey = p.Cell(3, 13);  // 0x70, black on light grey
  EXPECT_TRUE(grey.Reverse);
  const ScreenCell bright = p.Cell(3, 28);  // 0x0F
  EXPECT_TRUE(bright.Bold);
  EXPECT_FALSE(bright.Reverse);
  const ScreenCell normal = p.Cell(3, 1);  // 0x07
  EXPECT_FALSE(normal.Bold || normal.Reverse);
  EXPECT_EQ(p.Cell(3, 1).Ch, U'#');
  QuitDemo(p);
}

TEST(DemoScreen, WithoutUtf8LinesUseLineDrawingAndTheRestAscii) {
  PtyOptions o = Demo();
  o.Locale = "C";
  PtyProgram p(o);
  WaitReady(p);
  EXPECT_EQ(p.Cell(8, 30).Ch, U'\u250C');  // the terminal's own line drawing
  EXPECT_EQ(p.Cell(8, 31).Ch, U'\u2500');
  EXPECT_EQ(p.Cell(10, 30).Ch, U'\u2502');
  EXPECT_EQ(p.Cell(2, 34).Ch, U'\u2592');  // 0xB0 as the checkerboard
  EXPECT_EQ(p.Cell(2, 37).Ch, U'e');       // 0x82 e acute
  for (int col = 1; col <= 37; col++) EXPECT_GE(p.Cell(2, col).Ch, 0x20u) << col;
  EXPECT_EQ(p.Output().find("\xe2"), std::string::npos);  // no UTF-8 sent
  QuitDemo(p);
}

TEST(DemoScreen, PopupFrameHeaderAndShadow) {
  PtyProgram p(Demo());
  WaitReady(p);
  // Frame in dark grey on cyan, the header bright white on black, the
  // inside black on cyan; the shadow's full blocks down the left and upper
  // halves along the bottom.
  const PopupLook look = {30, 8, 60, 14, 0x38, " DEMO ", 42, 0x0F, 0x30};
  EXPECT_EQ(PopupFaults(look, TerminalCells(p)), "");
  EXPECT_EQ(p.Text(9, 31, 47), "Inside the window");
  QuitDemo(p);
}

TEST(DemoScreen, CursorPositionShapeAndVisibility) {
  PtyProgram p(Demo());
  WaitReady(p);
  EXPECT_EQ(p.CursorRow(), 4);
  EXPECT_EQ(p.CursorCol(), 9);
  EXPECT_TRUE(p.CursorVisible());
  EXPECT_EQ(p.CursorShape(), 2);  // underline
  p.Send("b");
  EXPECT_TRUE(p.WaitFor([&] { return p.CursorShape() == 1; })) << p.CursorShape();
  p.Send("i");
  EXPECT_TRUE(p.WaitFor([&] { return p.CursorShape() == 3; })) << p.CursorShape();
  p.Send("h");
  EXPECT_TRUE(p.WaitFor([&] { return !p.CursorVisible(); }));
  p.Send("n");
  EXPECT_TRUE(p.WaitFor([&] { return p.CursorVisible() && p.CursorShape() == 2; }));
  QuitDemo(p);
}

TEST(DemoScreen, ScrolledBandIsRightAfterTerminalScrolling) {
  PtyProgram p(Demo());
  WaitReady(p);
  p.Send("s");
  ASSERT_TRUE(p.WaitText(21, 1, "Line 6"));
  // The terminal scrolled the band itself, inside a scrolling region.
  EXPECT_NE(p.Output().find("\x1b[17;21r"), std::string::npos);
  p.Send("s");
  ASSERT_TRUE(p.WaitText(21, 1, "Line 7"));
  EXPECT_EQ(p.Text(17, 1, 6), "Line 3");
  EXPECT_EQ(p.Text(20, 1, 6), "Line 6");
  // Colours move with the text; rows scrolled in are blanks in the text
  // attribute, the pop-up's 0x30, while the old rows keep their 0x07.
  EXPECT_EQ(p.Cell(17, 1).Fg, 11);
  EXPECT_EQ(p.Cell(17, 1).Bg, 1);
  EXPECT_EQ(p.Cell(19, 40).Bg, 0);
  EXPECT_EQ(p.Cell(20, 40).Bg, 3);
  EXPECT_EQ(p.Cell(21, 40).Bg, 3);
  EXPECT_EQ(p.Text(16, 1, 10), "          ");
  EXPECT_EQ(p.Text(22, 1, 10), "          ");
  QuitDemo(p);
}

struct KeyCase {
  const char* Script;
  const char* Hex;
};

TEST(DemoScreen, DecodedKeysPerTerminal) {
  const KeyCase keys[] = {
      {"<F1>", "3B00"},     {"<F2>", "3C00"},    {"<C-F2>", "5F00"}, {"<A-F2>", "6900"},
      {"<A-r>", "1300"},    {"<Home>", "4700"},  {"<End>", "4F00"},  {"<C-PgUp>", "8400"},
      {"<C-Left>", "7300"}, {"<PgDn>", "5100"},  {"<Del>", "5300"},  {"<BS>", "0E08"},
      {"^S", "1F13"},       {"<Enter>", "1C0D"}, {"<F12>", "8600"},
  };
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    PtyProgram p(Demo(term));
    WaitReady(p);
    unsigned n = 0;
    for (const KeyCase& k : keys) {
      p.Keys(k.Script);
      EXPECT_TRUE(p.WaitText(4, 1, KeyRow(k.Hex, ++n)))
          << term << " " << k.Script << ": " << p.Text(4);
    }
    // Typed UTF-8 becomes the code page 437 letter.
    p.Send("\xc3\xa9");
    EXPECT_TRUE(p.WaitText(4, 1, KeyRow("0082", ++n))) << term << ": " << p.Text(4);
    // Inside tmux Home and End arrive as ESC [1~ and ESC [4~ whatever TERM says.
    p.Send("\x1b[1~");
    EXPECT_TRUE(p.WaitText(4, 1, KeyRow("4700", ++n))) << term << ": " << p.Text(4);
    p.Send("\x1b[4~");
    EXPECT_TRUE(p.WaitText(4, 1, KeyRow("4F00", ++n))) << term << ": " << p.Text(4);
    QuitDemo(p);
  }
}

TEST(DemoScreen, LoneEscAnswersWithinTheEscapeDelay) {
  PtyProgram p(Demo());
  WaitReady(p);
  p.Keys("<Esc>");
  // Far less than curses' default wait of a second.
  EXPECT_TRUE(p.WaitText(4, 1, KeyRow("011B", 1), 500)) << p.Text(4);
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
}

TEST(DemoScreen, LastScreenStaysAfterExitWithoutAlternateScreen) {
  PtyProgram p(Demo());
  WaitReady(p);
  QuitDemo(p);
  EXPECT_EQ(p.Text(1, 1, 14), " Demo finished");
  EXPECT_EQ(p.Cell(2, 1).Byte, 0x01);
  EXPECT_EQ(p.Cell(8, 30).Byte, 0xDA);
  EXPECT_EQ(p.Text(4, 1, 12), "Key 011B n=2");
  EXPECT_EQ(p.Text(25, 1, 22), " Esc Esc ends the demo");
  EXPECT_EQ(p.Cell(25, 70).Bg, 7);
  // The alternate screen was never asked for, nor the cursor style left set.
  EXPECT_EQ(p.Output().find("\x1b[?1049"), std::string::npos);
  EXPECT_EQ(p.Output().find("\x1b[?47"), std::string::npos);
  EXPECT_NE(p.Output().rfind("\x1b[2 q"), std::string::npos);
  EXPECT_TRUE(p.CursorVisible());
  EXPECT_TRUE(p.Stderr().empty()) << p.Stderr();
}

TEST(DemoScreen, TerminalModesComeBackAtExitAndAfterACrash) {
  for (const char* end : {"\x1b\x1b", "A"}) {
    PtyProgram p(Demo());
    WaitReady(p);
    EXPECT_FALSE(p.LineModes());  // raw while it runs
    p.Send("h");
    ASSERT_TRUE(p.WaitFor([&] { return !p.CursorVisible(); }));
    p.Send(end);
    EXPECT_EQ(p.WaitExit(), end[0] == 'A' ? 128 + SIGABRT : 0);
    EXPECT_TRUE(p.LineModes()) << end;
    EXPECT_TRUE(p.CursorVisible()) << end;
    EXPECT_EQ(p.Text(1, 1, 14), end[0] == 'A' ? " Platform demo" : " Demo finished");
  }
}

struct BadEnvironment {
  const char* What;
  const char* Term;
  bool StdinNotTty, StdoutNotTty;
  const char* Message;
};

TEST(DemoScreen, BadEnvironmentsGiveOneLineAndExitCodeOne) {
  const BadEnvironment cases[] = {
      {"stdin not a tty", "xterm-256color", true, false, "standard input is not a terminal"},
      {"stdout not a tty", "xterm-256color", false, true, "standard output is not a terminal"},
      {"TERM unset", nullptr, false, false, "TERM is not set"},
      {"TERM unknown", "no-such-terminal", false, false, "unknown terminal type"},
      {"TERM dumb", "dumb", false, false, "cannot move the cursor"},
  };
  for (const BadEnvironment& c : cases) {
    PtyOptions o = Demo(c.Term);
    o.StdinNotTty = c.StdinNotTty;
    o.StdoutNotTty = c.StdoutNotTty;
    PtyProgram p(o);
    ASSERT_TRUE(p.Started());
    EXPECT_EQ(p.WaitExit(), 1) << c.What;
    const std::string err = p.Stderr();
    EXPECT_NE(err.find(c.Message), std::string::npos) << c.What << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.What << ": " << err;
    ASSERT_FALSE(err.empty()) << c.What;
    EXPECT_EQ(err.back(), '\n') << c.What;
    // Nothing was drawn: neither the terminal nor a redirected output got a byte.
    EXPECT_TRUE(p.Output().empty()) << c.What;
    EXPECT_TRUE(p.Stdout().empty()) << c.What;
  }
}

}  // namespace
