// The running program: its profile, its one record and the message row,
// shared by the shell's parts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "memo/state.h"

constexpr int ExitOk = 0, ExitFailure = 1;

// Text colours of the legend (yellow on blue, 0x1E, on every screen) and of
// the load failures (light cyan on blue, 0x1B).
constexpr uint8_t Blue = 1, Yellow = 14, LightCyan = 11;

// How a profile's save went: declined is a no to the overwrite question.
enum class SaveOutcome : uint8_t { Saved, Failed, Declined };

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
  // Saves the text and reports it; after a failure the message has been
  // shown and a key read. Empty: the save keys save nothing.
  SaveOutcome (*Save)();
  bool WritesRescue;  // a signal that ends it saves unsaved changes
  // Ctrl-Q Ctrl-N: checks the text's lines between two edits and says what
  // it found. Empty: the program has no such check and binds no key to it.
  void (*CheckLines)();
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

// Blanks the message row and writes the profile's legend in 0x1E.
void DrawKeyBar();

// The key legend, then text from column 1 in MemoErrorAttr; the cursor ends
// one blank column after the text. A terminal too small for the screen shows
// the text in its notice's place until the legend is drawn again.
void ShowBarMessage(std::string_view text);
