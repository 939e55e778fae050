// Screen-test harness: runs a real program in a pseudo-terminal of a chosen
// size and TERM (support/pty_session.h), in a fresh directory with fixture
// files and a clean environment. Tests send key scripts as that TERM sends
// the keys, wait until the output settles or a check holds, and read cells
// back as PC characters and colours.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/key_script.h"
#include "tests/support/pty_session.h"

struct FixtureFile {
  std::string Name;
  std::string Content;
};

struct PtyOptions {
  std::string Program;  // path of the binary to run
  int Rows = 25;
  int Cols = 80;
  const char* Term = "xterm-256color";  // nullptr: TERM is not set
  const char* Locale = "C.UTF-8";       // LANG and LC_ALL
  std::vector<FixtureFile> Files;       // written into the directory first
  bool StdinNotTty = false;             // standard input from /dev/null
  bool StdoutNotTty = false;            // standard output to a file
  std::vector<std::string> Env;         // NAME=value, in place of the usual value of NAME
};

// One cell as the terminal shows it. Colours are PC colours 0-15 (a bold
// foreground 0-7 counts as bright); -1 for a colour outside the PC's 16.
struct ScreenCell {
  char32_t Ch;  // Unicode; a never-written cell reads as a blank
  int Byte;     // the code page 437 byte of Ch, or -1 when there is none
  int Fg, Bg;
  bool Bold, Blink, Reverse;
};

class PtyProgram {
 public:
  explicit PtyProgram(const PtyOptions& options);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool Started() const { return S.Pid > 0; }

  void Send(std::string_view bytes);
  // Sends a key script (support/key_script.h) as the TERM sends its keys:
  // characters and ^X as they are; <F1>..<F12> <Home> <End> <PgUp> <PgDn>
  // <Ins> <Del> <Up> <Down> <Left> <Right> <BS> from the terminal
  // description; <Esc> <Enter> <Tab>; <C-Left> <C-Right> <C-Home> <C-End>
  // <C-PgUp> <C-PgDn> <C-F2> <A-F2> in the xterm forms; <A-x> as Esc then x.
  // A malformed script or an unknown name fails the test.
  void Keys(std::string_view script);

  // Reads output until none has come for quietMs; false if that never
  // happened within timeoutMs.
  bool Settle(int quietMs = 60, int timeoutMs = 3000);
  // Reads output until check() holds; false when it still fails at timeoutMs.
  bool WaitFor(const std::function<bool()>& check, int timeoutMs = 3000);
  // Waits until row (1-based) shows text from column col on.
  bool WaitText(int row, int col, std::string_view utf8, int timeoutMs = 3000);

  ScreenCell Cell(int row, int col) const;  // 1-based
  // The characters of a row from column from to column to, as UTF-8.
  std::string Text(int row, int from = 1, int to = 0) const;
  int CursorRow() const;  // 1-based
  int CursorCol() const;
  bool CursorVisible() const { return S.CursorVisible; }
  int CursorShape() const { return S.CursorShape; }  // libvterm's VTERM_PROP_CURSORSHAPE_*
  const std::string& Title() const { return S.Title; }
  // Whether the terminal echoes and edits lines, as a shell leaves it.
  bool LineModes() const;

  // Gives the terminal a new size, as a window resized by the user: the
  // kernel then sends SIGWINCH to the program. Cells that still fit stay.
  void Resize(int rows, int cols);
  // Sends a signal to the program; false when it could not be sent.
  bool Signal(int sig);
  // Waits until the program is stopped (by a signal), or timeoutMs passed.
  bool WaitStopped(int timeoutMs = 3000);
  // Bytes shown by the terminal as if another program wrote them, such as a
  // shell while the program is stopped.
  void ShowForeign(std::string_view bytes);
  // Closes the terminal under the program, as a window or a line that went.
  void HangUp();

  // Waits for the program to end: its exit code, 128 + the signal that
  // killed it, or -1 when it was still running at timeoutMs (it is killed).
  int WaitExit(int timeoutMs = 3000);

  const std::string& Output() const { return S.Output; }  // every byte it wrote
  std::string Stderr() const;
  std::string Stdout() const;  // with StdoutNotTty
  bool HasFile(const std::string& name) const;
  std::string FileContent(const std::string& name) const;
  std::vector<std::string> Files() const;  // names in the directory, sorted
  const std::string& Directory() const { return WorkDir; }

 private:
  bool Pump(int timeoutMs);
  void SendNamed(const ScriptKey& key, std::string_view script);

  PtySession S;
  int ExitStatus = 0;
  int Rows, Cols;
  const char* TermName;
  std::string Root, WorkDir;
};
