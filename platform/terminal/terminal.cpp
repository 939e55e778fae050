// The real terminal, taken and given back: the checks before anything is
// sent, raw modes, the capabilities for the present step, and what is left
// on the terminal at a stop, at exit and after a crash. Its other parts:
// terminal/output.cpp (flushing the model), terminal/signals.cpp (catching
// signals), terminal/suspend.cpp (acting on them), terminal/input.cpp
// (keys) and terminal/locale.cpp (the locale).
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/terminal/keydecode.h"
#include "platform/terminal/parts.h"
#include "platform/terminal/terminfo.h"

using namespace TerminalParts;

namespace {

void Fail(const char* what, const char* term) {
  if (term != nullptr) {
    std::fprintf(stderr, "%s: %s '%s'\n", program_invocation_short_name, what, term);
  } else {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
  }
}

// Checks made before anything is sent, so a refusal leaves the screen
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

void LeaveRawModes() {
  if (Term.HaveSavedModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &Term.SavedModes);
}

void AppendRestore(const char* s) {
  if (s == nullptr) return;
  size_t n = std::strlen(s);
  if (Term.RestoreLen + n > sizeof Term.Restore) return;
  std::memcpy(Term.Restore + Term.RestoreLen, s, n);
  Term.RestoreLen += n;
}

void AtExit() {
  TerminalStop();
}

// The present step's strings by their terminfo names.
struct CapName {
  const char* Name;
  const char* PresentCaps::*Field;
};
constexpr CapName CapNames[] = {
    {"cup", &PresentCaps::Cup},     {"hpa", &PresentCaps::Hpa},     {"cuf", &PresentCaps::Cuf},
    {"cuf1", &PresentCaps::Cuf1},   {"cub1", &PresentCaps::Cub1},   {"cud1", &PresentCaps::Cud1},
    {"cuu1", &PresentCaps::Cuu1},   {"cr", &PresentCaps::Cr},       {"csr", &PresentCaps::Csr},
    {"ind", &PresentCaps::Ind},     {"indn", &PresentCaps::Indn},   {"ri", &PresentCaps::Ri},
    {"rin", &PresentCaps::Rin},     {"el", &PresentCaps::El},       {"clear", &PresentCaps::Clear},
    {"sgr0", &PresentCaps::Sgr0},   {"setaf", &PresentCaps::Setaf}, {"setab", &PresentCaps::Setab},
    {"bold", &PresentCaps::Bold},   {"blink", &PresentCaps::Blink}, {"rev", &PresentCaps::Rev},
    {"smul", &PresentCaps::Smul},   {"smacs", &PresentCaps::Smacs}, {"rmacs", &PresentCaps::Rmacs},
    {"acsc", &PresentCaps::Acsc},   {"civis", &PresentCaps::Civis}, {"cnorm", &PresentCaps::Cnorm},
    {"cvvis", &PresentCaps::Cvvis}, {"Ss", &PresentCaps::Ss},       {"sc", &PresentCaps::Sc},
    {"rc", &PresentCaps::Rc},       {"il1", &PresentCaps::Il1},     {"il", &PresentCaps::Il},
    {"dl1", &PresentCaps::Dl1},     {"dl", &PresentCaps::Dl},
};

}  // namespace

namespace TerminalParts {

TerminalState Term;

// Ctrl-S, Ctrl-Q, Ctrl-C and Ctrl-Z come as bytes too.
void EnterRawModes() {
  if (!Term.HaveSavedModes) return;
  struct termios raw = Term.SavedModes;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
}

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

void Invalidate() {
  PresentInvalidate(Term.Shown);
  Term.Repaint = true;
}

// Normal attributes, the whole screen as scrolling region, a normal cursor
// at the bottom left. Nothing scrolls: the last screen stays.
void PrepareRestore(int rows) {
  Term.RestoreLen = 0;
  AppendRestore(TerminfoUnpadded("sgr0"));
  if (const char* csr = TerminfoUnpadded("csr")) AppendRestore(TerminfoParam(csr, 0, rows - 1));
  AppendRestore(TerminfoUnpadded("cnorm"));
  AppendRestore(TerminfoUnpadded("Se"));
  AppendRestore(Term.ModesOff);
  if (const char* cup = TerminfoUnpadded("cup")) AppendRestore(TerminfoParam(cup, rows - 1, 0));
}

}  // namespace TerminalParts

PresentCaps TerminalCaps(bool utf8) {
  PresentCaps c{};
  for (const CapName& n : CapNames) c.*n.Field = TerminfoUnpadded(n.Name);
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
    SendInputModes(true);
    Invalidate();
    Term.NoticeShown = false;
    Term.Active = true;
    SetKeyBackend(&TerminalKeys);
    SetClipboardSender(Clipboard);
    return true;
  }
  SetLocaleFromEnvironment();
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
  ChooseInputModes(std::getenv("TERM"));
  SendInputModes(true);

  ReadTerminalSize(Term.Rows, Term.Cols);
  const bool colour = caps.Colours >= 8 && caps.Setaf != nullptr && caps.Setab != nullptr;
  ScreenInit(Term.Rows, Term.Cols, colour ? VideoColor80 : VideoMono);
  SetNormalAttr(0x07);
  Invalidate();
  Term.InLen = Term.InPos = 0;
  Term.PendingCount = 0;
  Term.HasQueued = false;
  Term.InPaste = false;
  Term.HungUp = false;
  Term.TooSmall = false;
  Term.NoticeShown = false;
  PrepareRestore(Term.Rows);
  Term.Active = true;
  SetKeyBackend(&TerminalKeys);
  SetClipboardSender(Clipboard);

  static bool registered = false;
  if (!registered && OpenWakePipe()) {
    registered = true;
    std::atexit(AtExit);
    CatchSignals();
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
    SendInputModes(false);
    LeaveRawModes();
  } else if (Term.HaveSavedModes) {
    tcsetattr(STDIN_FILENO, TCSANOW, &Term.SavedModes);
  }
  Term.Active = false;
}
