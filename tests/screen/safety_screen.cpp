// Files full of terminal control strings, shown by both programs in a
// pseudo-terminal: every byte must appear as its PC glyph and none may reach
// the terminal as a control code (no title, no mode switch, no reset, no
// cursor jump), and a save must give back every byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/screen/cp437.h"
#include "tests/screen/autoedit_pty.h"

namespace {

using namespace std::string_literals;

std::string Range(int from, int to) {
  std::string s;
  for (int b = from; b <= to; ++b) s += static_cast<char>(b);
  return s;
}

// One line each: title changes ended by BEL and by ST; private modes (the
// alternate screen, a hidden cursor, cursor keys), a full reset, a cursor
// jump, a clear and a colour; 8-bit C1 controls and UTF-8 forms of C1 and of
// a bidirectional override; lone BEL, BS, CR, LF, NUL and DEL; every other
// control byte (26, the end of the text, excepted); every byte from 127 up.
std::vector<std::string> HostileLines() {
  return {
      "\x1b]0;owned\x07\x1b]2;title\x1b\\",
      "\x1b[?1049h\x1b[?25l\x1b[?1h\x1b=\x1b"
      "c\x1b[5;5HX\x1b[2J\x1b[31m",
      "\x9b"
      "2J\x9d"
      "0;t\x9c\x84\x85\x8d\x90\x9b?25l\xc2\x9b"
      "A\xe2\x80\xae",
      "a\x07"
      "b\x08"
      "c\rd\ne\0f\x7fg\x1b"s,
      Range(0x00, 0x19) + Range(0x1B, 0x1F),
      Range(0x7F, 0xBF),
      Range(0xC0, 0xFF),
  };
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) s += (i > 0 ? "\r\n" : "") + lines[i];
  return s;
}

// The same shape in plain letters.
std::vector<std::string> PlainLines() {
  std::vector<std::string> lines;
  for (const std::string& l : HostileLines()) lines.push_back(std::string(l.size(), 'x'));
  return lines;
}

struct Viewer {
  const char* Program;
  const char* File;
  int LegendCol;
  const char* Legend;
};
constexpr Viewer Viewers[] = {
    {"autoedit", "Input.dat", 53, "F1 Help   F2 Save   ESC Quit"},
    {"resultview", "Results.sim", 63, "F1 Help   ESC Quit"},
};

constexpr int TextAttr = 0x1B, CtrlAttr = 0x1C;

// Cells of the edit window that are not the lines as the editor shows them:
// a control byte as the letter 64 above it in the control colour, every
// other byte as its own glyph, blanks after the text. Without UTF-8 the
// presenter picks a stand-in for a byte above ASCII: any glyph will do there.
std::string WindowUnlike(const PtyProgram& p, const std::vector<std::string>& lines, bool utf8) {
  std::ostringstream out;
  for (int row = 3; row <= 25; ++row) {
    const size_t index = static_cast<size_t>(row - 3);
    const std::string line = index < lines.size() ? lines[index] : "";
    for (int col = 1; col <= 80; ++col) {
      const int b = col <= static_cast<int>(line.size())
                        ? static_cast<uint8_t>(line[static_cast<size_t>(col - 1)])
                        : ' ';
      const int byte = b < 32 ? b + 64 : b;
      const int attr = b < 32 ? CtrlAttr : TextAttr;
      const int shown = p.Cell(row, col).Byte;
      const bool standIn = !utf8 && b >= 0x7F && shown != NoCp437;
      if ((shown != byte && !standIn) || AttrAt(p, row, col) != attr) {
        out << "row " << row << " col " << col << ": byte " << shown << " attr 0x" << std::hex
            << AttrAt(p, row, col) << std::dec << ", wanted " << byte << "; ";
      }
    }
  }
  return out.str();
}

// A control that a file byte passed through raw would leave in the output.
struct NamedControl {
  const char* Seq;
  const char* Name;
};
constexpr NamedControl StringControls[] = {
    {"\x1b]", "OSC"},
    {"\x1bP", "DCS"},
    {"\x1b_", "APC"},
    {"\x1b^", "PM"},
    {"\x1bX", "SOS"},
    {"\x1b"
     "c",
     "RIS"},
    {"\x07", "BEL"},
};

// Everything in the output that no presenter of PC glyphs would send:
// string controls (titles and the like), a reset, BEL, and with UTF-8 any
// byte that is no UTF-8 or character that is no PC glyph (C1 controls among
// them); without UTF-8 any byte above ASCII.
std::string ForeignOutput(const std::string& out, bool utf8) {
  std::ostringstream found;
  for (const NamedControl& c : StringControls) {
    if (out.find(c.Seq) != std::string::npos) found << c.Name << "; ";
  }
  for (size_t i = 0; i < out.size();) {
    const uint8_t lead = static_cast<uint8_t>(out[i]);
    size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (!utf8 && len > 1) len = 0;
    if (len == 0 || i + len > out.size()) {
      found << "byte " << int(lead) << " at " << i << "; ";
      ++i;
      continue;
    }
    char32_t u = len == 1 ? lead : lead & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) u = u << 6 | (static_cast<uint8_t>(out[i + k]) & 0x3F);
    if (len > 1 && UnicodeToCp437(u) == NoCp437) {
      found << "U+" << std::hex << int(u) << std::dec << "; ";
    }
    i += len;
  }
  return found.str();
}

// The private modes the output sets and resets, each once.
std::set<std::string> PrivateModes(const std::string& out) {
  std::set<std::string> modes;
  for (size_t at = out.find("\x1b[?"); at != std::string::npos; at = out.find("\x1b[?", at + 1)) {
    size_t end = at + 3;
    while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
    if (end < out.size()) modes.insert(out.substr(at + 1, end - at));
  }
  return modes;
}

// Moves through every line and back, so that each is drawn both as a stored
// line and as the line being edited; ends at the top left.
void Walk(PtyProgram& p, const Viewer& v, size_t lines) {
  for (size_t i = 0; i < lines; ++i) p.Keys("<Down>");
  p.Keys("<End>");
  p.Keys("<C-Home>");
  ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 3 && p.CursorCol() == 1; })) << v.Program;
  ASSERT_TRUE(p.Settle());
}

// The private modes a run over the plain file sets, the program's own: by
// the end of the walk, and by the end of the run.
struct OwnModes {
  std::set<std::string> Walked, Ended;
};

PtyOptions Options(const Viewer& v, const std::string& text, const char* locale) {
  PtyOptions o = ProgramOptions(v.Program, {{v.File, text}});
  o.Locale = locale;
  return o;
}

OwnModes ModesOfPlainRun(const Viewer& v, const char* locale) {
  PtyProgram p(Options(v, Joined(PlainLines()), locale));
  EXPECT_TRUE(p.Started() && WaitForLegend(p, v.LegendCol, v.Legend)) << p.Stderr();
  Walk(p, v, PlainLines().size());
  OwnModes own;
  own.Walked = PrivateModes(p.Output());
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  own.Ended = PrivateModes(p.Output());
  return own;
}

// Shows the hostile file in the program, walks it, saves it where the
// program can, and leaves.
void ShowHostileFile(const Viewer& v, const char* locale, bool utf8) {
  const std::vector<std::string> lines = HostileLines();
  const std::string text = Joined(lines);
  const OwnModes own = ModesOfPlainRun(v, locale);
  PtyProgram p(Options(v, text, locale));
  ASSERT_TRUE(p.Started() && WaitForLegend(p, v.LegendCol, v.Legend)) << p.Stderr();
  Walk(p, v, lines.size());

  EXPECT_EQ(WindowUnlike(p, lines, utf8), "");
  EXPECT_EQ(p.Cell(4, 1).Ch, U'[');  // ESC
  EXPECT_EQ(p.Cell(5, 2).Ch, U'2');
  if (utf8) {
    EXPECT_EQ(p.Cell(5, 1).Byte, 0x9B);
    EXPECT_EQ(p.Cell(8, 1).Ch, U'\u2302');   // 0x7F
    EXPECT_EQ(p.Cell(8, 29).Ch, U'\u00A2');  // 0x9B, the cent sign
  }
  EXPECT_EQ(p.Text(1, 1, v.LegendCol - 1), std::string(v.LegendCol - 1, ' '));
  EXPECT_EQ(p.Text(1, v.LegendCol, 80), v.Legend);
  EXPECT_EQ(ColumnsNotIn(p, 2, 1, 80, 0x2F), "");
  EXPECT_EQ(p.Text(2, 1, 7), " Line: ");
  EXPECT_EQ(p.Title(), "");
  EXPECT_TRUE(p.CursorVisible());
  EXPECT_EQ(ForeignOutput(p.Output(), utf8), "");
  EXPECT_EQ(PrivateModes(p.Output()), own.Walked);

  const bool editor = std::string(v.Program) == "autoedit";
  if (editor) {
    p.Keys("<F2>");
    ASSERT_TRUE(p.WaitText(1, 1, "File saved - Hit any key")) << p.Text(1);
    EXPECT_EQ(p.FileContent(v.File), text + "\x1A");
    EXPECT_EQ(p.FileContent("Input.BAK"), text);
    p.Send(" ");
  }
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(ForeignOutput(p.Output(), utf8), "");
  EXPECT_EQ(PrivateModes(p.Output()), own.Ended);
  EXPECT_EQ(p.Title(), "");
  if (!editor) {
    EXPECT_EQ(p.FileContent(v.File), text);
    EXPECT_EQ(p.Files(), std::vector<std::string>{v.File});
  }
}

TEST(SafetyScreen, ControlBytesOfAFileShowAsGlyphsAndNeverReachTheTerminal) {
  for (const Viewer& v : Viewers) {
    SCOPED_TRACE(v.Program);
    ShowHostileFile(v, "C.UTF-8", true);
  }
}

// Without UTF-8 a byte above ASCII would itself be a C1 control to an
// 8-bit terminal, so none may be written at all.
TEST(SafetyScreen, WithoutUtf8NothingButAsciiReachesTheTerminal) {
  for (const Viewer& v : Viewers) {
    SCOPED_TRACE(v.Program);
    ShowHostileFile(v, "C", false);
  }
}

}  // namespace
