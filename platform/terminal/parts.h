// What the files of the real terminal give each other: its state, the flags
// the signal handlers raise, and the steps one file takes for another.
// Nothing outside them includes it.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/keyboard/keyboard.h"
#include "platform/present/present.h"

namespace TerminalParts {

struct TerminalState {
  bool Started;  // set up once; later starts only take the terminal back
  bool Active;
  bool Utf8;
  int OutFd;       // the terminal's output (a copy of standard output)
  int Rows, Cols;  // the terminal's size
  PresentState Shown;
  char Out[32768];  // one flush's bytes
  PresentOut Buffer;
  bool Repaint;        // flush even if the model is unchanged
  uint32_t Presented;  // the model's generation at the last flush
  // Key input.
  uint8_t In[256];  // bytes read from the terminal, not yet decoded
  size_t InLen, InPos;
  uint8_t Pending[32];
  size_t PendingCount;
  bool HasQueued;
  KeyCode Queued;
  bool InPaste;      // KeyPaste was handed out and the paste's text is still coming
  bool HungUp;       // the terminal is gone, or SIGHUP came: never write to it
  bool TooSmall;     // smaller than the layout needs: the notice is shown
  bool NoticeShown;  // and is on the terminal now
  char Notice[96];   // the notice's lines as last shown, one after the other
  int NoticeLen;     // their length
  KeyCode Held[4];   // keys typed meanwhile, being judged or read out
  size_t HeldCount;  // how many
  size_t HeldRead;   // of those taken, how many were read
  bool HeldTaken;    // the held keys are read in order before any other
  // The user's modes, and what a fatal signal handler sends to restore the
  // terminal.
  struct termios SavedModes;
  bool HaveSavedModes;
  char Restore[256];
  size_t RestoreLen;
  // What turns the terminal's input modes (terminal/modes.cpp) on and off.
  char ModesOn[32], ModesOff[32];
};
extern TerminalState Term;

// Set by the signal handlers, acted on by the key wait. Each handler also
// writes a byte to the wake pipe, so a wait that began just before the
// signal still returns.
struct SignalFlags {
  volatile sig_atomic_t Terminate;  // the first terminating signal; 0 for none
  volatile sig_atomic_t Stop;       // SIGTSTP
  volatile sig_atomic_t Continue;   // SIGCONT
  volatile sig_atomic_t Resize;     // SIGWINCH, or a size check due
};
extern SignalFlags Sig;

// ---- Start and stop (terminal.cpp).

// Raw modes: every byte as typed, no echo, output sent as it is.
void EnterRawModes();

// The terminal's size from the kernel, else from its description.
void ReadTerminalSize(int& rows, int& cols);

// Whatever the terminal shows is unknown from now: the next flush repaints.
void Invalidate();

// Makes what a crash writes to the terminal of this many rows.
void PrepareRestore(int rows);

// ---- Input modes (terminal/modes.cpp).

// Picks the modes asked of a terminal of type name, from its description
// (loaded) and its family: bracketed paste and meta-sends-escape.
void ChooseInputModes(const char* name);

// Sends what turns them on, or off; nothing after a hangup.
void SendInputModes(bool on);

// ---- Output (terminal/output.cpp).

void WriteAll(const char* s, size_t n);
void Send(const char* s);  // nothing for nullptr

// Writes out the buffer unless the terminal is gone, and empties it.
void DrainOut(PresentOut& out);

// Shows the screen model, or the notice of a terminal too small for it.
void Flush();
// The clipboard back end: the text base64-encoded into the description's
// Ms string (terminal_clipboard.cpp); false where it has none.
bool Clipboard(std::string_view text);

// ---- Catching signals (terminal/signals.cpp).

// Makes the pipe the handlers wake the key wait by; false when it cannot.
bool OpenWakePipe();
int WakeFd();  // its end to wait on

// Installs the handlers of every signal the terminal acts on.
void CatchSignals();

bool SignalPending();

// Empties the wake pipe.
void DrainWakePipe();

// Ends the process as the signal does by default.
[[noreturn]] void ReRaise(int sig);
// The same without a core file.
[[noreturn]] void EndBySignal(int sig);

// ---- Acting on signals (terminal/suspend.cpp).

// Acts on the signals that came since the last call: ending, stopping and
// continuing, and following the terminal's size.
void ServiceSignals();

// ---- Keys (terminal/input.cpp).

extern const KeyBackend TerminalKeys;

// The terminal has gone: never written to again, and the program ends as on
// SIGHUP.
void HangUp();

}  // namespace TerminalParts
