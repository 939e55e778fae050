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

ScreenModel S;

// Every change the presenter could show passes here.
void Touch() {
  S.Generation++;
}

uint8_t ClampSide(int n) {
  return static_cast<uint8_t>(n < 1 ? 1 : n > MaxSide ? MaxSide : n);
}

Cell& At(uint8_t row, uint8_t col) {
  return S.Cells[(row - 1) * S.Cols + (col - 1)];
}

void FillRow(uint8_t row, uint8_t left, uint8_t right, Attr attr) {
  for (int c = left; c <= right; c++) At(row, static_cast<uint8_t>(c)) = Cell{' ', attr};
}

void LogScroll(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, int16_t rows) {
  if (S.ScrollCount < MaxScrollEvents) S.Scrolls[S.ScrollCount] = {left, top, right, bottom, rows};
  S.ScrollCount++;
}

// Clips a rectangle to the screen; false when nothing of it is left.
bool ClipRect(uint8_t& left, uint8_t& top, uint8_t& right, uint8_t& bottom) {
  if (left < 1) left = 1;
  if (top < 1) top = 1;
  if (right > S.Cols) right = S.Cols;
  if (bottom > S.Rows) bottom = S.Rows;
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
      FillRow(static_cast<uint8_t>(r), left, right, S.TextAttr);
  } else {
    for (int r = bottom; r - shift >= top; r--)
      std::memcpy(&At(static_cast<uint8_t>(r), left), &At(static_cast<uint8_t>(r - shift), left),
                  rowBytes);
    for (int r = top; r < top + shift; r++)
      FillRow(static_cast<uint8_t>(r), left, right, S.TextAttr);
  }
  LogScroll(left, top, right, bottom, static_cast<int16_t>(n > 0 ? shift : -shift));
}

// Text output keeps the cursor inside the window even after SetCursorPos
// put it elsewhere or the window changed under it.
void KeepCursorInWindow() {
  if (S.CurCol < S.Win.Left) S.CurCol = S.Win.Left;
  if (S.CurCol > S.Win.Right) S.CurCol = S.Win.Right;
  if (S.CurRow < S.Win.Top) S.CurRow = S.Win.Top;
  if (S.CurRow > S.Win.Bottom) S.CurRow = S.Win.Bottom;
}

void LineFeed() {
  if (S.CurRow < S.Win.Bottom)
    S.CurRow++;
  else
    Scroll(S.Win.Left, S.Win.Top, S.Win.Right, S.Win.Bottom, 1);
}

void PutByte(uint8_t b) {
  switch (b) {
    case 7:
      S.Bells++;
      return;
    case 8:
      if (S.CurCol > S.Win.Left) S.CurCol--;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      S.CurCol = S.Win.Left;
      return;
    default:
      At(S.CurRow, S.CurCol) = Cell{b, S.TextAttr};
      if (S.CurCol < S.Win.Right) {
        S.CurCol++;
      } else {
        S.CurCol = S.Win.Left;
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
  S.Rows = ClampSide(rows);
  S.Cols = ClampSide(cols);
  S.Mode = videoMode;
  for (int i = 0; i < S.Rows * S.Cols; i++) S.Cells[i] = Cell{' ', 0x07};
  S.Win = {1, 1, S.Cols, S.Rows};
  S.TextAttr = 0x07;
  S.CurCol = S.CurRow = 1;
  S.Shape = CursorShape::Normal;
  S.Normal = 0x07;
  S.Bells = 0;
  S.ScrollCount = 0;
  S.MinRows = S.MinCols = 1;
  S.NoticeLen = 0;
}

// The cells are reshaped in place: a wider row moves its cells to higher
// indices, so the copy runs from the end; a narrower one from the start.
//
//   3 x 2 -> 2 x 3:  [a b|c d|e f]  ->  [a b .|c d .]
void ScreenResize(int rows, int cols) {
  Touch();
  const int newRows = ClampSide(rows < S.MinRows ? S.MinRows : rows);
  const int newCols = ClampSide(cols < S.MinCols ? S.MinCols : cols);
  const int keptRows = newRows < S.Rows ? newRows : S.Rows;
  const int keptCols = newCols < S.Cols ? newCols : S.Cols;
  const Cell blank{' ', 0x07};
  if (newCols > S.Cols) {
    for (int r = keptRows - 1; r >= 0; r--) {
      for (int c = newCols - 1; c >= 0; c--)
        S.Cells[r * newCols + c] = c < keptCols ? S.Cells[r * S.Cols + c] : blank;
    }
  } else {
    for (int r = 0; r < keptRows; r++) {
      for (int c = 0; c < newCols; c++) S.Cells[r * newCols + c] = S.Cells[r * S.Cols + c];
    }
  }
  for (int i = keptRows * newCols; i < newRows * newCols; i++) S.Cells[i] = blank;
  S.Rows = static_cast<uint8_t>(newRows);
  S.Cols = static_cast<uint8_t>(newCols);

  TextWindow w = S.Win;
  if (ClipRect(w.Left, w.Top, w.Right, w.Bottom)) {
    S.Win = w;
  } else {
    S.Win = {1, 1, S.Cols, S.Rows};
  }
  if (S.CurCol > S.Cols) S.CurCol = S.Cols;
  if (S.CurRow > S.Rows) S.CurRow = S.Rows;
  S.ScrollCount = MaxScrollEvents + 1;
}

void SetMinimumScreen(int cols, int rows) {
  S.MinCols = ClampSide(cols);
  S.MinRows = ClampSide(rows);
  if (S.Rows < S.MinRows || S.Cols < S.MinCols) ScreenResize(S.Rows, S.Cols);
}

uint8_t MinimumCols() {
  return S.MinCols;
}
uint8_t MinimumRows() {
  return S.MinRows;
}

void SetScreenNotice(std::string_view line) {
  S.NoticeLen = static_cast<uint8_t>(std::min(line.size(), sizeof S.Notice));
  std::memcpy(S.Notice, line.data(), S.NoticeLen);
}
std::string_view ScreenNotice() {
  return {S.Notice, S.NoticeLen};
}

uint8_t ScreenRows() {
  return S.Rows;
}
uint8_t ScreenCols() {
  return S.Cols;
}
uint8_t VideoMode() {
  return S.Mode;
}

Cell* ScreenCells() {
  Touch();
  return S.Cells;
}

Cell ScreenCell(uint8_t row, uint8_t col) {
  if (row < 1 || row > S.Rows || col < 1 || col > S.Cols) return Cell{0, 0};
  return At(row, col);
}

void FastWrite(std::string_view s, uint8_t row, uint8_t col, Attr attr) {
  Touch();
  if (row < 1 || row > S.Rows || col < 1) return;
  for (size_t i = 0; i < s.size() && col + i <= S.Cols; i++)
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
  S.Win = {left, top, right, bottom};
  S.CurCol = left;
  S.CurRow = top;
}

TextWindow CurrentWindow() {
  return S.Win;
}

void GotoXY(uint8_t col, uint8_t row) {
  Touch();
  if (col < 1 || row < 1 || col > S.Win.Right - S.Win.Left + 1 ||
      row > S.Win.Bottom - S.Win.Top + 1)
    return;
  S.CurCol = static_cast<uint8_t>(S.Win.Left + col - 1);
  S.CurRow = static_cast<uint8_t>(S.Win.Top + row - 1);
}

uint8_t WhereX() {
  return S.CurCol < S.Win.Left ? 1 : static_cast<uint8_t>(S.CurCol - S.Win.Left + 1);
}
uint8_t WhereY() {
  return S.CurRow < S.Win.Top ? 1 : static_cast<uint8_t>(S.CurRow - S.Win.Top + 1);
}

void WriteText(std::string_view s) {
  Touch();
  KeepCursorInWindow();
  for (char c : s) PutByte(static_cast<uint8_t>(c));
}

void ClrScr() {
  Touch();
  for (int r = S.Win.Top; r <= S.Win.Bottom; r++)
    FillRow(static_cast<uint8_t>(r), S.Win.Left, S.Win.Right, S.TextAttr);
  S.CurCol = S.Win.Left;
  S.CurRow = S.Win.Top;
}

void TextColor(uint8_t color) {
  S.TextAttr = static_cast<Attr>((S.TextAttr & 0x70) | (color & 0x0F));
}

void TextBackground(uint8_t color) {
  S.TextAttr = static_cast<Attr>((S.TextAttr & 0x8F) | (color & 0x07) << 4);
}

Attr GetTextAttr() {
  return S.TextAttr;
}
void SetTextAttr(Attr attr) {
  S.TextAttr = attr;
}

void SetCursorPos(uint8_t col, uint8_t row) {
  Touch();
  S.CurCol = col < 1 ? 1 : col > S.Cols ? S.Cols : col;
  S.CurRow = row < 1 ? 1 : row > S.Rows ? S.Rows : row;
}

uint8_t CursorCol() {
  return S.CurCol;
}
uint8_t CursorRow() {
  return S.CurRow;
}
void SetCursorShape(CursorShape shape) {
  Touch();
  S.Shape = shape;
}
CursorShape GetCursorShape() {
  return S.Shape;
}

Attr MapColor(Attr attr) {
  switch (S.Mode) {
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
  return S.Normal;
}
void SetNormalAttr(Attr attr) {
  S.Normal = attr & 0x7F;
}

unsigned BellCount() {
  return S.Bells;
}

size_t TakeScrollEvents(ScrollEvent* out, size_t max) {
  size_t n = S.ScrollCount;
  S.ScrollCount = 0;
  if (n > max || n > MaxScrollEvents) return max + 1;
  for (size_t i = 0; i < n; i++) out[i] = S.Scrolls[i];
  return n;
}

uint32_t ScreenGeneration() {
  return S.Generation;
}
