// The Auto File editor's profile, its editing loop and saving.
#include "autoedit/autoedit.h"

#include <iterator>
#include <string>

#include "memo/edit.h"
#include "memo/files.h"
#include "memo/keys.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "shell/shell.h"

namespace {

constexpr std::string_view HelpText[] = {
    " \x18 \x19 \x11- -\x10  Up, Dn, Lt, Rt      Ctrl-PgDn       Bottom of File",
    " Home       Start of Line       Ctrl-G or Bkspc Delete Char  ",
    " End        End of Line         Ctrl-Y          Delete Line ",
    " PgUp       Page Up             F2              Save File ",
    " PgDn       Page Down           ESC             Quit ",
    " Ctrl-PgUp  Top of File         ",
    " ",
    " Auto Simulations plays multiple simulations according to the ",
    " rules you chose in F1 Set Up Simulation.  Specify the cards",
    " and actions to take here in the Auto File.  To set up three",
    " simulations, e.g. hitting and standing a T,2 vs. 4, 9,3 vs. 5 ",
    " and 8,4 vs. 6, enter the following three lines into Auto File:",
    " T24HS",
    " 935HS",
    " 846HS",
    " Set up as many simulations as you wish, keep all lines flush",
    " against left margin. Keep the first line on line 1. Use upper",
    " or lower case.  Save file, exit to F5 Auto, Select 2, Run Auto.",
};

constexpr ShellProfile AutoEditProfile{
    "Input.dat",
    "F1 Help   F2 Save   ESC Quit",
    53,
    " is too large for Vardex ",
    "Use a DOS text editor",
    12,
    3,
    78,
    23,
    HelpText,
    std::size(HelpText),
    "Returning to Auto Simulation . . .",
    true,
};

constexpr uint8_t White = 15;

// A failed save keeps the text in memory; this remembers that the file on
// disk is not the text, so that quitting then still ends with 1.
bool SaveFailed = false;

// Upper-casing as far as the answer needs it: no accented letter of the PC
// character set folds to Y or N.
uint8_t UpCase(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}

// Decides whether a quit command really ends the program.
void ConfirmQuit() {
  DiscardTypeAhead();
  if (!EditState.Modified || AskYesNo("File modified. Quit anyway?")) {
    LastCommand = CmdQuit;
  } else {
    LastCommand = CmdNone;
  }
}

}  // namespace

bool AskYesNo(std::string_view question) {
  ShowBarMessage(question);
  uint8_t answer;
  do {
    answer = UpCase(KeyChar(ReadKeyWord()));
  } while (answer != 'Y' && answer != 'N');
  DrawKeyBar();
  return answer == 'Y';
}

void ShowSaveError(std::string_view text) {
  TextColor(White);
  GotoXY(1, 1);
  WriteText(std::string(text) + "    ");
  ReadKeyWord();
  DrawKeyBar();
}

bool SaveText() {
  ShowBarMessage("Saving file...");
  FlushScreen();
  const std::string name(DataFileName);
  switch (MemoSaveFile(EditState, DataFileName, true)) {
    case LoadOk:
      SaveFailed = false;
      ShowBarMessage("File saved - Hit any key");
      ReadKeyWord();
      DrawKeyBar();
      return true;
    case SaveCreateError:
      ShowSaveError("Error creating " + name);
      break;
    case SaveWriteError:
      ShowSaveError("Error writing to " + name);
      break;
    default:  // CloseError, the only other result of a save
      ShowSaveError("Error closing " + name);
      break;
  }
  SaveFailed = true;
  return false;
}

int RunAutoEdit() {
  SaveFailed = false;
  if (!StartShell(AutoEditProfile)) return ExitFailure;
  do {
    LastCommand = MemoEdit(EditState, false, KeyboardOnly);
    switch (LastCommand) {
      case CmdSave:
        SaveText();
        break;
      case CmdSaveExit:
        if (!SaveText()) LastCommand = CmdNone;
        break;
      case CmdQuit:
      case CmdAbandon:
        ConfirmQuit();
        break;
      case CmdShowHelp:
        if (!ShowHelp()) return ExitFailure;
        break;
      default:
        break;
    }
  } while (LastCommand != CmdQuit && LastCommand != CmdSaveExit);
  EndShell();
  return SaveFailed ? ExitFailure : ExitOk;
}
