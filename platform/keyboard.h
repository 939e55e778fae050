// PC keyboard services over whichever terminal back end is installed: key
// codes as the BIOS reports them (low byte character or 0, high byte scan
// code), the Ctrl-Break check switch and the keyboard's insert flag.
#pragma once

#include <cstdint>

using KeyCode = uint16_t;

constexpr KeyCode KeyOf(uint8_t scan, uint8_t ch) {
  return static_cast<KeyCode>(scan << 8 | ch);
}
constexpr uint8_t KeyChar(KeyCode k) {
  return static_cast<uint8_t>(k & 0xFF);
}
constexpr uint8_t KeyScan(KeyCode k) {
  return static_cast<uint8_t>(k >> 8);
}

// Scan codes of the extended keys the system uses.
namespace Scan {
constexpr uint8_t AltR = 0x13, F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40,
                  F7 = 0x41, F8 = 0x42, F9 = 0x43, F10 = 0x44, F11 = 0x85, F12 = 0x86, Home = 0x47,
                  Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D, End = 0x4F, Down = 0x50,
                  PgDn = 0x51, Ins = 0x52, Del = 0x53, CtrlF2 = 0x5F, AltF2 = 0x69, CtrlLeft = 0x73,
                  CtrlRight = 0x74, CtrlEnd = 0x75, CtrlPgDn = 0x76, CtrlHome = 0x77,
                  CtrlPgUp = 0x84;
}  // namespace Scan

// What a terminal back end provides. The presenter installs the real one;
// the fake terminal installs a scripted one for tests.
struct KeyBackend {
  bool (*KeyWaiting)();                  // a key is ready now (flushes the screen first)
  KeyCode (*WaitKey)();                  // flushes the screen, then blocks for one key
  void (*Flush)();                       // shows the screen model now
  void (*Delay)(unsigned milliseconds);  // flushes, then pauses
};
void SetKeyBackend(const KeyBackend* backend);

bool KeyPressed();
KeyCode ReadKeyWord();
void FlushScreen();
void Delay(unsigned milliseconds);

// What the program does when the terminal goes away or is resized; the
// real back end calls these from its key wait, never from a signal handler.
// Terminate gets the signal (SIGHUP, SIGTERM, SIGINT or SIGQUIT; SIGHUP also
// for a terminal that closed) after the terminal has been restored; when it
// returns, the process ends by that signal. Resize runs after the screen
// model took the terminal's new size.
using TerminateHandler = void (*)(int sig);
using ResizeHandler = void (*)();
void SetTerminateHandler(TerminateHandler handler);
TerminateHandler GetTerminateHandler();
void SetResizeHandler(ResizeHandler handler);
ResizeHandler GetResizeHandler();

bool GetCheckBreak();
void SetCheckBreak(bool on);
bool GetKbdInsert();  // bit 7 of the BIOS keyboard flag byte
void SetKbdInsert(bool on);
