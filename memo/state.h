// The memo editor's state record, the text buffer layout and the
// process-wide settings, hooks and their defaults.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"

constexpr uint8_t EndOfText = 26;
constexpr uint8_t CR = 13, LF = 10, Blank = 32;

// One editor. Positions, lines and columns count from 1; the text buffer
// holds the text at positions 1..EofPos-1 and the byte 26 at EofPos.
struct MemoState {
  uint8_t WinLeft;     // window corners on the screen, 1-based
  uint8_t WinTop;
  uint8_t WinRight;
  uint8_t WinBottom;
  uint8_t* Buffer;     // the caller's block; position p is Buffer[p - 1]
  uint16_t BufSize;    // size of Buffer in bytes
  int16_t MaxLines;    // the most lines the text may have, 1..32767
  uint16_t EofPos;     // position of the end-of-text byte
  int16_t LineCount;   // CR LF pairs before EofPos, plus 1
  int16_t TopLine;     // line on the window's top row
  uint16_t TopPos;     // start of TopLine
  int16_t CurLine;     // line holding the cursor
  uint16_t CurPos;     // start of CurLine
  uint8_t CurCol;      // cursor column within the line
  uint8_t ColOffset;   // columns hidden at the window's left
  int16_t SeekLine;    // line-start lookup cache: line ...
  uint16_t SeekPos;    // ... and its true start
  uint8_t TextAttr;    // attribute of the text
  uint8_t CtrlAttr;    // attribute of control characters shown as letters
  bool InsertMode;
  bool AutoIndent;
  bool ReadOnly;       // set by every MemoEdit call from its argument
  bool WordWrap;
  bool Modified;       // changed since set-up or the last successful save
  uint8_t TabSize;
  uint8_t Margin;      // right margin for wrap and reformat
  uint16_t HelpIndex;  // handed to MemoHelpHook
  uint16_t BlockBegin; // the block's first position; 0 while not marked
  uint16_t BlockEnd;   // the position after its last byte; 0 while not marked
  bool BlockHidden;    // the block is not shown (nor copied, moved or deleted)
};

// Byte at 1-based position p of the state's buffer.
inline uint8_t& BufAt(const MemoState& s, uint16_t p) { return s.Buffer[p - 1]; }

using MemoKeyFunc = KeyCode (*)();
// Up to max more bytes of the paste whose key was read last; 0 at its end.
using MemoPasteFunc = size_t (*)(uint8_t* out, size_t max);
using MemoStatusProc = void (*)(MemoState& state);
using MemoErrorProc = void (*)(MemoState& state, uint16_t error);
// The error numbers MemoErrorHook receives.
constexpr uint16_t ErrBufferFull = 1, ErrLineBroken = 2, ErrLineLimitReached = 3,
                   ErrLineLimitExceeded = 4;
using MemoHelpProc = void (*)(uint8_t kind, MemoState& state, uint16_t helpIndex);
// The kind of help every MemoHelpHook call asks for: the memo editor's own.
constexpr uint8_t MemoHelpKind = 6;

// A set of command numbers 0 to 255.
struct CommandSet {
  uint64_t Bits[4];
  constexpr bool Has(uint8_t cmd) const { return (Bits[cmd >> 6] >> (cmd & 63) & 1) != 0; }
};

// Process-wide settings, shared by every MemoState.
extern uint8_t MemoMaxLineLen;          // 127
extern bool MemoLoadPartial;            // true
extern MemoKeyFunc MemoReadKey;         // set by MemoStartup
extern MemoPasteFunc MemoReadPaste;     // set by MemoStartup
extern MemoStatusProc MemoStatusHook;   // empty
extern MemoErrorProc MemoErrorHook;     // empty
extern MemoHelpProc MemoHelpHook;       // empty
extern CommandSet MemoReadOnlyCommands; // {1, 2, 3, 5, 22..32}
extern uint8_t MemoStatusRow;           // 2
extern Attr MemoStatusAttr;             // 0x0F
extern uint8_t MemoErrorRow;            // 1
extern Attr MemoErrorAttr;              // 0x0F

// The memo editor's start-up step: MemoReadKey becomes the platform's
// wait-for-key, MemoReadPaste its paste reader.
void MemoStartup();

// Puts every setting, hook, the key table and the edit loop's own state
// back to its start value (setup.cpp, which calls each module's own reset).
void MemoResetSettings();
// The settings and hooks above back to their start values; part of
// MemoResetSettings.
void ResetSettings();

// Number of CR LF pairs lying wholly inside the n bytes at bytes.
uint32_t CountLineEnds(const uint8_t* bytes, uint32_t n);

// Fills a state for a window, a buffer and options, and measures the text:
// the first 26 ends it (none, or at position 1, gives the empty text with a
// 26 written at position 1); lines are counted by complete CR LF pairs.
void MemoSetup(MemoState& state, uint8_t winLeft, uint8_t winTop, uint8_t winRight,
               uint8_t winBottom, Attr textAttr, Attr ctrlAttr, bool insertMode,
               bool autoIndent, bool wordWrap, uint8_t tabSize, uint16_t helpIndex,
               uint8_t margin, int16_t maxLines, uint16_t bufSize, uint8_t* buffer);
