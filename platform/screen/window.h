// Pop-up framed windows with a header and a shadow, kept on a stack. A
// displayed window saves what it covers and gives it back exactly on erase.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen/screen.h"

struct PopWindow;  // opaque; owned through MakeWindow / DisposeWindow

// Frame characters: top-left, bottom-left, top-right, bottom-right,
// horizontal, vertical. A made window keeps a copy of the current set.
struct FrameChars {
  uint8_t TopLeft, BottomLeft, TopRight, BottomRight, Horiz, Vert;
};
void SetFrameChars(const FrameChars& chars);

// Library settings, copied into each window when it is made.
void SetExplode(bool on);
void SetExplodeDelay(unsigned milliseconds);
void SetExplodeSound(bool on);
void SetShadow(bool on);
// Defaults: explode off, delay 15 ms, sound off, shadow on, double frame, no
// allocation gate; also forgets any displayed windows without touching
// the screen or freeing them, for a fresh screen model.
void ResetWindowSettings();

// Corners are absolute screen positions, frame included. Attributes pass
// through MapColor. False (and no window) when memory is short or the
// corners leave the screen (a framed window needs at least 3 x 3 cells).
bool MakeWindow(PopWindow*& w, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, bool frame,
                bool clear, bool save, Attr windowAttr, Attr frameAttr, Attr headerAttr,
                std::string_view header);
bool DisplayWindow(PopWindow* w);
PopWindow* EraseTopWindow();       // nullptr when no window is displayed
void DisposeWindow(PopWindow* w);  // a displayed one leaves the stack first

// Asked before each allocation of the window library: false refuses it as
// if memory were short. nullptr (the default) allows every allocation.
void SetWindowAllocGate(bool (*mayAllocate)());
