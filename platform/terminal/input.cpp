// Keys: the back end the keyboard services call. Bytes are read from the
// terminal, the wait cut short by a signal or a terminal that went away, and
// decoded into PC key codes; a bracketed paste's text is read apart from
// the keys, and dropped when nobody takes it.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/terminal/keydecode.h"
#include "platform/terminal/parts.h"

namespace TerminalParts {

namespace {

constexpr int ReadTimedOut = -1, ReadWoken = -2;

// A paste whose end mark never comes ends after this long without a byte.
constexpr int PasteGapMs = 500;

int MsSince(const struct timespec& start) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 +
                          (now.tv_nsec - start.tv_nsec) / 1000000);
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
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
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

// Decodes the front of the pending bytes with decode once at least one is
// there (waiting firstTimeoutMs for it; false when none came), reading more
// while they may still grow, each byte within moreTimeoutMs, and takes the
// bytes decoded out of the pending ones.
template <typename Decoded>
bool DecodePending(Decoded (*decode)(const uint8_t*, size_t, bool), int firstTimeoutMs,
                   int moreTimeoutMs, bool wakeable, Decoded& d) {
  if (Term.PendingCount == 0) {
    const int c = ReadByte(firstTimeoutMs, wakeable);
    if (c < 0) return false;
    Term.Pending[Term.PendingCount++] = static_cast<uint8_t>(c);
  }
  d = decode(Term.Pending, Term.PendingCount, false);
  while (d.Used == 0) {
    const int c =
        Term.PendingCount < sizeof Term.Pending ? ReadByte(moreTimeoutMs, false) : ReadTimedOut;
    if (c < 0) {
      d = decode(Term.Pending, Term.PendingCount, true);
      break;
    }
    Term.Pending[Term.PendingCount++] = static_cast<uint8_t>(c);
    d = decode(Term.Pending, Term.PendingCount, false);
  }
  Term.PendingCount -= d.Used;
  std::memmove(Term.Pending, Term.Pending + d.Used, Term.PendingCount);
  return true;
}

// The next character of the open paste into ch; false, and the paste
// closed, at its end mark or when no byte came within the gap (or the
// terminal went). A character or an end mark split between two writes of
// the terminal waits as long: the rest is sure to come. Signals wait too:
// were the read cut short, the rest of the paste would arrive as keys.
bool NextPasteChar(int& ch) {
  PasteDecoded d{};
  while (DecodePending(PasteDecode, PasteGapMs, PasteGapMs, false, d) && !d.End) {
    if (d.Ch >= 0) {
      ch = d.Ch;
      return true;
    }
  }
  Term.InPaste = false;
  return false;
}

// Takes the queued key; a paste's text then waits to be read.
KeyCode TakeQueued() {
  Term.HasQueued = false;
  if (Term.Queued == KeyPaste) Term.InPaste = true;
  return Term.Queued;
}

// Decodes the next key into the queue, reading input as needed: the first
// byte waits firstTimeoutMs (< 0: for ever), the rest of a sequence at most
// the escape delay. False when no key came in time. What is left of a paste
// nobody read goes first.
bool FillKey(int firstTimeoutMs) {
  int ignored = 0;
  while (Term.InPaste) NextPasteChar(ignored);
  KeyDecoded d{};
  while (!Term.HasQueued) {
    if (!DecodePending(KeyDecode, firstTimeoutMs, EscDelayMs, true, d)) return false;
    if (d.HasKey) {
      Term.Queued = d.Key;
      Term.HasQueued = true;
    }
  }
  return true;
}

// Whether a whole key is among the bytes already read, so that no wait
// comes: the screen is then sent after that key, which would change it
// again. An escape sequence still short of its end counts as none, as its
// end may take the escape delay to come.
bool KeyBuffered() {
  if (Term.HasQueued || Term.HeldTaken) return true;
  if (Term.InPaste) return false;  // the paste's bytes are not keys
  for (;;) {
    if (Term.PendingCount > 0 && KeyDecode(Term.Pending, Term.PendingCount, false).Used > 0) {
      return true;
    }
    if (Term.InPos >= Term.InLen || Term.PendingCount == sizeof Term.Pending) return false;
    Term.Pending[Term.PendingCount++] = Term.In[Term.InPos++];
  }
}

// Sends the screen unless a key is already there to change it.
void FlushUnlessKeyBuffered() {
  if (!KeyBuffered()) Flush();
}

// A key typed while the notice is shown, held with those before it for the
// program's judge: dropped, kept for the next, or all read out in order.
// No sequence the program waits for is as long as the room for them.
void HoldKey(KeyCode key) {
  if (Term.HeldCount == sizeof Term.Held / sizeof Term.Held[0]) Term.HeldCount = 0;
  Term.Held[Term.HeldCount++] = key;
  const SmallScreenJudge judge = GetSmallScreenJudge();
  const HeldKeys verdict = judge != nullptr ? judge(Term.Held, Term.HeldCount) : HeldKeys::Drop;
  if (verdict == HeldKeys::Take) {
    Term.HeldTaken = true;
    Term.HeldRead = 0;
  } else if (verdict == HeldKeys::Drop) {
    Term.HeldCount = 0;
  }
}

// The next of the held keys taken, into key; false when none is left.
bool TakeHeld(KeyCode& key) {
  if (!Term.HeldTaken) return false;
  key = Term.Held[Term.HeldRead++];
  if (Term.HeldRead == Term.HeldCount) {
    Term.HeldTaken = false;
    Term.HeldCount = 0;
  }
  return true;
}

bool BackendKeyWaiting() {
  ServiceSignals();
  FlushUnlessKeyBuffered();
  if (Term.HeldTaken) return true;
  while (FillKey(0)) {
    if (!Term.TooSmall) {
      Term.HeldCount = 0;  // a sequence begun while too small ends there
      return true;
    }
    HoldKey(TakeQueued());
    if (Term.HeldTaken) return true;
  }
  return false;
}

KeyCode BackendWaitKey() {
  for (;;) {
    ServiceSignals();
    FlushUnlessKeyBuffered();
    KeyCode key;
    if (TakeHeld(key)) return key;
    if (!FillKey(-1)) continue;
    if (!Term.TooSmall) {
      Term.HeldCount = 0;
      return TakeQueued();
    }
    HoldKey(TakeQueued());
  }
}

void BackendDelay(unsigned milliseconds) {
  Flush();
  struct timespec left = {static_cast<time_t>(milliseconds / 1000),
                          static_cast<long>(milliseconds % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

size_t BackendReadPaste(uint8_t* out, size_t max) {
  size_t n = 0;
  int ch = 0;
  while (n < max && Term.InPaste && NextPasteChar(ch)) out[n++] = static_cast<uint8_t>(ch);
  return n;
}

}  // namespace

void HangUp() {
  Term.HungUp = true;
  if (Sig.Terminate == 0) Sig.Terminate = SIGHUP;
}

const KeyBackend TerminalKeys = {BackendKeyWaiting, BackendWaitKey, Flush, BackendDelay,
                                 BackendReadPaste};

}  // namespace TerminalParts
