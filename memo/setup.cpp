// Setting up one editor and putting the engine back to its start: the one
// place that knows which modules keep state of their own.
#include <cstring>

#include "disk/files.h"
#include "memo/edit.h"
#include "memo/keys.h"
#include "memo/state.h"
#include "memo/undo.h"

namespace {

constexpr int16_t NoLineLimit = 0x7FFF;

}  // namespace

void MemoResetSettings() {
  // This sets MemoReadKey and MemoReadPaste to null, not to the platform's readers, so MemoStartup
  // has to run again before keys are read through them.
  ResetSettings();
  ResetMemoKeyTable();
  MemoForgetDiskFile();
  ResetEditLoop();
  ResetUndo();
}

void MemoSetup(MemoState& state, uint8_t winLeft, uint8_t winTop, uint8_t winRight,
               uint8_t winBottom, Attr textAttr, Attr ctrlAttr, bool insertMode, bool autoIndent,
               bool wordWrap, uint8_t tabSize, uint16_t helpIndex, uint8_t margin, int16_t maxLines,
               uint16_t bufSize, uint8_t* buffer) {
  state.WinLeft = winLeft;
  state.WinTop = winTop;
  state.WinRight = winRight;
  state.WinBottom = winBottom;
  state.TextAttr = textAttr;
  state.CtrlAttr = ctrlAttr;
  state.InsertMode = insertMode;
  state.AutoIndent = autoIndent;
  state.WordWrap = wordWrap;
  state.TabSize = tabSize;
  state.HelpIndex = helpIndex;
  state.ReadOnly = false;

  if (margin == 0) {
    // The window's width, both edges counted: columns 1 to 80 give 80. Unlike a margin passed in,
    // it is not held to MemoMaxLineLen.
    state.Margin = static_cast<uint8_t>(winRight - winLeft + 1);
  } else {
    state.Margin = margin > MemoMaxLineLen ? MemoMaxLineLen : margin;
  }
  state.MaxLines = maxLines <= 0 ? NoLineLimit : maxLines;

  state.Modified = false;
  state.BufSize = bufSize;
  state.Buffer = buffer;
  state.TopLine = state.CurLine = state.SeekLine = 1;
  state.TopPos = state.CurPos = state.SeekPos = 1;
  state.CurCol = 1;
  state.ColOffset = 0;
  state.BlockBegin = state.BlockEnd = 0;
  state.BlockHidden = false;
  UndoStartText(state);

  // With size 0 the buffer is neither searched here nor written below.
  const void* eot = bufSize == 0 ? nullptr : memchr(buffer, EndOfText, bufSize);
  if (eot == nullptr || eot == buffer) {
    state.EofPos = 1;
    state.LineCount = 1;
    if (bufSize != 0) buffer[0] = EndOfText;
    return;
  }
  const uint32_t textLen = static_cast<uint32_t>(static_cast<const uint8_t*>(eot) - buffer);
  // For a, b, CR, LF, c, 26 the length is 5, so EofPos is 6 and LineCount 2. The length is at most
  // 65534, so adding 1 still fits 16 bits.
  state.EofPos = static_cast<uint16_t>(textLen + 1);
  state.LineCount = static_cast<int16_t>(1 + CountLineEnds(buffer, textLen));
}
