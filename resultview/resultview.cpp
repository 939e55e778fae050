// The results viewer's profile and its viewing loop.
#include "resultview/resultview.h"

#include <iterator>
#include <string_view>

#include "memo/edit.h"
#include "memo/keys.h"
#include "shell/shell.h"

namespace {

constexpr std::string_view HelpText[] = {
    " ",
    " \x18 \x19 \x11- -\x10       Up, Dn, Lt, Rt",
    " PgUp            Page Up    ",
    " PgDn            Page Down  ",
    " Ctrl-PgUp       Top of File",
    " Ctrl-PgDn       Bottom of File",
    " ESC             Quit",
};

constexpr ShellProfile ResultViewProfile{
    "Results.sim",
    "F1 Help   ESC Quit",
    63,
    " is too large for Vardex.",
    "Use a text editor to view it.",
    45,
    4,
    78,
    13,
    HelpText,
    std::size(HelpText),
    "Returning to Main Menu . . .",
    false,
};

}  // namespace

int RunResultView() {
  if (!StartShell(ResultViewProfile)) return ExitFailure;
  do {
    LastCommand = MemoEdit(EditState, true, KeyboardOnly);
    switch (LastCommand) {
      case CmdQuit:
      case CmdAbandon:
        // The text cannot have changed, so there is nothing to ask.
        DiscardTypeAhead();
        LastCommand = CmdQuit;
        break;
      case CmdShowHelp:
        if (!ShowHelp()) return ExitFailure;
        break;
      default:  // CmdSave does nothing here; CmdSaveExit ends without saving
        break;
    }
  } while (LastCommand != CmdQuit && LastCommand != CmdSaveExit);
  EndShell();
  return ExitOk;
}
