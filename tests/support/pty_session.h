// A program in a pseudo-terminal whose output feeds libvterm as its
// terminal: the one session under the screen tests and the terminal
// benchmark. Each adds its own way of sending keys and reading the screen.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

struct PtyLaunch {
  std::vector<std::string> Argv;  // Argv[0] is the program's absolute path
  std::vector<std::string> Env;   // the program's whole environment
  std::string Dir;                // its current directory
  int Rows, Cols;
  std::string StdinPath;   // opened for reading as standard input; "": the terminal
  std::string StdoutPath;  // created for standard output; "": the terminal
  std::string StderrPath;  // created for standard error; "": the terminal
  bool AltScreen;          // the terminal keeps an alternate screen
};

struct PtySession {
  pid_t Pid = -1;       // the program
  bool Reaped = false;  // its end has been waited for
  int Master = -1;      // our side of the terminal, non-blocking; -1 once closed
  bool HungUp = false;  // the program's side has closed: nothing more comes
  VTerm* Vt = nullptr;  // the emulated terminal
  VTermScreen* Screen = nullptr;
  bool Damaged = false;       // the screen changed since this was cleared
  bool CursorVisible = true;  // as the program last set them
  int CursorShape = 1;        // libvterm's VTERM_PROP_CURSORSHAPE_*
  std::string Title;
  int64_t BytesRead = 0;    // everything the program wrote
  bool KeepOutput = false;  // whether Output collects it
  std::string Output;
  bool Feeding = false;  // the terminal is taking output in
};

// Starts the program on a new terminal of the launch's size. False (and no
// program) when the pseudo-terminal could not be made. The session must
// not move while it runs: the terminal's callbacks hold its address.
bool PtyStart(PtySession& s, const PtyLaunch& launch);

// Waits up to ms milliseconds for output (or the hang-up) to be readable.
bool PtyWaitReadable(const PtySession& s, int ms);

// Reads what the program has written once and feeds it to the terminal:
// the byte count, 0 when nothing was waiting, -1 once the program's side
// has closed.
int64_t PtyRead(PtySession& s);

// Writes all of bytes to the program, reading its output whenever the
// terminal is full; false when the terminal is closed or the write failed
// (or would wait, for the terminal's own answers to the program).
bool PtyWrite(PtySession& s, std::string_view bytes);

// Closes our side of the terminal, as a window that went away.
void PtyHangUp(PtySession& s);

// Kills the program unless it was reaped, closes the terminal, frees it.
void PtyEnd(PtySession& s);
