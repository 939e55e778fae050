// The benchmark's text, its workloads and each program's keys for them.
#pragma once

#include <string>
#include <vector>

// About 60 KB in about 900 lines ended by CR LF: paragraphs of words in
// lines under 78 characters, separated by empty lines. The same every run.
std::string GenerateText();

// `length` characters of words and blanks, for typing.
std::string GenerateTyping(int length);

enum Workload {
  kStartQuit,
  kPageDown,
  kCursorDown,
  kTyping,
  kEndTop,
  kReformat,
  kWorkloadCount,
};

const char* WorkloadName(Workload workload);

// A program's keys, in the key-script notation of SendKeys.
struct Program {
  std::string name;               // label in the table
  std::vector<std::string> argv;  // argv[0] is found on PATH unless it holds a '/'
  bool links_curses;              // its memory is compared with the bare curses program
  bool edits;                     // false for the bare program, which only starts and quits
  std::string page_down;
  std::string down;
  std::vector<std::string> type_setup;  // unmeasured: reach an empty line and start typing
  std::string leave_typing;             // unmeasured, before quitting after the typing
  std::string end_of_text;
  std::string top_of_text;
  std::vector<std::string> reformat_setup;  // unmeasured
  std::vector<std::string> reformat;        // the measured steps
  std::vector<std::string> quit;            // with the text unchanged
  std::vector<std::string> quit_changed;    // throwing the changes away
  std::string note;                         // how the workloads map to its keys
};

// The peer editors, with their own keys for each workload.
std::vector<Program> PeerPrograms();

Program OurProgram(const std::string& path);
Program BareProgram(const std::string& path);

// The steps of one run: unmeasured set-up, the measured steps, then the
// keys that end the program. For kStartQuit the start-up and the quit are
// what is measured.
struct Script {
  std::vector<std::string> setup;
  std::vector<std::string> measured;
  std::vector<std::string> quit;
};

Script BuildScript(const Program& program, Workload workload);
