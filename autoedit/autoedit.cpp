// The Auto File editor's profile, its help text, saving and the check of its lines.
#include "autoedit/autoedit.h"

#include <iterator>
#include <string>

#include "autoedit/auto_lines.h"
#include "memo/files.h"
#include "memo/goto.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "shell/notes.h"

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

constexpr uint8_t White = 15;

// Reports a failed save on the message row and waits for a key.
void ShowSaveError(std::string_view text) {
  TextColor(White);
  GotoXY(1, 1);
  WriteText(std::string(text) + "    ");
  SetScreenNotice(text);
  ReadKeyWord();
  DrawKeyBar();
}

// The backup's name, for the messages of a backup that failed.
std::string BackupOf(std::string_view name) {
  char backup[PATH_MAX + 8];
  BackupName(name, backup, sizeof backup);
  return backup;
}

// Saves the text with a backup and reports it; after a failure the message
// has been shown, a key read and the legend redrawn.
SaveOutcome SaveText() {
  ShowBarMessage("Saving file...");
  FlushScreen();
  const std::string_view name = AutoEditProfile.DataFileName;
  const std::string file(name);
  switch (MemoSaveFile(Shell.Edit, name, true)) {
    case SaveOk:
      ShowBarMessage("File saved - Hit any key");
      ReadKeyWord();
      DrawKeyBar();
      return SaveOutcome::Saved;
    case SaveDeclined:  // the question has redrawn the legend
      return SaveOutcome::Declined;
    case SaveCreateError:
      ShowSaveError("Error creating " + file);
      break;
    case SaveWriteError:
      ShowSaveError("Error writing to " + file);
      break;
    case BackupCreateError:
      ShowSaveError("Error creating " + BackupOf(name));
      break;
    case BackupWriteError:
      ShowSaveError("Error writing to " + BackupOf(name));
      break;
    default:  // CloseError, the only other result of a save
      ShowSaveError("Error closing " + file);
      break;
  }
  return SaveOutcome::Failed;
}

// Ctrl-Q Ctrl-N: the lines checked from the cursor; the cursor goes to the
// fault, and the words stand on the message row until a key.
void CheckTextLines() {
  MemoState& s = Shell.Edit;
  const std::string_view text(reinterpret_cast<const char*>(s.Buffer), s.EofPos - 1u);
  const LineCheck check = CheckAutoLines(text, s.CurLine, s.CurCol);
  if (check.Fault) MemoGoTo(s, check.Line, check.Col);
  AddNote(check.Why, check.Fault);
}

}  // namespace

const ShellProfile AutoEditProfile{
    .DataFileName = "Input.dat",
    .Legend = "F1 Help   F2 Save   ESC Quit",
    .LegendCol = 53,
    .TooLargeText = " is too large for Vardex ",
    .TooLargeHint = "Use a DOS text editor",
    .HelpLeft = 12,
    .HelpTop = 3,
    .HelpRight = 78,
    .HelpBottom = 23,
    .HelpText = HelpText,
    .HelpLines = std::size(HelpText),
    .ClosingMessage = "Returning to Auto Simulation . . .",
    .ReadOnly = false,
    .QuitQuestion = "File modified. Quit anyway?",
    .Save = SaveText,
    .WritesRescue = true,
    .CheckLines = CheckTextLines,
};

int RunAutoEdit() {
  return RunShell(AutoEditProfile);
}
