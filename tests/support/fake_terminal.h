// A terminal back end for tests: keys come from a symbolic script, the screen
// model is read back directly, and delays only add up, never sleep. Test
// code only: the programs never link it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"

// Installs the fake back end on a fresh screen model, empties the queue,
// zeroes the counters and resets the window settings and keyboard flags.
void FakeTerminalStart(int rows = 25, int cols = 80, uint8_t videoMode = VideoColor80);

// Appends keys to the queue, from a key script (support/key_script.h):
// plain characters and ^X control keys as the PC keyboard gives them, and
// the names <Esc> <Enter> <Tab> <BS> <C-BS> <Up> <Down> <Left> <Right>
// <Home> <End> <PgUp> <PgDn> <Ins> <Del> <C-Left> <C-Right> <C-Home> <C-End>
// <C-PgUp> <C-PgDn> <F1>..<F12> <C-F2> <A-F2> <A-R> <Break> (key code 0)
// and <0xHHHH> for any key code.
void FakeKeys(std::string_view script);
void FakeKeyCodes(const KeyCode* codes, size_t n);
size_t FakeKeysLeft();

// Appends a paste: the key KeyPaste, whose text (code page 437 bytes, as the
// platform gives them) ReadPaste then reads. As on the real terminal, the
// next key read or check drops what of it was not taken.
void FakePaste(std::string_view text);
size_t FakePasteLeft();  // bytes of the open paste not read yet

// A clipboard for SendToClipboard (none after FakeTerminalStart), and the
// last text it took.
void SetFakeClipboard(bool present);
const std::string& FakeClipboardText();

// What happens when a key is wanted and the queue is empty: the handler is
// called (tests report a failure there); if it returns, the read gives Esc,
// and after 100 such reads the process aborts rather than hang. The handler
// (by default a line on standard error; nullptr restores that) survives
// FakeTerminalStart. A malformed script aborts with a message naming the
// offset.
void SetFakeKeysExhausted(void (*handler)());

unsigned FakeDelayTotal();  // milliseconds of delay asked for since start
unsigned FakeFlushCount();  // FlushScreen calls since start (key reads not counted)

// The characters of a row, columns from..to, as code page 437 bytes.
std::string ScreenRowText(uint8_t row, uint8_t from = 1, uint8_t to = 255);
