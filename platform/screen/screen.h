// The PC text screen: one in-memory array of {code page 437 byte, attribute}
// cells with a cursor, a text-output window and a current text attribute.
// Everything here changes only the model; the presenter shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

using Attr = uint8_t;

struct Cell {
  uint8_t Ch;   // code page 437 byte
  Attr Attrib;  // PC video attribute: fg bits 0-3, bg bits 4-6, blink bit 7
};

enum class CursorShape : uint8_t { Hidden, Normal, Insert, Block };

// Video modes as the PC reports them; a terminal without colour counts as 7.
constexpr uint8_t VideoBw40 = 0, VideoBw80 = 2, VideoColor80 = 3, VideoMono = 7;

// (Re)creates the screen model: every cell a blank in attribute 0x07, the
// text-output window the whole screen, text attribute 0x07, cursor normal at
// (1,1). Rows and columns are clipped to 1..255.
void ScreenInit(int rows, int cols, uint8_t videoMode);

uint8_t ScreenRows();
uint8_t ScreenCols();

// Gives the model a new size (clipped to 1..255 and never below the
// minimum): cells that still fit keep their place, new ones are blanks in
// 0x07; the text-output window and the cursor are clipped to it (a window
// left with nothing becomes the whole screen). The scroll log is dropped,
// so the presenter repaints.
void ScreenResize(int rows, int cols);

// The smallest screen the program's layout needs (1 x 1 after ScreenInit).
// A smaller model grows to it at once.
void SetMinimumScreen(int cols, int rows);
uint8_t MinimumCols();
uint8_t MinimumRows();
// The line a terminal too small for the minimum screen shows in place of
// its notice's own, such as a question waiting for its answer; empty for
// the notice's own (as after ScreenInit). Cut to 80 characters.
void SetScreenNotice(std::string_view line);
std::string_view ScreenNotice();
uint8_t VideoMode();  // the mode found at start

// Row-major cells, ScreenCols() per row: cell (row, col) is
// Cells()[(row - 1) * ScreenCols() + (col - 1)]. Counts as a change (see
// ScreenGeneration), since the caller may write through the pointer.
Cell* ScreenCells();

// Moves on with every change to the cells, the cursor or its shape, so the
// presenter can skip a flush when nothing changed since its last one.
uint32_t ScreenGeneration();
Cell ScreenCell(uint8_t row, uint8_t col);  // {0, 0} off the screen

// Direct write: cell by cell from (row, col) to the right, no control bytes
// interpreted, cursor unmoved, clipped at the screen's right edge.
void FastWrite(std::string_view s, uint8_t row, uint8_t col, Attr attr);

// Scrolls the rectangle by n rows, filling vacated rows with blanks in the
// current text attribute. n larger than the height clears the rectangle;
// n = 0 does nothing. The rectangle is clipped to the screen.
void ScrollUp(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t n);
void ScrollDown(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t n);

// Text-output window (absolute 1-based corners) and output at the cursor.
// SetWindow clips the corners to the screen, ignores an empty rectangle and
// puts the cursor in the window's top-left cell; GotoXY ignores positions
// outside the window.
void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
struct TextWindow {
  uint8_t Left, Top, Right, Bottom;
};
TextWindow CurrentWindow();
void GotoXY(uint8_t col, uint8_t row);  // relative to the window
uint8_t WhereX();                       // relative to the window
uint8_t WhereY();
// Bytes 7, 8, 10 and 13 act as bell, back one column, next row (scrolling the
// window at its bottom) and first column; every other byte is its glyph.
// Writing past the window's right edge wraps to the next row.
void WriteText(std::string_view s);
void ClrScr();  // the window, in the text attribute; cursor to (1,1)

void TextColor(uint8_t color);       // 0-15: replaces bits 0-3, clears bit 7
void TextBackground(uint8_t color);  // 0-7: replaces bits 4-6
Attr GetTextAttr();
void SetTextAttr(Attr attr);

// Hardware cursor, absolute screen position.
void SetCursorPos(uint8_t col, uint8_t row);
uint8_t CursorCol();
uint8_t CursorRow();
void SetCursorShape(CursorShape shape);
CursorShape GetCursorShape();

// Colour mapping for the mode found at start: the identity on colour
// screens, the monochrome and black-and-white tables otherwise.
Attr MapColor(Attr attr);
// The attribute of the cell under the cursor at start, blink cleared.
Attr NormalAttr();
void SetNormalAttr(Attr attr);

// Number of times the bell byte was written (there is no sound).
unsigned BellCount();

// Scrolls made since the last call, oldest first, so the presenter can use
// the terminal's own scrolling. Returns how many were stored in out; when
// more happened than fit, returns max + 1 and the presenter repaints.
struct ScrollEvent {
  uint8_t Left, Top, Right, Bottom;
  int16_t Rows;  // > 0: contents moved up; < 0: moved down
};
size_t TakeScrollEvents(ScrollEvent* out, size_t max);
