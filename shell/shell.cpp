// The routines both programs share: start-up and loading, the message row,
// the help window and the normal end.
#include "shell/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "memo/edit.h"
#include "memo/files.h"
#include "memo/keys.h"
#include "memo/rescue.h"
#include "memo/status.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/window.h"
#include "shell/bindings.h"

const ColorPair ColorTable[ColorCount] = {
    {0x2F, 0x70},  // ColorStatus: bright white on green / black on light grey
    {0x1F, 0x0F},  // ColorMessage: bright white on blue / bright white on black
    {0x1B, 0x07},  // ColorText: light cyan on blue / light grey on black
    {0x1C, 0x0F},  // ColorCtrl: light red on blue / bright white on black
};

const ShellProfile* Profile = nullptr;
std::string_view DataFileName;
uint8_t* Buffer = nullptr;
uint16_t BufSize = 0;
int32_t FileSize = 0;
MemoState EditState{};
bool MonoScreen = false;
uint8_t LastCommand = CmdNone;
bool FileTooLarge = false;

const uint8_t KeyboardOnly[1] = {0};

namespace {

constexpr Attr HelpWindowAttr = 0x30;  // black on cyan
constexpr Attr HelpFrameAttr = 0x38;   // dark grey on cyan
constexpr Attr HelpHeaderAttr = 0x0F;  // bright white on black
// Text colours of the legend (yellow on blue, 0x1E, on every screen) and of
// the load failures (light cyan on blue, 0x1B).
constexpr uint8_t Blue = 1, Yellow = 14, LightCyan = 11;
constexpr uint8_t LoadErrorCol = 27, LoadErrorRow = 12;
constexpr uint8_t MessageCols = 80, MessageRows = 25;  // the text-output window for messages
// The smallest screen the layout fits: the legend ends in column 80, the
// help window reaches row 23 and column 78 and its shadow row 24.
constexpr uint8_t LayoutCols = 80, LayoutRows = 24;
constexpr unsigned RescueNames = 100;  // .rescue, then .rescue.1 to .rescue.99
constexpr int16_t MaxLines = 0x7FFF;
constexpr uint8_t TabSize = 8;

constexpr FrameChars SingleLine{0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xB3};

uint8_t BufferBlock[MaxBufSize];

bool EditorReady = false;  // EditState is set up and on the screen
bool HelpShowing = false;  // the help window covers the editor
bool RelayoutDue = false;  // the screen changed size while it did

// Memory is plentiful here, so the block is always the full capacity.
void ReserveBuffer() {
  Buffer = BufferBlock;
  BufSize = MaxBufSize;
}

// The message for a fatal load result, or empty when the program goes on.
std::string LoadFailureText(uint8_t result) {
  const std::string name(DataFileName);
  const std::string eightBlanks(8, ' ');
  switch (result) {
    case LoadPathNotFound:
      return name + " is an invalid pathname";
    case LoadReadError:
      return "Error reading " + name + eightBlanks;
    case LoadTooLarge:
      FileTooLarge = true;
      return name + std::string(Profile->TooLargeText);
    case CloseError:
      return "Error closing " + name + eightBlanks;
    default:
      return {};
  }
}

// Hooks and exit bindings, once before the first MemoEdit.
void PrepareEditor() {
  MemoStatusHook = MemoShowStatus;
  MemoErrorHook = MemoShowError;
  AddExitBindings();
}

void SetUpEditor() {
  const uint8_t width = ScreenCols();
  MemoSetup(EditState, 1, 3, width, ScreenRows(), ColorOf(ColorText), ColorOf(ColorCtrl), true,
            true, true, TabSize, 0, static_cast<uint8_t>(width - 2), MaxLines, BufSize, Buffer);
}

}  // namespace

Attr ColorOf(ColorElement e) {
  return MonoScreen ? ColorTable[e].Mono : ColorTable[e].Color;
}

void DiscardTypeAhead() {
  while (KeyPressed()) ReadKeyWord();
}

void DrawKeyBar() {
  FastWrite(std::string(ScreenCols(), ' '), MemoErrorRow, 1, MemoErrorAttr);
  TextBackground(Blue);
  TextColor(Yellow);
  GotoXY(Profile->LegendCol, 1);
  WriteText(Profile->Legend);
}

void ShowBarMessage(std::string_view text) {
  DrawKeyBar();
  FastWrite(text, MemoErrorRow, 1, MemoErrorAttr);
  GotoXY(static_cast<uint8_t>(text.size() + 2), MemoErrorRow);
}

void ShowLoadError(std::string_view text) {
  TextBackground(Blue);
  TextColor(LightCyan);
  GotoXY(LoadErrorCol, LoadErrorRow);
  WriteText(text);
  if (FileTooLarge) {
    GotoXY(LoadErrorCol, LoadErrorRow + 1);
    WriteText(Profile->TooLargeHint);
  }
  ReadKeyWord();
}

bool StartShell(const ShellProfile& profile) {
  Profile = &profile;
  EditorReady = HelpShowing = RelayoutDue = false;
  SetMinimumScreen(LayoutCols, LayoutRows);
  SetTerminateHandler(RescueOnSignal);
  SetResizeHandler(FollowScreenSize);
  LastCommand = CmdNone;
  DiscardTypeAhead();
  ReserveBuffer();
  DataFileName = profile.DataFileName;
  SetCursorShape(CursorShape::Hidden);
  SetWindow(1, 1, std::min(MessageCols, ScreenCols()), std::min(MessageRows, ScreenRows()));
  MemoLoadPartial = false;
  FileTooLarge = false;
  const std::string failure =
      LoadFailureText(MemoLoadFile(Buffer, BufSize, DataFileName, FileSize));
  if (!failure.empty()) {
    ShowLoadError(failure);
    return false;
  }
  const uint8_t mode = VideoMode();
  MonoScreen = mode == VideoMono || mode == VideoBw80;
  MemoStatusAttr = ColorOf(ColorStatus);
  MemoErrorAttr = ColorOf(ColorMessage);
  SetUpEditor();
  DrawKeyBar();
  PrepareEditor();
  EditorReady = true;
  return true;
}

void WriteHelpText() {
  GotoXY(1, 1);
  for (uint8_t i = 0; i < Profile->HelpLines; ++i) {
    WriteText(Profile->HelpText[i]);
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

// After the help window: the editor takes the size the screen got meanwhile.
void EndHelp() {
  HelpShowing = false;
  if (RelayoutDue) {
    RelayoutDue = false;
    MemoWindowChanged(EditState);
  }
}

bool ShowHelp() {
  HelpShowing = true;
  SetCheckBreak(false);
  SetExplode(true);
  SetExplodeDelay(10);
  SetExplodeSound(false);
  SetCursorShape(CursorShape::Hidden);
  SetFrameChars(SingleLine);
  PopWindow* help = nullptr;
  if (!MakeWindow(help, Profile->HelpLeft, Profile->HelpTop, Profile->HelpRight,
                  Profile->HelpBottom, true, false, true, HelpWindowAttr, HelpFrameAttr,
                  HelpHeaderAttr, " HELP ")) {
    HelpShowing = false;
    OutOfMemory();
    return false;
  }
  if (!DisplayWindow(help)) {
    DisposeWindow(help);
    HelpShowing = false;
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

void EndShell() {
  DiscardTypeAhead();
  ShowBarMessage(Profile->ClosingMessage);
  DiscardTypeAhead();
}

namespace {

// Columns past 80 of the message and status rows: what is written there
// ends in column 80, so the rest is blank in the row's attribute.
void SpanBarRows() {
  const int cols = ScreenCols();
  if (cols <= MessageCols) return;
  const std::string blanks(static_cast<size_t>(cols - MessageCols), ' ');
  FastWrite(blanks, MemoErrorRow, MessageCols + 1, MemoErrorAttr);
  FastWrite(blanks, MemoStatusRow, MessageCols + 1, MemoStatusAttr);
}

// The first free rescue name, created; -1 with errno when none could be.
int CreateRescueFile(char* name, size_t size) {
  const std::string base = std::string(DataFileName) + ".rescue";
  for (unsigned n = 0; n < RescueNames; ++n) {
    if (n == 0) {
      std::snprintf(name, size, "%s", base.c_str());
    } else {
      std::snprintf(name, size, "%s.%u", base.c_str(), n);
    }
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes the text to a new rescue file and syncs it; a file left incomplete
// is removed. 0, or the errno of the step that failed.
int WriteRescueFile(char* name, size_t size) {
  const int fd = CreateRescueFile(name, size);
  if (fd < 0) return errno;
  int err = 0;
  if (!MemoWriteText(EditState, fd)) err = errno != 0 ? errno : EIO;
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err != 0) unlink(name);
  return err;
}

}  // namespace

void FollowScreenSize() {
  if (!EditorReady) return;
  EditState.WinRight = ScreenCols();
  EditState.WinBottom = ScreenRows();
  SpanBarRows();
  if (HelpShowing) {
    RelayoutDue = true;
  } else {
    MemoWindowChanged(EditState);
  }
}

void RescueOnSignal(int sig) {
  if (!EditorReady || !Profile->WritesRescue || !MemoTextModified(EditState)) return;
  char name[300];
  errno = 0;
  const int err = WriteRescueFile(name, sizeof name);
  // After a hangup a terminal on standard error has nobody in front of it.
  if (sig == SIGHUP && isatty(STDERR_FILENO)) return;
  if (err == 0) {
    std::fprintf(stderr, "%s: unsaved changes written to %s\n", program_invocation_short_name,
                 name);
  } else {
    std::fprintf(stderr, "%s: unsaved changes could not be written: %s\n",
                 program_invocation_short_name, std::strerror(err));
  }
}
