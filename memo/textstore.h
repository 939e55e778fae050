// The text store: finding lines in the buffer, the current line's working
// copy, and the only code that moves the bytes of the text. It sets flags for
// drawing and never moves the window or the cursor.
#pragma once

#include <cstdint>
#include <string_view>

#include "memo/session.h"
#include "memo/state.h"

// What a line change serves: editing, or reformatting, which keeps trailing
// blanks and lines as long as LineBuf holds.
enum class While : uint8_t { Editing, Reformatting };

// Hears of each change before the store makes it: the bytes from..to-1 of
// the text about to be replaced (from == to for an insertion), and a line
// fetched. The undo record installs itself here (UndoStartText).
struct TextWatch {
  void (*Touch)(EditSession& e, uint32_t from, uint32_t to);
  void (*LineFetched)(EditSession& e);
};
extern TextWatch TextStoreWatch;

// Searches count bytes from start (backwards for a negative count) for b;
// gives the signed distance of the first hit, or count when there is none.
int32_t ScanForByte(const MemoState& s, int32_t count, uint8_t b, uint16_t start);

// True start of a line, 1 <= line <= LineCount; moves the lookup cache.
// Line ends are complete CR LF pairs; a lone CR or LF belongs to its line.
uint16_t LineStart(EditSession& e, int16_t line);
// The same walked from `pos`, the true start of line `from`, leaving the
// cache alone: the window's top moves so while drawing is held, and the
// cache stays with the edits at the cursor.
uint16_t LineStartFrom(const MemoState& s, int16_t from, uint16_t pos, int16_t line);
// The number of the line that starts at position start, its lines counted
// on from the lookup cache's line when that lies above it.
int16_t LineNumberOf(const MemoState& s, uint16_t start);
// The lookup cache put on a line whose start the caller knows, so that the
// lookups and counts after it go on from there.
void KeepLineStart(MemoState& s, int16_t line, uint16_t start);
// Bytes of the line before its line end; 0 past LineCount.
uint16_t LineLength(EditSession& e, int16_t line);
// The stored line's first 255 bytes, whatever LineBuf holds.
void GetLine(EditSession& e, int16_t line, LineString& out);

// Where the end-of-text byte stands once the current line is stored as
// LineBuf holds it now.
int32_t PendingEofPos(const EditSession& e);

// The gates every edit passes before it changes anything; a refusal hands
// its error number to the hook through ReportError.
//
// Room: true when, with the current line stored, n bytes more still leave
// two bytes free at the buffer's end. A refusal reports error 1 unless it
// is asked to stay quiet, for growth that is simply left out when it does
// not fit.
enum class OnRefusal : uint8_t { Report, Quiet };
bool RoomFor(EditSession& e, int32_t n, OnRefusal refusal = OnRefusal::Report);
// Growth no buffer has room for: an edit refused as the want of room it
// comes from.
constexpr int32_t NoRoom = 0x10000;
// Lines: true, with error 3 reported and SplitDone cleared, when the text
// (parked lines included) already has MaxLines lines.
bool AtLineLimit(EditSession& e);

// Gives a field a value for the length of a scope and puts the old one back
// on every path out of it, error reports included; MaxLines is raised so.
template <typename T>
class ScopedValue {
 public:
  ScopedValue(T& field, T value) : Field(field), Old(field) { field = value; }
  ~ScopedValue() { Field = Old; }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& Field;  // the field set
  T Old;     // its value before
};

// Drops the trailing blanks of LineBuf (as TrimmedLength counts).
void TrimLine(EditSession& e);
// What storing the current line does with its trailing blanks.
enum class Blanks : uint8_t { Keep, Drop };
// Puts a changed LineBuf in place of the current line in the buffer.
void StoreLine(EditSession& e, Blanks blanks);
// How long a fetched line may be before it is broken: MemoMaxLineLen while
// editing, or as long as LineBuf holds.
enum class LineLimit : uint8_t { Buffer, MaxLineLen };
// Makes `line` current: CurLine, LineBuf and SavedLine hold it, RestoreCol
// takes CurCol; a line over the limit is broken first (error 2).
void FetchLine(EditSession& e, int16_t line, LineLimit limit);
// A line break before column `column` of stored line `line`, its blanks
// before the break dropped; refused (SplitDone false) at the line limit
// (error 3) or without room (error 1).
void SplitLine(EditSession& e, int16_t line, uint8_t column);
// Deletes stored line `line` with its line end; never the last line.
void RemoveLine(EditSession& e, int16_t line);
// Removes the line break in front of stored line `line`.
void JoinWithPrevious(EditSession& e, int16_t line);
// Puts the m bytes at bytes in place of the n bytes at pos, with room for
// them checked by the caller; LineCount follows and the lookup cache stays
// on a line that starts at or before pos, else goes back to line 1. Undo and redo change the text
// through this alone; every other change here reports its bytes to TextStoreWatch first.
void ReplaceText(EditSession& e, uint16_t pos, uint16_t n, const uint8_t* bytes, uint16_t m);

// The block's edits, each reported to the undo record and followed by the
// marks. EditText is ReplaceText so; InsertCopy puts a copy of the n bytes
// at src (which do not hold pos inside them) at pos; RotateText swaps the
// bytes from..mid-1 with those mid..to-1. Room is checked by the caller,
// which has measured the pieces and gives the line ends the edit adds (or
// takes away, where pieces meet), so LineCount follows without a recount.
void EditText(EditSession& e, uint16_t pos, uint16_t n, const uint8_t* bytes, uint16_t m);
void InsertCopy(EditSession& e, uint16_t pos, uint16_t src, uint16_t n, int32_t lineEnds);
void RotateText(EditSession& e, uint16_t from, uint16_t mid, uint16_t to, int32_t lineEnds);

// Parking lets a run of edits near the end of the visible text move only the
// bytes up to that end: the lines after `line` go to the top of the buffer,
// BufSize, EofPos and LineCount shrink by what was parked, and room is judged
// as before. Lines come back in order; an error report brings back all of
// them first, so hooks see the whole text.
void ParkLinesAfter(EditSession& e, int16_t line);  // nothing when some are parked
void ReachLine(EditSession& e, int16_t line);       // brings back lines up to `line`
void UnparkAll(EditSession& e);                     // brings back every parked line
// A replace's All replaces a run of matches at once: the count n-byte
// matches at the positions `at` (rising, apart) give way to the m bytes at
// bytes, each as EditText would replace it, and every byte after the first
// moves once. No line end is made or taken, so LineCount stays. Room is the
// caller's to judge.
void ReplaceMatches(EditSession& e, const uint16_t* at, uint16_t count, uint16_t n,
                    const uint8_t* bytes, uint16_t m);

// Hands the error to the hook, with the status line first showing the text
// as it stands, since the message waits for a key. While errors are held the
// number is kept instead: the first refusal for room or lines, or else the
// first error of any kind.
void ReportError(EditSession& e, uint16_t error);
// The held error is a refusal for room or lines.
bool HeldRefusal(const EditSession& e);
// Calls the status hook on the text as it will be with the current line
// stored.
void ShowStatus(EditSession& e);
