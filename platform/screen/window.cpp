// Pop-up windows: a stack of framed rectangles that save what they cover.
#include "platform/screen/window.h"

#include <new>

#include "platform/keyboard/keyboard.h"

struct PopWindow {
  uint8_t Left, Top, Right, Bottom;     // outer corners, frame included
  bool Frame, Clear, Save;              // as asked of MakeWindow
  Attr WinAttr, FrameAttr, HeaderAttr;  // already mapped through MapColor
  uint8_t HeaderLen;                    // header bytes used
  char Header[255];                     // centred on the top border
  // Library settings copied at make time:
  FrameChars Chars;
  bool Explode;
  unsigned ExplodeDelay;  // milliseconds between explode steps
  bool Shadow;
  // Set while displayed:
  bool Shown;
  uint8_t SaveLeft, SaveTop, SaveRight, SaveBottom;  // window plus shadow
  Cell* Saved;  // cells of the save rectangle, row-major; or nullptr
  // What EraseTopWindow gives back:
  TextWindow PrevWin;
  Attr PrevAttr;
  CursorShape PrevShape;
  uint8_t PrevCol, PrevRow;  // absolute cursor position
  PopWindow* Below;          // next window down the stack
};

namespace {

constexpr FrameChars DoubleFrame = {0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};

struct WindowSettings {
  FrameChars Chars;
  bool Explode;
  unsigned ExplodeDelay;
  bool ExplodeSound;  // kept for callers; a terminal has no tone to play
  bool Shadow;
  bool (*AllocGate)();  // asked before each allocation, or nullptr
  PopWindow* Top;       // the displayed window on top, or nullptr
};

WindowSettings Windows = {DoubleFrame, false, 15, false, true, nullptr, nullptr};

bool MayAllocate() {
  return Windows.AllocGate == nullptr || Windows.AllocGate();
}

bool FitsScreen(const PopWindow& w) {
  if (w.Left < 1 || w.Top < 1 || w.Right > ScreenCols() || w.Bottom > ScreenRows()) return false;
  return w.Left <= w.Right && w.Top <= w.Bottom;
}

// The shadow falls one column left of the window and one row below it:
//
//     +------+          S = 0xDB, rows top+1 .. bottom
//    S|      |          B = 0xDF, columns left-1 .. right-1
//    S+------+
//    BBBBBBBB
//
// It is drawn only when right + 2 fits the screen width and the window ends
// above the last row; a window at column 1 loses the cells off the screen.
bool HasShadow(const PopWindow& w) {
  return w.Shadow && w.Right + 2 <= ScreenCols() && w.Bottom < ScreenRows();
}

void DrawShadow(const PopWindow& w) {
  const char side = static_cast<char>(0xDB), under = static_cast<char>(0xDF);
  if (w.Left > 1)
    for (int r = w.Top + 1; r <= w.Bottom; r++)
      FastWrite(std::string_view(&side, 1), static_cast<uint8_t>(r),
                static_cast<uint8_t>(w.Left - 1), 0x00);
  for (int c = w.Left > 1 ? w.Left - 1 : 1; c <= w.Right - 1; c++)
    FastWrite(std::string_view(&under, 1), static_cast<uint8_t>(w.Bottom + 1),
              static_cast<uint8_t>(c), 0x00);
}

// Off-screen cells are skipped: a window erased after the screen shrank
// gives back only what still exists.
void PutCell(uint8_t row, uint8_t col, uint8_t ch, Attr attr) {
  if (row < 1 || row > ScreenRows() || col < 1 || col > ScreenCols()) return;
  ScreenCells()[(row - 1) * ScreenCols() + (col - 1)] = Cell{ch, attr};
}

// The frame characters around a box, in the frame attribute, when the
// window has a frame and the box is big enough to show one.
void DrawFrame(const PopWindow& w, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  if (!w.Frame || right == left || bottom == top) return;
  const FrameChars& f = w.Chars;
  for (int c = left + 1; c < right; c++) {
    PutCell(top, static_cast<uint8_t>(c), f.Horiz, w.FrameAttr);
    PutCell(bottom, static_cast<uint8_t>(c), f.Horiz, w.FrameAttr);
  }
  for (int r = top + 1; r < bottom; r++) {
    PutCell(static_cast<uint8_t>(r), left, f.Vert, w.FrameAttr);
    PutCell(static_cast<uint8_t>(r), right, f.Vert, w.FrameAttr);
  }
  PutCell(top, left, f.TopLeft, w.FrameAttr);
  PutCell(top, right, f.TopRight, w.FrameAttr);
  PutCell(bottom, left, f.BottomLeft, w.FrameAttr);
  PutCell(bottom, right, f.BottomRight, w.FrameAttr);
}

// Blanks in the window attribute inside the frame.
void DrawBox(const PopWindow& w, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  for (int r = top; r <= bottom; r++)
    for (int c = left; c <= right; c++)
      PutCell(static_cast<uint8_t>(r), static_cast<uint8_t>(c), ' ', w.WinAttr);
  DrawFrame(w, left, top, right, bottom);
}

// The explode effect has one step per row pair, at most one per column
// pair. Step k of n insets the window by (n - k) / n of its half-size, so
// the boxes stay centred and the last one is the whole window.
int ExplodeSteps(const PopWindow& w) {
  int rows = (w.Bottom - w.Top + 2) / 2, cols = (w.Right - w.Left + 2) / 2;
  return rows < cols ? rows : cols;
}

void DrawExplodeStep(const PopWindow& w, int k, int n) {
  int dy = (w.Bottom - w.Top) * (n - k) / (2 * n);
  int dx = (w.Right - w.Left) * (n - k) / (2 * n);
  DrawBox(w, static_cast<uint8_t>(w.Left + dx), static_cast<uint8_t>(w.Top + dy),
          static_cast<uint8_t>(w.Right - dx), static_cast<uint8_t>(w.Bottom - dy));
}

void DrawHeader(const PopWindow& w) {
  int width = w.Right - w.Left + 1;
  int len = w.HeaderLen < width ? w.HeaderLen : width;
  FastWrite(std::string_view(w.Header, static_cast<size_t>(len)), w.Top,
            static_cast<uint8_t>(w.Left + (width - len) / 2), w.HeaderAttr);
}

void SaveCells(PopWindow& w) {
  int width = w.SaveRight - w.SaveLeft + 1;
  for (int r = w.SaveTop; r <= w.SaveBottom; r++)
    for (int c = w.SaveLeft; c <= w.SaveRight; c++)
      w.Saved[(r - w.SaveTop) * width + (c - w.SaveLeft)] =
          ScreenCell(static_cast<uint8_t>(r), static_cast<uint8_t>(c));
}

void RestoreCells(const PopWindow& w) {
  int width = w.SaveRight - w.SaveLeft + 1;
  for (int r = w.SaveTop; r <= w.SaveBottom; r++)
    for (int c = w.SaveLeft; c <= w.SaveRight; c++) {
      Cell cell = w.Saved[(r - w.SaveTop) * width + (c - w.SaveLeft)];
      PutCell(static_cast<uint8_t>(r), static_cast<uint8_t>(c), cell.Ch, cell.Attrib);
    }
}

void Unlink(PopWindow* w) {
  for (PopWindow** p = &Windows.Top; *p != nullptr; p = &(*p)->Below)
    if (*p == w) {
      *p = w->Below;
      break;
    }
  w->Shown = false;
  delete[] w->Saved;
  w->Saved = nullptr;
}

}  // namespace

void SetFrameChars(const FrameChars& chars) {
  Windows.Chars = chars;
}
void SetExplode(bool on) {
  Windows.Explode = on;
}
void SetExplodeDelay(unsigned milliseconds) {
  Windows.ExplodeDelay = milliseconds;
}
void SetExplodeSound(bool on) {
  Windows.ExplodeSound = on;
}
void SetShadow(bool on) {
  Windows.Shadow = on;
}

void ResetWindowSettings() {
  Windows = {DoubleFrame, false, 15, false, true, nullptr, nullptr};
}

bool MakeWindow(PopWindow*& w, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, bool frame,
                bool clear, bool save, Attr windowAttr, Attr frameAttr, Attr headerAttr,
                std::string_view header) {
  w = nullptr;
  PopWindow shape{};
  shape.Left = left;
  shape.Top = top;
  shape.Right = right;
  shape.Bottom = bottom;
  if (!FitsScreen(shape) || (frame && (right - left < 2 || bottom - top < 2))) return false;
  if (!MayAllocate()) return false;
  PopWindow* made = new (std::nothrow) PopWindow(shape);
  if (made == nullptr) return false;
  made->Frame = frame;
  made->Clear = clear;
  made->Save = save;
  made->WinAttr = MapColor(windowAttr);
  made->FrameAttr = MapColor(frameAttr);
  made->HeaderAttr = MapColor(headerAttr);
  made->HeaderLen = static_cast<uint8_t>(header.size() < 255 ? header.size() : 255);
  for (size_t i = 0; i < made->HeaderLen; i++) made->Header[i] = header[i];
  made->Chars = Windows.Chars;
  made->Explode = Windows.Explode;
  made->ExplodeDelay = Windows.ExplodeDelay;
  made->Shadow = Windows.Shadow;
  w = made;
  return true;
}

bool DisplayWindow(PopWindow* w) {
  if (w == nullptr || w->Shown || !FitsScreen(*w)) return false;
  bool shadow = HasShadow(*w);
  w->SaveLeft = shadow && w->Left > 1 ? static_cast<uint8_t>(w->Left - 1) : w->Left;
  w->SaveTop = w->Top;
  w->SaveRight = w->Right;
  w->SaveBottom = shadow ? static_cast<uint8_t>(w->Bottom + 1) : w->Bottom;
  w->Saved = nullptr;
  if (w->Save) {
    size_t n = static_cast<size_t>(w->SaveRight - w->SaveLeft + 1) *
               static_cast<size_t>(w->SaveBottom - w->SaveTop + 1);
    if (!MayAllocate()) return false;
    w->Saved = new (std::nothrow) Cell[n];
    if (w->Saved == nullptr) return false;
    SaveCells(*w);
  }
  w->PrevWin = CurrentWindow();
  w->PrevAttr = GetTextAttr();
  w->PrevShape = GetCursorShape();
  w->PrevCol = CursorCol();
  w->PrevRow = CursorRow();

  SetCursorShape(CursorShape::Hidden);
  if (w->Explode) {
    int n = ExplodeSteps(*w);
    for (int k = 1; k <= n; k++) {
      DrawExplodeStep(*w, k, n);
      if (k < n) Delay(w->ExplodeDelay);
    }
  } else if (w->Clear) {
    DrawBox(*w, w->Left, w->Top, w->Right, w->Bottom);
  } else {
    DrawFrame(*w, w->Left, w->Top, w->Right, w->Bottom);
  }
  if (w->HeaderLen > 0) DrawHeader(*w);
  if (shadow) DrawShadow(*w);

  uint8_t inset = w->Frame ? 1 : 0;
  SetWindow(static_cast<uint8_t>(w->Left + inset), static_cast<uint8_t>(w->Top + inset),
            static_cast<uint8_t>(w->Right - inset), static_cast<uint8_t>(w->Bottom - inset));
  SetTextAttr(w->WinAttr);
  w->Shown = true;
  w->Below = Windows.Top;
  Windows.Top = w;
  return true;
}

PopWindow* EraseTopWindow() {
  PopWindow* w = Windows.Top;
  if (w == nullptr) return nullptr;
  if (w->Saved != nullptr) {
    if (w->Explode) {
      int n = ExplodeSteps(*w);
      for (int k = n - 1; k >= 1; k--) {
        RestoreCells(*w);
        DrawExplodeStep(*w, k, n);
        Delay(w->ExplodeDelay);
      }
    }
    RestoreCells(*w);
  }
  Unlink(w);
  SetWindow(w->PrevWin.Left, w->PrevWin.Top, w->PrevWin.Right, w->PrevWin.Bottom);
  SetTextAttr(w->PrevAttr);
  SetCursorShape(w->PrevShape);
  SetCursorPos(w->PrevCol, w->PrevRow);
  return w;
}

void DisposeWindow(PopWindow* w) {
  if (w == nullptr) return;
  if (w->Shown) Unlink(w);
  delete w;
}

void SetWindowAllocGate(bool (*mayAllocate)()) {
  Windows.AllocGate = mayAllocate;
}
