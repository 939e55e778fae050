// libvterm as the terminal of the present step's tests.
#include "tests/platform/emulated_terminal.h"

#include <vterm.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <regex>
#include <string>

#include "platform/terminal/terminal.h"
#include "platform/terminal/terminfo.h"

namespace {

// Joins the payload bits of a UTF-8 glyph into its code point, trusting Len and the lead byte. E2
// 98 BA gives 0x2000 | 0x600 | 0x3A = 0x263A.
uint32_t Decode(const Glyph& g) {
  // Going through uint8_t first keeps bytes from 0x80 up from being sign-extended where char is
  // signed.
  const auto b = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(g.Bytes[i])); };
  if (g.Len == 1) return b(0);
  if (g.Len == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (g.Len == 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

// A negative number in a pen means the terminal's default colour. Otherwise the shown colour must
// be a palette index, so an RGB colour never matches, however alike it looks.
bool SameColour(const VTermColor& c, int16_t want, bool foreground) {
  if (want < 0) return foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
  return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == want;
}

// What differs between the cell shown and the one wanted, or nullptr.
const char* CellDiffers(const VTermScreenCell& c, uint32_t ch, const Pen& p) {
  // libvterm reports a cell without a character as 0; on screen that is the same as a blank.
  const uint32_t shown = c.chars[0] == 0 ? ' ' : c.chars[0];
  if (shown != ch) return "character";
  if (!SameColour(c.bg, p.Bg, false)) return "background";
  // Erased cells take the colours but not the flags; on a blank only the
  // background, reverse and underline show.
  const bool visible = ch != ' ' || (p.Flags & (PenReverse | PenUnderline)) != 0;
  if (visible && !SameColour(c.fg, p.Fg, true)) return "foreground";
  if ((c.attrs.reverse != 0) != ((p.Flags & PenReverse) != 0)) return "reverse";
  if ((c.attrs.underline != 0) != ((p.Flags & PenUnderline) != 0)) return "underline";
  if (ch == ' ') return nullptr;
  if ((c.attrs.bold != 0) != ((p.Flags & PenBold) != 0)) return "bold";
  if ((c.attrs.blink != 0) != ((p.Flags & PenBlink) != 0)) return "blink";
  return nullptr;
}

// Whether the cell shown is the one wanted in every colour and flag, blank
// or not: as the present step compares cells.
bool SameInEverything(const VTermScreenCell& c, uint32_t ch, const Pen& p) {
  const uint32_t shown = c.chars[0] == 0 ? ' ' : c.chars[0];
  return shown == ch && SameColour(c.bg, p.Bg, false) && SameColour(c.fg, p.Fg, true) &&
         (c.attrs.reverse != 0) == ((p.Flags & PenReverse) != 0) &&
         (c.attrs.underline != 0) == ((p.Flags & PenUnderline) != 0) &&
         (c.attrs.bold != 0) == ((p.Flags & PenBold) != 0) &&
         (c.attrs.blink != 0) == ((p.Flags & PenBlink) != 0);
}

}  // namespace

// Counts the sequences that shift whole lines: insert and delete line, scroll up and down, reverse
// index, and each setting of the scroll region. Setting a region, scrolling by three in it and
// resetting it with explicit bounds counts as 3. A plain line feed is not counted, even where it
// scrolls.
int MoveCount(const std::string& bytes) {
  static const std::regex moves(R"(\x1b\[\d*[LMST]|\x1bM|\x1b\[\d+;\d+r)");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), moves),
                                        std::sregex_iterator()));
}

PresentCaps XtermCaps() {
  // Strings not set below stay null, which marks the capability as absent; here these include
  // insert and delete line.
  PresentCaps c{};
  // The %i adds one to both parameters, so the 0-based row 4, column 9 is sent as 5;10.
  c.Cup = "\x1b[%i%p1%d;%p2%dH";
  c.Hpa = "\x1b[%i%p1%dG";
  c.Cuf = "\x1b[%p1%dC";
  c.Cuf1 = "\x1b[C";
  c.Cub1 = "\b";
  c.Cud1 = "\n";
  c.Cuu1 = "\x1b[A";
  c.Cr = "\r";
  c.Csr = "\x1b[%i%p1%d;%p2%dr";
  c.Ind = "\n";
  c.Indn = "\x1b[%p1%dS";
  c.Ri = "\x1bM";
  c.Rin = "\x1b[%p1%dT";
  c.El = "\x1b[K";
  c.Clear = "\x1b[H\x1b[2J";
  c.Sgr0 = "\x1b(B\x1b[m";
  // Three ranges: colour 3 gives 33, colour 12 gives 94 (9, then 12 - 8), and colour 200 gives
  // 38;5;200. Setab below does the same with 4, 10 and 48.
  c.Setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.Setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.Bold = "\x1b[1m";
  c.Blink = "\x1b[5m";
  c.Rev = "\x1b[7m";
  c.Smul = "\x1b[4m";
  c.Smacs = "\x1b(0";
  c.Rmacs = "\x1b(B";
  c.Acsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  c.Civis = "\x1b[?25l";
  c.Cnorm = "\x1b[?12l\x1b[?25h";
  c.Ss = "\x1b[%p1%d q";
  c.Colours = 256;
  c.Bce = true;
  c.AutoMargin = true;
  c.EatNewline = true;
  c.Utf8 = true;
  return c;
}

// A terminal without a scroll region or counted scrolling, which shifts lines by inserting and
// deleting them; Ind and Ri remain. AutoMargin stays on while EatNewline goes off, so RowDiffers
// passes over the bottom right cell.
PresentCaps LinesOnlyCaps() {
  PresentCaps c = XtermCaps();
  c.Csr = c.Indn = c.Rin = nullptr;
  c.Il1 = "\x1b[L";
  c.Il = "\x1b[%p1%dL";
  c.Dl1 = "\x1b[M";
  c.Dl = "\x1b[%p1%dM";
  c.Bce = false;
  c.EatNewline = false;
  return c;
}

// Every string of the capabilities.
constexpr const char* PresentCaps::*CapStrings[] = {
    &PresentCaps::Cup,   &PresentCaps::Hpa,   &PresentCaps::Cuf,   &PresentCaps::Cuf1,
    &PresentCaps::Cub1,  &PresentCaps::Cud1,  &PresentCaps::Cuu1,  &PresentCaps::Cr,
    &PresentCaps::Csr,   &PresentCaps::Ind,   &PresentCaps::Indn,  &PresentCaps::Ri,
    &PresentCaps::Rin,   &PresentCaps::Il1,   &PresentCaps::Il,    &PresentCaps::Dl1,
    &PresentCaps::Dl,    &PresentCaps::El,    &PresentCaps::Clear, &PresentCaps::Sgr0,
    &PresentCaps::Setaf, &PresentCaps::Setab, &PresentCaps::Bold,  &PresentCaps::Blink,
    &PresentCaps::Rev,   &PresentCaps::Smul,  &PresentCaps::Smacs, &PresentCaps::Rmacs,
    &PresentCaps::Acsc,  &PresentCaps::Civis, &PresentCaps::Cnorm, &PresentCaps::Cvvis,
    &PresentCaps::Ss,    &PresentCaps::Sc,    &PresentCaps::Rc};

// The strings are copied, so that the description can go at once and the
// capabilities of several terminals stand side by side.
bool DescribedCaps(const char* name, PresentCaps& caps) {
  // On failure caps is left as it was.
  if (!TerminfoLoad(name, -1)) return false;
  caps = TerminalCaps(true);
  // A deque does not move its elements when it grows at the end, so the pointers handed out
  // earlier stay valid. In a vector, growth could move short strings and leave those pointers
  // dangling.
  static std::deque<std::string> kept;
  // A string field missing from CapStrings would not be copied here and would still point into the
  // description after TerminfoUnload.
  for (const char* PresentCaps::*field : CapStrings) {
    if (caps.*field != nullptr) caps.*field = kept.emplace_back(caps.*field).c_str();
  }
  TerminfoUnload();
  return true;
}

// Screen is obtained from Vt, so Vt must be declared before it in the class. The screen belongs to
// Vt and goes with it in the destructor.
EmulatedTerminal::EmulatedTerminal(int rows, int cols)
    : Vt(vterm_new(rows, cols)), Screen(vterm_obtain_screen(Vt)) {
  vterm_set_utf8(Vt, 1);
  vterm_screen_reset(Screen, 1);
}

EmulatedTerminal::~EmulatedTerminal() {
  vterm_free(Vt);
}

// The emulator keeps its screen, pen and cursor between calls, so successive outputs build on each
// other as on a real terminal.
void EmulatedTerminal::Feed(const std::string& bytes) {
  vterm_input_write(Vt, bytes.data(), bytes.size());
  vterm_screen_flush_damage(Screen);
}

// Returns the first difference in 0-based row r and leaves its column in col; when the row
// matches, the result is nullptr and col ends at f.Cols. The wanted look comes from the glyphs and
// pens in st, not straight from the code page.
const char* EmulatedTerminal::RowDiffers(const PresentState& st, const PresentFrame& f, int r,
                                         int& col) const {
  // Writing the last cell of a terminal that wraps at once would scroll it:
  // the present step leaves it.
  const bool lastUnwritten = st.Caps.AutoMargin && !st.Caps.EatNewline;
  for (col = 0; col < f.Cols; col++) {
    if (lastUnwritten && r == f.Rows - 1 && col == f.Cols - 1) continue;
    const Cell want = f.Cells[r * f.Cols + col];
    VTermScreenCell shown{};
    vterm_screen_get_cell(Screen, VTermPos{r, col}, &shown);
    const char* what = CellDiffers(shown, Decode(st.Glyphs[want.Ch]), st.Pens[want.Attrib]);
    if (what != nullptr) return what;
  }
  return nullptr;
}

// An empty string means that the cells and the cursor match. The cursor is checked only once all
// rows agree, so a wrong cell is reported first.
std::string EmulatedTerminal::Differs(const PresentState& st, const PresentFrame& f) const {
  char text[96];
  for (int r = 0; r < f.Rows; r++) {
    int c = 0;
    if (const char* what = RowDiffers(st, f, r, c)) {
      std::snprintf(text, sizeof text, "%s at row %d col %d (0-based)", what, r, c);
      return text;
    }
  }
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(Vt), &pos);
  // The frame counts the cursor from 1 and libvterm from 0: 5,10 in the frame is 4,9 here.
  if (pos.row == f.CursorRow - 1 && pos.col == f.CursorCol - 1) return "";
  std::snprintf(text, sizeof text, "cursor at %d,%d, not %d,%d", pos.row + 1, pos.col + 1,
                f.CursorRow, f.CursorCol);
  return text;
}

// Counts by the strict comparison, so a blank whose invisible flags differ is not counted. Unlike
// RowDiffers it includes the bottom right cell on every terminal.
int EmulatedTerminal::CellsShowing(const PresentState& st, const PresentFrame& f) const {
  int n = 0;
  for (int r = 0; r < f.Rows; r++) {
    for (int c = 0; c < f.Cols; c++) {
      const Cell want = f.Cells[r * f.Cols + c];
      VTermScreenCell shown{};
      vterm_screen_get_cell(Screen, VTermPos{r, c}, &shown);
      n += SameInEverything(shown, Decode(st.Glyphs[want.Ch]), st.Pens[want.Attrib]);
    }
  }
  return n;
}

// The result is raw bytes for comparing two screens, not readable text: each cell adds its first
// character and both colours, without the flags.
std::string EmulatedTerminal::Contents(int rows, int cols) const {
  std::string s;
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < cols; c++) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(Screen, VTermPos{r, c}, &cell);
      s.append(reinterpret_cast<const char*>(&cell.chars[0]), sizeof cell.chars[0]);
      s.append(reinterpret_cast<const char*>(&cell.fg), sizeof cell.fg);
      s.append(reinterpret_cast<const char*>(&cell.bg), sizeof cell.bg);
    }
  }
  return s;
}

PresentedModel::PresentedModel(PresentState& st, uint8_t rows, uint8_t cols,
                               const PresentCaps& caps)
    : St(st),
      Rows(rows),
      Cols(cols),
      Cells(size_t{rows} * cols, Cell{' ', 0x07}),
      Term(rows, cols) {
  PresentSetup(St, caps);
}

// Shorter text is padded with blanks and longer text cut at Cols, so the whole row takes the
// attribute.
void PresentedModel::SetRow(int row, const char* text, Attr a) {
  const size_t n = std::strlen(text);
  for (int c = 0; c < Cols; c++) {
    At(row, c) = Cell{static_cast<uint8_t>(size_t(c) < n ? text[c] : ' '), a};
  }
}

// Rows are 0-based and inclusive; positive n moves the text up. With top 2, bottom 5 and n 1, row
// 2 takes row 3 and row 5 is filled; with n -1, row 3 takes row 2 and row 2 is filled. An n of the
// band's height or more blanks it all.
void PresentedModel::Scroll(int top, int bottom, int n, Attr fill) {
  const int height = bottom - top + 1;
  // Rows are read from a copy, because with a negative n the loop would otherwise read rows it had
  // already overwritten.
  std::vector<Cell> band(Cells.begin() + top * Cols, Cells.begin() + (bottom + 1) * Cols);
  for (int r = 0; r < height; r++) {
    const int from = r + n;
    for (int c = 0; c < Cols; c++) {
      At(top + r, c) =
          from >= 0 && from < height ? band[size_t(from) * Cols + size_t(c)] : Cell{' ', fill};
    }
  }
  // The event counts from 1, so rows 2 to 5 are recorded as 3 to 6, always over the full width.
  Scrolls.push_back(ScrollEvent{1, uint8_t(top + 1), Cols, uint8_t(bottom + 1), int16_t(n)});
}

std::string PresentedModel::Present() {
  char buffer[1 << 15];
  PresentOut out{buffer, sizeof buffer, 0, nullptr, false};
  const PresentFrame f = Frame();
  ::Present(St, f, out);
  // The frame points into Scrolls, so the events may be dropped only after the call; each is thus
  // handed over once.
  Scrolls.clear();
  std::string bytes(buffer, out.Len);
  if (out.Overflowed) bytes += "<overflowed>";
  return bytes;
}

// Present alone returns the bytes without showing them to the emulator; Differs and CellsShowing
// see them only after this.
std::string PresentedModel::Flush() {
  std::string bytes = Present();
  Term.Feed(bytes);
  return bytes;
}

// The frame borrows Cells and Scrolls, so it must be used before either is resized or destroyed.
PresentFrame PresentedModel::Frame() const {
  return PresentFrame{Cells.data(),        Rows,           Cols,          CurRow, CurCol,
                      CursorShape::Normal, Scrolls.data(), Scrolls.size()};
}

// Compares with the cells as they are now, so changes made since the last Flush count as
// differences.
std::string PresentedModel::Differs() const {
  return Term.Differs(St, Frame());
}

int PresentedModel::CellsShowing() const {
  return Term.CellsShowing(St, Frame());
}
