// One check of a framed pop-up and its shadow for every suite, whichever
// screen it reads: the platform's model, a snapshot or a terminal.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// A cell as a suite sees it: the code page 437 byte and the PC attribute,
// -1 where the screen has none.
struct SeenCell {
  int Byte;
  int Attr;
};
using CellReader = std::function<SeenCell(int row, int col)>;  // 1-based

// The platform's screen model as it is when read.
SeenCell ModelCell(int row, int col);

struct PopupLook {
  int Left, Top, Right, Bottom;  // the frame's corners
  int FrameAttr;                 // of the frame and its corners
  std::string_view Header;       // on the top border, from HeaderCol on
  int HeaderCol, HeaderAttr;
  int InsideAttr;  // of every cell inside the frame; -1 leaves them unchecked
};

// The cells that are not as a single-line frame with its header and shadow
// draw them, one line each; "" when all are. The shadow is 0xDB down the
// column left of the window and 0xDF along the row under it, both in
// attribute 0 (see platform/screen/window.cpp). With before, the screen without
// the pop-up, the cells just past the shadow's ends and right of the top
// corner must be as they were.
std::string PopupFaults(const PopupLook& want, const CellReader& at,
                        const CellReader& before = nullptr);
