// Flushing the model: one present of the screen model per flush, written in
// one go, or in its place the notice of a terminal too small for the layout.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/screen/screen.h"
#include "platform/terminal/parts.h"
#include "platform/terminal/terminfo.h"

namespace TerminalParts {

namespace {

// Instead of a model the terminal cannot hold, one centred line; cut to the
// terminal's width, so a terminal of one cell shows its first letter.
void ShowNotice() {
  if (Term.NoticeShown) return;
  char text[64];
  const int n = std::snprintf(text, sizeof text, "Terminal too small: %d x %d needed",
                              MinimumCols(), MinimumRows());
  const int len = n < Term.Cols ? n : Term.Cols;
  Send(TerminfoUnpadded("sgr0"));
  Send(TerminfoUnpadded("clear"));
  Send(TerminfoParam(TerminfoUnpadded("cup"), (Term.Rows - 1) / 2, (Term.Cols - len) / 2));
  WriteAll(text, static_cast<size_t>(len));
  Send(TerminfoUnpadded("civis"));
  Invalidate();
  Term.NoticeShown = true;
}

}  // namespace

void WriteAll(const char* s, size_t n) {
  while (n > 0) {
    ssize_t w = write(Term.OutFd, s, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EPIPE) HangUp();  // nobody reads the output any more
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

void Send(const char* s) {
  if (s != nullptr) WriteAll(s, std::strlen(s));
}

void DrainOut(PresentOut& out) {
  if (!Term.HungUp) WriteAll(out.Data, out.Len);
  out.Len = 0;
}

// Skipped when nothing changed since the last flush: the check for a
// waiting key flushes too, and may run often.
void Flush() {
  if (!Term.Active || Term.HungUp) return;
  if (Term.TooSmall) {
    ShowNotice();
    return;
  }
  if (!Term.Repaint && ScreenGeneration() == Term.Presented) return;
  ScrollEvent events[16];
  const size_t n = TakeScrollEvents(events, 16);
  if (n > 16) PresentInvalidate(Term.Shown);
  const PresentFrame frame = {ScreenCells(), ScreenRows(),     ScreenCols(), CursorRow(),
                              CursorCol(),   GetCursorShape(), events,       n > 16 ? 0 : n};
  Present(Term.Shown, frame, Term.Buffer);
  DrainOut(Term.Buffer);
  Term.Presented = ScreenGeneration();
  Term.Repaint = false;
}

}  // namespace TerminalParts
