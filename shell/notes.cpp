// The notes at start: after the first status line is drawn, each queued
// note stands on the message row until a key, which does nothing else.
#include "shell/notes.h"

#include <string>

#include "memo/state.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "shell/session.h"

namespace {

constexpr int MaxNotes = 2;
std::string Notes[MaxNotes];
int NoteCount = 0;
MemoStatusProc StatusBeforeNotes = nullptr;  // the hook the notes wrap

void ShowStatusWithNotes(MemoState& state) {
  MemoStatusHook = StatusBeforeNotes;
  if (MemoStatusHook != nullptr) MemoStatusHook(state);
  const uint8_t col = CursorCol(), row = CursorRow();
  const bool editing = Shell.Editing;
  Shell.Editing = false;  // a note takes any key, on a terminal too small too
  for (int i = 0; i < NoteCount; ++i) {
    ShowBarMessage(Notes[i]);
    ReadKeyWord();
  }
  Shell.Editing = editing;
  ClearStartNotes();
  DrawKeyBar();
  SetCursorPos(col, row);  // back in the text, where editing goes on
}

}  // namespace

void AddStartNote(std::string_view text) {
  if (NoteCount == MaxNotes) return;
  if (NoteCount == 0) {
    StatusBeforeNotes = MemoStatusHook;
    MemoStatusHook = ShowStatusWithNotes;
  }
  Notes[NoteCount++] = text;
}

void ClearStartNotes() {
  NoteCount = 0;
}
