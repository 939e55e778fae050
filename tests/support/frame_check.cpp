// Frame, header and shadow of a pop-up, compared cell by cell.
#include "tests/support/frame_check.h"

#include <cstdio>

#include "platform/screen/screen.h"

namespace {

// Compares the cells of a drawn pop-up with those its PopupLook describes and returns the
// differences as text. PopupFaults runs the frame, shadow and uncovered-cell checks over one
// Checker, and these report through Want, so a single run lists faults from all parts instead of
// stopping at the first. The shadow lies in column Left - 1 and row Bottom + 1, so the reader must
// be able to answer for cells outside the frame.
constexpr int TopLeft = 0xDA, TopRight = 0xBF, BottomLeft = 0xC0, BottomRight = 0xD9;
constexpr int Horiz = 0xC4, Vert = 0xB3, ShadowSide = 0xDB, ShadowUnder = 0xDF;

constexpr int MaxReported = 16;  // faults listed; the rest are only counted

struct Checker {
  // Only a reference, so the reader has to outlive the Checker.
  const CellReader& At;
  std::string Faults;
  int Count = 0;

  // byte or attr -1: not checked.
  void Want(int row, int col, int byte, int attr) {
    const SeenCell c = At(row, col);
    if ((byte < 0 || c.Byte == byte) && (attr < 0 || c.Attr == attr)) return;
    if (++Count <= MaxReported) Report(row, col, c, byte, attr);
  }

  void Report(int row, int col, SeenCell c, int byte, int attr) {
    char line[96];
    // The masks print a -1, where the screen has no value, as FF and not as eight digits.
    int n = std::snprintf(line, sizeof line, "row %d col %d: byte 0x%02X attr 0x%02X, want", row,
                          col, c.Byte & 0xFF, c.Attr & 0xFF);
    if (byte >= 0) n += std::snprintf(line + n, sizeof line - n, " byte 0x%02X", byte);
    if (attr >= 0) std::snprintf(line + n, sizeof line - n, " attr 0x%02X", attr);
    Faults += line;
    Faults += '\n';
  }

  // With 20 faults this gives 16 lines and then "and 4 more".
  std::string Result() const {
    if (Count <= MaxReported) return Faults;
    return Faults + "and " + std::to_string(Count - MaxReported) + " more\n";
  }
};

void CheckTopBorder(Checker& k, const PopupLook& w) {
  // One past the header: HeaderCol 5 and four characters cover columns 5 to 8, and the rest must
  // be line.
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
    // The byte is left open because the window's text may be anything.
    for (int col = w.Left + 1; col < w.Right; col++) k.Want(row, col, -1, w.InsideAttr);
  }
}

// For a frame at columns 10..20 and rows 5..8, the side is column 9, rows 6..8, and the lower edge
// is row 9, columns 9..19.
void CheckShadow(Checker& k, const PopupLook& w) {
  for (int row = w.Top + 1; row <= w.Bottom; row++) k.Want(row, w.Left - 1, ShadowSide, 0x00);
  for (int col = w.Left - 1; col < w.Right; col++) k.Want(w.Bottom + 1, col, ShadowUnder, 0x00);
}

void CheckUncovered(Checker& k, const PopupLook& w, const CellReader& before) {
  // In that same frame these are row 5 column 9, row 9 column 20 and row 5 column 21.
  const int cells[3][2] = {{w.Top, w.Left - 1}, {w.Bottom + 1, w.Right}, {w.Top, w.Right + 1}};
  for (const auto& rc : cells) {
    const SeenCell was = before(rc[0], rc[1]);
    k.Want(rc[0], rc[1], was.Byte, was.Attr);
  }
}

}  // namespace

SeenCell ModelCell(int row, int col) {
  // The casts keep only the low byte, so row and col must lie in 0..255.
  const Cell c = ScreenCell(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
  return {c.Ch, c.Attrib};
}

std::string PopupFaults(const PopupLook& want, const CellReader& at, const CellReader& before) {
  Checker k{at, {}, 0};
  CheckFrame(k, want);
  CheckShadow(k, want);
  if (before) CheckUncovered(k, want, before);
  return k.Result();
}
