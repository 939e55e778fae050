// The running program's record and the message row.
#include "shell/session.h"

#include "platform/screen/screen.h"

// Keeps the shell's shared record and draws the message row, which needs Shell.Profile set first.
ShellState Shell{};

void DrawKeyBar() {
  SetScreenNotice("");
  FastWrite(std::string(ScreenCols(), ' '), MemoErrorRow, 1, MemoErrorAttr);
  TextBackground(Blue);
  TextColor(Yellow);
  GotoXY(Shell.Profile->LegendCol, 1);
  WriteText(Shell.Profile->Legend);
}

// The notice is set last because DrawKeyBar empties it; a 10-character text puts the cursor in
// column 12.
void ShowBarMessage(std::string_view text) {
  DrawKeyBar();
  FastWrite(text, MemoErrorRow, 1, MemoErrorAttr);
  GotoXY(static_cast<uint8_t>(text.size() + 2), MemoErrorRow);
  SetScreenNotice(text);
}
