// The routines both programs share: start-up and loading, the message row,
// the editing loop and the normal end. Each program supplies a profile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "memo/state.h"

constexpr int ExitOk = 0, ExitFailure = 1;

// What differs between the two programs; a constant record each.
struct ShellProfile {
  std::string_view DataFileName;  // the one file, in the current directory
  std::string_view Legend;        // key legend on the message row
  uint8_t LegendCol;              // its first column; it ends in column 80
  std::string_view TooLargeText;  // follows the file name when it does not fit
  std::string_view TooLargeHint;  // the second line of that message
  uint8_t HelpLeft, HelpTop;      // help window corners, frame included
  uint8_t HelpRight, HelpBottom;
  const std::string_view* HelpText;  // lines of the help window, in order
  uint8_t HelpLines;
  std::string_view ClosingMessage;  // written on the message row at the end
  bool ReadOnly;                    // the text is shown, never changed
  std::string_view QuitQuestion;    // asked before leaving changed text; "" asks nothing
  // Saves the text and reports it; false when the save failed (the message
  // has then been shown and a key read). Empty: the save keys save nothing.
  bool (*Save)();
  bool WritesRescue;  // a signal that ends it saves unsaved changes
};

// The running program, one record for the whole run.
struct ShellState {
  const ShellProfile* Profile;  // set at start-up by RunShell
  MemoState Edit;               // the editor over the data file's text
  bool MonoScreen;              // the colour table's monochrome column applies
  bool EditorReady;             // Edit is set up and on the screen
  bool HelpShowing;             // the help window covers the editor
  bool RelayoutDue;             // the screen changed size while it did
  bool SaveFailed;              // the last save failed: the file on disk is not the text
  bool Editing;                 // MemoEdit is running: keys are the editor's commands
  std::string FindText;         // the last text searched for, in PC characters; "" until then
};
extern ShellState Shell;

// Puts the record back to its start value: no profile, no editor, no
// start notes.
void ResetShell();

// Blanks the message row and writes the profile's legend in 0x1E.
void DrawKeyBar();

// The key legend, then text from column 1 in MemoErrorAttr; the cursor ends
// one blank column after the text. A terminal too small for the screen shows
// the text in its notice's place until the legend is drawn again.
void ShowBarMessage(std::string_view text);

// Keys typed while the terminal is too small for the screen: a question or
// message outside the editor takes every key; the editor takes only its
// ways out (Esc, Alt-F2, Ctrl-K Ctrl-Q, Ctrl-F2, Ctrl-K Ctrl-X, Ctrl-Break),
// which then leave as at any size.
HeldKeys JudgeKeysWhileTooSmall(const KeyCode* keys, size_t n);

// The whole program after the terminal and the memo start-up: start-up and
// loading, the editing loop with the profile's save (asked first when the
// file changed on disk), quit question and help, and the closing message. Returns the exit code: 0
// after a normal end, 1 after a failed load, after quitting with a failed save not made good, or
// without memory for the help window.
int RunShell(const ShellProfile& profile);
