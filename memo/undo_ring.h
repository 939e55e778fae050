// The ring the undo record keeps its changes in: records of any size, one
// after another in a byte area, the oldest forgotten when a new one needs
// its room.
#pragma once

#include <cstdint>

// Room a record takes in the ring besides the bytes before and after its
// change.
constexpr uint32_t MemoUndoRecordBytes = 40;

constexpr uint32_t NoRecord = UINT32_MAX;

struct UndoCursor {
  int16_t Line;      // CurLine
  int16_t Top;       // TopLine
  uint8_t Col;       // CurCol
  bool BlockHidden;  // and the block's marks, as positions
  uint16_t BlockBegin;
  uint16_t BlockEnd;
};

// The head of a record, at the start of its bytes in the ring; the BeforeLen
// bytes the change replaced follow it, then the AfterLen bytes it put there.
struct UndoRecordHead {
  uint32_t Id;         // names the text as it is after the change
  uint32_t Prev;       // the record made before it, NoRecord for the oldest
  uint32_t Next;       // the record made after it, NoRecord for the newest
  uint16_t Pos;        // where the change starts in the text
  uint16_t BeforeLen;  // bytes there before the change
  uint16_t AfterLen;   // bytes there after it
  UndoCursor Before;   // the cursor when the change began
  UndoCursor After;    // the cursor when it ended
  bool Implicit;       // made by the editor itself as the cursor moved (a line
                       // broken, trailing blanks dropped): undone only with the
                       // change made before it
};

// Records are linked oldest to newest. Those up to Current have been made or
// redone; those after it have been undone and can be redone. Each record is
// whole in the area: one that does not fit before its end starts at 0.
//
//   [newer records ..)Head [free ....] Oldest[older records ......)[unused]
struct UndoRing {
  uint8_t* Bytes;
  uint32_t Size;
  uint32_t Oldest, Newest;  // offsets of the records at the ends; NoRecord when empty
  uint32_t Current;         // the last record made or redone; NoRecord when none is
  uint32_t Head;            // the first byte after the newest record
  uint32_t LastId;          // the last id given out
  uint32_t BaseId;          // names the text before the oldest record
  uint32_t SavedId;         // names the text last loaded or saved
};

// An empty ring over size bytes at bytes, its text the saved one.
void StartRing(UndoRing& r, uint8_t* bytes, uint32_t size);

UndoRecordHead RecordAt(const UndoRing& r, uint32_t at);
// The bytes before the change, followed by those after it.
const uint8_t* RecordBytes(const UndoRing& r, uint32_t at);

uint32_t NewRecordId(UndoRing& r);
// Names the text as the records made or redone leave it.
uint32_t CurrentTextId(const UndoRing& r);

// Drops the records after Current, then keeps h with its bytes as the newest
// and current record, forgetting the oldest ones until it fits. A record
// larger than the whole area forgets every record instead.
void PushRecord(UndoRing& r, const UndoRecordHead& h, const uint8_t* before, const uint8_t* after);
// Takes back the newest record, which is Current.
void PopNewest(UndoRing& r);
// The text changed in a way no record describes: every record is forgotten
// and the text gets a new name.
void ForgetAllRecords(UndoRing& r);
