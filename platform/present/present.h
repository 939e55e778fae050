// The present step: turns what the terminal shows into the screen model with
// the fewest bytes it can find, from the terminal's terminfo strings. Pure:
// no terminal is touched, the bytes go to a buffer the caller drains.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/screen/screen.h"

// The terminal's capabilities, as terminfo names them; nullptr where the
// terminal lacks one. Cup is required.
struct PresentCaps {
  const char* Cup;  // cursor to (row, col)
  const char* Hpa;  // to a column of this row
  const char* Cuf;  // right n, and right one
  const char* Cuf1;
  const char* Cub1;  // left one
  const char* Cud1;  // down one (never used on the bottom row)
  const char* Cuu1;  // up one
  const char* Cr;    // to the first column
  const char* Csr;   // scrolling region (top, bottom)
  const char* Ind;   // scroll up one at the region's bottom, and n
  const char* Indn;
  const char* Ri;  // scroll down one at the region's top, and n
  const char* Rin;
  const char* Il1;  // insert a blank line at the cursor's, and n; inside the region
  const char* Il;
  const char* Dl1;  // delete the cursor's line, and n; the region's rows below move up
  const char* Dl;
  const char* El;     // erase to the end of the line
  const char* Clear;  // clear the screen, cursor home
  const char* Sgr0;   // normal attributes
  const char* Setaf;  // foreground and background colour number
  const char* Setab;
  const char* Bold;
  const char* Blink;
  const char* Rev;
  const char* Smul;
  const char* Smacs;  // line-drawing set on and off, and its characters
  const char* Rmacs;
  const char* Acsc;
  const char* Civis;  // cursor hidden, normal, very visible
  const char* Cnorm;
  const char* Cvvis;
  const char* Ss;   // cursor style n
  const char* Sc;   // save and restore the cursor; used only as ESC 7 and
  const char* Rc;   // ESC 8, which keep and give back the attributes too
  int Colours;      // 0 (monochrome), 8, 16 or more
  bool Bce;         // erasing fills with the current background
  bool AutoMargin;  // am: writing the last column wraps
  bool EatNewline;  // xenl: ... only at the next character
  bool Utf8;        // glyphs as UTF-8; otherwise ASCII and line drawing
};

// What the terminal is set to draw with: colour numbers (-1 for the
// terminal's own) and flags.
constexpr uint8_t PenBold = 1, PenBlink = 2, PenReverse = 4, PenUnderline = 8;
struct Pen {
  int16_t Fg, Bg;
  uint8_t Flags;
};

struct Glyph {
  char Bytes[4];
  uint8_t Len;
  bool Acs;  // from the line-drawing set
};

constexpr int PresentMaxSide = 255;

// A parametrised string evaluated for these arguments.
struct ParamString {
  const char* Cap;  // nullptr: an empty slot
  int16_t A, B;
  uint8_t Len;
  char Text[27];
};
constexpr size_t ParamSlots = 128;

// A parametrised string made only of text, %i, %p1%d, %p2%d and %%, as
// cursor motions and scrolling regions usually are: its numbers are
// formatted straight into the text instead of evaluating the string.
constexpr size_t ParamFormText = 16;
struct ParamForm {
  const char* Cap;    // nullptr: the terminal lacks it
  bool Plain;         // of that form; otherwise evaluated (and kept)
  bool CountFromOne;  // %i: both arguments print one more
  uint8_t Numbers;    // how many are printed, 0 to 2
  uint8_t Arg[2];     // which argument each prints: 0 the first, 1 the second
  uint8_t TextLen[3];
  char Text[3][ParamFormText];  // before, between and after the numbers
};

// The terminal's parametrised strings.
struct ParamForms {
  ParamForm Cup, Hpa, Cuf, Csr, Indn, Rin, Ss, Setaf, Setab, Il, Dl;
};

// A string and its length, so that hot paths need no strlen.
struct FixedString {
  const char* Text;  // nullptr: the terminal lacks it
  size_t Len;
};

// The attribute sequence that turns one pen into another, kept.
struct PenChange {
  uint32_t From, To;  // pen codes; From is all ones when the pen was unknown
  bool Used;
  bool EndsAcs;  // the sequence turns the line-drawing set off
  uint8_t Len;
  char Text[37];
};
constexpr size_t PenChangeSlots = 64;

// Where formatted parametrised strings are written: long enough for three
// texts and two numbers of any int.
constexpr size_t ParamScratch = 3 * ParamFormText + 2 * 12;

// What the terminal shows, kept from one present to the next.
struct PresentState {
  PresentCaps Caps;
  Glyph Glyphs[256];  // of each code page 437 byte
  Pen Pens[256];      // of each PC attribute
  uint8_t Rows, Cols;
  Cell Shown[PresentMaxSide * PresentMaxSide];  // Cols per row
  bool RowStale[PresentMaxSide];                // what the row shows is unknown
  uint64_t RowHash[PresentMaxSide];             // of what the row shows, where
  bool RowHashKnown[PresentMaxSide];            // known (present/moves.cpp)
  bool PenKnown;
  Pen Current;
  uint32_t CurrentCode;  // the PenCodes entry of Current
  int8_t AcsOn;          // the line-drawing set is on (1), off (0), unknown (-1)
  bool CursorKnown;
  uint8_t CurRow, CurCol;           // 0-based; may be Cols after the last column
  bool RegionKnown;                 // the scrolling region is known to be
  uint8_t RegionTop, RegionBottom;  // these rows, 0-based
  int Shape;                        // the CursorShape shown, -1 unknown
  bool StyleSent;                   // Ss was sent at least once
  ParamString Params[ParamSlots];   // strings evaluated before
  // Made at set-up for the hot paths.
  uint32_t PenCodes[256];  // of Pens: equal codes, equal pens
  bool Colourful;          // colours are shown
  bool Sgr0EndsAcs;        // sgr0 turns the line-drawing set off too
  ParamForms Forms;
  FixedString Cuf1, Cub1, Cud1, Cuu1, Cr, El;
  size_t StepFloor, SkipFloor;  // the fewest bytes a move right by one, and by more, takes
  PenChange PenChanges[PenChangeSlots];
  char Scratch[ParamScratch];  // the last formatted parametrised string
};

// Where the bytes go. Drain must empty the buffer; with no Drain, bytes
// beyond the capacity are dropped and Overflowed is set.
struct PresentOut {
  char* Data;
  size_t Cap, Len;
  void (*Drain)(PresentOut& out);
  bool Overflowed;
};

// The model as it is now. Scrolls are those made since the last present,
// oldest first.
struct PresentFrame {
  const Cell* Cells;  // Rows x Cols, row-major
  uint8_t Rows, Cols;
  uint8_t CursorRow, CursorCol;  // 1-based
  CursorShape Shape;
  const ScrollEvent* Scrolls;
  size_t ScrollCount;
};

// Takes the capabilities, builds the glyph and colour tables and forgets
// what the terminal shows (the next present repaints everything).
void PresentSetup(PresentState& st, const PresentCaps& caps);

// The terminal's contents, attributes and cursor became unknown (a resize,
// a stop, another program): the next present repaints everything.
void PresentInvalidate(PresentState& st);

// Appends to out what turns the shown screen into the frame, and records
// the frame as shown. Nothing changed: nothing appended. Attributes stay as
// the last cell left them.
void Present(PresentState& st, const PresentFrame& frame, PresentOut& out);

// Gives the terminal back its whole screen as scrolling region (presents
// may leave a band set), the cursor staying where it was. For leaving.
void PresentFullRegion(PresentState& st, PresentOut& out);

// The form of a parametrised string (Plain when it is made only of text and
// the plain conversions).
ParamForm PresentParamForm(const char* cap);

// The string of form for (a, b), its length in len; nullptr where the
// terminal lacks it. Plain forms are formatted into st.Scratch, others
// evaluated once per distinct argument and kept: the text lasts until the
// next call.
const char* PresentParam(PresentState& st, const ParamForm& form, int a, int b, size_t& len);

// Appends bytes, draining the buffer when full.
void PresentAppend(PresentOut& out, const char* s, size_t n);
void PresentAppend(PresentOut& out, const char* s);
