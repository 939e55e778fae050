// The benchmark's text, its workloads and each program's keys for them.
#pragma once

#include <string>
#include <vector>

// About 60 KB in about 900 lines ended by CR LF: paragraphs of words in
// lines under 78 characters, separated by empty lines. The same every run.
std::string GenerateText();

// `length` characters of words and blanks, for typing.
std::string GenerateTyping(int length);

// The text as a terminal sends it when it is pasted: xterm turns each line
// end into CR.
std::string AsPasted(const std::string& text);

enum Workload {
  WorkStartQuit,
  WorkPageDown,
  WorkCursorDown,
  WorkTyping,
  WorkEndTop,
  WorkReformat,
  WorkPaste,
  WorkEnter,
  WorkJoin,
  WorkDeleteLine,
  WorkDeleteToEnd,
  WorkWordWrap,
  WorkTypeTop,
  WorkloadCount,
};

const char* WorkloadName(Workload workload);

// A program's keys, as key scripts (tests/support/key_script.h).
struct Program {
  std::string Name;               // label in the table
  std::vector<std::string> Argv;  // Argv[0] is found on PATH unless it holds a '/'
  bool LinksCurses;               // its memory is compared with the bare curses program
  bool Edits;                     // false for the bare program, which only starts and quits
  std::string PageDown;
  std::string Down;
  std::vector<std::string> TypeSetup;  // unmeasured: reach an empty line and start typing
  std::string LeaveTyping;             // unmeasured, before quitting after the typing
  std::string EndOfText;
  std::string TopOfText;
  std::vector<std::string> ReformatSetup;  // unmeasured
  std::vector<std::string> Reformat;       // the measured steps
  std::vector<std::string> Quit;           // with the text unchanged
  std::vector<std::string> QuitChanged;    // throwing the changes away
  std::string Note;                        // how the workloads map to its keys
  // Editing inside a full window.
  std::vector<std::string> WrapArgs;    // after Argv[0] where typing wraps: hard wrap at 78
  std::vector<std::string> WrapSetup;   // unmeasured, first, where typing wraps
  std::vector<std::string> CutEndArgs;  // after Argv[0] for deleting to the end of lines
  std::string StartInsert;              // unmeasured, before typing keys (vim's i)
  std::string Home = "<Home>";
  std::string Enter = "<Enter>";
  std::string Backspace = "<BS>";
  std::string DeleteLine;
  std::string DeleteToEnd;
  std::string WrapWord = " strategy";  // typed at the margin, wraps
  int WrapBack = 9;                    // Backspaces that take it and its new line away again
};

// The peer editors, with their own keys for each workload.
std::vector<Program> PeerPrograms();

Program OurProgram(const std::string& path);
Program BareProgram(const std::string& path);

// The steps of one run: unmeasured set-up, the measured steps, then the
// keys that end the program. For WorkStartQuit the start-up and the quit are
// what is measured.
struct Script {
  std::vector<std::string> Args;  // after Argv[0]
  std::vector<std::string> Setup;
  std::vector<std::string> Measured;
  std::string Between;     // unmeasured after each measured step: back to where the next starts
  std::string Paste;       // measured after those: one paste of this text; "" for none
  bool EmptyFile = false;  // the run starts on an empty Input.dat instead of the text
  std::vector<std::string> Quit;
};

Script BuildScript(const Program& program, Workload workload);
