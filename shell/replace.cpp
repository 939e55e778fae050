// Find and replace: the questions on the message row around the engine's
// replace, which shows each match and asks through a hook.
#include "shell/replace.h"

#include <string>

#include "memo/replace.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "shell/entry.h"
#include "shell/session.h"

namespace {

// Y, N, A (either case) or Esc; other keys are read and do nothing. The
// cursor stays on the match meanwhile.
ReplaceAnswer AskAtMatch(MemoState&) {
  const uint8_t col = CursorCol(), row = CursorRow();
  ShowMessage("Replace? (Y)es (N)o (A)ll Esc");
  SetCursorPos(col, row);
  ReplaceAnswer answer;
  while (!ReplaceAnswerOf(KeyChar(ReadKeyWord()), answer)) {
  }
  return answer;
}

}  // namespace

void ReplaceAsking() {
  std::string find, with;
  if (!AskEntry("Find: ", find)) return;
  if (!find.empty()) Shell.FindText = find;
  if (Shell.FindText.empty() || !AskEntry("Replace with: ", with)) return;
  const CursorShape shape = GetCursorShape();
  SetCursorShape(CursorShape::Normal);
  const ReplaceResult r = MemoReplace(Shell.Edit, Shell.FindText, with, AskAtMatch);
  SetCursorShape(shape);
  DrawKeyBar();
  // A refusal has had its message and key already.
  if (r.Error != 0) return;
  ShowUntilKey(r.Found == 0 ? "Not found: " + Shell.FindText
                            : std::to_string(r.Count) + " replaced");
}
