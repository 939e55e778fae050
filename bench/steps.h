// One program run on the shared pseudo-terminal session (80 by 25), driven
// one step of keys at a time: each step ends when the output settles.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen_cost.h"
#include "tests/support/pty_session.h"

using BenchClock = std::chrono::steady_clock;

struct SettleTimes {
  int QuietMs;  // a step ends after this long without output
  int FirstMs;  // how long a step waits for its first byte
  int StartMs;  // the same for start-up, which may be slow
  int LimitMs;  // no step lasts longer than this
};

// The paste's settle time at least: peers that take it as keys stop to
// redraw for a tenth of a second and more.
constexpr int PasteQuietMs = 1500;

struct TermPrices;

struct BenchSession {
  PtySession Pty;
  BenchClock::time_point Born;         // just before the program was started
  TermScreen Shown;                    // the screen as the last step left it
  const TermPrices* Prices = nullptr;  // the bound's prices; nullptr to skip the bound
  int64_t PeakKb = 0;                  // the program's own peak memory as last read
};

struct StepResult {
  int64_t Bytes;    // what the program wrote during the step
  int64_t Bound;    // the least it had to write (StepBound); 0 without prices
  double ChangeMs;  // time from start to the last write that changed the screen
  double StepMs;    // from sending to that write; 0 when nothing changed
};

struct RunUsage {
  bool Exited;   // false when the program had to be killed
  int Status;    // wait status
  double CpuMs;  // user plus system time of the whole run
};

// Starts argv[0] (an absolute path) in dir under a clean environment:
// HOME=home, TERM=xterm-256color, LANG=C.UTF-8 and a plain PATH.
bool StartSession(BenchSession& session, const std::vector<std::string>& argv,
                  const std::string& dir, const std::string& home);

// Sends keys (see SendKeys) and reads until the output settles. Keys may
// be empty, for the start-up step.
StepResult RunStep(BenchSession& session, const std::string& keys, int firstMs,
                   const SettleTimes& times);

// Sends text as one paste, between the bracketed-paste marks when the
// program turned that mode on (as a terminal does), and reads until the
// output settles.
StepResult RunPasteStep(BenchSession& session, const std::string& text, const SettleTimes& times);

// Reads the program's peak resident memory (VmHWM) into session.PeakKb,
// keeping the larger figure: the harness's own fork before the program
// started is not counted, as it would be by the reaped child's usage.
void ReadPeakMemory(BenchSession& session);

// Waits for the program to end (killing it if it does not), reaps it and
// frees the emulated terminal.
RunUsage EndSession(BenchSession& session, const SettleTimes& times);

// Sends a key script (tests/support/key_script.h) the way the emulated
// terminal's keyboard would: plain characters as typed, ^X as the control
// character, and <Name> for Enter, Esc, Tab, BS, Up, Down, Left, Right,
// Home, End, PgUp, PgDn, Ins, Del and F1 to F12, optionally with C- (Ctrl)
// or A- (Alt) in front; <A-x> is Alt with the character x. Returns false on
// a malformed script.
bool SendKeys(BenchSession& session, const std::string& keys);

// Follows the scrolling region through what the program wrote, which the
// emulator keeps to itself: CSI top ; bottom r sets it, CSI r and the
// resets clear it.
void FollowRegion(std::string_view out, TermScreen& screen);

// The emulated screen, as text, for looking at a run by eye.
std::string ScreenText(const TermScreen& screen);
