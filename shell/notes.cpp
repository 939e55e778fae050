// The notes: after the next status line is drawn, each queued note stands
// on the message row until a key, which does nothing else.
#include "shell/notes.h"

#include <string>

#include "memo/state.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "shell/entry.h"
#include "shell/session.h"

namespace {

constexpr int MaxNotes = 2;
struct Note {
  std::string Text;
  bool InText;  // the cursor stays on its cell in the text while it shows
};
Note Notes[MaxNotes];
int NoteCount = 0;
MemoStatusProc StatusBeforeNotes = nullptr;  // the hook the notes wrap

void ShowStatusWithNotes(MemoState& state) {
  MemoStatusHook = StatusBeforeNotes;
  if (MemoStatusHook != nullptr) MemoStatusHook(state);
  const uint8_t col = CursorCol(), row = CursorRow();
  const bool editing = Shell.Editing;
  Shell.Editing = false;  // a note takes any key, on a terminal too small too
  for (int i = 0; i < NoteCount; ++i) {
    ShowMessage(Notes[i].Text);
    if (Notes[i].InText) SetCursorPos(col, row);
    ReadKeyWord();
  }
  Shell.Editing = editing;
  ClearNotes();
  DrawKeyBar();
  SetCursorPos(col, row);  // back in the text, where editing goes on
}

}  // namespace

void AddNote(std::string_view text, bool inText) {
  if (NoteCount == MaxNotes) return;
  if (NoteCount == 0) {
    StatusBeforeNotes = MemoStatusHook;
    MemoStatusHook = ShowStatusWithNotes;
  }
  Notes[NoteCount++] = Note{std::string(text), inText};
}

void ClearNotes() {
  NoteCount = 0;
}
