// The undo record: each change to the text kept as one replacement of bytes
// in a ring inside a block the program gives; undo and redo (replay.h) play
// the ring back.
#pragma once

#include <cstdint>

#include "memo/command_table.h"
#include "memo/state.h"
#include "memo/textstore.h"
#include "memo/undo_ring.h"

// The size of a block that undoes `wholeTexts` changes of the whole text of
// a buffer of bufSize bytes: two working areas of bufSize bytes each, and a
// ring holding that many records of the largest size.
constexpr uint32_t MemoUndoBlockSize(uint16_t bufSize, uint32_t wholeTexts) {
  return 2u * bufSize + wholeTexts * (MemoUndoRecordBytes + 2u * bufSize);
}

// Gives the engine the block its undo record lives in (nullptr takes it
// away, as MemoResetSettings does). The next MemoSetup ties the record to the
// state it sets up, with nothing to undo and the text at its saved point; a
// block too small for the working areas of that state's buffer records
// nothing.
void MemoGiveUndoBlock(uint8_t* block, uint32_t size);

// The text as it stands has been saved: undoing or redoing back to it makes
// it unmodified again. Called by MemoSaveFile after a successful save.
void MemoUndoSaved(const MemoState& state);

// MemoSetup's part: the record starts afresh on this state's text.
void UndoStartText(const MemoState& state);
void ResetUndo();  // the block taken away; part of MemoResetSettings

// Whatever happens to the text within the scope of the outermost UndoStep
// is one change: a multi-step operation opens one around its steps, and the
// steps' own scopes join it. The edit loop opens one around every command,
// so a command is one change without this. A change made while no step is
// open (the line broken on fetching at MemoEdit's entry) cannot be undone:
// the record forgets everything before it.
class UndoStep {
 public:
  explicit UndoStep(EditSession& e, UndoKind kind = UndoKind::Change);
  ~UndoStep();
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;

 private:
  EditSession& E;  // the session the step is on
  bool Opened;     // the record follows this session's text, so the step counts
};

// The text store reports here, before it changes them, the bytes from..to-1
// of the text it is about to replace (from == to for an insertion); and that
// a line has been fetched, which ends a typing run.
void UndoTouch(EditSession& e, uint32_t from, uint32_t to);
void UndoLineFetched(EditSession& e);

// For undo and redo (replay.cpp): the ring of the session's text, or nullptr
// when the record does not follow it; and a scope while they play it back,
// in which the text store's changes are not caught and no typing run goes on.
UndoRing* RecordOf(const EditSession& e);
class UndoPlayback {
 public:
  UndoPlayback();
  ~UndoPlayback();
  UndoPlayback(const UndoPlayback&) = delete;
  UndoPlayback& operator=(const UndoPlayback&) = delete;
};
