// Bracketed pastes into the real programs: a paste lands as it was pasted
// whatever the automatic indentation, one that overfills the buffer keeps
// what fits with one message and no pasted byte acting as a key, and the
// viewer takes a paste without a change.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/screen/autoedit_pty.h"

namespace {

constexpr const char* EditLegend = "F1 Help   F2 Save   ESC Quit";
constexpr const char* ViewLegend = "F1 Help   ESC Quit";
constexpr const char* Saved = "File saved - Hit any key";
constexpr const char* Full = "Edit buffer is full. Press any key...";
constexpr const char* PasteStart = "\x1b[200~";
constexpr const char* PasteEnd = "\x1b[201~";

std::string Bracketed(const std::string& text) {
  return PasteStart + text + PasteEnd;
}

// Where the output last left bracketed paste: on (true) or off.
bool PasteModeOn(const PtyProgram& p) {
  const size_t on = p.Output().rfind("\x1b[?2004h");
  const size_t off = p.Output().rfind("\x1b[?2004l");
  return on != std::string::npos && (off == std::string::npos || off < on);
}

// F2, a key for its message, and Esc: the program ends with 0.
void SaveAndLeave(PtyProgram& p) {
  p.Keys("<F2>");
  ASSERT_TRUE(p.WaitText(1, 1, Saved));
  p.Send(" ");
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
}

// 200 lines of a nested list, every other line indented by 4 or 8 blanks,
// each ended by CR LF.
std::string IndentedLines() {
  std::string s;
  for (int i = 1; i <= 200; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%sitem %03d of the list",
                  i % 4 == 1 ? ""
                  : i % 2    ? "        "
                             : "    ",
                  i);
    s += line;
    s += "\r\n";
  }
  return s;
}

// Auto-indentation is on from the start: every line lands as pasted.
TEST(PasteScreen, TwoHundredIndentedLinesLandAsPasted) {
  const std::string text = IndentedLines();
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", ""}}, term));
    ASSERT_TRUE(WaitForLegend(p, 53, EditLegend)) << p.Stderr();
    EXPECT_TRUE(PasteModeOn(p));
    p.Send(Bracketed(text));
    ASSERT_TRUE(p.WaitText(2, 1, " Line: 201 ")) << p.Text(2);
    EXPECT_EQ(p.Text(23, 1, 28), "        item 199 of the list");
    EXPECT_EQ(p.Text(24, 1, 28), "    item 200 of the list    ");
    EXPECT_EQ(p.Text(21, 1, 24), "item 197 of the list    ");
    SaveAndLeave(p);
    EXPECT_EQ(p.FileContent("Input.dat"), text + "\x1A");
    EXPECT_FALSE(PasteModeOn(p));
  }
}

// A terminal may write a paste in pieces, cut anywhere: inside a character
// or the end mark, with pauses far longer than the escape delay.
TEST(PasteScreen, APasteInPiecesLandsWhole) {
  PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", ""}}));
  ASSERT_TRUE(WaitForLegend(p, 53, EditLegend)) << p.Stderr();
  for (const char* piece : {"\x1b[200~ab", "c\xc3", "\xa9\r", "def\x1b", "[20", "1~"}) {
    p.Send(piece);
    ASSERT_TRUE(p.Settle(150));
  }
  p.Send("X");
  ASSERT_TRUE(p.WaitText(4, 1, "defX ")) << p.Text(4);
  EXPECT_EQ(p.Text(3, 1, 5), "abc\u00e9 ");
  SaveAndLeave(p);
  EXPECT_EQ(p.FileContent("Input.dat"), "abc\x82\r\ndefX\x1A");
}

// A text of lines of 40 letters and a last line of z, n bytes long.
std::string TextOfSize(size_t n) {
  std::string s;
  while (s.size() + 42 <= n) s += std::string(40, 'k') + "\r\n";
  return s + std::string(n - s.size(), 'z');
}

// After the fitting part the paste holds what would be commands as keys:
// Esc (the quit question), Ctrl-Y (delete line), F2 (save), Ctrl-K Ctrl-X
// (save and leave).
TEST(PasteScreen, OverfillingKeepsWhatFitsWithOneMessageAndNoKeys) {
  const size_t size = 65468;
  const std::string file = TextOfSize(size);
  // The text may hold 65,518 bytes: the line end and 48 characters fit.
  const std::string fits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKL";
  ASSERT_EQ(size + 2 + fits.size(), 65518u);
  const std::string rest = "MNOP\x1b\x19\x1bOQ\x0b\x18\r\nmore lines\r\n\x1b\r\n";
  PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", file}}));
  ASSERT_TRUE(WaitForLegend(p, 53, EditLegend)) << p.Stderr();
  p.Keys("<C-PgDn>");
  ASSERT_TRUE(p.WaitText(2, 1, " Line: 1559 ")) << p.Text(2);
  p.Send(Bracketed("\r\n" + fits + rest));
  ASSERT_TRUE(p.WaitText(1, 1, Full)) << p.Text(1);
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(p.Text(25, 1, 49), fits + " ");
  EXPECT_EQ(p.Text(2, 1, 45), " Line: 1560   Column: 49     Buffer Used %100");  // while it waits
  p.Send(" ");
  ASSERT_TRUE(p.WaitText(1, 1, std::string(52, ' ')));
  ASSERT_TRUE(p.WaitText(2, 1, " Line: 1560   Column: 49   ")) << p.Text(2);
  ASSERT_TRUE(p.Settle(200));
  EXPECT_EQ(p.Text(1, 1, 52), std::string(52, ' '));  // no second message, no question
  EXPECT_EQ(p.FileContent("Input.dat"), file);        // nothing saved
  SaveAndLeave(p);
  const std::string saved = p.FileContent("Input.dat");
  EXPECT_EQ(saved, file + "\r\n" + fits + "\x1A");

  PtyProgram again(ProgramOptions("autoedit", {{"Input.dat", saved}}));  // the full text opens
  ASSERT_TRUE(WaitForLegend(again, 53, EditLegend)) << again.Text(12) << again.Stderr();
  EXPECT_EQ(again.Text(3, 1, 3), "kkk");
  again.Keys("<Esc>");
  EXPECT_EQ(again.WaitExit(), 0);
}

TEST(PasteScreen, TheViewerTakesAPasteWithoutAChange) {
  const std::string text = "first line\r\nsecond line\r\nthird\x1A";
  PtyProgram p(ProgramOptions("resultview", {{"Results.sim", text}}));
  ASSERT_TRUE(WaitForLegend(p, 63, ViewLegend)) << p.Stderr();
  EXPECT_TRUE(PasteModeOn(p));
  const std::vector<std::string> before = ScreenDump(p);
  p.Send(Bracketed("typed\r\n\x1b\x1bOB\x19more"));
  ASSERT_TRUE(p.Settle(200));
  EXPECT_EQ(ScreenDump(p), before);
  p.Keys("<Down>");
  ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 4; }));
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(p.FileContent("Results.sim"), text);
  EXPECT_EQ(p.Files(), std::vector<std::string>{"Results.sim"});
  EXPECT_FALSE(PasteModeOn(p));
}

}  // namespace
