// The status line above the edit window and the error message row.
#include "memo/status.h"

#include <cstring>
#include <string_view>

#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"

// MemoShowStatus overwrites only the fields, in place, so the labels between them stay from call
// to call. Changed labels must keep clear of the field columns below.
char MemoStatusLine[81] =
    " Line: xxxxx  Column: xxx    Buffer Used %        Insert:                       ";
static_assert(sizeof(MemoStatusLine) == 81);

namespace {

// Field columns of the status line, 1-based.
constexpr int LineField = 8, LineWidth = 5;
constexpr int ColumnField = 23, ColumnWidth = 3;
constexpr int PercentField = 43, PercentWidth = 3;
constexpr int InsertField = 60;

enum class Align : uint8_t { Left, Right };

// Writes v in decimal into width characters at column col, left-aligned or
// right-aligned, blanks elsewhere.
void PutNumber(int col, int width, uint32_t v, Align align) {
  char digits[10];
  int n = 0;
  // The body runs at least once, so 0 gives one digit. Digits come lowest first and stop at width,
  // so a number too long loses its leading ones.
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && n < width);
  char* field = MemoStatusLine + col - 1;
  std::memset(field, ' ', static_cast<size_t>(width));
  const int start = align == Align::Right ? width - n : 0;
  // Turns the digits round: 42 right-aligned in width 3 is held as 2, 4 and starts at offset 1,
  // giving a blank, 4, 2.
  for (int i = 0; i < n; ++i) field[start + i] = digits[n - 1 - i];
}

}  // namespace

void MemoShowStatus(MemoState& state) {
  PutNumber(LineField, LineWidth, static_cast<uint32_t>(state.CurLine), Align::Left);
  PutNumber(ColumnField, ColumnWidth, state.CurCol, Align::Left);
  // EofPos * 100 / (BufSize - 2) in 32 bits; 16 bits would overflow.
  const uint32_t room = state.BufSize > 2 ? state.BufSize - 2u : 1u;
  // EofPos counts the end byte too: at 501 in a buffer of 1002 bytes this is 50100 / 1000 = 50. A
  // size of 2 or less divides by 1, not by zero.
  uint32_t percent = static_cast<uint32_t>(state.EofPos) * 100u / room;
  // Without the cap 1000 would show as 000, as PutNumber keeps the last three digits.
  if (percent > 999) percent = 999;
  PutNumber(PercentField, PercentWidth, percent, Align::Right);
  // The blank after On wipes the last letter of an earlier Off.
  std::memcpy(MemoStatusLine + InsertField - 1, state.InsertMode ? "On " : "Off", 3);
  FastWrite(std::string_view(MemoStatusLine, 80), MemoStatusRow, 1, MemoStatusAttr);
  // On a wider screen the bar still spans the row.
  const int rest = ScreenCols() - 80;
  if (rest > 0) {
    char blanks[255];
    std::memset(blanks, ' ', sizeof blanks);
    FastWrite(std::string_view(blanks, static_cast<size_t>(rest)), MemoStatusRow, 81,
              MemoStatusAttr);
  }
}

const char* MemoErrorText(uint16_t error) {
  switch (error) {
    case ErrBufferFull:
      return "Edit buffer is full";
    case ErrLineBroken:
      return "Line too long, carriage return inserted";
    case ErrLineLimitReached:
      return "Limit on number of lines has been reached";
    case ErrLineLimitExceeded:
      return "Limit on number of lines has been exceeded";
    default:
      return "Unknown error";
  }
}

void MemoShowError(MemoState&, uint16_t error) {
  char row[256];
  const int cols = ScreenCols();
  std::memset(row, ' ', sizeof row);
  const std::string_view text = MemoErrorText(error);
  const std::string_view tail = ". Press any key...";
  // The longest message, 42 characters, and the tail's 18 make 60, well within row.
  std::memcpy(row, text.data(), text.size());
  std::memcpy(row + text.size(), tail.data(), tail.size());
  FastWrite(std::string_view(row, static_cast<size_t>(cols)), MemoErrorRow, 1, MemoErrorAttr);
  while (KeyPressed()) MemoReadKey();
  // Keys already waiting were read off first, so one typed before the message appeared does not
  // dismiss it. MemoReadKey must be set by now, as it starts out null.
  MemoReadKey();
  // The row is blanked, not restored: what stood there before the message has to be drawn again by
  // others.
  std::memset(row, ' ', sizeof row);
  FastWrite(std::string_view(row, static_cast<size_t>(cols)), MemoErrorRow, 1, MemoErrorAttr);
}
