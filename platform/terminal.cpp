// The presenter: starts on the user's terminal from its terminfo description
// (raw modes, no alternate screen), shows the screen model on every flush
// through the present step in present.cpp, one write per flush, and reads
// keys through the decoder in keydecode.cpp. Signals only raise flags; the
// key wait acts on them: ending, stopping and continuing, and following the
// terminal's size.
#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/keydecode.h"
#include "platform/present.h"
#include "platform/screen.h"
#include "platform/terminfo.h"

namespace {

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
  bool HungUp;       // the terminal is gone, or SIGHUP came: never write to it
  bool TooSmall;     // smaller than the layout needs: the notice is shown
  bool NoticeShown;  // and is on the terminal now
  // The user's modes, and what a fatal signal handler sends to restore the
  // terminal.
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
  volatile sig_atomic_t Terminate;  // the first terminating signal; 0 for none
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

void HangUp();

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

// ---- Checks made before anything is sent, so a refusal leaves the screen
// alone. The terminal description stays loaded for the rest of the run.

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
  if (!TerminfoLoad(name, STDOUT_FILENO)) {
    Fail("unknown terminal type", name);
    return false;
  }
  if (TerminfoUnpadded("cup") == nullptr) {
    TerminfoUnload();
    Fail("cannot move the cursor on terminal type", name);
    return false;
  }
  return true;
}

// Raw modes: every byte as typed (Ctrl-S, Ctrl-Q, Ctrl-C and Ctrl-Z
// included), no echo, and output sent as it is.
void EnterRawModes() {
  if (!Term.HaveSavedModes) return;
  struct termios raw = Term.SavedModes;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
}

void LeaveRawModes() {
  if (Term.HaveSavedModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &Term.SavedModes);
}

// The terminal's size from the kernel, else from its description.
void ReadTerminalSize(int& rows, int& cols) {
  struct winsize ws = {};
  if (ioctl(Term.OutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
    return;
  }
  rows = TerminfoNumber("lines") > 0 ? TerminfoNumber("lines") : 24;
  cols = TerminfoNumber("cols") > 0 ? TerminfoNumber("cols") : 80;
}

// Whatever the terminal shows is unknown from now: the next flush repaints.
void Invalidate() {
  PresentInvalidate(Term.Shown);
  Term.Repaint = true;
}

// ---- Flushing the model.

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

// A read that fills less than the buffer has emptied the pipe.
void DrainWakePipe() {
  char junk[64];
  while (read(WakePipe[0], junk, sizeof junk) == static_cast<ssize_t>(sizeof junk)) {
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
  Invalidate();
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

// Acts on the signals that came since the last call. The pipe is read only
// when a flag is up: a handler raises its flag before it writes its byte,
// and the program never runs between the two.
void ServiceSignals() {
  if (!Term.Active || !SignalPending()) return;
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
    if (wakeable && fds[1].revents != 0) {
      if (SignalPending()) return ReadWoken;
      DrainWakePipe();  // left from a signal already acted on
      continue;
    }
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
  struct timespec left = {static_cast<time_t>(milliseconds / 1000),
                          static_cast<long>(milliseconds % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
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
  AppendRestore(TerminfoUnpadded("sgr0"));
  if (const char* csr = TerminfoUnpadded("csr")) AppendRestore(TerminfoParam(csr, 0, rows - 1));
  AppendRestore(TerminfoUnpadded("cnorm"));
  AppendRestore(TerminfoUnpadded("Se"));
  if (const char* cup = TerminfoUnpadded("cup")) AppendRestore(TerminfoParam(cup, rows - 1, 0));
}

// A program error: the terminal is restored and nothing more is trusted.
constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS};
// Every other signal that ends a process by default (and the real-time
// ones): the text is rescued first.
constexpr int TerminatingSignals[] = {SIGHUP,  SIGTERM,   SIGINT,    SIGQUIT, SIGUSR1,
                                      SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU,
                                      SIGPWR,  SIGSTKFLT, SIGPOLL};
// A write then fails with its own error instead: EPIPE, or EFBIG over the
// file-size limit, which the save reports.
constexpr int IgnoredSignals[] = {SIGPIPE, SIGXFSZ};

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

}  // namespace

PresentCaps TerminalCaps(bool utf8) {
  PresentCaps c{};
  c.Cup = TerminfoUnpadded("cup");
  c.Hpa = TerminfoUnpadded("hpa");
  c.Cuf = TerminfoUnpadded("cuf");
  c.Cuf1 = TerminfoUnpadded("cuf1");
  c.Cub1 = TerminfoUnpadded("cub1");
  c.Cud1 = TerminfoUnpadded("cud1");
  c.Cr = TerminfoUnpadded("cr");
  c.Csr = TerminfoUnpadded("csr");
  c.Ind = TerminfoUnpadded("ind");
  c.Indn = TerminfoUnpadded("indn");
  c.Ri = TerminfoUnpadded("ri");
  c.Rin = TerminfoUnpadded("rin");
  c.El = TerminfoUnpadded("el");
  c.Clear = TerminfoUnpadded("clear");
  c.Sgr0 = TerminfoUnpadded("sgr0");
  c.Setaf = TerminfoUnpadded("setaf");
  c.Setab = TerminfoUnpadded("setab");
  c.Bold = TerminfoUnpadded("bold");
  c.Blink = TerminfoUnpadded("blink");
  c.Rev = TerminfoUnpadded("rev");
  c.Smul = TerminfoUnpadded("smul");
  c.Smacs = TerminfoUnpadded("smacs");
  c.Rmacs = TerminfoUnpadded("rmacs");
  c.Acsc = TerminfoUnpadded("acsc");
  c.Civis = TerminfoUnpadded("civis");
  c.Cnorm = TerminfoUnpadded("cnorm");
  c.Cvvis = TerminfoUnpadded("cvvis");
  c.Ss = TerminfoUnpadded("Ss");
  c.Sc = TerminfoUnpadded("sc");
  c.Rc = TerminfoUnpadded("rc");
  const int colours = TerminfoNumber("colors");
  c.Colours = colours > 0 ? colours : 0;
  c.Bce = TerminfoFlag("bce");
  c.AutoMargin = TerminfoFlag("am");
  c.EatNewline = TerminfoFlag("xenl");
  c.Utf8 = utf8;
  // Without sgr0 nothing turns these off again.
  if (c.Sgr0 == nullptr) c.Bold = c.Blink = c.Rev = c.Smul = nullptr;
  return c;
}

bool TerminalStart() {
  if (Term.Active) return true;
  if (Term.Started) {
    // Started before and stopped: take the terminal back and repaint.
    EnterRawModes();
    Invalidate();
    Term.NoticeShown = false;
    Term.Active = true;
    SetKeyBackend(&TerminalKeys);
    return true;
  }
  setlocale(LC_ALL, "");
  if (!CheckEnvironment()) return false;
  Term.OutFd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (Term.OutFd < 0) {
    Fail("cannot start the terminal", nullptr);
    return false;
  }
  Term.Started = true;
  Term.HaveSavedModes = tcgetattr(STDIN_FILENO, &Term.SavedModes) == 0;
  EnterRawModes();
  Term.Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const PresentCaps caps = TerminalCaps(Term.Utf8);
  PresentSetup(Term.Shown, caps);
  Term.Buffer = PresentOut{Term.Out, sizeof Term.Out, 0, DrainOut, false};
  if (!Term.Utf8) Send(TerminfoUnpadded("enacs"));  // some terminals need it for line drawing
  KeyDecodeLoad(Term.Utf8, TerminfoString);

  ReadTerminalSize(Term.Rows, Term.Cols);
  const bool colour = caps.Colours >= 8 && caps.Setaf != nullptr && caps.Setab != nullptr;
  ScreenInit(Term.Rows, Term.Cols, colour ? VideoColor80 : VideoMono);
  SetNormalAttr(0x07);
  Invalidate();
  Term.InLen = Term.InPos = 0;
  Term.PendingCount = 0;
  Term.HasQueued = false;
  Term.HungUp = false;
  Term.TooSmall = false;
  Term.NoticeShown = false;
  PrepareRestore(Term.Rows);
  Term.Active = true;
  SetKeyBackend(&TerminalKeys);

  static bool registered = false;
  if (!registered && pipe2(WakePipe, O_NONBLOCK | O_CLOEXEC) == 0) {
    registered = true;
    std::atexit(AtExit);
    for (int sig : FatalSignals) signal(sig, OnFatalSignal);
    for (int sig : TerminatingSignals) Catch(sig, OnTerminateSignal);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Catch(sig, OnTerminateSignal);
    for (int sig : IgnoredSignals) signal(sig, SIG_IGN);
    Catch(SIGTSTP, OnStopSignal);
    Catch(SIGCONT, OnContinueSignal);
    Catch(SIGWINCH, OnResizeSignal);
  }
  Sig.Resize = 1;  // the layout's minimum is checked at the first key wait
  return true;
}

// The cursor stays where the model has it, behind the program's last
// message; the screen is left as it stands.
void TerminalStop() {
  if (!Term.Active) return;
  if (!Term.HungUp) {  // after a hangup nobody is there to see it
    Flush();
    PresentFullRegion(Term.Shown, Term.Buffer);
    DrainOut(Term.Buffer);
    Send(TerminfoUnpadded("sgr0"));
    if (Term.Shown.StyleSent) {
      const char* reset = TerminfoUnpadded("Se");
      Send(reset != nullptr ? reset : "\x1b[0 q");
    }
    Send(TerminfoUnpadded("cnorm"));
    LeaveRawModes();
  } else if (Term.HaveSavedModes) {
    tcsetattr(STDIN_FILENO, TCSANOW, &Term.SavedModes);
  }
  Term.Active = false;
}
