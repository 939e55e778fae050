// The memo editor's process-wide settings and the set-up of one editor.
#include "memo/state.h"

#include <cstring>

#include "memo/command_table.h"
#include "memo/edit.h"
#include "memo/files.h"
#include "memo/keys.h"
#include "memo/undo.h"

namespace {

// The rows whose rule is Suppressed.
constexpr CommandSet MakeDefaultReadOnlyCommands() {
  CommandSet set{};
  for (int c = 0; c < 256; ++c) {
    if (CommandTable.Of[c].ReadOnly == ReadOnlyRule::Suppressed) {
      set.Bits[c >> 6] |= uint64_t{1} << (c & 63);
    }
  }
  return set;
}
constexpr CommandSet DefaultReadOnlyCommands = MakeDefaultReadOnlyCommands();

// The set programs and stored settings know: 1, 2, 3, 5 and 22..32. A new
// command read-only mode must drop is Refused instead.
constexpr bool IsTheKnownSet(const CommandSet& set) {
  for (int c = 0; c < 256; ++c) {
    const bool want = c == 1 || c == 2 || c == 3 || c == 5 || (c >= 22 && c <= 32);
    if (set.Has(static_cast<uint8_t>(c)) != want) return false;
  }
  return true;
}
static_assert(IsTheKnownSet(DefaultReadOnlyCommands));

constexpr int16_t NoLineLimit = 0x7FFF;

}  // namespace

uint8_t MemoMaxLineLen = 127;
bool MemoLoadPartial = true;
MemoKeyFunc MemoReadKey = nullptr;
MemoPasteFunc MemoReadPaste = nullptr;
MemoStatusProc MemoStatusHook = nullptr;
MemoErrorProc MemoErrorHook = nullptr;
MemoHelpProc MemoHelpHook = nullptr;
CommandSet MemoReadOnlyCommands = DefaultReadOnlyCommands;
uint8_t MemoStatusRow = 2;
Attr MemoStatusAttr = 0x0F;
uint8_t MemoErrorRow = 1;
Attr MemoErrorAttr = 0x0F;

void MemoStartup() {
  MemoReadKey = ReadKeyWord;
  MemoReadPaste = ReadPaste;
}

void MemoResetSettings() {
  MemoMaxLineLen = 127;
  MemoLoadPartial = true;
  MemoReadKey = nullptr;
  MemoReadPaste = nullptr;
  MemoStatusHook = nullptr;
  MemoErrorHook = nullptr;
  MemoHelpHook = nullptr;
  MemoReadOnlyCommands = DefaultReadOnlyCommands;
  MemoStatusRow = 2;
  MemoStatusAttr = 0x0F;
  MemoErrorRow = 1;
  MemoErrorAttr = 0x0F;
  ResetMemoKeyTable();
  MemoForgetDiskFile();
  ResetEditLoop();
  ResetUndo();
}

uint32_t CountLineEnds(const uint8_t* bytes, uint32_t n) {
  uint32_t count = 0;
  const uint8_t* p = bytes;
  const uint8_t* end = bytes + n;
  // Each LF found closes a pair when a CR stands just before it inside the range.
  while (p < end) {
    const void* hit = memchr(p, LF, static_cast<size_t>(end - p));
    if (hit == nullptr) break;
    const uint8_t* lf = static_cast<const uint8_t*>(hit);
    if (lf > bytes && lf[-1] == CR) ++count;
    p = lf + 1;
  }
  return count;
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
  UndoStartText(state);

  const void* eot = bufSize == 0 ? nullptr : memchr(buffer, EndOfText, bufSize);
  if (eot == nullptr || eot == buffer) {
    state.EofPos = 1;
    state.LineCount = 1;
    if (bufSize != 0) buffer[0] = EndOfText;
    return;
  }
  const uint32_t textLen = static_cast<uint32_t>(static_cast<const uint8_t*>(eot) - buffer);
  state.EofPos = static_cast<uint16_t>(textLen + 1);
  state.LineCount = static_cast<int16_t>(1 + CountLineEnds(buffer, textLen));
}
