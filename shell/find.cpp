// Find in both programs: the entry on the message row and the search, which
// the engine does between two MemoEdit calls.
#include "shell/find.h"

#include <string>
#include <string_view>

#include "memo/find.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "shell/session.h"

namespace {

constexpr std::string_view Prompt = "Find: ", NotFound = "Not found: ";
constexpr uint8_t Enter = 13, Esc = 27, Backspace = 8, CtrlBackspace = 127;

// Columns a message may use: up to one blank column before the legend.
size_t RoomBeforeLegend() {
  return static_cast<size_t>(Shell.Profile->LegendCol - 2);
}

// The row as the question shows it, with the cursor just after the entry.
void DrawEntry(const std::string& entry) {
  DrawKeyBar();
  FastWrite(std::string(Prompt) + entry, MemoErrorRow, 1, MemoErrorAttr);
  SetCursorPos(static_cast<uint8_t>(Prompt.size() + entry.size() + 1), MemoErrorRow);
}

// Reads the entry until Enter (true) or Esc (false), a visible cursor at
// its end; typed characters come as the PC characters the editor types.
bool ReadEntry(std::string& entry) {
  const CursorShape shape = GetCursorShape();
  SetCursorShape(CursorShape::Normal);
  const size_t room = RoomBeforeLegend() - Prompt.size();
  uint8_t ch;
  do {
    DrawEntry(entry);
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

// "Not found" and the text until a key, which does nothing else. A message
// that would run into the legend has the row to itself.
void ShowNotFound(const std::string& text) {
  const std::string message = std::string(NotFound) + text;
  if (message.size() <= RoomBeforeLegend()) {
    ShowBarMessage(message);
  } else {
    FastWrite(std::string(ScreenCols(), ' '), MemoErrorRow, 1, MemoErrorAttr);
    FastWrite(message, MemoErrorRow, 1, MemoErrorAttr);
  }
  ReadKeyWord();
  DrawKeyBar();
}

void Find(const std::string& text) {
  if (!MemoFind(Shell.Edit, text)) ShowNotFound(text);
}

}  // namespace

void FindAsking() {
  std::string entry;
  if (!ReadEntry(entry)) return;
  if (!entry.empty()) Shell.FindText = entry;
  if (!Shell.FindText.empty()) Find(Shell.FindText);
}

void FindAgain() {
  if (Shell.FindText.empty()) {
    FindAsking();
  } else {
    Find(Shell.FindText);
  }
}
