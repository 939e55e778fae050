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

// Instead of a model the terminal cannot hold, the size needed and the
// terminal's own on two centred lines, or the program's line (a question
// waiting for its answer) alone; cut to the terminal, so a terminal of one
// cell shows the first letter. Of the program's line only plain ASCII goes
// out as it is.
void ShowNotice() {
  char text[sizeof Term.Notice];
  const std::string_view line = ScreenNotice();
  int first = static_cast<int>(line.size()), n = first;
  if (first > 0) {
    for (size_t i = 0; i < line.size(); ++i)
      text[i] = line[i] >= ' ' && line[i] < 127 ? line[i] : '?';
  } else {
    first = std::snprintf(text, sizeof text, "Terminal too small: %d x %d needed", MinimumCols(),
                          MinimumRows());
    n = first + std::snprintf(text + first, sizeof text - static_cast<size_t>(first),
                              "This terminal: %d x %d", Term.Cols, Term.Rows);
  }
  if (Term.NoticeShown && Term.NoticeLen == n &&
      std::memcmp(Term.Notice, text, static_cast<size_t>(n)) == 0) {
    return;
  }
  std::memcpy(Term.Notice, text, static_cast<size_t>(n));
  Term.NoticeLen = n;
  Send(TerminfoUnpadded("sgr0"));
  Send(TerminfoUnpadded("clear"));
  const int top = (Term.Rows - 1) / 2;
  for (int part = 0, from = 0; from < n && top + part < Term.Rows; ++part) {
    const int size = part == 0 ? first : n - first;
    const int len = size < Term.Cols ? size : Term.Cols;
    Send(TerminfoParam(TerminfoUnpadded("cup"), top + part, (Term.Cols - len) / 2));
    WriteAll(text + from, static_cast<size_t>(len));
    from += size;
  }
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
