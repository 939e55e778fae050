// Shared pieces of the programs' screen tests.
#include "tests/screen/autoedit_pty.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// The PC's 16 colours as the VGA shows them.
constexpr const char* Palette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// Removes the wrappers' directory when the test process ends.
struct WrapperDir {
  // Stays empty until UnprivilegedWrapper makes the directory, so a run without wrappers removes
  // nothing.
  std::filesystem::path Path;
  ~WrapperDir() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal in ignored instead of throwing out
    // of the destructor.
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
  }
};
WrapperDir Wrappers;

// A wrapper script for the program, in a directory of this test process:
// it runs setup in the program's directory, then the program, as user 65534
// when the tests run as root.
std::string UnprivilegedWrapper(const std::string& program, const std::string& setup) {
  // The process id keeps test processes that run at the same time out of each other's directory,
  // while repeated calls in one process share it.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("screen-ro-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Wrappers.Path = dir;
  // The hash of setup is part of the name, so two set-ups for one program get separate scripts;
  // the same pair just rewrites its file with the same text.
  const std::filesystem::path script =
      dir / (std::filesystem::path(program).filename().string() + "-" +
             std::to_string(std::hash<std::string>{}(setup)));
  // The stream is a temporary and closes at the end of this statement, so the script is complete
  // before it can be started. A failing chmod ends with 97 just as a failing setup does. exec
  // replaces the shell, so the exit code the test sees is the program's own.
  std::ofstream(script) << "#!/bin/sh\n"
                           "# The directory is open to the unprivileged user.\n"
                           "chmod a+rwx . && chmod a+x .. && "
                        << setup
                        << " || exit 97\n"
                           "if [ \"$(id -u)\" = 0 ]; then\n"
                           "  exec setpriv --reuid=65534 --regid=65534 --clear-groups '"
                        << program
                        << "'\n"
                           "fi\n"
                           "exec '"
                        << program << "'\n";
  // A new file from ofstream has no execute permission, and the script is started as a program.
  std::filesystem::permissions(
      script, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
  return script.string();
}

// One character as UTF-8, with the three characters that would break the SVG markup replaced by
// entities. The longest form is three bytes, so c must not exceed 0xFFFF. U+2500, a frame line,
// becomes E2 94 80.
std::string Escaped(char32_t c) {
  switch (c) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    default:
      break;
  }
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Keeps the index inside Palette: a negative colour, or one above 15, is drawn as 7, light grey.
int PcColor(int c) {
  return c < 0 || c > 15 ? 7 : c;
}

constexpr int CellW = 9, CellH = 18, ShotRows = 25, ShotCols = 80;

// One rectangle for the cells from col on that share a background; returns
// the first column after them.
int BackgroundRun(const PtyProgram& p, int row, int col, std::ostream& svg) {
  const int bg = PcColor(p.Cell(row, col).Bg);
  // The test against ShotCols comes first, so column 81 is never read. A row of one colour gives
  // end 80, a width of 720 and a return value of 81, which ends the caller's loop.
  int end = col;
  while (end < ShotCols && PcColor(p.Cell(row, end + 1).Bg) == bg) ++end;
  svg << "<rect x=\"" << (col - 1) * CellW << "\" y=\"" << (row - 1) * CellH << "\" width=\""
      << (end - col + 1) * CellW << "\" height=\"" << CellH << "\" fill=\"" << Palette[bg]
      << "\"/>\n";
  return end + 1;
}

// One text element, each glyph placed on its cell, for the cells from col
// on that share a foreground; blanks are skipped.
int TextRun(const PtyProgram& p, int row, int col, std::ostream& svg) {
  if (p.Cell(row, col).Ch == U' ' || p.Cell(row, col).Ch == 0) return col + 1;
  const int fg = PcColor(p.Cell(row, col).Fg);
  std::string glyphs, xs;
  int end = col;
  // The first pass always adds a glyph, because the start cell is not blank and fg is its own
  // colour. That is why xs can lose its last space below without being empty.
  for (; end <= ShotCols; ++end) {
    const ScreenCell c = p.Cell(row, end);
    if (c.Ch == U' ' || c.Ch == 0 || PcColor(c.Fg) != fg) break;
    glyphs += Escaped(c.Ch);
    // SVG takes a list of x positions, one per character, so the glyphs stay on the grid whatever
    // the font's advance is. Columns 53 and 54 give "468 477 ".
    xs += std::to_string((end - 1) * CellW) + " ";
  }
  xs.pop_back();
  svg << "<text x=\"" << xs << "\" y=\"" << (row - 1) * CellH + 14 << "\" fill=\"" << Palette[fg]
      << "\">" << glyphs << "</text>\n";
  return end;
}

}  // namespace

std::string BuiltProgram(const char* name) {
  // A name other than "resultview" gives autoedit, misspelt ones included.
  return std::string(name) == "resultview" ? RESULTVIEW_PROGRAM : AUTOEDIT_PROGRAM;
}

PtyOptions ProgramOptions(const char* name, std::vector<FixtureFile> files, const char* term) {
  PtyOptions o;
  o.Program = BuiltProgram(name);
  o.Term = term;
  o.Files = std::move(files);
  return o;
}

PtyOptions UnprivilegedOptions(const char* name, std::vector<FixtureFile> files,
                               const std::string& setup) {
  PtyOptions o = ProgramOptions(name, std::move(files));
  // The wrapper needs the real program's path, so ProgramOptions fills it in first and the script
  // then takes its place.
  o.Program = UnprivilegedWrapper(o.Program, setup);
  return o;
}

PtyOptions ReadOnlyOptions(const char* name, std::vector<FixtureFile> files) {
  // Fixture files become read-only; the directory stays writable.
  return UnprivilegedOptions(name, std::move(files), "chmod a-w ./*");
}

int AttrAt(const PtyProgram& p, int row, int col) {
  const ScreenCell c = p.Cell(row, col);
  // The masks keep the low four bits, so a colour of -1 counts as 15 here; TerminalCells returns
  // -1 for it instead. Background 1 with foreground 14 gives 0x1E.
  return (c.Bg & 0x0F) << 4 | (c.Fg & 0x0F);
}

CellReader TerminalCells(const PtyProgram& p) {
  // The reader holds a reference and looks at the screen as it is at each call, so p must outlive
  // it.
  return [&p](int row, int col) {
    const ScreenCell c = p.Cell(row, col);
    return SeenCell{c.Byte, c.Fg < 0 || c.Bg < 0 ? -1 : c.Bg << 4 | c.Fg};
  };
}

std::string ColumnsNotIn(const PtyProgram& p, int row, int from, int to, int attr) {
  std::ostringstream out;
  for (int col = from; col <= to; ++col) {
    const int a = AttrAt(p, row, col);
    // Hex is switched off again so that the next column number prints in decimal, as in "col 12:
    // 0x1f; ".
    if (a != attr) out << "col " << col << ": 0x" << std::hex << a << std::dec << "; ";
  }
  return out.str();
}

// One string per row: the 80 characters, a bar, then the attributes in hex. The cursor is not part
// of it, so a caller that cares must compare its position separately.
std::vector<std::string> ScreenDump(const PtyProgram& p) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) {
    std::ostringstream line;
    line << p.Text(row, 1, 80) << '|';
    for (int col = 1; col <= 80; ++col) line << std::hex << AttrAt(p, row, col) << ',';
    rows.push_back(line.str());
  }
  return rows;
}

bool WriteScreenshot(const PtyProgram& p, const std::string& name) {
  const char* dir = std::getenv("WRITE_SCREENSHOTS");
  // Not being asked for a picture counts as success, so tests can expect true without conditions.
  if (dir == nullptr || *dir == '\0') return true;
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << ShotCols * CellW << "\" height=\""
      << ShotRows * CellH << "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"15\">\n";
  // SVG paints later elements over earlier ones, so a row's backgrounds must come before its text.
  for (int row = 1; row <= ShotRows; ++row) {
    for (int col = 1; col <= ShotCols;) col = BackgroundRun(p, row, col, svg);
    for (int col = 1; col <= ShotCols;) col = TextRun(p, row, col, svg);
  }
  // The cursor is a line two pixels high near the cell's lower edge: row 3 spans y 36 to 54 and
  // its cursor starts at 51.
  if (p.CursorVisible())
    svg << "<rect x=\"" << (p.CursorCol() - 1) * CellW << "\" y=\"" << p.CursorRow() * CellH - 3
        << "\" width=\"" << CellW << "\" height=\"2\" fill=\"#ffffff\"/>\n";
  svg << "</svg>\n";
  std::ofstream out(std::filesystem::path(dir) / (name + ".svg"));
  out << svg.str();
  // A stream that could not be opened, for example because the directory does not exist, is
  // already failed here and gives false.
  return static_cast<bool>(out);
}

bool WaitForLegend(PtyProgram& p, int col, const char* legend) {
  // The legend's arrival does not prove that the rest of the screen is drawn, so the output must
  // also settle.
  return p.WaitText(1, col, legend) && p.Settle();
}
