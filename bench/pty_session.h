// One program run in a pseudo-terminal of 80 by 25 whose output feeds an
// emulated terminal, driven one step of keys at a time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "screen_cost.h"

struct VTerm;
struct VTermScreen;

using BenchClock = std::chrono::steady_clock;

struct SettleTimes {
  int quiet_ms;  // a step ends after this long without output
  int first_ms;  // how long a step waits for its first byte
  int start_ms;  // the same for start-up, which may be slow
  int limit_ms;  // no step lasts longer than this
};

struct Session {
  pid_t pid;                    // the program, -1 once reaped
  int master;                   // our side of the pseudo-terminal
  VTerm* vt;                    // the emulated terminal
  VTermScreen* vts;             // its screen
  bool damaged;                 // the screen changed since this was cleared
  bool hung_up;                 // the program closed the terminal
  BenchClock::time_point born;  // just before the program was started
  Screen shown;                 // the screen as the last step left it
};

struct StepResult {
  int64_t bytes;     // what the program wrote during the step
  int64_t bound;     // the least it had to write (StepBound)
  double change_ms;  // time from start to the last write that changed the screen
};

struct RunUsage {
  bool exited;         // false when the program had to be killed
  int status;          // wait status
  double cpu_ms;       // user plus system time of the whole run
  int64_t max_rss_kb;  // peak resident memory
};

// Starts argv[0] (an absolute path) in `dir` under a clean environment:
// HOME=`home`, TERM=xterm-256color, LANG=C.UTF-8 and a plain PATH.
bool StartSession(Session& session, const std::vector<std::string>& argv, const std::string& dir,
                  const std::string& home);

// Sends `keys` (see SendKeys) and reads until the output settles. Keys may
// be empty, for the start-up step.
StepResult RunStep(Session& session, const std::string& keys, int first_ms,
                   const SettleTimes& times);

// Waits for the program to end (killing it if it does not), reaps it and
// frees the emulated terminal.
RunUsage EndSession(Session& session, const SettleTimes& times);

// Sends a key script to the program the way the terminal's keyboard would:
// plain characters as typed, ^X for a control character, and <Name> for
// Enter, Esc, Tab, BS, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins,
// Del and F1 to F12, optionally prefixed C- (Ctrl), M- (Alt) or S- (Shift);
// <M-x> is Alt with the character x. Returns false on a malformed script.
bool SendKeys(Session& session, const std::string& keys);

// The emulated screen, as text, for looking at a run by eye.
std::string ScreenText(const Screen& screen);
