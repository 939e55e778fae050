// PC keyboard services over whichever terminal back end is installed: keys
// as the BIOS reports them (keycodes.h), the Ctrl-Break check switch and the
// keyboard's insert flag. Back ends install themselves here; this knows none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/keyboard/keycodes.h"

// What a terminal back end provides. The presenter installs the real one;
// the fake terminal installs a scripted one for tests.
struct KeyBackend {
  bool (*KeyWaiting)();                           // a key is ready now (flushes the screen first)
  KeyCode (*WaitKey)();                           // flushes the screen, then blocks for one key
  void (*Flush)();                                // shows the screen model now
  void (*Delay)(unsigned milliseconds);           // flushes, then pauses
  size_t (*ReadPaste)(uint8_t* out, size_t max);  // see ReadPaste below
};
void SetKeyBackend(const KeyBackend* backend);

bool KeyPressed();
KeyCode ReadKeyWord();
void FlushScreen();
void Delay(unsigned milliseconds);

// After ReadKeyWord gave KeyPaste: up to max more bytes of the pasted text,
// as code page 437 characters with its Tab, CR and LF (other control bytes
// and characters the code page lacks are dropped); 0 once the paste has
// ended. Never flushes the screen. The next key read drops whatever of the
// paste was not taken, so no pasted byte ever arrives as a key.
size_t ReadPaste(uint8_t* out, size_t max);

// Hands UTF-8 text to the terminal's clipboard after a flush of the screen;
// false when the terminal has no way to take it. Nothing is ever read back.
// The back end that has a clipboard installs its sender beside its keys.
using ClipboardSender = bool (*)(std::string_view text);
void SetClipboardSender(ClipboardSender sender);
bool SendToClipboard(std::string_view text);

// What the program does when the terminal goes away or is resized; the
// real back end calls these from its key wait, with one exception below.
// Terminate gets the terminating signal (SIGHUP also for a terminal that
// closed) after the terminal has been restored; when it returns, the process
// ends by that signal. After a fault in the program itself (fault true) it
// runs once, inside the signal handler, and may make async-signal-safe calls
// only. Resize runs after the screen model took the terminal's new size.
using TerminateHandler = void (*)(int sig, bool fault);
using ResizeHandler = void (*)();
void SetTerminateHandler(TerminateHandler handler);
TerminateHandler GetTerminateHandler();
void SetResizeHandler(ResizeHandler handler);
ResizeHandler GetResizeHandler();

// Keys typed while the terminal is too small for the screen and its notice
// stands in: the program judges the keys held so far, oldest first, and
// has them dropped, held for the next, or read in order. Without a judge
// every key is dropped.
enum class HeldKeys : uint8_t { Drop, Wait, Take };
using SmallScreenJudge = HeldKeys (*)(const KeyCode* keys, size_t n);
void SetSmallScreenJudge(SmallScreenJudge judge);
SmallScreenJudge GetSmallScreenJudge();

bool GetCheckBreak();
void SetCheckBreak(bool on);
bool GetKbdInsert();  // bit 7 of the BIOS keyboard flag byte
void SetKbdInsert(bool on);
