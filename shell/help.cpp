// The help window over the editor, and the end for lack of memory.
#include "shell/help.h"

#include "memo/edit.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"
#include "shell/session.h"

namespace {

constexpr Attr HelpWindowAttr = 0x30;  // black on cyan
constexpr Attr HelpFrameAttr = 0x38;   // dark grey on cyan
constexpr Attr HelpHeaderAttr = 0x0F;  // bright white on black

constexpr FrameChars SingleLine{0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xB3};

// After the help window: the editor takes the size the screen got meanwhile.
void EndHelp() {
  Shell.HelpShowing = false;
  if (Shell.RelayoutDue) {
    Shell.RelayoutDue = false;
    MemoWindowChanged(Shell.Edit);
  }
}

}  // namespace

void WriteHelpText() {
  GotoXY(1, 1);
  for (uint8_t i = 0; i < Shell.Profile->HelpLines; ++i) {
    WriteText(Shell.Profile->HelpText[i]);
    WriteText("\r\n");
  }
}

void OutOfMemory() {
  SetWindow(1, 1, ScreenCols(), ScreenRows());
  SetTextAttr(NormalAttr());
  ClrScr();
  SetCursorShape(CursorShape::Normal);
  WriteText("Insufficient Memory\r\n");
}

bool ShowHelp() {
  const ShellProfile& p = *Shell.Profile;
  Shell.HelpShowing = true;
  SetCheckBreak(false);
  SetExplode(true);
  SetExplodeDelay(10);
  SetExplodeSound(false);
  SetCursorShape(CursorShape::Hidden);
  SetFrameChars(SingleLine);
  PopWindow* help = nullptr;
  if (!MakeWindow(help, p.HelpLeft, p.HelpTop, p.HelpRight, p.HelpBottom, true, false, true,
                  HelpWindowAttr, HelpFrameAttr, HelpHeaderAttr, " HELP ")) {
    Shell.HelpShowing = false;
    OutOfMemory();
    return false;
  }
  if (!DisplayWindow(help)) {
    DisposeWindow(help);
    Shell.HelpShowing = false;
    OutOfMemory();
    return false;
  }
  WriteHelpText();
  ReadKeyWord();
  while (PopWindow* w = EraseTopWindow()) DisposeWindow(w);
  SetCursorShape(CursorShape::Normal);
  EndHelp();
  return true;
}
