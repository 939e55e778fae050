// The scripted terminal back end for tests: a key queue fed by FakeKeys.
#include "tests/support/fake_terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/screen/window.h"
#include "tests/support/key_script.h"

namespace {

// Keys enter one queue through Push, whether from FakeKeys, FakeKeyCodes or FakePaste, and the
// program under test takes them out through the KeyBackend table. A paste travels in two halves, a
// KeyPaste code in the key queue and its text in P, which meet when that code is read. The state
// is kept in the globals F, P and C, so FakeTerminalStart has to run before each test: it clears
// what the last one left and installs the table and the clipboard sender.
constexpr size_t QueueSize = 8192;
constexpr unsigned MaxExhaustedReads = 100;

struct FakeState {
  KeyCode Queue[QueueSize];
  size_t Head, Tail;  // keys waiting are Queue[Head..Tail)
  unsigned DelayTotal, Flushes, ExhaustedReads;
  // Not null: it starts as ReportExhausted and SetFakeKeysExhausted puts that back for nullptr, so
  // FakeWaitKey calls it unchecked.
  void (*Exhausted)();
};

void ReportExhausted() {
  std::fputs("fake terminal: the key script ran out\n", stderr);
}

FakeState F = {{}, 0, 0, 0, 0, 0, ReportExhausted};

// The texts of the pastes queued, in order, and the one being read.
struct FakePastes {
  std::deque<std::string> Queued;
  std::string Open;
  // Bytes of Open already taken; it stays at or below Open.size(), so the unsigned subtractions of
  // the two cannot wrap.
  size_t Read = 0;
};
FakePastes P;

// Text and offset are reset together, since an old offset over an empty text would make the count
// of bytes left wrap.
void DropOpenPaste() {
  P.Open.clear();
  P.Read = 0;
}

struct NamedKey {
  uint8_t Mods;
  std::string_view Name;
  KeyCode Code;
};

// NamedCode wants both the modifiers and the exact, case-sensitive name to match, so a combination
// works only if it has a row here.
constexpr NamedKey NamedKeys[] = {
    {0, "Esc", 0x011B},                             // Escape
    {0, "Enter", 0x1C0D},                           // Enter (CR)
    {0, "Tab", 0x0F09},                             // Tab
    {0, "BS", 0x0E08},                              // Backspace
    {ModCtrl, "BS", 0x0E7F},                        // Ctrl-Backspace
    {0, "Up", KeyOf(Scan::Up, 0)},                  // cursor keys
    {0, "Down", KeyOf(Scan::Down, 0)},              //
    {0, "Left", KeyOf(Scan::Left, 0)},              //
    {0, "Right", KeyOf(Scan::Right, 0)},            //
    {0, "Home", KeyOf(Scan::Home, 0)},              //
    {0, "End", KeyOf(Scan::End, 0)},                //
    {0, "PgUp", KeyOf(Scan::PgUp, 0)},              //
    {0, "PgDn", KeyOf(Scan::PgDn, 0)},              //
    {0, "Ins", KeyOf(Scan::Ins, 0)},                //
    {0, "Del", KeyOf(Scan::Del, 0)},                //
    {ModCtrl, "Left", KeyOf(Scan::CtrlLeft, 0)},    // Ctrl with cursor keys
    {ModCtrl, "Right", KeyOf(Scan::CtrlRight, 0)},  //
    {ModCtrl, "Home", KeyOf(Scan::CtrlHome, 0)},    //
    {ModCtrl, "End", KeyOf(Scan::CtrlEnd, 0)},      //
    {ModCtrl, "PgUp", KeyOf(Scan::CtrlPgUp, 0)},    //
    {ModCtrl, "PgDn", KeyOf(Scan::CtrlPgDn, 0)},    //
    {0, "F1", KeyOf(Scan::F1, 0)},                  // function keys
    {0, "F2", KeyOf(Scan::F2, 0)},                  //
    {0, "F3", KeyOf(Scan::F3, 0)},                  //
    {0, "F4", KeyOf(Scan::F4, 0)},                  //
    {0, "F5", KeyOf(Scan::F5, 0)},                  //
    {0, "F6", KeyOf(Scan::F6, 0)},                  //
    {0, "F7", KeyOf(Scan::F7, 0)},                  //
    {0, "F8", KeyOf(Scan::F8, 0)},                  //
    {0, "F9", KeyOf(Scan::F9, 0)},                  //
    {0, "F10", KeyOf(Scan::F10, 0)},                //
    {0, "F11", KeyOf(Scan::F11, 0)},                //
    {0, "F12", KeyOf(Scan::F12, 0)},                //
    {ModCtrl, "F2", KeyOf(Scan::CtrlF2, 0)},        // Ctrl-F2
    {ModAlt, "F2", KeyOf(Scan::AltF2, 0)},          // Alt-F2
    {ModAlt, "R", KeyOf(Scan::AltR, 0)},            // Alt-R
    {0, "Break", 0x0000},                           // Ctrl-Break
};

// The script is a string_view and need not end in a null, hence the printed length.
[[noreturn]] void ScriptError(std::string_view script, size_t at, const char* what) {
  std::fprintf(stderr, "FakeKeys: %s at offset %zu of \"%.*s\"\n", what, at,
               static_cast<int>(script.size()), script.data());
  std::abort();
}

void Push(KeyCode k) {
  // With Head 8000 and Tail 8192, the 192 waiting keys move to 0..191. Copying upwards is right
  // because the target lies below the source.
  if (F.Tail == QueueSize && F.Head > 0) {  // move the waiting keys to the front
    size_t n = F.Tail - F.Head;
    for (size_t i = 0; i < n; i++) F.Queue[i] = F.Queue[F.Head + i];
    F.Head = 0;
    F.Tail = n;
  }
  // Still full only when Head was 0, which means 8192 unread keys.
  if (F.Tail == QueueSize) {
    std::fputs("FakeKeys: key queue full\n", stderr);
    std::abort();
  }
  F.Queue[F.Tail++] = k;
}

KeyCode PlainKey(uint8_t ch) {
  // AsciiScan is indexed from the space, so 'A' (0x41) reads entry 0x21; bytes outside 0x20..0x7E
  // get scan code 0.
  uint8_t scan = ch >= 0x20 && ch < 0x7F ? AsciiScan[ch - 0x20] : 0;
  return KeyOf(scan, ch);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The key a bracketed name stands for; false when the name is unknown.
bool NamedCode(uint8_t mods, std::string_view name, KeyCode& code) {
  for (const NamedKey& k : NamedKeys)
    if (k.Mods == mods && k.Name == name) {
      code = k.Code;
      return true;
    }
  // Three to six characters leave one to four hex digits after 0x, so the value is at most 0xFFFF.
  // Modifiers are refused on this form.
  if (mods != 0 || name.size() < 3 || name.size() > 6 || name[0] != '0' ||
      (name[1] != 'x' && name[1] != 'X'))
    return false;
  unsigned v = 0;
  for (size_t i = 2; i < name.size(); i++) {
    int d = HexDigit(name[i]);
    if (d < 0) return false;
    v = v << 4 | static_cast<unsigned>(d);
  }
  code = static_cast<KeyCode>(v);
  return true;
}

// Even a check closes the open paste, so its text has to be read before the keyboard is asked
// again.
bool FakeKeyWaiting() {
  DropOpenPaste();
  return F.Head < F.Tail;
}

KeyCode FakeWaitKey() {
  DropOpenPaste();
  if (F.Head < F.Tail) {
    const KeyCode k = F.Queue[F.Head++];
    // Texts are matched to KeyPaste codes by order alone. With no text queued, the code is still
    // returned and FakeReadPaste gives 0.
    if (k == KeyPaste && !P.Queued.empty()) {
      P.Open = std::move(P.Queued.front());
      P.Queued.pop_front();
    }
    return k;
  }
  // The handler runs before the count, so it is also called on the read that aborts. Keys it
  // queues are seen by the next read; this one still gives Esc.
  F.Exhausted();
  if (++F.ExhaustedReads >= MaxExhaustedReads) {
    std::fputs("fake terminal: key script ran out 100 times, aborting\n", stderr);
    std::abort();
  }
  return 0x011B;
}

void FakeFlush() {
  F.Flushes++;
}

void FakeDelay(unsigned milliseconds) {
  F.DelayTotal += milliseconds;
}

// Returns 0 once the text is used up or when no paste is open. A 10-byte paste read with max 4
// gives 4, 4, 2, then 0.
size_t FakeReadPaste(uint8_t* out, size_t max) {
  const size_t n = std::min(max, P.Open.size() - P.Read);
  std::memcpy(out, P.Open.data() + P.Read, n);
  P.Read += n;
  return n;
}

// The clipboard, when the fake has one: the texts handed to it.
struct FakeClipboardState {
  bool Present = false;
  std::string Text;
};
FakeClipboardState C;

bool FakeSendToClipboard(std::string_view text) {
  if (!C.Present) return false;
  C.Text = text;
  return true;
}

// The entries are positional and must keep the order of KeyBackend's fields.
constexpr KeyBackend FakeBackend = {FakeKeyWaiting, FakeWaitKey, FakeFlush, FakeDelay,
                                    FakeReadPaste};

}  // namespace

void FakeTerminalStart(int rows, int cols, uint8_t videoMode) {
  ScreenInit(rows, cols, videoMode);
  ResetWindowSettings();
  SetCheckBreak(true);
  SetKbdInsert(false);
  F.Head = F.Tail = 0;
  F.DelayTotal = F.Flushes = F.ExhaustedReads = 0;
  // Queued texts go together with the queued keys; a leftover text would be handed to the next
  // test's first KeyPaste.
  P.Queued.clear();
  DropOpenPaste();
  C = FakeClipboardState{};
  SetKeyBackend(&FakeBackend);
  SetClipboardSender(FakeSendToClipboard);
}

void SetFakeClipboard(bool present) {
  // The last text stays readable after the clipboard is taken away.
  C.Present = present;
}

const std::string& FakeClipboardText() {
  return C.Text;
}

void FakeKeys(std::string_view script) {
  size_t at = 0;
  while (at < script.size()) {
    // NextScriptKey moves at past the key, so its beginning is kept for the error message.
    const size_t start = at;
    ScriptKey key;
    const char* error = nullptr;
    if (!NextScriptKey(script, at, key, error)) ScriptError(script, start, error);
    KeyCode code = 0;
    switch (key.Kind) {
      case ScriptKeyKind::Char:
        code = PlainKey(static_cast<uint8_t>(key.Ch));
        break;
      case ScriptKeyKind::Control:
        // For ^C, Ch is 'C' (0x43): the scan code is that of the letter, entry 0x23, and the
        // character is 0x43 & 0x1F = 0x03.
        code = KeyOf(AsciiScan[key.Ch - 0x20], static_cast<uint8_t>(key.Ch & 0x1F));
        break;
      case ScriptKeyKind::Named:
        if (!NamedCode(key.Mods, key.Name, code)) ScriptError(script, start, "unknown key name");
        break;
    }
    Push(code);
  }
}

void FakeKeyCodes(const KeyCode* codes, size_t n) {
  for (size_t i = 0; i < n; i++) Push(codes[i]);
}

size_t FakeKeysLeft() {
  // A paste counts as one key, however long its text.
  return F.Tail - F.Head;
}

void FakePaste(std::string_view text) {
  P.Queued.emplace_back(text);
  Push(KeyPaste);
}

size_t FakePasteLeft() {
  return P.Open.size() - P.Read;
}

void SetFakeKeysExhausted(void (*handler)()) {
  F.Exhausted = handler != nullptr ? handler : ReportExhausted;
}

unsigned FakeDelayTotal() {
  return F.DelayTotal;
}
unsigned FakeFlushCount() {
  return F.Flushes;
}

std::string ScreenRowText(uint8_t row, uint8_t from, uint8_t to) {
  std::string s;
  if (row < 1 || row > ScreenRows() || from < 1) return s;
  // On an 80-column screen the default of 255 becomes 80. A row off the screen, a from of 0 or a
  // from beyond to gives an empty string.
  if (to > ScreenCols()) to = ScreenCols();
  for (int c = from; c <= to; c++)
    s += static_cast<char>(ScreenCell(row, static_cast<uint8_t>(c)).Ch);
  return s;
}
