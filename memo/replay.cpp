// Undo and redo: the undo record played back, the cursor and the window
// brought to the change.
#include "memo/replay.h"

#include <cstring>

#include "memo/draw.h"
#include "memo/marks.h"
#include "memo/undo.h"
#include "memo/undo_ring.h"

namespace {

// Which way a record is played.
enum class Way : uint8_t { Back, Forward };

// The cursor of a change comes back with the window as it stood, moved just
// far enough to show the cursor's line. That line was current then, so it
// is fetched as it was: without the limit, as a line may have grown past it
// while current (a tab), and its trailing blanks were dropped then.
void ShowChange(EditSession& e, const UndoCursor& c) {
  MemoState& s = *e.State;
  const int16_t line = c.Line < 1 ? 1 : (c.Line > s.LineCount ? s.LineCount : c.Line);
  int16_t top = c.Top < 1 ? 1 : (c.Top > line ? line : c.Top);
  const int height = WindowHeight(s);
  if (line > top + height - 1) top = static_cast<int16_t>(line - height + 1);
  s.TopLine = top;
  s.TopPos = LineStart(e, top);
  s.CurLine = line;
  s.CurCol = c.Col;
  e.RedrawAll = true;
  SetMarks(e, c.BlockBegin, c.BlockEnd, c.BlockHidden);
  FetchLine(e, line, LineLimit::Buffer);
}

// Puts one side of the record at `at` in place of the other in the stored
// text. The text must hold the side it replaces, which it does unless it was
// changed behind the record's back: then nothing changes, the record forgets
// everything and the result is false.
bool Replace(EditSession& e, UndoRing& r, uint32_t at, Way way) {
  const bool back = way == Way::Back;
  MemoState& s = *e.State;
  const UndoRecordHead h = RecordAt(r, at);
  const uint8_t* before = RecordBytes(r, at);
  const uint8_t* after = before + h.BeforeLen;
  const uint8_t* want = back ? before : after;
  const uint8_t* have = back ? after : before;
  const uint16_t wantLen = back ? h.BeforeLen : h.AfterLen;
  const uint16_t haveLen = back ? h.AfterLen : h.BeforeLen;
  const bool holds = uint32_t{h.Pos} + haveLen <= s.EofPos &&
                     uint32_t{s.EofPos} - haveLen + wantLen <= s.BufSize &&
                     memcmp(&BufAt(s, h.Pos), have, haveLen) == 0;
  if (!holds) {
    ForgetAllRecords(r);
    return false;
  }
  ReplaceText(e, h.Pos, haveLen, want, wantLen);
  r.Current = back ? h.Prev : at;
  return true;
}

// Undoes the records from Current down to the first the user made, or
// redoes those from `at` up to the last the editor made after it. The cursor
// goes where it stood before the first change, or after the last: the
// changes the editor makes as the cursor moves (a line broken, blanks
// dropped) may have moved the lines since.
void Apply(EditSession& e, UndoRing& r, uint32_t at, Way way) {
  const bool back = way == Way::Back;
  UndoCursor cursor{};
  bool changed = false;
  {
    const UndoPlayback playing;
    StoreLine(e, Blanks::Drop);
    bool more = true;
    while (more && Replace(e, r, at, way)) {
      changed = true;
      const UndoRecordHead h = RecordAt(r, at);
      cursor = back ? h.Before : h.After;
      at = back ? h.Prev : h.Next;
      more = at != NoRecord && (back ? h.Implicit : RecordAt(r, at).Implicit);
    }
  }
  if (!changed) return;  // refused: the text is as it was
  e.TextChanged = CurrentTextId(r) != r.SavedId;
  ShowChange(e, cursor);
}

}  // namespace

// Changes the editor made itself are undone only with one the user made
// before them.
void UndoChange(EditSession& e) {
  UndoRing* r = RecordOf(e);
  if (r == nullptr) return;
  uint32_t at = r->Current;
  while (at != NoRecord && RecordAt(*r, at).Implicit) at = RecordAt(*r, at).Prev;
  if (at != NoRecord) Apply(e, *r, r->Current, Way::Back);
}

void RedoChange(EditSession& e) {
  UndoRing* r = RecordOf(e);
  if (r == nullptr) return;
  const uint32_t next = r->Current == NoRecord ? r->Oldest : RecordAt(*r, r->Current).Next;
  if (next != NoRecord) Apply(e, *r, next, Way::Forward);
}
