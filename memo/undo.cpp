// The undo record: changes caught as the text store makes them, kept as
// records in a ring; replay.cpp plays them back.
//
// A change is one replacement: at position Pos, BeforeLen bytes of the text
// gave way to AfterLen bytes. The text meant here is the one the user sees:
// the buffer with the current line as LineBuf holds it, so a line typed and
// not yet stored is part of it.
//
// While a step runs, the bytes of the text before it that have not been
// touched are a prefix and a suffix still in the buffer; what lies between
// them is copied to the working area Pre as the text store first reaches it:
//
//   text before:  [prefix ...... Lo) [Pre: copied before the store wrote] [suffix]
//   text now:     [prefix ...... Lo) [anything .........................] [suffix]
//                                                          TextEnd - Suffix ^
//
// At the step's end the text now between the same prefix and suffix goes to
// Post, and the record keeps the two with their common ends cut off. A run
// of typed characters keeps one record, rewritten with each character. The
// changes the editor makes itself as the cursor moves (a line too long
// broken, the trailing blanks of a line dropped when it becomes current) are
// records too, undone together with the change before them.
#include "memo/undo.h"

#include <algorithm>
#include <cstring>

#include "memo/marks.h"

namespace {

// The block and what it holds.
struct UndoLog {
  uint8_t* Block;  // given by the program; nullptr: no record
  uint32_t BlockSize;
  const MemoState* Owner;  // the state whose text is recorded
  uint8_t* Pre;            // working areas of the state's BufSize bytes each
  uint8_t* Post;
  UndoRing Ring;  // the rest of the block
};

// The step under way.
struct StepState {
  uint8_t Depth;      // UndoStep scopes open
  UndoKind Kind;      // of the outermost
  bool Armed;         // Lo, Suffix and Pre describe the text before the step
  bool Touched;       // the text store changed bytes during it
  bool Pending;       // when armed, LineBuf differed from the stored line
  bool Applying;      // undo or redo is changing the text; nothing is caught
  UndoCursor Before;  // the cursor when the step began
  uint32_t Lo;        // first position not in the untouched prefix
  uint32_t Suffix;    // bytes of the untouched suffix, up to the end-of-text byte
  uint32_t PreLen;    // bytes in Pre
};

// A run of typed characters on one line, which grows its one record.
struct TypingRun {
  bool Open;        // the newest record is the run's and may still grow
  uint32_t Id;      // its record's id
  LineString Line;  // the line as it stood before the run
};

UndoLog Log{};
StepState Step{};
TypingRun TypedRun{};

bool Tracking(const EditSession& e) {
  return Log.Owner != nullptr && Log.Owner == e.State;
}

UndoCursor CursorOf(const EditSession& e) {
  const MemoState& s = *e.State;
  return {s.CurLine,          s.TopLine, s.CurCol, s.BlockHidden, MarkPos(e, MarkBegin),
          MarkPos(e, MarkEnd)};
}

// Position of the end-of-text byte of the whole text, parked lines included.
uint32_t TextEnd(const EditSession& e) {
  return uint32_t{e.State->EofPos} + e.ParkedBytes;
}

// Bytes of the buffer the current line's first part was fetched from: what
// LineBuf stands in for.
uint16_t StoredPart(const EditSession& e) {
  const MemoState& s = *e.State;
  const uint16_t lineLen = static_cast<uint16_t>(NextLineEnd(s, s.CurPos) - s.CurPos);
  return lineLen < e.SavedLine.Len() ? lineLen : e.SavedLine.Len();
}

// The text before the step is the text now: an edited line still pending is
// in Pre from the start, as the buffer does not hold it. The line counts
// without the blanks storing it drops, which the loop drops before every
// command anyway.
void Arm(EditSession& e) {
  const MemoState& s = *e.State;
  Step.Armed = true;
  Step.Lo = s.CurPos;
  Step.PreLen = 0;
  Step.Pending = !(e.LineBuf == e.SavedLine);
  uint16_t stored = 0;
  if (Step.Pending) {
    stored = StoredPart(e);
    Step.PreLen = TrimmedLength(e);
    memcpy(Log.Pre, e.LineBuf.S + 1, Step.PreLen);
  }
  Step.Suffix = TextEnd(e) - (s.CurPos + stored);
}

// Copies count bytes of the whole text from position from to out + n and
// moves n past them. Parked lines count where they belong, after the visible
// text: position EofPos + k is the k-th parked byte.
void CopyText(const EditSession& e, uint32_t from, uint32_t count, uint8_t* out, uint32_t& n) {
  const MemoState& s = *e.State;
  const uint32_t visible = from >= s.EofPos ? 0 : std::min(count, s.EofPos - from);
  if (visible != 0) memcpy(out + n, &BufAt(s, static_cast<uint16_t>(from)), visible);
  if (count > visible) {
    memcpy(out + n + visible, s.Buffer + s.BufSize + (from + visible - s.EofPos), count - visible);
  }
  n += count;
}

// Widens the copied part of the text before the step to hold the bytes
// from..to-1, which are still untouched where they lie outside it.
void Cover(const EditSession& e, uint32_t from, uint32_t to) {
  if (from < Step.Lo) {
    const uint32_t count = Step.Lo - from;
    memmove(Log.Pre + count, Log.Pre, Step.PreLen);
    uint32_t n = 0;
    CopyText(e, from, count, Log.Pre, n);
    Step.PreLen += count;
    Step.Lo = from;
  }
  const uint32_t hi = TextEnd(e) - Step.Suffix;
  if (to > hi) {
    CopyText(e, hi, to - hi, Log.Pre, Step.PreLen);
    Step.Suffix = TextEnd(e) - to;
  }
}

// The text now between the untouched prefix and suffix, with the current
// line as LineBuf holds it once trimmed, as the loop trims it before the
// next command: read where it lies when the buffer holds it whole, as after
// a block copy or a replace, else gathered into Post.
uint32_t TextNow(EditSession& e, const uint8_t*& bytes) {
  const MemoState& s = *e.State;
  uint32_t n = 0;
  const uint8_t line = TrimmedLength(e);
  bytes = Log.Post;
  if (e.LineBuf.View().substr(0, line) == e.SavedLine.View()) {
    const uint32_t end = TextEnd(e) - Step.Suffix;
    if (end <= s.EofPos) {
      bytes = &BufAt(s, static_cast<uint16_t>(Step.Lo));
      return end - Step.Lo;
    }
    CopyText(e, Step.Lo, end - Step.Lo, Log.Post, n);
    return n;
  }
  const uint16_t stored = StoredPart(e);
  Cover(e, s.CurPos, s.CurPos + stored);
  const uint32_t rest = s.CurPos + stored;
  CopyText(e, Step.Lo, s.CurPos - Step.Lo, Log.Post, n);
  memcpy(Log.Post + n, e.LineBuf.S + 1, line);
  n += line;
  CopyText(e, rest, TextEnd(e) - Step.Suffix - rest, Log.Post, n);
  return n;
}

// Bytes the same at the start of a and b, n at most; eight at a time first,
// as a whole text may be compared.
uint32_t CommonHead(const uint8_t* a, const uint8_t* b, uint32_t n) {
  uint32_t i = 0;
  for (uint64_t x, y; i + 8 <= n; i += 8) {
    memcpy(&x, a + i, 8);
    memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// Bytes the same at the ends of a and b, which end at aEnd and bEnd.
uint32_t CommonTail(const uint8_t* aEnd, const uint8_t* bEnd, uint32_t n) {
  uint32_t i = 0;
  for (uint64_t x, y; i + 8 <= n; i += 8) {
    memcpy(&x, aEnd - i - 8, 8);
    memcpy(&y, bEnd - i - 8, 8);
    if (x != y) break;
  }
  while (i < n && *(aEnd - i - 1) == *(bEnd - i - 1)) ++i;
  return i;
}

// Keeps the replacement of before by after at pos as the newest change,
// their common ends cut off; false, with nothing kept, when they are equal.
bool Commit(uint32_t pos, const uint8_t* before, uint32_t beforeLen, const uint8_t* after,
            uint32_t afterLen, const UndoRecordHead& cursors) {
  const uint32_t head = CommonHead(before, after, std::min(beforeLen, afterLen));
  const uint32_t tail =
      CommonTail(before + beforeLen, after + afterLen, std::min(beforeLen, afterLen) - head);
  if (beforeLen == afterLen && head == beforeLen) return false;
  UndoRecordHead h = cursors;
  h.Pos = static_cast<uint16_t>(pos + head);
  h.BeforeLen = static_cast<uint16_t>(beforeLen - head - tail);
  h.AfterLen = static_cast<uint16_t>(afterLen - head - tail);
  PushRecord(Log.Ring, h, before + head, after + head);
  return true;
}

// A typed character that changed only LineBuf: the run's record becomes the
// line before the run against the line now.
void FinishTyping(EditSession& e) {
  const MemoState& s = *e.State;
  UndoRing& r = Log.Ring;
  UndoRecordHead h{};
  h.Before = Step.Before;
  if (TypedRun.Open && r.Current != NoRecord && r.Current == r.Newest &&
      RecordAt(r, r.Current).Id == TypedRun.Id) {
    h.Before = RecordAt(r, r.Current).Before;
    PopNewest(r);
  } else if (Step.Pending) {
    TypedRun.Line.Assign({reinterpret_cast<const char*>(Log.Pre), Step.PreLen});
    TypedRun.Id = NewRecordId(r);
  } else {
    TypedRun.Line = e.SavedLine;  // unchanged: nothing was stored during the step
    TypedRun.Id = NewRecordId(r);
  }
  h.Id = TypedRun.Id;
  h.After = CursorOf(e);
  TypedRun.Open = Commit(s.CurPos, TypedRun.Line.S + 1, TypedRun.Line.Len(), e.LineBuf.S + 1,
                         TrimmedLength(e), h);
}

void Finish(EditSession& e) {
  Step.Armed = false;
  if (Step.Kind == UndoKind::Typing && !Step.Touched) {
    FinishTyping(e);
    return;
  }
  const uint8_t* after = nullptr;
  const uint32_t afterLen = TextNow(e, after);
  UndoRecordHead h{};
  h.Before = Step.Before;
  h.After = CursorOf(e);
  h.Implicit = Step.Kind == UndoKind::View;
  h.Id = NewRecordId(Log.Ring);
  if (Commit(Step.Lo, Log.Pre, Step.PreLen, after, afterLen, h) || Step.Touched) {
    TypedRun.Open = false;
  }
}

void Begin(EditSession& e, UndoKind kind) {
  if (Step.Depth++ == 0) {
    Step.Kind = kind;
    Step.Armed = false;
    Step.Touched = false;
    Step.Before = CursorOf(e);
  }
  if (!Step.Armed && kind != UndoKind::View) Arm(e);
}

void End(EditSession& e) {
  if (--Step.Depth == 0 && Step.Armed) Finish(e);
}

}  // namespace

void MemoGiveUndoBlock(uint8_t* block, uint32_t size) {
  Log.Block = block;
  Log.BlockSize = block != nullptr ? size : 0;
  Log.Owner = nullptr;
}

void UndoStartText(const MemoState& state) {
  TextStoreWatch = {UndoTouch, UndoLineFetched};
  Log.Owner = nullptr;
  Step = StepState{};
  TypedRun.Open = false;
  const uint32_t work = 2u * state.BufSize;
  if (Log.Block == nullptr || Log.BlockSize <= work) return;
  Log.Owner = &state;
  Log.Pre = Log.Block;
  Log.Post = Log.Block + state.BufSize;
  StartRing(Log.Ring, Log.Block + work, Log.BlockSize - work);
}

void ResetUndo() {
  TextStoreWatch = {};
  MemoGiveUndoBlock(nullptr, 0);
  Step = StepState{};
  TypedRun.Open = false;
}

void MemoUndoSaved(const MemoState& state) {
  if (Log.Owner != &state) return;
  Log.Ring.SavedId = CurrentTextId(Log.Ring);
  TypedRun.Open = false;
}

UndoStep::UndoStep(EditSession& e, UndoKind kind)
    : E(e), Opened(Tracking(e) && kind != UndoKind::Replay) {
  if (Opened) Begin(e, kind);
}

UndoStep::~UndoStep() {
  if (Opened) End(E);
}

void UndoTouch(EditSession& e, uint32_t from, uint32_t to) {
  if (!Tracking(e) || Step.Applying) return;
  if (Step.Depth == 0) {
    ForgetAllRecords(Log.Ring);
    TypedRun.Open = false;
    return;
  }
  if (!Step.Armed) Arm(e);
  Step.Touched = true;
  Cover(e, from, to);
}

// A line fetched with trailing blanks loses them before the next command:
// a change like any other, made by the editor itself.
void UndoLineFetched(EditSession& e) {
  if (!Tracking(e)) return;
  TypedRun.Open = false;
  const LineString& l = e.LineBuf;
  if (l.Len() == 0 || l[l.Len()] != Blank) return;
  const uint8_t kept = TrimmedLength(e);
  if (kept < l.Len()) UndoTouch(e, e.State->CurPos + kept, e.State->CurPos + l.Len());
}

UndoRing* RecordOf(const EditSession& e) {
  return Tracking(e) ? &Log.Ring : nullptr;
}

UndoPlayback::UndoPlayback() {
  Step.Applying = true;
  TypedRun.Open = false;
}

UndoPlayback::~UndoPlayback() {
  Step.Applying = false;
}
