// Acting on signals, in the key wait and never in a handler: ending the
// program, stopping and continuing, and following the terminal's size.
#include <poll.h>

#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/terminal/parts.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminfo.h"

namespace TerminalParts {

namespace {

// A hangup poll reports once the terminal is gone; SIGHUP from kill
// leaves a terminal someone still looks at, to be restored as for SIGTERM.
bool TerminalGone() {
  struct pollfd fd = {Term.OutFd, POLLOUT, 0};
  return poll(&fd, 1, 0) < 0 || (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

[[noreturn]] void Terminate(int sig) {
  if (sig == SIGHUP && TerminalGone()) Term.HungUp = true;
  TerminalStop();
  if (TerminateHandler handler = GetTerminateHandler()) handler(sig, false);
  EndBySignal(sig);
}

// SIGTSTP: the user's modes back and the cursor to the bottom row while
// stopped; on SIGCONT raw modes again and the whole screen repainted.
void Suspend() {
  Sig.Stop = 0;
  TerminalStop();
  if (!Term.HungUp) {
    Send(TerminfoParam(TerminfoUnpadded("cup"), Term.Rows - 1, 0));
  }
  raise(SIGSTOP);
  Sig.Continue = 0;
  TerminalStart();
  Sig.Resize = 1;  // it may have been resized meanwhile
}

// SIGCONT after a stop from elsewhere: whatever ran meanwhile may have
// changed the modes and the screen.
void Resume() {
  Sig.Continue = 0;
  EnterRawModes();
  SendInputModes(true);
  Invalidate();
  Term.NoticeShown = false;
  Sig.Resize = 1;
}

// Takes the terminal's size. Large enough for the layout: the model takes
// it (up to 255 x 255) and the program lays its screen out again; smaller:
// the model keeps its size and the notice stands in for it.
void FollowTerminalSize() {
  Sig.Resize = 0;
  int rows, cols;
  ReadTerminalSize(rows, cols);
  if (rows != Term.Rows || cols != Term.Cols) {
    Term.Rows = rows;
    Term.Cols = cols;
    Invalidate();
    PrepareRestore(rows);
    Term.NoticeShown = false;
  }
  const bool wasSmall = Term.TooSmall;
  Term.TooSmall = rows < MinimumRows() || cols < MinimumCols();
  if (Term.TooSmall) return;
  if (wasSmall) Invalidate();
  const int modelRows = rows < 255 ? rows : 255, modelCols = cols < 255 ? cols : 255;
  if (modelRows == ScreenRows() && modelCols == ScreenCols()) return;
  ScreenResize(modelRows, modelCols);
  Invalidate();
  if (ResizeHandler handler = GetResizeHandler()) handler();
}

}  // namespace

// The pipe is read only when a flag is up: a handler raises its flag before
// it writes its byte, and the program never runs between the two.
void ServiceSignals() {
  if (!Term.Active || !SignalPending()) return;
  DrainWakePipe();
  if (Sig.Terminate != 0) Terminate(Sig.Terminate);
  if (Sig.Stop != 0) Suspend();
  if (Sig.Continue != 0) Resume();
  if (Sig.Resize != 0) FollowTerminalSize();
}

}  // namespace TerminalParts
