// The presenter: everything curses. Starts curses on the user's terminal
// without its alternate screen, shows the screen model on every flush (only
// the cells that changed, with the terminal's own scrolling where the model
// scrolled), maps PC attributes to terminal colours, and reads keys through
// the decoder in keydecode.cpp. Signals only raise flags; the key wait acts
// on them: ending, stopping and continuing, and following the terminal's
// size.
#include "platform/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/keydecode.h"
#include "platform/screen.h"

namespace {

// PC colour numbers 0-7 as curses colours (PC 1 is blue, ANSI 1 red).
constexpr short PcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Terminal cursor styles (the Ss parameter) for the PC cursor shapes.
constexpr int StyleSteadyBlock = 2, StyleSteadyUnderline = 4, StyleSteadyBar = 6;

constexpr int MaxCells = 255 * 255;
constexpr uint32_t Stale = 0xFFFFFFFF;  // a shadow cell that must be drawn again

constexpr short PairUntried = 0, PairFailed = -1;

struct TerminalState {
  bool Active;
  bool Utf8;
  bool Colour;              // the terminal has at least 8 colours
  bool Colours16;           // and bright colours of its own
  bool Blink;               // it can blink
  const char* CursorStyle;  // Ss, or nullptr
  const char* CursorReset;  // Se, or nullptr
  bool StyleSent;
  int LastShape;  // the CursorShape shown, -1 before the first flush
  int OutFd;      // curses writes here (a copy of standard output)
  SCREEN* Screen;
  short Pairs[16][8];  // colour pair of each PC foreground and background
  short NextPair;
  uint32_t Shadow[MaxCells];  // what the curses screen holds, as Ch | Attrib << 8
  int ShadowCols;
  // Key input.
  uint8_t In[256];  // bytes read from the terminal, not yet decoded
  size_t InLen, InPos;
  uint8_t Pending[32];
  size_t PendingCount;
  bool HasQueued;
  KeyCode Queued;
  bool HungUp;       // the terminal is gone, or SIGHUP came: never write to it
  bool TooSmall;     // smaller than the layout needs: the notice is shown
  bool NoticeShown;  // and is on the terminal now
  // Restores the terminal from a fatal signal handler.
  struct termios SavedModes;
  bool HaveSavedModes;
  char Restore[256];
  size_t RestoreLen;
};
TerminalState Term;

// Set by the signal handlers, acted on by the key wait. Each handler also
// writes a byte to the wake pipe, so a wait that began just before the
// signal still returns.
struct SignalFlags {
  volatile sig_atomic_t Terminate;  // SIGHUP, SIGTERM, SIGINT or SIGQUIT; 0 for none
  volatile sig_atomic_t Stop;       // SIGTSTP
  volatile sig_atomic_t Continue;   // SIGCONT
  volatile sig_atomic_t Resize;     // SIGWINCH, or a size check due
};
SignalFlags Sig;
int WakePipe[2] = {-1, -1};

void Fail(const char* what, const char* term) {
  if (term != nullptr) {
    std::fprintf(stderr, "%s: %s '%s'\n", program_invocation_short_name, what, term);
  } else {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
  }
}

// Writes a terminal string straight to the terminal. Callers send it only
// where curses' own output buffer is empty (after a refresh), to keep order.
void Send(const char* s) {
  if (s == nullptr) return;
  size_t n = std::strlen(s);
  while (n > 0) {
    ssize_t w = write(Term.OutFd, s, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

const char* Capability(const char* name) {
  const char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

// ---- Checks made before curses starts, so a refusal leaves the screen alone.

bool CheckEnvironment() {
  if (!isatty(STDIN_FILENO)) {
    Fail("standard input is not a terminal", nullptr);
    return false;
  }
  if (!isatty(STDOUT_FILENO)) {
    Fail("standard output is not a terminal", nullptr);
    return false;
  }
  const char* name = std::getenv("TERM");
  if (name == nullptr || name[0] == 0) {
    Fail("TERM is not set", nullptr);
    return false;
  }
  int err = 0;
  if (setupterm(name, STDOUT_FILENO, &err) != OK) {
    Fail("unknown terminal type", name);
    return false;
  }
  const bool addressable = Capability("cup") != nullptr;
  del_curterm(cur_term);
  if (!addressable) {
    Fail("cannot move the cursor on terminal type", name);
    return false;
  }
  return true;
}

// ---- Attributes and glyphs.

// The colour pair for a PC foreground (0-15 on 16-colour terminals, else 0-7)
// and background, made on first use. PairFailed when the terminal refused it.
short PairFor(int fg, int bg) {
  short& p = Term.Pairs[fg][bg];
  if (p != PairUntried) return p;
  short fgc = static_cast<short>(PcToCurses[fg & 7] + (fg & 8));
  if (Term.NextPair < COLOR_PAIRS && init_pair(Term.NextPair, fgc, PcToCurses[bg]) == OK) {
    p = Term.NextPair++;
  } else {
    p = PairFailed;
  }
  return p;
}

// Curses attributes for a PC attribute on a colour terminal. A pair the
// terminal refused falls back to light grey on black, in reverse video where
// the background was coloured, and never to black on black.
void ColourAttr(Attr a, attr_t& attrs, short& pair) {
  int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  attrs = A_NORMAL;
  if (!Term.Colours16 && (fg & 8) != 0) {
    attrs |= A_BOLD;
    fg &= 7;
  }
  if ((a & 0x80) != 0 && Term.Blink) attrs |= A_BLINK;
  pair = PairFor(fg, bg);
  if (pair != PairFailed) return;
  if (bg != 0) attrs |= A_REVERSE;
  if ((a & 0x08) != 0) attrs |= A_BOLD;
  pair = PairFor(7, 0);
  if (pair == PairFailed) pair = 0;
}

// A monochrome terminal shows what a PC monochrome screen would: a light
// background as reverse video, a bright foreground as bold, foreground 1 on
// black as underline.
void MonoAttr(Attr a, attr_t& attrs) {
  attrs = A_NORMAL;
  if ((a & 0x70) != 0) attrs |= A_REVERSE;
  if ((a & 0x08) != 0) attrs |= A_BOLD;
  if ((a & 0x77) == 0x01) attrs |= A_UNDERLINE;
  if ((a & 0x80) != 0 && Term.Blink) attrs |= A_BLINK;
}

// Line drawing for terminals without UTF-8: the curses line-drawing
// characters, double and mixed lines drawn single.
const cchar_t* LineDrawing(uint8_t b) {
  switch (b) {
    case 0xB3:
    case 0xBA:
      return WACS_VLINE;
    case 0xC4:
    case 0xCD:
      return WACS_HLINE;
    case 0xB4:
    case 0xB5:
    case 0xB6:
    case 0xB9:
      return WACS_RTEE;
    case 0xC3:
    case 0xC6:
    case 0xC7:
    case 0xCC:
      return WACS_LTEE;
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0:
      return WACS_BTEE;
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2:
      return WACS_TTEE;
    case 0xC5:
    case 0xCE:
    case 0xD7:
    case 0xD8:
      return WACS_PLUS;
    case 0xB7:
    case 0xB8:
    case 0xBB:
    case 0xBF:
      return WACS_URCORNER;
    case 0xBC:
    case 0xBD:
    case 0xBE:
    case 0xD9:
      return WACS_LRCORNER;
    case 0xC0:
    case 0xC8:
    case 0xD3:
    case 0xD4:
      return WACS_LLCORNER;
    case 0xC9:
    case 0xD5:
    case 0xD6:
    case 0xDA:
      return WACS_ULCORNER;
    case 0xB0:
    case 0xB1:
    case 0xB2:
      return WACS_CKBOARD;
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xDE:
    case 0xDF:
      return WACS_BLOCK;
    case 0x18:
    case 0x1E:
      return WACS_UARROW;
    case 0x19:
    case 0x1F:
      return WACS_DARROW;
    case 0x1A:
    case 0x10:
      return WACS_RARROW;
    case 0x1B:
    case 0x11:
      return WACS_LARROW;
    case 0x04:
      return WACS_DIAMOND;
    case 0xF8:
      return WACS_DEGREE;
    case 0xF1:
      return WACS_PLMINUS;
    default:
      return nullptr;
  }
}

void DrawCell(int row, int col, Cell c) {
  attr_t attrs;
  short pair = 0;
  bool blank = false;
  if (Term.Colour) {
    ColourAttr(c.Attrib, attrs, pair);
  } else {
    MonoAttr(c.Attrib, attrs);
    blank = (c.Attrib & 0x77) == 0;  // black on black shows nothing
  }
  wchar_t glyph[2] = {L' ', 0};
  cchar_t cc;
  if (!blank && !Term.Utf8) {
    if (const cchar_t* line = LineDrawing(c.Ch)) {
      attr_t lineAttrs;
      short linePair;
      wchar_t lineGlyph[CCHARW_MAX + 1];
      getcchar(line, lineGlyph, &lineAttrs, &linePair, nullptr);
      setcchar(&cc, lineGlyph, lineAttrs | attrs, pair, nullptr);
      mvwadd_wchnstr(stdscr, row, col, &cc, 1);
      return;
    }
    glyph[0] = static_cast<wchar_t>(Cp437ToAscii(c.Ch));
  } else if (!blank) {
    wchar_t u = static_cast<wchar_t>(Cp437ToUnicode(c.Ch));
    glyph[0] = wcwidth(u) == 1 ? u : static_cast<wchar_t>(Cp437ToAscii(c.Ch));
  }
  setcchar(&cc, glyph, attrs, pair, nullptr);
  mvwadd_wchnstr(stdscr, row, col, &cc, 1);
}

// ---- Flushing the model.

void InvalidateShadow() {
  for (uint32_t& s : Term.Shadow) s = Stale;
}

// Moves the rows of the shadow the way a scroll of rows top..bottom (0-based)
// by n moved the curses screen; the rows scrolled in must be drawn again.
//
//   n = 2, up:   top   [a]      [c]
//                      [b]  ->  [d]
//                      [c]      [stale]
//                bottom[d]      [stale]
void ScrollShadow(int top, int bottom, int n) {
  const int width = Term.ShadowCols;
  const int height = bottom - top + 1;
  uint32_t* base = Term.Shadow + top * width;
  const size_t moved = static_cast<size_t>((height - std::abs(n)) * width);
  if (n > 0) {
    std::memmove(base, base + n * width, moved * sizeof(uint32_t));
    for (size_t i = moved; i < static_cast<size_t>(height * width); i++) base[i] = Stale;
  } else {
    std::memmove(base - n * width, base, moved * sizeof(uint32_t));
    for (int i = 0; i < -n * width; i++) base[i] = Stale;
  }
}

// Lets the terminal scroll where the model scrolled a band of whole rows;
// anything narrower is left to the cell diff.
void ApplyScrolls(int rows, int cols) {
  ScrollEvent events[16];
  size_t n = TakeScrollEvents(events, 16);
  if (n > 16) {
    InvalidateShadow();
    return;
  }
  for (size_t i = 0; i < n; i++) {
    const ScrollEvent& e = events[i];
    const int top = e.Top - 1, bottom = e.Bottom - 1;
    if (e.Left != 1 || e.Right != ScreenCols() || ScreenCols() != cols || bottom >= rows ||
        e.Rows == 0) {
      continue;
    }
    if (std::abs(e.Rows) > bottom - top) {
      for (int r = top; r <= bottom; r++) {
        for (int c = 0; c < cols; c++) Term.Shadow[r * Term.ShadowCols + c] = Stale;
      }
      continue;
    }
    wsetscrreg(stdscr, top, bottom);
    scrollok(stdscr, TRUE);
    wscrl(stdscr, e.Rows);
    scrollok(stdscr, FALSE);
    wsetscrreg(stdscr, 0, rows - 1);
    ScrollShadow(top, bottom, e.Rows);
  }
}

// Shows or hides the cursor for the model's shape. Returns the cursor
// style to send once curses has flushed, or -1 for none.
int ShowCursor() {
  const int shape = static_cast<int>(GetCursorShape());
  int style = -1;
  if (shape != Term.LastShape) {
    if (shape == static_cast<int>(CursorShape::Hidden)) {
      curs_set(0);
    } else if (Term.CursorStyle != nullptr) {
      curs_set(1);
      style = shape == static_cast<int>(CursorShape::Normal)   ? StyleSteadyUnderline
              : shape == static_cast<int>(CursorShape::Insert) ? StyleSteadyBar
                                                               : StyleSteadyBlock;
    } else {
      curs_set(shape == static_cast<int>(CursorShape::Normal) ? 1 : 2);
    }
    Term.LastShape = shape;
  }
  int rows, cols;
  getmaxyx(stdscr, rows, cols);
  int r = CursorRow() - 1, c = CursorCol() - 1;
  wmove(stdscr, r < rows ? r : rows - 1, c < cols ? c : cols - 1);
  return style;
}

// Instead of a model the terminal cannot hold, one centred line; cut to the
// terminal's width, so a terminal of one cell shows its first letter.
void ShowNotice() {
  if (Term.NoticeShown) return;
  char text[64];
  const int n = std::snprintf(text, sizeof text, "Terminal too small: %d x %d needed",
                              MinimumCols(), MinimumRows());
  int rows, cols;
  getmaxyx(stdscr, rows, cols);
  const int len = n < cols ? n : cols;
  werase(stdscr);
  mvwaddnstr(stdscr, (rows - 1) / 2, (cols - len) / 2, text, len);
  curs_set(0);
  Term.LastShape = -1;
  wrefresh(stdscr);
  InvalidateShadow();
  Term.NoticeShown = true;
}

void Flush() {
  if (!Term.Active || Term.HungUp) return;
  if (Term.TooSmall) {
    ShowNotice();
    return;
  }
  int rows, cols;
  getmaxyx(stdscr, rows, cols);
  if (rows > ScreenRows()) rows = ScreenRows();
  if (cols > ScreenCols()) cols = ScreenCols();
  ApplyScrolls(rows, cols);
  const Cell* cells = ScreenCells();
  const int width = ScreenCols();
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < cols; c++) {
      const Cell cell = cells[r * width + c];
      const uint32_t v = cell.Ch | static_cast<uint32_t>(cell.Attrib) << 8;
      uint32_t& s = Term.Shadow[r * Term.ShadowCols + c];
      if (s == v) continue;
      DrawCell(r, c, cell);
      s = v;
    }
  }
  const int style = ShowCursor();
  wrefresh(stdscr);
  if (style >= 0) {
    Send(tiparm(Term.CursorStyle, style));
    Term.StyleSent = true;
  }
}

// ---- Signals and the terminal's size.

void WakeUp() {
  const int saved = errno;
  const char b = 0;
  ssize_t ignored = write(WakePipe[1], &b, 1);
  (void)ignored;
  errno = saved;
}

void OnTerminateSignal(int sig) {
  if (Sig.Terminate == 0) Sig.Terminate = sig;
  WakeUp();
}
void OnStopSignal(int) {
  Sig.Stop = 1;
  WakeUp();
}
void OnContinueSignal(int) {
  Sig.Continue = 1;
  WakeUp();
}
void OnResizeSignal(int) {
  Sig.Resize = 1;
  WakeUp();
}

bool SignalPending() {
  return Sig.Terminate != 0 || Sig.Stop != 0 || Sig.Continue != 0 || Sig.Resize != 0;
}

void DrainWakePipe() {
  char junk[64];
  while (read(WakePipe[0], junk, sizeof junk) > 0) {
  }
}

// Without SA_RESTART, so that a signal ends a blocking wait. A signal the
// program was started with ignored (nohup, a background job) stays ignored.
void Catch(int sig, void (*handler)(int)) {
  struct sigaction old = {};
  if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN && sig != SIGWINCH &&
      sig != SIGCONT) {
    return;
  }
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(sig, &sa, nullptr);
}

// Ends the process as the signal does by default, so that whoever waits for
// it sees which signal it was. No core file: it would hold the text.
[[noreturn]] void EndBySignal(int sig) {
  const struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

[[noreturn]] void Terminate(int sig) {
  if (sig == SIGHUP) Term.HungUp = true;
  TerminalStop();
  if (TerminateHandler handler = GetTerminateHandler()) handler(sig);
  EndBySignal(sig);
}

// SIGTSTP: the user's modes back and the cursor to the bottom row while
// stopped; on SIGCONT raw modes again and the whole screen repainted.
void Suspend() {
  Sig.Stop = 0;
  TerminalStop();
  if (!Term.HungUp) {
    if (const char* cup = Capability("cup")) Send(tiparm(cup, LINES - 1, 0));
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
  reset_prog_mode();
  clearok(curscr, TRUE);
  InvalidateShadow();
  Term.LastShape = -1;
  Term.NoticeShown = false;
  Sig.Resize = 1;
}

void PrepareRestore(int rows);

// Takes the terminal's size. Large enough for the layout: the model takes
// it (up to 255 x 255) and the program lays its screen out again; smaller:
// the model keeps its size and the notice stands in for it.
void FollowTerminalSize() {
  Sig.Resize = 0;
  int rows, cols;
  getmaxyx(stdscr, rows, cols);
  struct winsize ws = {};
  if (ioctl(Term.OutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != rows || ws.ws_col != cols)) {
    rows = ws.ws_row;
    cols = ws.ws_col;
    resize_term(rows, cols);
    clearok(curscr, TRUE);
    InvalidateShadow();
    PrepareRestore(rows);
    Term.NoticeShown = false;
  }
  const bool wasSmall = Term.TooSmall;
  Term.TooSmall = rows < MinimumRows() || cols < MinimumCols();
  if (Term.TooSmall) return;
  if (wasSmall) {
    clearok(curscr, TRUE);
    InvalidateShadow();
  }
  const int modelRows = rows < 255 ? rows : 255, modelCols = cols < 255 ? cols : 255;
  if (modelRows == ScreenRows() && modelCols == ScreenCols()) return;
  ScreenResize(modelRows, modelCols);
  Term.ShadowCols = ScreenCols();
  InvalidateShadow();
  if (ResizeHandler handler = GetResizeHandler()) handler();
}

// Acts on the signals that came since the last call.
void ServiceSignals() {
  if (!Term.Active) return;
  DrainWakePipe();
  if (Sig.Terminate != 0) Terminate(Sig.Terminate);
  if (Sig.Stop != 0) Suspend();
  if (Sig.Continue != 0) Resume();
  if (Sig.Resize != 0) FollowTerminalSize();
}

// ---- Keys.

constexpr int ReadTimedOut = -1, ReadWoken = -2;

int MsSince(const struct timespec& start) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 +
                          (now.tv_nsec - start.tv_nsec) / 1000000);
}

// The terminal has gone: the program ends as on SIGHUP.
void HangUp() {
  Term.HungUp = true;
  if (Sig.Terminate == 0) Sig.Terminate = SIGHUP;
}

// One byte of input; timeoutMs < 0 blocks. ReadTimedOut when none came in
// time; ReadWoken when, with wakeable, a signal came first, or the terminal
// is gone.
int ReadByte(int timeoutMs, bool wakeable) {
  if (Term.InPos < Term.InLen) return Term.In[Term.InPos++];
  if (Term.HungUp) return ReadWoken;
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (wakeable && SignalPending()) return ReadWoken;
    int wait = timeoutMs;
    if (timeoutMs > 0) {
      wait = timeoutMs - MsSince(start);
      if (wait < 0) wait = 0;
    }
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
    const int n = poll(fds, wakeable ? 2 : 1, wait);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return ReadTimedOut;
    if (n < 0) {
      HangUp();
      return ReadWoken;
    }
    if (wakeable && fds[1].revents != 0) return ReadWoken;
    const ssize_t got = read(STDIN_FILENO, Term.In, sizeof Term.In);
    if (got > 0) {
      Term.InLen = static_cast<size_t>(got);
      Term.InPos = 1;
      return Term.In[0];
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    HangUp();  // end of input, or EIO from a terminal that closed
    return ReadWoken;
  }
}

// Decodes the next key into the queue, reading input as needed: the first
// byte waits firstTimeoutMs (< 0: for ever), the rest of a sequence at most
// the escape delay. False when no key came in time.
bool FillKey(int firstTimeoutMs) {
  while (!Term.HasQueued) {
    if (Term.PendingCount == 0) {
      int c = ReadByte(firstTimeoutMs, true);
      if (c < 0) return false;
      Term.Pending[Term.PendingCount++] = static_cast<uint8_t>(c);
    }
    KeyDecoded d = KeyDecode(Term.Pending, Term.PendingCount, false);
    while (d.Used == 0) {
      int c = Term.PendingCount < sizeof Term.Pending ? ReadByte(EscDelayMs, false) : ReadTimedOut;
      if (c < 0) {
        d = KeyDecode(Term.Pending, Term.PendingCount, true);
        break;
      }
      Term.Pending[Term.PendingCount++] = static_cast<uint8_t>(c);
      d = KeyDecode(Term.Pending, Term.PendingCount, false);
    }
    Term.PendingCount -= d.Used;
    std::memmove(Term.Pending, Term.Pending + d.Used, Term.PendingCount);
    if (d.HasKey) {
      Term.Queued = d.Key;
      Term.HasQueued = true;
    }
  }
  return true;
}

// Keys typed while the notice is shown are dropped.
bool BackendKeyWaiting() {
  ServiceSignals();
  Flush();
  while (FillKey(0)) {
    if (!Term.TooSmall) return true;
    Term.HasQueued = false;
  }
  return false;
}

KeyCode BackendWaitKey() {
  for (;;) {
    ServiceSignals();
    Flush();
    if (!FillKey(-1)) continue;
    Term.HasQueued = false;
    if (!Term.TooSmall) return Term.Queued;
  }
}

void BackendDelay(unsigned milliseconds) {
  Flush();
  napms(static_cast<int>(milliseconds));
}

constexpr KeyBackend TerminalKeys = {BackendKeyWaiting, BackendWaitKey, Flush, BackendDelay};

// ---- Leaving the terminal as it was.

void AppendRestore(const char* s) {
  if (s == nullptr) return;
  size_t n = std::strlen(s);
  if (Term.RestoreLen + n > sizeof Term.Restore) return;
  std::memcpy(Term.Restore + Term.RestoreLen, s, n);
  Term.RestoreLen += n;
}

// What a crash writes to the terminal: normal attributes, the whole screen
// as scrolling region, a normal cursor at the bottom left. Nothing scrolls:
// the last screen stays.
void PrepareRestore(int rows) {
  Term.RestoreLen = 0;
  AppendRestore(Capability("sgr0"));
  if (const char* csr = Capability("csr")) AppendRestore(tiparm(csr, 0, rows - 1));
  AppendRestore(Capability("cnorm"));
  AppendRestore(Term.CursorReset);
  if (const char* cup = Capability("cup")) AppendRestore(tiparm(cup, rows - 1, 0));
}

constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int TerminatingSignals[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

void OnFatalSignal(int sig) {
  if (Term.Active && !Term.HungUp) {
    ssize_t ignored = write(Term.OutFd, Term.Restore, Term.RestoreLen);
    (void)ignored;
    if (Term.HaveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &Term.SavedModes);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void AtExit() {
  TerminalStop();
}

// Keeps curses off the alternate screen. newterm has already queued the
// switch to it in curses' own output buffer: that buffer is flushed to
// /dev/null instead of the terminal, and the next refresh starts from a
// cleared screen. endwin would send the switch back, so TerminalStop
// restores the terminal without it.
void AvoidAlternateScreen(int rows) {
  int keep = dup(Term.OutFd);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (keep >= 0 && null >= 0) {
    dup2(null, Term.OutFd);
    doupdate();
    dup2(keep, Term.OutFd);
  }
  if (keep >= 0) close(keep);
  if (null >= 0) close(null);
  clearok(curscr, TRUE);
  if (const char* csr = Capability("csr")) Send(tiparm(csr, 0, rows - 1));
}

void StartColours() {
  Term.Colour = has_colors() && start_color() == OK && COLORS >= 8;
  Term.Colours16 = Term.Colour && COLORS >= 16;
  for (auto& row : Term.Pairs) {
    for (short& p : row) p = PairUntried;
  }
  Term.NextPair = 1;
}

}  // namespace

bool TerminalStart() {
  if (Term.Active) return true;
  if (Term.Screen != nullptr) {
    // Started before and stopped: take the terminal back and repaint.
    reset_prog_mode();
    clearok(curscr, TRUE);
    InvalidateShadow();
    Term.LastShape = -1;
    Term.NoticeShown = false;
    Term.Active = true;
    SetKeyBackend(&TerminalKeys);
    return true;
  }
  setlocale(LC_ALL, "");
  if (!CheckEnvironment()) return false;
  Term.HaveSavedModes = tcgetattr(STDIN_FILENO, &Term.SavedModes) == 0;
  Term.OutFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  FILE* out = Term.OutFd >= 0 ? fdopen(Term.OutFd, "w") : nullptr;
  Term.Screen = out != nullptr ? newterm(std::getenv("TERM"), out, stdin) : nullptr;
  if (Term.Screen == nullptr) {
    Fail("cannot start the terminal", nullptr);
    return false;
  }
  AvoidAlternateScreen(LINES);
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // the decoder reads the terminal's own bytes
  idlok(stdscr, TRUE);
  set_escdelay(static_cast<int>(EscDelayMs));
  StartColours();
  Term.Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  Term.Blink = Capability("blink") != nullptr;
  Term.CursorStyle = Capability("Ss");
  Term.CursorReset = Capability("Se");
  Term.StyleSent = false;
  Term.LastShape = -1;
  KeyDecodeLoadTerminfo(Term.Utf8);

  ScreenInit(LINES, COLS, Term.Colour ? VideoColor80 : VideoMono);
  SetNormalAttr(0x07);
  Term.ShadowCols = ScreenCols();
  InvalidateShadow();
  Term.InLen = Term.InPos = 0;
  Term.PendingCount = 0;
  Term.HasQueued = false;
  Term.HungUp = false;
  Term.TooSmall = false;
  Term.NoticeShown = false;
  PrepareRestore(LINES);
  Term.Active = true;
  SetKeyBackend(&TerminalKeys);

  // After newterm, whose own handlers these replace.
  static bool registered = false;
  if (!registered && pipe2(WakePipe, O_NONBLOCK | O_CLOEXEC) == 0) {
    registered = true;
    std::atexit(AtExit);
    for (int sig : FatalSignals) signal(sig, OnFatalSignal);
    for (int sig : TerminatingSignals) Catch(sig, OnTerminateSignal);
    Catch(SIGTSTP, OnStopSignal);
    Catch(SIGCONT, OnContinueSignal);
    Catch(SIGWINCH, OnResizeSignal);
  }
  Sig.Resize = 1;  // the layout's minimum is checked at the first key wait
  return true;
}

// Not endwin: it would leave the alternate screen the terminal never
// entered, and blank the bottom row. The cursor stays where the model has it,
// behind the program's last message.
void TerminalStop() {
  if (!Term.Active) return;
  if (!Term.HungUp) {  // after a hangup nobody is there to see it
    Flush();
    Send(Capability("sgr0"));
    if (Term.StyleSent) Send(Term.CursorReset != nullptr ? Term.CursorReset : "\x1b[0 q");
    Send(Capability("cnorm"));
    reset_shell_mode();
  } else if (Term.HaveSavedModes) {
    // Only the modes: curses would also send the keypad reset.
    tcsetattr(STDIN_FILENO, TCSANOW, &Term.SavedModes);
  }
  Term.Active = false;
}
