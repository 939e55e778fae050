// The screen model: cells, cursor, text-output window and text attribute.
#include "platform/screen/screen.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int MaxSide = 255;
constexpr size_t MaxScrollEvents = 64;

struct ScreenModel {
  Cell Cells[MaxSide * MaxSide];  // row-major, Cols cells per row
  uint8_t Rows, Cols;
  uint8_t Mode;            // video mode found at start
  TextWindow Win;          // text-output window, absolute corners
  Attr TextAttr;           // attribute of text output, scroll fill
  uint8_t CurCol, CurRow;  // hardware cursor, absolute
  CursorShape Shape;
  Attr Normal;  // NormalAttr()
  unsigned Bells;
  ScrollEvent Scrolls[MaxScrollEvents];
  size_t ScrollCount;        // may exceed MaxScrollEvents: overflow
  uint8_t MinRows, MinCols;  // the layout's smallest screen
  char Notice[80];           // the line a too-small terminal shows instead
  uint8_t NoticeLen;         // its length; 0 for the notice's own
  uint32_t Generation;       // ScreenGeneration()
};

ScreenModel Model;

// Every change the presenter could show passes here.
void Touch() {
  Model.Generation++;
}

uint8_t ClampSide(int n) {
  return static_cast<uint8_t>(n < 1 ? 1 : n > MaxSide ? MaxSide : n);
}

Cell& At(uint8_t row, uint8_t col) {
  return Model.Cells[(row - 1) * Model.Cols + (col - 1)];
}

void FillRow(uint8_t row, uint8_t left, uint8_t right, Attr attr) {
  for (int c = left; c <= right; c++) At(row, static_cast<uint8_t>(c)) = Cell{' ', attr};
}

void LogScroll(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, int16_t rows) {
  if (Model.ScrollCount < MaxScrollEvents)
    Model.Scrolls[Model.ScrollCount] = {left, top, right, bottom, rows};
  Model.ScrollCount++;
}

// Clips a rectangle to the screen; false when nothing of it is left.
bool ClipRect(uint8_t& left, uint8_t& top, uint8_t& right, uint8_t& bottom) {
  if (left < 1) left = 1;
  if (top < 1) top = 1;
  if (right > Model.Cols) right = Model.Cols;
  if (bottom > Model.Rows) bottom = Model.Rows;
  return left <= right && top <= bottom;
}

// Moves rows of the rectangle; up > 0 moves contents up, < 0 down.
void Scroll(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, int n) {
  Touch();
  if (n == 0 || !ClipRect(left, top, right, bottom)) return;
  int height = bottom - top + 1;
  int shift = n > 0 ? n : -n;
  if (shift > height) shift = height;
  int width = right - left + 1;
  const size_t rowBytes = static_cast<size_t>(width) * sizeof(Cell);
  if (n > 0) {
    for (int r = top; r + shift <= bottom; r++)
      std::memcpy(&At(static_cast<uint8_t>(r), left), &At(static_cast<uint8_t>(r + shift), left),
                  rowBytes);
    for (int r = bottom - shift + 1; r <= bottom; r++)
      FillRow(static_cast<uint8_t>(r), left, right, Model.TextAttr);
  } else {
    for (int r = bottom; r - shift >= top; r--)
      std::memcpy(&At(static_cast<uint8_t>(r), left), &At(static_cast<uint8_t>(r - shift), left),
                  rowBytes);
    for (int r = top; r < top + shift; r++)
      FillRow(static_cast<uint8_t>(r), left, right, Model.TextAttr);
  }
  LogScroll(left, top, right, bottom, static_cast<int16_t>(n > 0 ? shift : -shift));
}

// Text output keeps the cursor inside the window even after SetCursorPos
// put it elsewhere or the window changed under it.
void KeepCursorInWindow() {
  if (Model.CurCol < Model.Win.Left) Model.CurCol = Model.Win.Left;
  if (Model.CurCol > Model.Win.Right) Model.CurCol = Model.Win.Right;
  if (Model.CurRow < Model.Win.Top) Model.CurRow = Model.Win.Top;
  if (Model.CurRow > Model.Win.Bottom) Model.CurRow = Model.Win.Bottom;
}

void LineFeed() {
  if (Model.CurRow < Model.Win.Bottom)
    Model.CurRow++;
  else
    Scroll(Model.Win.Left, Model.Win.Top, Model.Win.Right, Model.Win.Bottom, 1);
}

void PutByte(uint8_t b) {
  switch (b) {
    case 7:
      Model.Bells++;
      return;
    case 8:
      if (Model.CurCol > Model.Win.Left) Model.CurCol--;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      Model.CurCol = Model.Win.Left;
      return;
    default:
      At(Model.CurRow, Model.CurCol) = Cell{b, Model.TextAttr};
      if (Model.CurCol < Model.Win.Right) {
        Model.CurCol++;
      } else {
        Model.CurCol = Model.Win.Left;
        LineFeed();
      }
  }
}

// Colour to monochrome (mode 7), where only black, normal, bright and
// reverse exist: any background becomes reverse video (0x70); on black, a
// bright foreground stays bright white (0x0F), black stays black and every
// other colour is light grey (0x07). Blink is kept.
//   0x30 -> 0x70, 0x38 -> 0x70, 0x0F -> 0x0F, 0x1B -> 0x70, 0x0A -> 0x0F
Attr MapMono(Attr a) {
  Attr blink = a & 0x80, fg = a & 0x0F, bg = (a >> 4) & 0x07;
  if (bg != 0) return static_cast<Attr>(blink | 0x70);
  if (fg == 0) return blink;
  return static_cast<Attr>(blink | (fg & 0x08 ? 0x0F : 0x07));
}

// Colour to black and white (modes 0 and 2): each colour becomes its grey.
// Black stays black; the dim colours and dark grey (1..8) become light grey
// (7); the bright colours (9..15) become white (15); any background is light
// grey. Blink is kept.
//   0x30 -> 0x70, 0x38 -> 0x77, 0x0F -> 0x0F, 0x1B -> 0x7F
Attr MapBw(Attr a) {
  Attr blink = a & 0x80, fg = a & 0x0F, bg = (a >> 4) & 0x07;
  Attr greyFg = fg == 0 ? 0 : fg <= 8 ? 7 : 15;
  Attr greyBg = bg == 0 ? 0 : 7;
  return static_cast<Attr>(blink | greyBg << 4 | greyFg);
}

}  // namespace

void ScreenInit(int rows, int cols, uint8_t videoMode) {
  Touch();
  Model.Rows = ClampSide(rows);
  Model.Cols = ClampSide(cols);
  Model.Mode = videoMode;
  for (int i = 0; i < Model.Rows * Model.Cols; i++) Model.Cells[i] = Cell{' ', 0x07};
  Model.Win = {1, 1, Model.Cols, Model.Rows};
  Model.TextAttr = 0x07;
  Model.CurCol = Model.CurRow = 1;
  Model.Shape = CursorShape::Normal;
  Model.Normal = 0x07;
  Model.Bells = 0;
  Model.ScrollCount = 0;
  Model.MinRows = Model.MinCols = 1;
  Model.NoticeLen = 0;
}

// The cells are reshaped in place: a wider row moves its cells to higher
// indices, so the copy runs from the end; a narrower one from the start.
//
//   3 x 2 -> 2 x 3:  [a b|c d|e f]  ->  [a b .|c d .]
void ScreenResize(int rows, int cols) {
  Touch();
  const int newRows = ClampSide(rows < Model.MinRows ? Model.MinRows : rows);
  const int newCols = ClampSide(cols < Model.MinCols ? Model.MinCols : cols);
  const int keptRows = newRows < Model.Rows ? newRows : Model.Rows;
  const int keptCols = newCols < Model.Cols ? newCols : Model.Cols;
  const Cell blank{' ', 0x07};
  if (newCols > Model.Cols) {
    for (int r = keptRows - 1; r >= 0; r--) {
      for (int c = newCols - 1; c >= 0; c--)
        Model.Cells[r * newCols + c] = c < keptCols ? Model.Cells[r * Model.Cols + c] : blank;
    }
  } else {
    for (int r = 0; r < keptRows; r++) {
      for (int c = 0; c < newCols; c++)
        Model.Cells[r * newCols + c] = Model.Cells[r * Model.Cols + c];
    }
  }
  for (int i = keptRows * newCols; i < newRows * newCols; i++) Model.Cells[i] = blank;
  Model.Rows = static_cast<uint8_t>(newRows);
  Model.Cols = static_cast<uint8_t>(newCols);

  TextWindow w = Model.Win;
  if (ClipRect(w.Left, w.Top, w.Right, w.Bottom)) {
    Model.Win = w;
  } else {
    Model.Win = {1, 1, Model.Cols, Model.Rows};
  }
  if (Model.CurCol > Model.Cols) Model.CurCol = Model.Cols;
  if (Model.CurRow > Model.Rows) Model.CurRow = Model.Rows;
  Model.ScrollCount = MaxScrollEvents + 1;
}

void SetMinimumScreen(int cols, int rows) {
  Model.MinCols = ClampSide(cols);
  Model.MinRows = ClampSide(rows);
  if (Model.Rows < Model.MinRows || Model.Cols < Model.MinCols)
    ScreenResize(Model.Rows, Model.Cols);
}

uint8_t MinimumCols() {
  return Model.MinCols;
}
uint8_t MinimumRows() {
  return Model.MinRows;
}

void SetScreenNotice(std::string_view line) {
  Model.NoticeLen = static_cast<uint8_t>(std::min(line.size(), sizeof Model.Notice));
  std::memcpy(Model.Notice, line.data(), Model.NoticeLen);
}
std::string_view ScreenNotice() {
  return {Model.Notice, Model.NoticeLen};
}

uint8_t ScreenRows() {
  return Model.Rows;
}
uint8_t ScreenCols() {
  return Model.Cols;
}
uint8_t VideoMode() {
  return Model.Mode;
}

Cell* ScreenCells() {
  Touch();
  return Model.Cells;
}

Cell ScreenCell(uint8_t row, uint8_t col) {
  if (row < 1 || row > Model.Rows || col < 1 || col > Model.Cols) return Cell{0, 0};
  return At(row, col);
}

void FastWrite(std::string_view s, uint8_t row, uint8_t col, Attr attr) {
  Touch();
  if (row < 1 || row > Model.Rows || col < 1) return;
  for (size_t i = 0; i < s.size() && col + i <= Model.Cols; i++)
    At(row, static_cast<uint8_t>(col + i)) = Cell{static_cast<uint8_t>(s[i]), attr};
}

void ScrollUp(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t n) {
  Scroll(left, top, right, bottom, n);
}

void ScrollDown(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t n) {
  Scroll(left, top, right, bottom, -n);
}

void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  Touch();
  if (!ClipRect(left, top, right, bottom)) return;
  Model.Win = {left, top, right, bottom};
  Model.CurCol = left;
  Model.CurRow = top;
}

TextWindow CurrentWindow() {
  return Model.Win;
}

void GotoXY(uint8_t col, uint8_t row) {
  Touch();
  if (col < 1 || row < 1 || col > Model.Win.Right - Model.Win.Left + 1 ||
      row > Model.Win.Bottom - Model.Win.Top + 1)
    return;
  Model.CurCol = static_cast<uint8_t>(Model.Win.Left + col - 1);
  Model.CurRow = static_cast<uint8_t>(Model.Win.Top + row - 1);
}

uint8_t WhereX() {
  return Model.CurCol < Model.Win.Left ? 1
                                       : static_cast<uint8_t>(Model.CurCol - Model.Win.Left + 1);
}
uint8_t WhereY() {
  return Model.CurRow < Model.Win.Top ? 1 : static_cast<uint8_t>(Model.CurRow - Model.Win.Top + 1);
}

void WriteText(std::string_view s) {
  Touch();
  KeepCursorInWindow();
  for (char c : s) PutByte(static_cast<uint8_t>(c));
}

void ClrScr() {
  Touch();
  for (int r = Model.Win.Top; r <= Model.Win.Bottom; r++)
    FillRow(static_cast<uint8_t>(r), Model.Win.Left, Model.Win.Right, Model.TextAttr);
  Model.CurCol = Model.Win.Left;
  Model.CurRow = Model.Win.Top;
}

void TextColor(uint8_t color) {
  Model.TextAttr = static_cast<Attr>((Model.TextAttr & 0x70) | (color & 0x0F));
}

void TextBackground(uint8_t color) {
  Model.TextAttr = static_cast<Attr>((Model.TextAttr & 0x8F) | (color & 0x07) << 4);
}

Attr GetTextAttr() {
  return Model.TextAttr;
}
void SetTextAttr(Attr attr) {
  Model.TextAttr = attr;
}

void SetCursorPos(uint8_t col, uint8_t row) {
  Touch();
  Model.CurCol = col < 1 ? 1 : col > Model.Cols ? Model.Cols : col;
  Model.CurRow = row < 1 ? 1 : row > Model.Rows ? Model.Rows : row;
}

uint8_t CursorCol() {
  return Model.CurCol;
}
uint8_t CursorRow() {
  return Model.CurRow;
}
void SetCursorShape(CursorShape shape) {
  Touch();
  Model.Shape = shape;
}
CursorShape GetCursorShape() {
  return Model.Shape;
}

Attr MapColor(Attr attr) {
  switch (Model.Mode) {
    case VideoMono:
      return MapMono(attr);
    case VideoBw40:
    case VideoBw80:
      return MapBw(attr);
    default:
      return attr;
  }
}

Attr NormalAttr() {
  return Model.Normal;
}
void SetNormalAttr(Attr attr) {
  Model.Normal = attr & 0x7F;
}

unsigned BellCount() {
  return Model.Bells;
}

size_t TakeScrollEvents(ScrollEvent* out, size_t max) {
  size_t n = Model.ScrollCount;
  Model.ScrollCount = 0;
  if (n > max || n > MaxScrollEvents) return max + 1;
  for (size_t i = 0; i < n; i++) out[i] = Model.Scrolls[i];
  return n;
}

uint32_t ScreenGeneration() {
  return Model.Generation;
}
