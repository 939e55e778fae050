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
};

KeyboardState K = {nullptr, true, false, nullptr, nullptr, nullptr};

}  // namespace

void SetKeyBackend(const KeyBackend* backend) {
  K.Backend = backend;
}

// Without a back end no key ever arrives; a read then gives key code 0
// rather than blocking forever.
bool KeyPressed() {
  return K.Backend != nullptr && K.Backend->KeyWaiting();
}

KeyCode ReadKeyWord() {
  return K.Backend != nullptr ? K.Backend->WaitKey() : 0;
}

void FlushScreen() {
  if (K.Backend != nullptr) K.Backend->Flush();
}

void Delay(unsigned milliseconds) {
  if (K.Backend != nullptr) K.Backend->Delay(milliseconds);
}

size_t ReadPaste(uint8_t* out, size_t max) {
  return K.Backend != nullptr && K.Backend->ReadPaste != nullptr ? K.Backend->ReadPaste(out, max)
                                                                 : 0;
}

void SetTerminateHandler(TerminateHandler handler) {
  K.OnTerminate = handler;
}
TerminateHandler GetTerminateHandler() {
  return K.OnTerminate;
}
void SetResizeHandler(ResizeHandler handler) {
  K.OnResize = handler;
}
ResizeHandler GetResizeHandler() {
  return K.OnResize;
}
void SetSmallScreenJudge(SmallScreenJudge judge) {
  K.OnSmallScreen = judge;
}
SmallScreenJudge GetSmallScreenJudge() {
  return K.OnSmallScreen;
}

bool GetCheckBreak() {
  return K.CheckBreak;
}
void SetCheckBreak(bool on) {
  K.CheckBreak = on;
}
bool GetKbdInsert() {
  return K.KbdInsert;
}
void SetKbdInsert(bool on) {
  K.KbdInsert = on;
}
