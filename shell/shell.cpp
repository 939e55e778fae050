// The routines both programs share: start-up and loading, the message row,
// the editing loop and the normal end.
#include "shell/shell.h"

#include <algorithm>
#include <string>

#include "memo/edit.h"
#include "memo/files.h"
#include "memo/find.h"
#include "memo/keys.h"
#include "memo/status.h"
#include "memo/undo.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "shell/bindings.h"
#include "shell/clipboard.h"
#include "shell/replace.h"
#include "shell/find.h"
#include "shell/go_to_line.h"
#include "shell/help.h"
#include "shell/notes.h"
#include "shell/rescue.h"

namespace {

// Elements of the colour table, each with a colour and a monochrome value.
enum ColorElement : uint8_t { ColorStatus, ColorMessage, ColorText, ColorCtrl, ColorCount };
struct ColorPair {
  Attr Color;
  Attr Mono;
};
constexpr ColorPair ColorTable[ColorCount] = {
    {0x2F, 0x70},  // ColorStatus: bright white on green / black on light grey
    {0x1F, 0x0F},  // ColorMessage: bright white on blue / bright white on black
    {0x1B, 0x07},  // ColorText: light cyan on blue / light grey on black
    {0x1C, 0x0F},  // ColorCtrl: light red on blue / bright white on black
};

constexpr uint8_t LoadErrorCol = 27, LoadErrorRow = 12;
constexpr uint8_t MessageCols = 80, MessageRows = 25;  // the text-output window for messages
// The smallest screen the layout fits: the legend ends in column 80, the
// help window reaches row 23 and column 78 (its shadow, which the window
// library draws only above the last row, then stays off).
constexpr uint8_t LayoutCols = 80, LayoutRows = 23;
constexpr int16_t MaxLines = 0x7FFF;
constexpr uint8_t TabSize = 8;
// The margin is the screen's width less 2, but below the longest line the
// editor keeps (127): a line must be able to pass it, or nothing would wrap.
constexpr uint8_t MarginMax = 126;

// Buffer capacity: the largest block a 16-bit size can describe here.
// Memory is plentiful, so the block is always the full capacity.
constexpr uint16_t MaxBufSize = 0xFFF1;
uint8_t TextBlock[MaxBufSize];
// The undo record's block: room to undo the whole text twice over.
uint8_t UndoBlock[MemoUndoBlockSize(MaxBufSize, 2)];
// Where a save over the file itself keeps the old text when no backup can
// be made: a file that loaded fits, as it fits the text buffer.
uint8_t SaveBlock[MaxBufSize];

bool AskOverwrite(uint8_t why);

// A script whose first byte 0 hands every command to the keyboard.
constexpr uint8_t KeyboardOnly[1] = {0};

// The attribute of an element on this screen.
Attr ColorOf(ColorElement e) {
  return Shell.MonoScreen ? ColorTable[e].Mono : ColorTable[e].Color;
}

// Reads and drops every key already waiting.
void DiscardTypeAhead() {
  while (KeyPressed()) ReadKeyWord();
}

// The message for a fatal load result, or empty when the program goes on.
std::string LoadFailureText(uint8_t result) {
  const std::string name(Shell.Profile->DataFileName);
  const std::string eightBlanks(8, ' ');
  switch (result) {
    case LoadPathNotFound:
      return name + " is an invalid pathname";
    case LoadReadError:
      return "Error reading " + name + eightBlanks;
    case LoadTooLarge:
      return name + std::string(Shell.Profile->TooLargeText);
    case CloseError:
      return "Error closing " + name + eightBlanks;
    default:
      return {};
  }
}

// Writes a load failure at row 12, column 27 (and the hint at row 13 when
// the file was too large) and waits for a key. The caller then ends with 1.
void ShowLoadError(std::string_view text, bool tooLarge) {
  TextBackground(Blue);
  TextColor(LightCyan);
  GotoXY(LoadErrorCol, LoadErrorRow);
  WriteText(text);
  if (tooLarge) {
    GotoXY(LoadErrorCol, LoadErrorRow + 1);
    WriteText(Shell.Profile->TooLargeHint);
  }
  ReadKeyWord();
}

// Hooks and bindings, once before the first MemoEdit.
void PrepareEditor() {
  MemoStatusHook = MemoShowStatus;
  MemoErrorHook = MemoShowError;
  AddExitBindings();
  if (!Shell.Profile->ReadOnly) AddUndoBindings();
  if (Shell.Profile->CheckLines != nullptr) AddLineCheckBinding();
  // Last: what no longer fits in the memo key table goes to its second table.
  AddBlockBindings(!Shell.Profile->ReadOnly);
}

// A text that can change gets the undo record.
void SetUpEditor() {
  MemoGiveUndoBlock(Shell.Profile->ReadOnly ? nullptr : UndoBlock, sizeof UndoBlock);
  const uint8_t width = ScreenCols();
  const uint8_t margin = static_cast<uint8_t>(std::min(width - 2, int{MarginMax}));
  MemoSetup(Shell.Edit, 1, 3, width, ScreenRows(), ColorOf(ColorText), ColorOf(ColorCtrl), true,
            true, true, TabSize, 0, margin, MaxLines, MaxBufSize, TextBlock);
}

// Columns past 80 of the message and status rows: what is written there
// ends in column 80, so the rest is blank in the row's attribute.
void SpanBarRows() {
  const int cols = ScreenCols();
  if (cols <= MessageCols) return;
  const std::string blanks(static_cast<size_t>(cols - MessageCols), ' ');
  FastWrite(blanks, MemoErrorRow, MessageCols + 1, MemoErrorAttr);
  FastWrite(blanks, MemoStatusRow, MessageCols + 1, MemoStatusAttr);
}

// While the help window shows, the rows and columns the screen gained below
// and right of the edit window take the text's colour at once; the editor
// draws them when the window has closed.
//
//   +---------------+-----+  rows 1 and 2: SpanBarRows
//   | edit window   | new |
//   | (old corners) |     |
//   +---------------+     |
//   | new                 |
//   +---------------------+
void FillGainedArea(uint8_t oldRight, uint8_t oldBottom) {
  const MemoState& e = Shell.Edit;
  if (ScreenCols() > oldRight) {
    const std::string blanks(static_cast<size_t>(ScreenCols() - oldRight), ' ');
    for (int row = e.WinTop; row <= std::min(oldBottom, ScreenRows()); ++row) {
      FastWrite(blanks, static_cast<uint8_t>(row), static_cast<uint8_t>(oldRight + 1), e.TextAttr);
    }
  }
  const std::string row(ScreenCols(), ' ');
  for (int r = oldBottom + 1; r <= ScreenRows(); ++r) {
    FastWrite(row, static_cast<uint8_t>(r), 1, e.TextAttr);
  }
}

// The screen has a new size: the edit window takes it, the message and
// status rows span it, and the editor is drawn again (once the help window
// has closed, when it is showing).
void FollowScreenSize() {
  if (!Shell.EditorReady) return;
  const uint8_t oldRight = Shell.Edit.WinRight, oldBottom = Shell.Edit.WinBottom;
  Shell.Edit.WinRight = ScreenCols();
  Shell.Edit.WinBottom = ScreenRows();
  SpanBarRows();
  if (Shell.HelpShowing) {
    FillGainedArea(oldRight, oldBottom);
    Shell.RelayoutDue = true;
  } else {
    MemoWindowChanged(Shell.Edit);
  }
}

// Start-up up to the first edit: the layout's minimum screen and the signal
// and resize handlers, type-ahead, cursor, load, colours, MemoSetup, key
// legend, hooks, the exit bindings and the start notes. False when the
// load failed; its message has then been shown and a key read.
bool StartShell(const ShellProfile& profile) {
  ResetShell();
  Shell.Profile = &profile;
  SetMinimumScreen(LayoutCols, LayoutRows);
  SetSmallScreenJudge(JudgeKeysWhileTooSmall);
  PrepareRescue();
  SetTerminateHandler(RescueOnSignal);
  MemoSetSaveBlock(SaveBlock, sizeof SaveBlock);
  MemoConfirmOverwrite = AskOverwrite;
  SetResizeHandler(FollowScreenSize);
  DiscardTypeAhead();
  SetCursorShape(CursorShape::Hidden);
  SetWindow(1, 1, std::min(MessageCols, ScreenCols()), std::min(MessageRows, ScreenRows()));
  MemoLoadPartial = false;
  int32_t fileSize = 0;  // the load reports it; nothing here needs it
  const uint8_t result = MemoLoadFile(TextBlock, MaxBufSize, profile.DataFileName, fileSize);
  const std::string failure = LoadFailureText(result);
  if (!failure.empty()) {
    ShowLoadError(failure, result == LoadTooLarge);
    return false;
  }
  const uint8_t mode = VideoMode();
  Shell.MonoScreen = mode == VideoMono || mode == VideoBw80;
  MemoStatusAttr = ColorOf(ColorStatus);
  MemoErrorAttr = ColorOf(ColorMessage);
  SetUpEditor();
  DrawKeyBar();
  PrepareEditor();
  NoteEarlierRescue();
  if (MemoFileOnDisk.TailHidden) {
    AddNote(std::string(profile.DataFileName) + ": text after the end mark is not shown");
  }
  if (MemoFileOnDisk.NotLoaded && profile.Save != nullptr) {
    AddNote(std::string(profile.DataFileName) + " could not be read: the editor starts empty");
  }
  Shell.EditorReady = true;
  return true;
}

// Asks on the message row until Y or N (either case) is typed.
bool AskYesNo(std::string_view question) {
  ShowBarMessage(question);
  uint8_t answer;
  do {
    answer = PcUpCase(KeyChar(ReadKeyWord()));
  } while (answer != 'Y' && answer != 'N');
  DrawKeyBar();
  return answer == 'Y';
}

// The question before a save writes over a file that was not loaded or has
// changed since; true for a yes.
bool AskOverwrite(uint8_t why) {
  const std::string name(Shell.Profile->DataFileName);
  DiscardTypeAhead();
  return AskYesNo(name + (why == OverwriteNotLoaded ? " was not loaded. Overwrite it?"
                                                    : " changed on disk. Overwrite it?"));
}

// Whether a save may write over the file: asked when it is no longer the
// one loaded or last saved; a yes takes the file as it now is. The save
// checks again under its lock and asks through the same question.
bool ConfirmOverwrite() {
  const std::string_view name = Shell.Profile->DataFileName;
  const bool notLoaded = MemoFileOnDisk.NotLoaded && name == MemoFileOnDisk.Name;
  if (!notLoaded && !MemoDiskFileChanged(name)) return true;
  if (!AskOverwrite(notLoaded ? OverwriteNotLoaded : OverwriteChanged)) return false;
  MemoAcceptDiskFile(name);
  return true;
}

// The profile's save, when it has one; false when it failed or was not
// wanted. A failure is remembered until a later save succeeds, so that
// quitting then ends with 1.
bool SaveIfAble() {
  if (Shell.Profile->Save == nullptr) return true;
  if (!ConfirmOverwrite()) return false;
  const SaveOutcome outcome = Shell.Profile->Save();
  if (outcome == SaveOutcome::Declined) return false;
  Shell.SaveFailed = outcome == SaveOutcome::Failed;
  return !Shell.SaveFailed;
}

// Whether a quit command really ends the program.
bool ConfirmQuit() {
  DiscardTypeAhead();
  const std::string_view question = Shell.Profile->QuitQuestion;
  return !Shell.Edit.Modified || question.empty() || AskYesNo(question);
}

// The normal end: the closing message with type-ahead dropped around it.
void EndShell() {
  DiscardTypeAhead();
  ShowBarMessage(Shell.Profile->ClosingMessage);
  DiscardTypeAhead();
}

}  // namespace

void ResetShell() {
  Shell = ShellState{};
  ClearNotes();
}

int RunShell(const ShellProfile& profile) {
  if (!StartShell(profile)) return ExitFailure;
  uint8_t command;
  do {
    Shell.Editing = true;
    command = MemoEdit(Shell.Edit, profile.ReadOnly, KeyboardOnly);
    Shell.Editing = false;
    switch (command) {
      case CmdSave:
        SaveIfAble();
        break;
      case CmdSaveExit:  // a program that does not save just ends
        if (!SaveIfAble()) command = CmdNone;
        break;
      case CmdQuit:
      case CmdAbandon:
        command = ConfirmQuit() ? CmdQuit : CmdNone;
        break;
      case CmdShowHelp:
        if (!ShowHelp()) return ExitFailure;
        break;
      case CmdFind:
        FindAsking();
        break;
      case CmdFindNext:
        FindAgain();
        break;
      case CmdBlockToClipboard:
        SendBlockToClipboard();
        break;
      case CmdReplace:
        if (!profile.ReadOnly) ReplaceAsking();
        break;
      case CmdGoToLine:
        GoToLineAsking();
        break;
      case CmdCheckLines:
        if (profile.CheckLines != nullptr) profile.CheckLines();
        break;
      default:
        break;
    }
  } while (command != CmdQuit && command != CmdSaveExit);
  EndShell();
  return Shell.SaveFailed ? ExitFailure : ExitOk;
}

HeldKeys JudgeKeysWhileTooSmall(const KeyCode* keys, size_t n) {
  if (!Shell.Editing) return HeldKeys::Take;
  uint8_t command = CmdNone;
  switch (MatchKeyCodes(MemoKeyTable, keys, n, command)) {
    case Partial:
      return HeldKeys::Wait;
    case Exact:
      return command == CmdQuit || command == CmdAbandon || command == CmdSaveExit ? HeldKeys::Take
                                                                                   : HeldKeys::Drop;
    default:
      return HeldKeys::Drop;
  }
}
