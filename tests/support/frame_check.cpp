// Frame, header and shadow of a pop-up, compared cell by cell.
#include "support/frame_check.h"

#include <cstdio>

namespace {

constexpr int TopLeft = 0xDA, TopRight = 0xBF, BottomLeft = 0xC0, BottomRight = 0xD9;
constexpr int Horiz = 0xC4, Vert = 0xB3, ShadowSide = 0xDB, ShadowUnder = 0xDF;

struct Checker {
  const CellReader& At;
  std::string Faults;

  // byte or attr -1: not checked.
  void Want(int row, int col, int byte, int attr) {
    const SeenCell c = At(row, col);
    if ((byte < 0 || c.Byte == byte) && (attr < 0 || c.Attr == attr)) return;
    Report(row, col, c, byte, attr);
  }

  void Report(int row, int col, SeenCell c, int byte, int attr) {
    char line[96];
    std::snprintf(line, sizeof line, "row %d col %d: byte 0x%02X attr 0x%02X, want 0x%02X 0x%02X\n",
                  row, col, c.Byte & 0xFF, c.Attr & 0xFF, byte & 0xFF, attr & 0xFF);
    Faults += line;
  }
};

void CheckTopBorder(Checker& k, const PopupLook& w) {
  const int headerEnd = w.HeaderCol + static_cast<int>(w.Header.size());
  for (int col = w.Left + 1; col < w.Right; col++) {
    if (col >= w.HeaderCol && col < headerEnd)
      k.Want(w.Top, col, static_cast<unsigned char>(w.Header[col - w.HeaderCol]), w.HeaderAttr);
    else
      k.Want(w.Top, col, Horiz, w.FrameAttr);
  }
}

void CheckFrame(Checker& k, const PopupLook& w) {
  k.Want(w.Top, w.Left, TopLeft, w.FrameAttr);
  k.Want(w.Top, w.Right, TopRight, w.FrameAttr);
  k.Want(w.Bottom, w.Left, BottomLeft, w.FrameAttr);
  k.Want(w.Bottom, w.Right, BottomRight, w.FrameAttr);
  CheckTopBorder(k, w);
  for (int col = w.Left + 1; col < w.Right; col++) k.Want(w.Bottom, col, Horiz, w.FrameAttr);
  for (int row = w.Top + 1; row < w.Bottom; row++) {
    k.Want(row, w.Left, Vert, w.FrameAttr);
    k.Want(row, w.Right, Vert, w.FrameAttr);
    if (w.InsideAttr < 0) continue;
    for (int col = w.Left + 1; col < w.Right; col++) k.Want(row, col, -1, w.InsideAttr);
  }
}

void CheckShadow(Checker& k, const PopupLook& w) {
  for (int row = w.Top + 1; row <= w.Bottom; row++) k.Want(row, w.Left - 1, ShadowSide, 0x00);
  for (int col = w.Left - 1; col < w.Right; col++) k.Want(w.Bottom + 1, col, ShadowUnder, 0x00);
}

void CheckUncovered(Checker& k, const PopupLook& w, const CellReader& before) {
  const int cells[3][2] = {{w.Top, w.Left - 1}, {w.Bottom + 1, w.Right}, {w.Top, w.Right + 1}};
  for (const auto& rc : cells) {
    const SeenCell was = before(rc[0], rc[1]);
    k.Want(rc[0], rc[1], was.Byte, was.Attr);
  }
}

}  // namespace

std::string PopupFaults(const PopupLook& want, const CellReader& at, const CellReader& before) {
  Checker k{at, {}};
  CheckFrame(k, want);
  CheckShadow(k, want);
  if (before) CheckUncovered(k, want, before);
  return k.Faults;
}
