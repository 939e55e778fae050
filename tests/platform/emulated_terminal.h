// The present step's tests on an emulated terminal: libvterm takes the
// bytes, and every cell it shows is compared with the model.
#pragma once

#include <string>
#include <vector>

#include "platform/present/present.h"

struct VTerm;
struct VTermScreen;

// xterm's strings, written out: a scrolling region and scrolls, no
// insertion or deletion of lines.
PresentCaps XtermCaps();

// A terminal with insertion and deletion of lines but no scrolling region,
// that does not erase with the current colours and wraps at once at the
// last column.
PresentCaps LinesOnlyCaps();

// The strings of the terminfo description name (which must exist).
bool DescribedCaps(const char* name, PresentCaps& caps);

// How many strings that move rows the bytes hold: setting a region, its
// scrolls, inserting and deleting lines.
int MoveCount(const std::string& bytes);

struct EmulatedTerminal {
  VTerm* Vt;
  VTermScreen* Screen;

  EmulatedTerminal(int rows, int cols);
  ~EmulatedTerminal();
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void Feed(const std::string& bytes);

  // "" when every cell shows the frame's character in its pen (as st maps
  // them) and the cursor is the frame's; otherwise the first difference.
  // The last cell of a terminal that wraps at once is not looked at.
  std::string Differs(const PresentState& st, const PresentFrame& f) const;

  // How many cells show the frame's in every colour and flag, blanks too.
  int CellsShowing(const PresentState& st, const PresentFrame& f) const;

  // Every cell's character and colours, to tell whether bytes changed any.
  std::string Contents(int rows, int cols) const;

 private:
  // The first cell of row r that differs (its column in col), or nullptr.
  const char* RowDiffers(const PresentState& st, const PresentFrame& f, int r, int& col) const;
};

// A model screen and its cursor, presented to an emulated terminal.
struct PresentedModel {
  PresentState& St;
  uint8_t Rows, Cols;
  std::vector<Cell> Cells;
  uint8_t CurRow = 1, CurCol = 1;  // 1-based
  std::vector<ScrollEvent> Scrolls;
  EmulatedTerminal Term;

  // st is large: callers keep one for the whole program.
  PresentedModel(PresentState& st, uint8_t rows, uint8_t cols, const PresentCaps& caps);

  Cell& At(int row, int col) { return Cells[size_t(row) * Cols + size_t(col)]; }

  // Row (0-based) made of text in a, blanks after it.
  void SetRow(int row, const char* text, Attr a);

  // Moves the rows top..bottom (0-based) by n (> 0 up) as the screen's
  // scroll does, the rows brought in blanks of fill, and logs the scroll.
  void Scroll(int top, int bottom, int n, Attr fill);

  // The bytes that present the model, not yet fed to the terminal.
  std::string Present();

  // Presents the model, feeds the bytes to the terminal and gives them.
  std::string Flush();

  PresentFrame Frame() const;  // with the scrolls logged since the last present
  std::string Differs() const;
  int CellsShowing() const;
};
