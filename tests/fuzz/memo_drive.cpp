// The engine run shared by the fuzz target and the soak run: builds an editor
// from an input, runs MemoEdit on its script and keys, and checks the state,
// the text and the screen after every command.
#include "tests/fuzz/memo_drive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "autoedit/auto_lines.h"
#include "memo/edit.h"
#include "memo/find.h"
#include "memo/goto.h"
#include "memo/keys.h"
#include "memo/marks.h"
#include "memo/replace.h"
#include "memo/state.h"
#include "memo/status.h"
#include "memo/textstore.h"
#include "memo/undo.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "shell/bindings.h"
#include "tests/memo/invariants.h"
#include "tests/support/fake_terminal.h"

DriveCounts Counts;

namespace {

constexpr uint16_t LargestBuffer = 65521;
constexpr Attr TextAttr = 0x07, CtrlAttr = 0x70;
constexpr uint8_t WidthTable[8] = {1, 2, 8, 20, 40, 78, 79, 80};
constexpr uint8_t TabTable[4] = {8, 1, 3, 4};
constexpr uint8_t ExtendedKey = 0xE0;
constexpr KeyCode EscKey = 0x011B;
constexpr uint32_t MaxReports = 10000;

// Bytes of the input, 0 once they run out.
struct Reader {
  const uint8_t* Data;
  size_t Size, At;
  uint8_t Byte() { return At < Size ? Data[At++] : 0; }
  size_t Left() const { return Size - At; }
};

// The editor being run and what the checks compare against.
struct Run {
  MemoState St;
  const EditSession* Session;  // of the running call, once it has a command
  bool ShowErrors;             // the error hook shows MemoShowError
  uint32_t Reports;            // errors reported since the last command ended
  const char* ViewFault;       // what the last status call found wrong in the view, if any
  uint32_t ContentLen;         // Content[0..ContentLen) is the text's content
  uint8_t Content[2][LargestBuffer + 256];
  int ContentSide;                // which of the two holds the latest content
  uint8_t Loaded[LargestBuffer];  // the text as set up; a run never saves it
  uint16_t LoadedLen;
  std::string Pasted;  // the characters other than blanks read from pastes since the last command
};
Run R;

// Prints bytes with the control bytes and those above 126 as \xHH.
void PrintEscaped(const uint8_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (b[i] < 32 || b[i] > 126) {
      std::fprintf(stderr, "\\x%02X", b[i]);
    } else {
      std::fputc(b[i], stderr);
    }
  }
  std::fputc('\n', stderr);
}

// The text and the window as they stand, for finding out what went wrong.
void PrintState() {
  const MemoState& s = R.St;
  std::fputs("text: ", stderr);
  PrintEscaped(s.Buffer, s.EofPos - 1u);
  if (R.Session != nullptr) {
    std::fputs("LineBuf: ", stderr);
    PrintEscaped(R.Session->LineBuf.S + 1, R.Session->LineBuf.Len());
  }
  for (uint8_t row = s.WinTop; row <= s.WinBottom; ++row) {
    uint8_t cells[256];
    for (uint8_t c = s.WinLeft; c <= s.WinRight; ++c) cells[c - s.WinLeft] = ScreenCell(row, c).Ch;
    std::fprintf(stderr, "row %2u: ", row);
    PrintEscaped(cells, s.WinRight - s.WinLeft + 1u);
  }
}

// cmd is the command just carried out, or -1 for a check within a pass.
[[noreturn]] void Fail(const char* why, int cmd = -1) {
  PrintState();
  std::fprintf(stderr,
               "memo check failed: %s %s %s (line %d of %d, column %u, top %d, EofPos %u of %u, "
               "MaxLines %d)\n",
               why, cmd < 0 ? "within" : "after",
               cmd < 0 ? "a pass" : CmdName(static_cast<uint8_t>(cmd)), R.St.CurLine,
               R.St.LineCount, R.St.CurCol, R.St.TopLine, R.St.EofPos, R.St.BufSize, R.St.MaxLines);
  std::abort();
}

void CheckViewDue() {
  if (R.ViewFault != nullptr) Fail(R.ViewFault);
}

// Commands that may move the cursor, split, join at blanks or re-flow the
// text, but never add or drop a character other than blanks and line ends.
bool KeepsContent(uint8_t cmd) {
  switch (cmd) {
    case CmdChar:
    case CmdCtrlChar:
    case CmdRestoreLine:
    case CmdDeleteLeft:
    case CmdDeleteChar:
    case CmdDeleteToEnd:
    case CmdDeleteLine:
    case CmdDeleteWord:
    case CmdPaste:
    case CmdBlockCopy:
    case CmdBlockMove:
    case CmdBlockDelete:
    case CmdUndo:
    case CmdRedo:
      return false;
    default:
      return true;
  }
}

// Appends the bytes of one stretch of the text to the content, leaving out
// blanks and every complete CR LF pair (a pair is read left to right).
uint32_t AppendContent(const uint8_t* b, uint32_t n, uint8_t* out, uint32_t len, bool& crPending) {
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t c = b[i];
    if (crPending) {
      crPending = false;
      if (c == LF) continue;
      out[len++] = CR;
    }
    if (c == CR) {
      crPending = true;
    } else if (c != Blank) {
      out[len++] = c;
    }
  }
  return len;
}

// The content of the text as the editor holds it: the buffer with the
// current line's stored part replaced by LineBuf.
uint32_t TextContent(const MemoState& s, const EditSession& e, uint8_t* out) {
  bool cr = false;
  const uint32_t head = s.CurPos - 1u;
  const uint32_t tail = s.CurPos + e.SavedLine.Len();
  uint32_t len = AppendContent(s.Buffer, head, out, 0, cr);
  len = AppendContent(e.LineBuf.S + 1, e.LineBuf.Len(), out, len, cr);
  len = AppendContent(s.Buffer + tail - 1, s.EofPos - tail, out, len, cr);
  if (cr) out[len++] = CR;
  return len;
}

// Whether after is before with the pasted characters put in at one place,
// in order: the place lies where before's prefix and suffix both still match.
bool PastedInPlace(const uint8_t* before, uint32_t beforeLen, const uint8_t* after,
                   uint32_t afterLen, const std::string& pasted) {
  if (afterLen != beforeLen + pasted.size()) return false;
  uint32_t prefix = 0, suffix = 0;
  while (prefix < beforeLen && before[prefix] == after[prefix]) ++prefix;
  while (suffix < beforeLen && before[beforeLen - 1 - suffix] == after[afterLen - 1 - suffix]) {
    ++suffix;
  }
  for (uint32_t at = beforeLen - suffix; at <= prefix; ++at) {
    if (memcmp(after + at, pasted.data(), pasted.size()) == 0) return true;
  }
  return false;
}

// A paste the editor took whole (no refusal, not read-only) adds exactly its
// characters; otherwise it may add fewer, or none.
void CheckPaste(const MemoState& s, const uint8_t* content, uint32_t len) {
  ++Counts.Pastes;
  const uint8_t* before = R.Content[R.ContentSide];
  if (s.ReadOnly || (R.Reports == 0 && !R.Pasted.empty())) ++Counts.ContentChecks;
  if (s.ReadOnly) {
    if (len != R.ContentLen || memcmp(content, before, len) != 0) {
      Fail("a read-only paste changed the text", CmdPaste);
    }
  } else if (R.Reports == 0 && !PastedInPlace(before, R.ContentLen, content, len, R.Pasted)) {
    Fail("a paste with nothing refused did not put its characters in at one place", CmdPaste);
  }
}

// A block moved holds the same characters as before, in another order.
void CheckBlockEdit(const uint8_t* content, uint32_t len, uint8_t cmd) {
  const uint8_t* before = R.Content[R.ContentSide];
  if (len == R.ContentLen && memcmp(content, before, len) == 0) return;
  ++Counts.BlockEdits;
  if (cmd != CmdBlockMove) return;
  ++Counts.ContentChecks;
  uint32_t count[256] = {};
  for (uint32_t i = 0; i < len; ++i) ++count[content[i]];
  for (uint32_t i = 0; i < R.ContentLen; ++i) --count[before[i]];
  for (uint32_t c : count) {
    if (c != 0) Fail("a block move changed the characters the text holds", cmd);
  }
}

void AfterCommand(const MemoState& s, const EditSession& e, uint8_t cmd) {
  ++Counts.Commands;
  CheckViewDue();
  R.Session = &e;
  if (const char* why = CheckInvariants(s, &e)) Fail(why, cmd);
  if (const char* why = CheckLoopInvariants(s, e)) Fail(why, cmd);
  if (s.EofPos + 2u == s.BufSize) ++Counts.FullBuffer;
  if (s.LineCount >= s.MaxLines) ++Counts.AtLineLimit;

  const int side = 1 - R.ContentSide;
  const uint32_t len = TextContent(s, e, R.Content[side]);
  if (cmd == CmdPaste) CheckPaste(s, R.Content[side], len);
  if (cmd == CmdBlockCopy || cmd == CmdBlockMove || cmd == CmdBlockDelete) {
    CheckBlockEdit(R.Content[side], len, cmd);
  }
  if (KeepsContent(cmd)) {
    ++Counts.ContentChecks;
    if (len != R.ContentLen || memcmp(R.Content[side], R.Content[R.ContentSide], len) != 0) {
      Fail("characters other than blanks and line ends changed", cmd);
    }
  }
  R.ContentSide = side;
  R.ContentLen = len;
  R.Reports = 0;
  R.Pasted.clear();
}

// Whether screen cell (row, col) shows byte b as the window draws it, in
// the block's look when it is one of the block's characters.
bool ShowsByte(const MemoState& s, uint8_t row, uint8_t col, uint8_t b, bool block) {
  const Cell c = ScreenCell(row, col);
  const auto look = [block](Attr a) { return block ? BlockAttr(a) : a; };
  if (s.CtrlAttr != s.TextAttr && b < 32) return c.Ch == b + 64 && c.Attrib == look(s.CtrlAttr);
  return c.Ch == b && c.Attrib == look(s.TextAttr);
}

// The block's positions in the text the user sees, begin..end-1; empty when
// it is not shown.
void ShownBlock(const EditSession& e, uint32_t& begin, uint32_t& end) {
  begin = end = 0;
  if (!BlockShown(e)) return;
  begin = MarkPos(e, MarkBegin);
  end = MarkPos(e, MarkEnd);
}

// What is wrong with the view after the view step of a pass: the window
// must show the text from TopLine and ColOffset, the current line from
// LineBuf, and the cursor must stand on its cell.
const char* ViewFault(const MemoState& s, const EditSession& e, uint32_t eof) {
  const int width = s.WinRight - s.WinLeft + 1, height = s.WinBottom - s.WinTop + 1;
  if (s.CurLine < s.TopLine || s.CurLine >= s.TopLine + height) {
    return "view step left the cursor line outside the window";
  }
  if (s.CurCol < 1 || s.CurCol > MemoMaxLineLen + 1) return "cursor column out of range";
  if (s.CurCol <= s.ColOffset || s.CurCol > s.ColOffset + width) {
    return "cursor column outside the window";
  }
  if (CursorCol() != s.WinLeft + (s.CurCol - 1) - s.ColOffset ||
      CursorRow() != s.WinTop + (s.CurLine - s.TopLine)) {
    return "screen cursor not on the cursor's cell";
  }
  uint32_t blockBegin = 0, blockEnd = 0;
  ShownBlock(e, blockBegin, blockEnd);
  uint32_t pos = s.TopPos;
  for (int r = 0; r < height; ++r) {
    const int n = s.TopLine + r;
    const uint8_t* text = nullptr;
    uint32_t len = 0, end = eof, shownAt = pos;
    if (n <= s.LineCount) {
      // Below the current line the text stands moved by its pending edit.
      if (n > s.CurLine) shownAt = pos + TrimmedLength(e) - e.SavedLine.Len();
      for (uint32_t p = pos; p + 1 < eof; ++p) {
        if (s.Buffer[p - 1] == CR && s.Buffer[p] == LF) {
          end = p;
          break;
        }
      }
      text = s.Buffer + pos - 1;
      len = end - pos > 255 ? 255 : end - pos;
      if (n == s.CurLine) {
        text = e.LineBuf.S + 1;
        len = e.LineBuf.Len();
      }
      pos = end + 2;
    }
    const uint8_t row = static_cast<uint8_t>(s.WinTop + r);
    for (int c = 1; c <= width; ++c) {
      const uint32_t from = s.ColOffset + static_cast<uint32_t>(c);
      const uint8_t b = from <= len ? text[from - 1] : Blank;
      const uint8_t col = static_cast<uint8_t>(s.WinLeft + c - 1);
      const uint32_t at = shownAt + from - 1;
      const bool inBlock = from <= len && at >= blockBegin && at < blockEnd;
      if (!ShowsByte(s, row, col, b, inBlock)) {
        static char why[96];
        const Cell got = ScreenCell(row, col);
        std::snprintf(why, sizeof why, "window cell (%u, %u) shows %u/%02X instead of byte %u", row,
                      col, got.Ch, got.Attrib, b);
        return why;
      }
    }
  }
  return nullptr;
}

// The status hook runs after the view step of every pass, and also when a
// message is about to wait, mid-command or before the window is drawn: the
// error hook that follows tells the two apart, so the view is judged at the
// next step of the pass. EofPos includes the current line's pending change
// in both.
void StatusHook(MemoState& s) {
  CheckViewDue();
  MemoShowStatus(s);
  const EditSession* e = MemoActiveSession();
  // Between calls a replace draws the window over each match it asks about,
  // the status line with it; there is no pass to judge then.
  if (e == nullptr) return;
  // The text holds no 26 of its own, so the first one after TopPos ends it.
  const void* end26 = memchr(s.Buffer + s.TopPos - 1, EndOfText, s.BufSize - s.TopPos + 1u);
  if (end26 == nullptr) Fail("no end of text after TopPos");
  const uint32_t eof = static_cast<uint32_t>(static_cast<const uint8_t*>(end26) - s.Buffer) + 1;
  if (s.EofPos != eof + e->LineBuf.Len() - e->SavedLine.Len()) {
    Fail("status hook sees EofPos without the current line's pending change");
  }
  R.ViewFault = ViewFault(s, *e, eof);
}

void ErrorHook(MemoState& s, uint16_t error) {
  R.ViewFault = nullptr;
  ++Counts.Errors[error >= 1 && error <= 4 ? error : 0];
  // No command has that many refusals to report; an edit that keeps undoing
  // itself has.
  if (++R.Reports > MaxReports) Fail("one command reports errors without end");
  if (R.ShowErrors) MemoShowError(s, error);
}

void HelpHook(uint8_t kind, MemoState&, uint16_t) {
  ++Counts.HelpCalls;
  if (kind != 6) Fail("help hook called with a kind other than 6", CmdHelp);
}

// The fake terminal's keys, then Esc for ever: a script may read any number
// of keys (Ctrl-P, the error wait) after the input's keys have run out.
KeyCode ReadInputKey() {
  CheckViewDue();
  return FakeKeysLeft() > 0 ? ReadKeyWord() : EscKey;
}

// The fake terminal's paste, noting what of it a paste must put in.
size_t ReadInputPaste(uint8_t* out, size_t max) {
  const size_t n = ReadPaste(out, max);
  for (size_t i = 0; i < n; ++i) {
    if (out[i] > Blank && out[i] != 127) R.Pasted += static_cast<char>(out[i]);
  }
  return n;
}

uint16_t BufferSize(uint8_t b, size_t textLen) {
  const uint32_t v = b & 63u;
  uint32_t size = 0;
  switch (b >> 6) {
    case 0:
      size = 3 + v;
      break;
    case 1:
      size = static_cast<uint32_t>(textLen) + 3 + v;
      break;
    case 2:
      size = LargestBuffer;
      break;
    default:
      size = 1024 * (v + 1);
      break;
  }
  return static_cast<uint16_t>(size > LargestBuffer ? LargestBuffer : size);
}

// Notes what kinds of awkward bytes the text holds.
void CountBadText(const uint8_t* t, size_t n) {
  bool bad = false, longLine = false;
  size_t lineLen = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = t[i];
    const bool pair =
        (c == CR && i + 1 < n && t[i + 1] == LF) || (c == LF && i > 0 && t[i - 1] == CR);
    if (pair) {
      lineLen = 0;
      continue;
    }
    if (c == 0 || c == EndOfText || c == CR || c == LF || c > 127) bad = true;
    if (++lineLen > 127) bad = true;
    if (lineLen > 255) longLine = true;
  }
  Counts.BadTexts += bad;
  Counts.LongLines += longLine;
}

// Queues the keys and pastes of the input's last part.
void QueueKeys(Reader& in) {
  static KeyCode keys[MaxKeys];
  size_t n = 0, queued = 0;
  while (in.Left() > 0 && queued + n < MaxKeys) {
    const uint8_t b = in.Byte();
    const KeyCode key = b == ExtendedKey && in.Left() > 0 ? KeyOf(in.Byte(), 0) : KeyOf(0, b);
    if (key != KeyPaste) {
      keys[n++] = key;
      continue;
    }
    FakeKeyCodes(keys, n);
    queued += n + 1;
    n = 0;
    const size_t lo = in.Byte(), hi = in.Byte();
    const size_t length = std::min(lo | hi << 8, in.Left());
    FakePaste(std::string_view(reinterpret_cast<const char*>(in.Data + in.At), length));
    in.At += length;
  }
  FakeKeyCodes(keys, n);
}

// Copies the script into a block of its own size (so reading past it is
// caught) and ends it with a 0 outside literal mode.
uint8_t* ReadScript(Reader& in) {
  const uint8_t m = in.Byte();
  uint8_t* script = new uint8_t[m + 2u];
  bool literal = false;
  size_t n = 0;
  for (uint8_t i = 0; i < m; ++i) {
    script[n] = in.Byte();
    if (script[n] == 1) literal = !literal;
    const bool ends = script[n] == 0 && !literal;
    ++n;
    if (ends) break;
  }
  if (literal) script[n++] = 1;
  script[n] = 0;
  return script;
}

void CheckCallEnd(uint8_t cmd) {
  CheckViewDue();
  const MemoState& s = R.St;
  if (!IsExitCommand(cmd)) Fail("MemoEdit returned a command that is no exit command", cmd);
  if (const char* why = CheckInvariants(s, nullptr)) Fail(why, cmd);
  // Undo may bring back the loaded text, and with it an unmodified state,
  // in a later call than the change it takes back.
  const bool changed = s.EofPos - 1u != R.LoadedLen || memcmp(s.Buffer, R.Loaded, R.LoadedLen) != 0;
  if (changed && !s.Modified) Fail("text differs from the loaded one but Modified is false", cmd);
}

// An answer at each match from the keys: y, n, a, Esc, and any other key
// for Esc too.
ReplaceAnswer AnswerFromKeys(MemoState& s) {
  if (const char* why = CheckInvariants(s, nullptr)) Fail(why, CmdReplace);
  ReplaceAnswer answer;
  return ReplaceAnswerOf(KeyChar(ReadInputKey()), answer) ? answer : ReplaceAnswer::Stop;
}

// A replace between calls, as autoedit makes one after its keys, of up to
// two bytes from the start of the line after the cursor's by the next two
// of the text or by nothing. The text keeps its invariants at every
// question and after.
void ReplaceBetweenCalls(uint8_t cmd) {
  MemoState& s = R.St;
  EditSession e{};
  e.State = &s;
  const uint16_t from = LineStart(e, static_cast<int16_t>(s.CurLine % s.LineCount + 1));
  char find[2], with[2];
  size_t n = 0, m = 0;
  for (; n < sizeof find && from + n < s.EofPos; ++n)
    find[n] = static_cast<char>(BufAt(s, static_cast<uint16_t>(from + n)));
  for (; m < sizeof with && from + n + m < s.EofPos && (from & 1) != 0; ++m) {
    with[m] = static_cast<char>(BufAt(s, static_cast<uint16_t>(from + n + m)));
  }
  const ReplaceResult r = MemoReplace(s, {find, n}, {with, m}, AnswerFromKeys);
  if (const char* why = CheckInvariants(s, nullptr)) Fail(why, cmd);
  if (r.Count > r.Found) Fail("more replaced than found", cmd);
  Counts.Replaced += r.Count;
}

// A search between calls, as the programs make one after the find keys, for
// up to three bytes from the start of the line after the cursor's, in
// capitals. Found, the cursor stands on them in the window; not found,
// nothing moved.
void FindBetweenCalls(uint8_t cmd) {
  MemoState& s = R.St;
  EditSession e{};
  e.State = &s;
  const uint16_t from = LineStart(e, static_cast<int16_t>(s.CurLine % s.LineCount + 1));
  char text[3];
  size_t n = 0;
  for (; n < sizeof text && from + n < s.EofPos; ++n) {
    text[n] = static_cast<char>(PcUpCase(BufAt(s, static_cast<uint16_t>(from + n))));
  }
  const MemoState before = s;
  const bool found = MemoFind(s, {text, n});
  if (const char* why = CheckInvariants(s, nullptr)) Fail(why, cmd);
  if (!found) {
    if (s.CurLine != before.CurLine || s.CurCol != before.CurCol || s.TopLine != before.TopLine ||
        s.ColOffset != before.ColOffset) {
      Fail("a search that found nothing moved the cursor or the window", cmd);
    }
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = BufAt(s, static_cast<uint16_t>(s.CurPos + s.CurCol - 1 + i));
    if (PcUpCase(b) != static_cast<uint8_t>(text[i])) Fail("the cursor is not on the match", cmd);
  }
  const int height = s.WinBottom - s.WinTop + 1, width = s.WinRight - s.WinLeft + 1;
  if (s.CurLine < s.TopLine || s.CurLine >= s.TopLine + height || s.CurCol <= s.ColOffset ||
      s.CurCol > s.ColOffset + width) {
    Fail("the match is outside the window", cmd);
  }
  ++Counts.Finds;
}

// Whether the cursor stands on line, col (as MemoGoTo cuts them) inside the
// window, with the text as it was.
void CheckPlaced(const MemoState& before, int32_t line, int32_t col, uint8_t cmd) {
  const MemoState& s = R.St;
  if (const char* why = CheckInvariants(s, nullptr)) Fail(why, cmd);
  const int32_t wantLine = std::clamp<int32_t>(line, 1, s.LineCount);
  const int32_t wantCol = std::clamp<int32_t>(col, 1, MemoMaxLineLen + 1);
  if (s.CurLine != wantLine || s.CurCol != wantCol)
    Fail("the cursor is not where it was sent", cmd);
  const int height = s.WinBottom - s.WinTop + 1, width = s.WinRight - s.WinLeft + 1;
  if (s.CurLine < s.TopLine || s.CurLine >= s.TopLine + height || s.CurCol <= s.ColOffset ||
      s.CurCol > s.ColOffset + width) {
    Fail("the cursor's cell is outside the window", cmd);
  }
  const bool inWindow =
      before.CurLine >= 1 && wantLine >= before.TopLine && wantLine < before.TopLine + height;
  if (inWindow && s.TopLine != before.TopLine) Fail("a line in the window moved the window", cmd);
  if (s.EofPos != before.EofPos || s.Modified != before.Modified)
    Fail("a move changed the text", cmd);
}

// Go to line between calls, as the programs make it after the question: a
// place picked from the commands so far, now and then past the text's last
// line or the cursor's last column.
void GoToBetweenCalls(uint8_t cmd) {
  MemoState& s = R.St;
  const uint64_t n = Counts.Commands;
  const int32_t lines = s.LineCount;
  const int32_t places[][2] = {
      {1, 1},
      {static_cast<int32_t>(n % static_cast<uint64_t>(lines)) + 1, static_cast<int32_t>(n % 140)},
      {lines + 3, 1},
      {s.CurLine - 4, s.CurCol + 90},
      {INT32_MAX, INT32_MAX},
  };
  const int32_t* place = places[n % std::size(places)];
  const MemoState before = s;
  MemoGoTo(s, place[0], place[1]);
  CheckPlaced(before, place[0], place[1], cmd);
  ++Counts.GoTos;
}

// The Auto File's check between calls: the cursor goes to the fault, and a
// check from just before it finds the same one.
void CheckLinesBetweenCalls(uint8_t cmd) {
  MemoState& s = R.St;
  const std::string_view text(reinterpret_cast<const char*>(s.Buffer), s.EofPos - 1u);
  const LineCheck check = CheckAutoLines(text, s.CurLine, s.CurCol);
  ++Counts.LineChecks;
  if (!check.Fault) {
    if (CheckAutoLines(text, 1, 0).Fault)
      Fail("a fault found from the top but not from the cursor", cmd);
    return;
  }
  if (check.Line < 1 || check.Line > s.LineCount || check.Col < 1)
    Fail("a fault outside the text", cmd);
  const MemoState before = s;
  MemoGoTo(s, check.Line, check.Col);
  CheckPlaced(before, check.Line, check.Col, cmd);
  const LineCheck again = CheckAutoLines(text, check.Line, check.Col - 1);
  if (!again.Fault || again.Line != check.Line || again.Col != check.Col ||
      again.Why != check.Why) {
    Fail("the check from just before a fault found another", cmd);
  }
  ++Counts.Faults;
}

}  // namespace

void RunInput(const uint8_t* data, size_t size) {
  Reader in{data, size, 0};
  const uint8_t sizeByte = in.Byte(), linesByte = in.Byte(), margin = in.Byte();
  const uint8_t flags = in.Byte(), window = in.Byte(), calls = in.Byte();
  const uint8_t lo = in.Byte(), hi = in.Byte();
  size_t textLen = static_cast<size_t>(lo | hi << 8);
  if (textLen > in.Left()) textLen = in.Left();
  const uint16_t bufSize = BufferSize(sizeByte, textLen);
  const uint8_t* text = data + in.At;
  in.At += textLen;
  if (textLen > bufSize - 3u) textLen = bufSize - 3u;
  CountBadText(text, textLen);

  MemoResetSettings();
  FakeTerminalStart(25, 80);
  MemoReadKey = ReadInputKey;
  MemoReadPaste = ReadInputPaste;
  MemoStatusHook = StatusHook;
  MemoErrorHook = ErrorHook;
  MemoAfterCommand = AfterCommand;
  R.ShowErrors = (flags & 16) != 0;
  if (flags & 32) {
    AddExitBindings();
    AddUndoBindings();
    AddLineCheckBinding();
    AddBlockBindings(true);
  }
  if (flags & 64) MemoHelpHook = HelpHook;

  uint8_t* buffer = new uint8_t[bufSize];
  memset(buffer, 0xEE, bufSize);
  if (textLen != 0) memcpy(buffer, text, textLen);
  buffer[textLen] = EndOfText;
  const uint8_t* firstEnd = static_cast<const uint8_t*>(memchr(buffer, EndOfText, bufSize));
  const int32_t lines =
      static_cast<int32_t>(CountLineEnds(buffer, static_cast<uint32_t>(firstEnd - buffer))) + 1;
  int16_t maxLines = static_cast<int8_t>(linesByte);
  if (linesByte == 0x80) maxLines = static_cast<int16_t>(lines);
  if (linesByte == 0x81) maxLines = static_cast<int16_t>(lines > 1 ? lines - 1 : 1);

  // The record the editor keeps, so undo and redo replay what the input did.
  static uint8_t undoBlock[MemoUndoBlockSize(0xFFF1, 1)];
  MemoGiveUndoBlock(undoBlock, sizeof undoBlock);
  const uint8_t height = static_cast<uint8_t>(1 + (window & 31) % 23);
  const uint8_t width = WidthTable[window >> 5];
  const uint8_t left = flags & 128 ? static_cast<uint8_t>(81 - width) : 1;
  MemoSetup(R.St, left, 3, static_cast<uint8_t>(left + width - 1), static_cast<uint8_t>(2 + height),
            TextAttr, flags & 8 ? TextAttr : CtrlAttr, flags & 1, flags & 2, flags & 4,
            TabTable[calls >> 6], 0, margin, maxLines, bufSize, buffer);
  if (const char* why = CheckInvariants(R.St, nullptr)) Fail(why);
  R.LoadedLen = static_cast<uint16_t>(R.St.EofPos - 1u);
  memcpy(R.Loaded, R.St.Buffer, R.LoadedLen);

  uint8_t* script = ReadScript(in);
  QueueKeys(in);
  ++Counts.Inputs;

  R.Reports = 0;
  R.ViewFault = nullptr;
  R.Pasted.clear();
  for (int call = 0; call <= (calls & 3); ++call) {
    MemoState& s = R.St;
    R.Session = nullptr;
    // Entry may break an over-long line; that keeps the content too.
    bool cr = false;
    R.ContentLen = AppendContent(s.Buffer, s.EofPos - 1u, R.Content[0], 0, cr);
    if (cr) R.Content[0][R.ContentLen++] = CR;
    R.ContentSide = 0;
    ++Counts.Calls;
    const uint8_t cmd = MemoEdit(s, (calls >> (2 + call) & 1) != 0, script);
    CheckCallEnd(cmd);
    if (cmd == CmdFind || cmd == CmdFindNext) FindBetweenCalls(cmd);
    if (cmd == CmdReplace) ReplaceBetweenCalls(cmd);
    if (cmd == CmdGoToLine) GoToBetweenCalls(cmd);
    if (cmd == CmdCheckLines) CheckLinesBetweenCalls(cmd);
  }

  MemoAfterCommand = nullptr;
  delete[] script;
  delete[] buffer;
}
