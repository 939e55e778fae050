// Catching signals: which signals the terminal handles, and handlers that
// only raise a flag and wake the key wait, which acts on them (see
// terminal/suspend.cpp). A real fault in the program alone is handled on the
// spot.
#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal/parts.h"

namespace TerminalParts {

namespace {

// A program error (abort and assert included) when the program itself or
// the processor raised it; sent by another process, it ends the program as
// any terminating signal does.
constexpr int FaultSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};

// Every other signal that ends a process by default (and the real-time
// ones): acted on in the key wait, the text rescued first by the terminate
// handler.
constexpr int TerminatingSignals[] = {SIGHUP,  SIGTERM,   SIGINT,    SIGQUIT, SIGUSR1,
                                      SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU,
                                      SIGPWR,  SIGSTKFLT, SIGPOLL};

// A write then fails with its own error instead: EPIPE, or EFBIG over the
// file-size limit, which the save reports.
constexpr int IgnoredSignals[] = {SIGPIPE, SIGXFSZ};

int WakePipe[2] = {-1, -1};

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

// kill and sigqueue say so in si_code; abort and assert raise the signal
// from this process, which is a fault like any other.
bool SentByAnother(const siginfo_t* info) {
  return info != nullptr && info->si_code <= 0 && info->si_pid != getpid();
}

// Runs with every signal blocked. After a fault nothing is trusted but
// async-signal-safe calls: the terminal and the rescue get one try each, and
// a fault during that try ends the process at once by its own signal.
void OnFaultSignal(int sig, siginfo_t* info, void*) {
  if (SentByAnother(info)) {
    OnTerminateSignal(sig);
    return;
  }
  static volatile sig_atomic_t faulted = 0;
  if (faulted == 0) {
    faulted = 1;
    if (Term.Active) {
      Term.Active = false;
      if (!Term.HungUp) {
        ssize_t ignored = write(Term.OutFd, Term.Restore, Term.RestoreLen);
        (void)ignored;
      }
      if (Term.HaveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &Term.SavedModes);
    }
    if (TerminateHandler handler = GetTerminateHandler()) handler(sig, true);
  }
  ReRaise(sig);
}

// A stack overflow leaves no stack for the handler but this one.
alignas(16) char FaultStack[64 * 1024];

void CatchFaults() {
  stack_t stack = {};
  stack.ss_sp = FaultStack;
  stack.ss_size = sizeof FaultStack;
  const bool haveStack = sigaltstack(&stack, nullptr) == 0;
  struct sigaction sa = {};
  sa.sa_sigaction = OnFaultSignal;
  sigfillset(&sa.sa_mask);
  sa.sa_flags = SA_SIGINFO | (haveStack ? SA_ONSTACK : 0);
  for (int sig : FaultSignals) sigaction(sig, &sa, nullptr);
}

// Without SA_RESTART, so that a signal ends a blocking wait. A signal the
// program was started with ignored (nohup, a background job) stays ignored:
// it is set back at once, while CatchSignals holds every signal blocked, and
// one pending then is dropped. One call a signal at start instead of two.
void Catch(int sig, void (*handler)(int)) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  struct sigaction old = {};
  if (sigaction(sig, &sa, &old) == 0 && old.sa_handler == SIG_IGN && sig != SIGWINCH &&
      sig != SIGCONT) {
    sigaction(sig, &old, nullptr);
  }
}

}  // namespace

SignalFlags Sig;

bool OpenWakePipe() {
  return pipe2(WakePipe, O_NONBLOCK | O_CLOEXEC) == 0;
}

int WakeFd() {
  return WakePipe[0];
}

void CatchSignals() {
  sigset_t all, before;
  sigfillset(&all);
  const bool blocked = sigprocmask(SIG_BLOCK, &all, &before) == 0;
  CatchFaults();
  for (int sig : TerminatingSignals) Catch(sig, OnTerminateSignal);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Catch(sig, OnTerminateSignal);
  for (int sig : IgnoredSignals) signal(sig, SIG_IGN);
  Catch(SIGTSTP, OnStopSignal);
  Catch(SIGCONT, OnContinueSignal);
  Catch(SIGWINCH, OnResizeSignal);
  if (blocked) sigprocmask(SIG_SETMASK, &before, nullptr);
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

// The default action, unblocked: whoever waits for the process sees which
// signal ended it.
[[noreturn]] void ReRaise(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

// No core file: it would hold the text, and there is no fault to look into.
[[noreturn]] void EndBySignal(int sig) {
  const struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
  ReRaise(sig);
}

}  // namespace TerminalParts
