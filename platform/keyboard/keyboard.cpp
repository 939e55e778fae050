// Keyboard services: dispatch to the installed back end, and the two flags.
#include "platform/keyboard/keyboard.h"

namespace {

struct KeyboardState {
  const KeyBackend* Backend;  // nullptr until a terminal is started
  bool CheckBreak;            // Ctrl-Break checking, on as DOS starts
  bool KbdInsert;             // insert state of the keyboard flag byte
  TerminateHandler OnTerminate;
  ResizeHandler OnResize;
  SmallScreenJudge OnSmallScreen;
  ClipboardSender Clipboard;  // nullptr: the terminal has none
};

KeyboardState Keyboard = {nullptr, true, false, nullptr, nullptr, nullptr, nullptr};

}  // namespace

void SetKeyBackend(const KeyBackend* backend) {
  Keyboard.Backend = backend;
}

// Without a back end no key ever arrives; a read then gives key code 0
// rather than blocking forever.
bool KeyPressed() {
  return Keyboard.Backend != nullptr && Keyboard.Backend->KeyWaiting();
}

KeyCode ReadKeyWord() {
  return Keyboard.Backend != nullptr ? Keyboard.Backend->WaitKey() : 0;
}

void FlushScreen() {
  if (Keyboard.Backend != nullptr) Keyboard.Backend->Flush();
}

void Delay(unsigned milliseconds) {
  if (Keyboard.Backend != nullptr) Keyboard.Backend->Delay(milliseconds);
}

size_t ReadPaste(uint8_t* out, size_t max) {
  return Keyboard.Backend != nullptr && Keyboard.Backend->ReadPaste != nullptr
             ? Keyboard.Backend->ReadPaste(out, max)
             : 0;
}

void SetClipboardSender(ClipboardSender sender) {
  Keyboard.Clipboard = sender;
}

bool SendToClipboard(std::string_view text) {
  return Keyboard.Clipboard != nullptr && Keyboard.Clipboard(text);
}

void SetTerminateHandler(TerminateHandler handler) {
  Keyboard.OnTerminate = handler;
}
TerminateHandler GetTerminateHandler() {
  return Keyboard.OnTerminate;
}
void SetResizeHandler(ResizeHandler handler) {
  Keyboard.OnResize = handler;
}
ResizeHandler GetResizeHandler() {
  return Keyboard.OnResize;
}
void SetSmallScreenJudge(SmallScreenJudge judge) {
  Keyboard.OnSmallScreen = judge;
}
SmallScreenJudge GetSmallScreenJudge() {
  return Keyboard.OnSmallScreen;
}

bool GetCheckBreak() {
  return Keyboard.CheckBreak;
}
void SetCheckBreak(bool on) {
  Keyboard.CheckBreak = on;
}
bool GetKbdInsert() {
  return Keyboard.KbdInsert;
}
void SetKbdInsert(bool on) {
  Keyboard.KbdInsert = on;
}
