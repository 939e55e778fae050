// The routines both programs share: start-up and loading, the message row,
// the help window and the normal end. Each program supplies a profile.
#pragma once

#include <cstdint>
#include <string_view>

#include "memo/state.h"

constexpr int ExitOk = 0, ExitFailure = 1;

// What differs between the two programs; a constant record each.
struct ShellProfile {
  std::string_view DataFileName;  // the one file, in the current directory
  std::string_view Legend;        // key legend on the message row
  uint8_t LegendCol;              // its first column; it ends in column 80
  std::string_view TooLargeText;  // follows the file name when it does not fit
  std::string_view TooLargeHint;  // the second line of that message
  uint8_t HelpLeft, HelpTop;      // help window corners, frame included
  uint8_t HelpRight, HelpBottom;
  const std::string_view* HelpText;  // lines of the help window, in order
  uint8_t HelpLines;
  std::string_view ClosingMessage;  // written on the message row at the end
  bool WritesRescue;                // a signal that ends it saves unsaved changes
};

// Elements of the colour table, each with a colour and a monochrome value.
enum ColorElement : uint8_t { ColorStatus, ColorMessage, ColorText, ColorCtrl, ColorCount };
struct ColorPair {
  Attr Color;
  Attr Mono;
};
extern const ColorPair ColorTable[ColorCount];

// Buffer capacity: the largest block a 16-bit size can describe here.
constexpr uint16_t MaxBufSize = 0xFFF1;

// Program globals, owned for the whole run.
extern const ShellProfile* Profile;  // set by StartShell
extern std::string_view DataFileName;
extern uint8_t* Buffer;
extern uint16_t BufSize;
extern int32_t FileSize;  // filled by the load; not used
extern MemoState EditState;
extern bool MonoScreen;
extern uint8_t LastCommand;
extern bool FileTooLarge;

// A script whose first byte 0 hands every command to the keyboard.
extern const uint8_t KeyboardOnly[1];

// The attribute of an element on this screen.
Attr ColorOf(ColorElement e);

// Reads and drops every key already waiting.
void DiscardTypeAhead();

// Blanks the message row and writes the profile's legend in 0x1E.
void DrawKeyBar();

// The key legend, then text from column 1 in MemoErrorAttr; the cursor ends
// one blank column after the text.
void ShowBarMessage(std::string_view text);

// Writes a load failure at row 12, column 27 (and the hint at row 13 when
// the file was too large) and waits for a key. The caller then ends with 1.
void ShowLoadError(std::string_view text);

// Start-up up to the first edit: the layout's minimum screen and the signal
// and resize handlers, type-ahead, buffer, cursor, load, colours, MemoSetup,
// key legend, hooks and the seven exit bindings. False when the load failed;
// its message has then been shown and a key read.
bool StartShell(const ShellProfile& profile);

// Writes the help lines at the top-left of the current text-output window.
void WriteHelpText();

// Pops up the help window, waits for one key and closes it, leaving every
// cell as it was. False when the window could not be made: OutOfMemory has
// then run and the program must end with 1.
bool ShowHelp();

// Clears the screen in the normal attribute and writes "Insufficient Memory".
void OutOfMemory();

// The normal end: the closing message with type-ahead dropped around it.
void EndShell();

// The screen has a new size: the edit window takes it, the message and
// status rows span it, and the editor is drawn again (once the help window
// has closed, when it is showing).
void FollowScreenSize();

// A terminating signal: when the profile asks for it and the text has
// unsaved changes, writes them to the first free name of "<data
// file>.rescue", ".rescue.1", ... in the current directory (a new file, mode
// 0600, never over or through an existing name) and names it on standard
// error. The terminal has already been restored.
void RescueOnSignal(int sig);
