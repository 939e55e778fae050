// The undo ring: variable-sized records in a circular byte area, linked both
// ways, the oldest forgotten first.
#include "memo/undo_ring.h"

#include <cstring>

static_assert(sizeof(UndoRecordHead) <= MemoUndoRecordBytes);

namespace {

uint32_t Extent(const UndoRecordHead& h) {
  return MemoUndoRecordBytes + h.BeforeLen + h.AfterLen;
}

void PutHead(UndoRing& r, uint32_t at, const UndoRecordHead& h) {
  memcpy(r.Bytes + at, &h, sizeof h);
}

void Clear(UndoRing& r) {
  r.Oldest = r.Newest = r.Current = NoRecord;
  r.Head = 0;
}

// The text below the oldest record is the one that record leaves.
void ForgetOldest(UndoRing& r) {
  const UndoRecordHead h = RecordAt(r, r.Oldest);
  r.BaseId = h.Id;
  if (r.Current == r.Oldest) r.Current = NoRecord;
  if (h.Next == NoRecord) {
    Clear(r);
    return;
  }
  r.Oldest = h.Next;
  UndoRecordHead oldest = RecordAt(r, r.Oldest);
  oldest.Prev = NoRecord;
  PutHead(r, r.Oldest, oldest);
}

void DropUndone(UndoRing& r) {
  if (r.Current == NoRecord) {
    Clear(r);  // every record was undone; the text is the one below them
    return;
  }
  UndoRecordHead h = RecordAt(r, r.Current);
  h.Next = NoRecord;
  PutHead(r, r.Current, h);
  r.Newest = r.Current;
  r.Head = r.Current + Extent(h);
}

// Where n bytes fit after the newest record, the oldest forgotten as needed;
// NoRecord when the area is smaller than n.
//
//   unwrapped:  [free ..) Oldest [records ......) Head [free ......)
//   wrapped:    [records ..) Head [free ..) Oldest [records ..)[unused]
uint32_t Allocate(UndoRing& r, uint32_t n) {
  if (n > r.Size) return NoRecord;
  for (;;) {
    if (r.Oldest == NoRecord) return 0;
    if (r.Head > r.Oldest) {
      if (r.Size - r.Head >= n) return r.Head;
      if (r.Oldest >= n) return 0;
    } else if (r.Oldest - r.Head >= n) {
      return r.Head;
    }
    ForgetOldest(r);
  }
}

}  // namespace

void StartRing(UndoRing& r, uint8_t* bytes, uint32_t size) {
  r.Bytes = bytes;
  r.Size = size;
  Clear(r);
  r.BaseId = r.SavedId = NewRecordId(r);
}

UndoRecordHead RecordAt(const UndoRing& r, uint32_t at) {
  UndoRecordHead h;
  memcpy(&h, r.Bytes + at, sizeof h);
  return h;
}

const uint8_t* RecordBytes(const UndoRing& r, uint32_t at) {
  return r.Bytes + at + MemoUndoRecordBytes;
}

uint32_t NewRecordId(UndoRing& r) {
  return ++r.LastId;
}

uint32_t CurrentTextId(const UndoRing& r) {
  return r.Current == NoRecord ? r.BaseId : RecordAt(r, r.Current).Id;
}

void PushRecord(UndoRing& r, const UndoRecordHead& h, const uint8_t* before, const uint8_t* after) {
  DropUndone(r);
  const uint32_t at = Allocate(r, Extent(h));
  if (at == NoRecord) {
    ForgetAllRecords(r);
    return;
  }
  UndoRecordHead w = h;
  w.Prev = r.Newest;
  w.Next = NoRecord;
  if (r.Newest != NoRecord) {
    UndoRecordHead newest = RecordAt(r, r.Newest);
    newest.Next = at;
    PutHead(r, r.Newest, newest);
  } else {
    r.Oldest = at;
  }
  PutHead(r, at, w);
  uint8_t* bytes = r.Bytes + at + MemoUndoRecordBytes;
  if (h.BeforeLen != 0) memcpy(bytes, before, h.BeforeLen);
  if (h.AfterLen != 0) memcpy(bytes + h.BeforeLen, after, h.AfterLen);
  r.Newest = r.Current = at;
  r.Head = at + Extent(h);
}

void PopNewest(UndoRing& r) {
  const UndoRecordHead h = RecordAt(r, r.Newest);
  if (h.Prev == NoRecord) {
    Clear(r);
    return;
  }
  r.Head = r.Newest;
  r.Newest = r.Current = h.Prev;
  UndoRecordHead newest = RecordAt(r, r.Newest);
  newest.Next = NoRecord;
  PutHead(r, r.Newest, newest);
}

void ForgetAllRecords(UndoRing& r) {
  Clear(r);
  r.BaseId = NewRecordId(r);
}
