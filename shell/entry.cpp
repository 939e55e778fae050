// The message row's typed answers and its messages until a key, shared by
// find and go to line.
#include "shell/entry.h"

#include "memo/state.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "shell/session.h"

namespace {

constexpr uint8_t Enter = 13, Esc = 27, Backspace = 8, CtrlBackspace = 127;

// Columns a message may use: up to one blank column before the legend.
size_t RoomBeforeLegend() {
  return static_cast<size_t>(Shell.Profile->LegendCol - 2);
}

// The row as the question shows it, with the cursor just after the entry.
void DrawEntry(std::string_view prompt, const std::string& entry) {
  DrawKeyBar();
  FastWrite(std::string(prompt) + entry, MemoErrorRow, 1, MemoErrorAttr);
  SetCursorPos(static_cast<uint8_t>(prompt.size() + entry.size() + 1), MemoErrorRow);
}

}  // namespace

bool AskEntry(std::string_view prompt, std::string& entry) {
  const CursorShape shape = GetCursorShape();
  SetCursorShape(CursorShape::Normal);
  const size_t room = RoomBeforeLegend() - prompt.size();
  uint8_t ch;
  do {
    DrawEntry(prompt, entry);
    ch = KeyChar(ReadKeyWord());
    if (ch == Backspace || ch == CtrlBackspace) {
      if (!entry.empty()) entry.pop_back();
    } else if (ch >= ' ' && entry.size() < room) {
      entry += static_cast<char>(ch);
    }
  } while (ch != Enter && ch != Esc);
  SetCursorShape(shape);
  DrawKeyBar();
  return ch == Enter;
}

void ShowMessage(std::string_view text) {
  if (text.size() <= RoomBeforeLegend()) {
    ShowBarMessage(text);
  } else {
    FastWrite(std::string(ScreenCols(), ' '), MemoErrorRow, 1, MemoErrorAttr);
    FastWrite(text, MemoErrorRow, 1, MemoErrorAttr);
    SetScreenNotice(text);
  }
}

void ShowUntilKey(std::string_view text) {
  ShowMessage(text);
  ReadKeyWord();
  DrawKeyBar();
}
