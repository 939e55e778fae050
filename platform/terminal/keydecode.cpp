// Terminal input to PC key codes. The extended keys are one table row each;
// the sequences xterm, rxvt, tmux, screen and the Linux console send for them
// are generated from the row, so every common form decodes whatever TERM says.
#include "platform/terminal/keydecode.h"

#include <cstring>
#include <cwchar>

#include "platform/screen/cp437.h"

namespace {

constexpr uint8_t Esc = 0x1B;

// An extended key: its PC codes alone and with Shift, Ctrl and Alt, and how
// xterm-style terminals name it. A final letter x gives ESC [ x, ESC O x and
// ESC [ 1 ; m x; a number n gives ESC [ n ~, ESC [ n ; m ~ and rxvt's
// ESC [ n ^ (Ctrl) and ESC [ n $ (Shift). m is 1 + (Shift 1, Alt 2, Ctrl 4).
struct ExtKey {
  KeyCode Plain, Shift, Ctrl, Alt;
  char Final;      // 0: the key has only numbered forms
  uint8_t Num[2];  // numbered forms, 0 = none
};

// clang-format off
constexpr ExtKey ExtKeys[] = {
    // plain   shift         ctrl          alt           final numbers
    {KeyUp,    KeyUp,        KeyCtrlUp,    KeyAltUp,     'A', {0, 0}},
    {KeyDown,  KeyDown,      KeyCtrlDown,  KeyAltDown,   'B', {0, 0}},
    {KeyRight, KeyRight,     KeyCtrlRight, KeyAltRight,  'C', {0, 0}},
    {KeyLeft,  KeyLeft,      KeyCtrlLeft,  KeyAltLeft,   'D', {0, 0}},
    {KeyHome,  KeyHome,      KeyCtrlHome,  KeyAltHome,   'H', {1, 7}},    // 1: linux, tmux; 7: rxvt
    {KeyEnd,   KeyEnd,       KeyCtrlEnd,   KeyAltEnd,    'F', {4, 8}},    // 4: linux, tmux; 8: rxvt
    {KeyIns,   KeyIns,       KeyCtrlIns,   KeyAltIns,    0,   {2, 0}},
    {KeyDel,   KeyDel,       KeyCtrlDel,   KeyAltDel,    0,   {3, 0}},
    {KeyPgUp,  KeyPgUp,      KeyCtrlPgUp,  KeyAltPgUp,   0,   {5, 0}},
    {KeyPgDn,  KeyPgDn,      KeyCtrlPgDn,  KeyAltPgDn,   0,   {6, 0}},
    {KeyF1,    KeyShiftF1,   KeyCtrlF1,    KeyAltF1,     'P', {11, 0}},   // 11: rxvt, old xterm
    {KeyF2,    KeyShiftF2,   KeyCtrlF2,    KeyAltF2,     'Q', {12, 0}},
    {KeyF3,    KeyShiftF3,   KeyCtrlF3,    KeyAltF3,     'R', {13, 0}},
    {KeyF4,    KeyShiftF4,   KeyCtrlF4,    KeyAltF4,     'S', {14, 0}},
    {KeyF5,    KeyShiftF5,   KeyCtrlF5,    KeyAltF5,     0,   {15, 0}},
    {KeyF6,    KeyShiftF6,   KeyCtrlF6,    KeyAltF6,     0,   {17, 0}},
    {KeyF7,    KeyShiftF7,   KeyCtrlF7,    KeyAltF7,     0,   {18, 0}},
    {KeyF8,    KeyShiftF8,   KeyCtrlF8,    KeyAltF8,     0,   {19, 0}},
    {KeyF9,    KeyShiftF9,   KeyCtrlF9,    KeyAltF9,     0,   {20, 0}},
    {KeyF10,   KeyShiftF10,  KeyCtrlF10,   KeyAltF10,    0,   {21, 0}},
    {KeyF11,   KeyShiftF11,  KeyCtrlF11,   KeyAltF11,    0,   {23, 0}},
    {KeyF12,   KeyShiftF12,  KeyCtrlF12,   KeyAltF12,    0,   {24, 0}},
};

// Sequences that follow no row's pattern.
struct FixedSeq {
  const char* Seq;
  KeyCode Key;
};
constexpr FixedSeq FixedSeqs[] = {
    {"\x1b[[A", KeyF1},         // Linux console
    {"\x1b[[B", KeyF2},         // Linux console
    {"\x1b[[C", KeyF3},         // Linux console
    {"\x1b[[D", KeyF4},         // Linux console
    {"\x1b[[E", KeyF5},         // Linux console
    {"\x1b[Z",  KeyShiftTab},
    {"\x1b[200~", KeyPaste},    // the start of a bracketed paste
    {"\x1bOa",  KeyCtrlUp},     // rxvt
    {"\x1bOb",  KeyCtrlDown},   // rxvt
    {"\x1bOc",  KeyCtrlRight},  // rxvt
    {"\x1bOd",  KeyCtrlLeft},   // rxvt
    {"\x1b[a",  KeyUp},         // Shift-Up, rxvt
    {"\x1b[b",  KeyDown},       // Shift-Down, rxvt
    {"\x1b[c",  KeyRight},      // Shift-Right, rxvt
    {"\x1b[d",  KeyLeft},       // Shift-Left, rxvt
};

// Control bytes 0x00..0x1F as PC keys (Ctrl-letter with the letter's scan
// code). 0x08 is replaced at reset by the Backspace rule.
constexpr KeyCode ControlKeys[32] = {
    0x0300, 0x1E01, 0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207,  // ^@ ^A..^G
    0x0E08, 0x0F09, 0x240A, 0x250B, 0x260C, 0x1C0D, 0x310E, 0x180F,  // ^H Tab ^J ^K ^L Enter ^N ^O
    0x1910, 0x1011, 0x1312, 0x1F13, 0x1414, 0x1615, 0x2F16, 0x1117,  // ^P..^W
    0x2D18, 0x1519, 0x2C1A, 0x011B, 0x2B1C, 0x1B1D, 0x071E, 0x0C1F,  // ^X ^Y ^Z Esc ^\ ^] ^^ ^_
};

// Terminal description capabilities for the keys the system uses.
struct CapKey {
  const char* Cap;
  KeyCode Key;
};
constexpr CapKey CapKeys[] = {
    {"kf1",    KeyF1},        {"kf2",    KeyF2},        {"kf3",    KeyF3},
    {"kf4",    KeyF4},        {"kf5",    KeyF5},        {"kf6",    KeyF6},
    {"kf7",    KeyF7},        {"kf8",    KeyF8},        {"kf9",    KeyF9},
    {"kf10",   KeyF10},       {"kf11",   KeyF11},       {"kf12",   KeyF12},
    {"khome",  KeyHome},      {"kend",   KeyEnd},       {"kich1",  KeyIns},
    {"kdch1",  KeyDel},       {"kpp",    KeyPgUp},      {"knp",    KeyPgDn},
    {"kcuu1",  KeyUp},        {"kcud1",  KeyDown},      {"kcub1",  KeyLeft},
    {"kcuf1",  KeyRight},     {"kcbt",   KeyShiftTab},  {"kLFT5",  KeyCtrlLeft},
    {"kRIT5",  KeyCtrlRight}, {"kHOM5",  KeyCtrlHome},  {"kEND5",  KeyCtrlEnd},
    {"kPRV5",  KeyCtrlPgUp},  {"kNXT5",  KeyCtrlPgDn},  {"kUP5",   KeyCtrlUp},
    {"kDN5",   KeyCtrlDown},  {"kIC5",   KeyCtrlIns},   {"kDC5",   KeyCtrlDel},
};
// clang-format on

// The sequences as a tree of their bytes after the leading Esc, so that
// decoding follows the input a byte at a time instead of trying every form.
// Node 0 stands for the lone Esc; each node's children are a list.
struct SeqNode {
  uint8_t Byte;       // the byte this node adds to its parent's sequence
  bool HasKey;        // a whole sequence ends here
  bool FromTerminal;  // and the terminal description gave it
  KeyCode Key;
  uint16_t Child;  // first child, 0 = none
  uint16_t Next;   // next sibling, 0 = none
};

constexpr size_t TerminalMax = 64;  // sequences from the terminal description
constexpr size_t BuiltInMax = 320;  // generated and fixed sequences
// Every stored byte but the Esc may need a node of its own.
constexpr size_t NodeMax = 1 + (TerminalMax + BuiltInMax) * (KeySeqMax - 1);
static_assert(NodeMax <= 0xFFFF, "node links are 16 bits");

constexpr std::string_view DefaultPasteEnd = "\x1b[201~";

struct DecoderState {
  SeqNode Nodes[NodeMax];
  size_t NodesUsed;  // after node 0
  size_t TerminalCount;
  size_t BuiltInCount;
  bool Utf8;
  KeyCode Controls[32];
  KeyCode Del;               // what 0x7F gives
  char PasteEnd[KeySeqMax];  // the mark that closes a paste
  uint8_t PasteEndLen;
};
DecoderState State;

uint16_t FindChild(const SeqNode& parent, uint8_t byte) {
  uint16_t i = parent.Child;
  while (i != 0 && State.Nodes[i].Byte != byte) i = State.Nodes[i].Next;
  return i;
}

// New children go to the end of the list, so the rows' order is the order
// of the scan: the common plain forms come first.
uint16_t AddChild(uint16_t parent, uint8_t byte) {
  const uint16_t n = static_cast<uint16_t>(++State.NodesUsed);
  State.Nodes[n] = SeqNode{byte, false, false, 0, 0, 0};
  uint16_t* link = &State.Nodes[parent].Child;
  while (*link != 0) link = &State.Nodes[*link].Next;
  *link = n;
  return n;
}

// The first sequence stored for some bytes keeps them, except that the
// terminal's own meaning wins over a built-in form.
bool Store(size_t& count, size_t max, std::string_view seq, KeyCode key, bool fromTerminal) {
  if (seq.empty() || seq.size() > KeySeqMax || static_cast<uint8_t>(seq[0]) != Esc ||
      count == max) {
    return false;
  }
  count++;
  uint16_t node = 0;
  for (size_t i = 1; i < seq.size(); i++) {
    const uint8_t byte = static_cast<uint8_t>(seq[i]);
    const uint16_t child = FindChild(State.Nodes[node], byte);
    node = child != 0 ? child : AddChild(node, byte);
  }
  SeqNode& e = State.Nodes[node];
  if (e.HasKey && (e.FromTerminal || !fromTerminal)) return true;
  e.HasKey = true;
  e.FromTerminal = fromTerminal;
  e.Key = key;
  return true;
}

void AddBuiltIn(std::string_view seq, KeyCode key) {
  Store(State.BuiltInCount, BuiltInMax, seq, key, false);
}

// The xterm modifier parameters and which of a row's codes each gives.
struct Modifier {
  char Param;
  KeyCode ExtKey::*Code;
};
constexpr Modifier Modifiers[] = {
    {'2', &ExtKey::Shift}, {'3', &ExtKey::Alt},  {'4', &ExtKey::Alt},
    {'5', &ExtKey::Ctrl},  {'6', &ExtKey::Ctrl}, {'7', &ExtKey::Ctrl},
};

void AddNumbered(const ExtKey& k, uint8_t n) {
  char num[3] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10), 0};
  std::string_view ns = n < 10 ? std::string_view(num + 1, 1) : std::string_view(num, 2);
  char buf[KeySeqMax];
  auto form = [&](std::string_view tail, KeyCode key) {
    size_t len = 0;
    buf[len++] = '\x1b';
    buf[len++] = '[';
    for (char c : ns) buf[len++] = c;
    for (char c : tail) buf[len++] = c;
    AddBuiltIn(std::string_view(buf, len), key);
  };
  form("~", k.Plain);
  form("^", k.Ctrl);
  form("$", k.Shift);
  for (const Modifier& m : Modifiers) {
    const char tail[3] = {';', m.Param, '~'};
    form(std::string_view(tail, 3), k.*m.Code);
  }
}

void AddLettered(const ExtKey& k) {
  const bool functionKey = k.Num[0] >= 11;
  const char ss3[3] = {'\x1b', 'O', k.Final};
  AddBuiltIn(std::string_view(ss3, 3), k.Plain);
  if (!functionKey) {
    const char csi[3] = {'\x1b', '[', k.Final};
    AddBuiltIn(std::string_view(csi, 3), k.Plain);
  }
  for (const Modifier& m : Modifiers) {
    const char csi[6] = {'\x1b', '[', '1', ';', m.Param, k.Final};
    AddBuiltIn(std::string_view(csi, 6), k.*m.Code);
  }
}

void BuildBuiltIns() {
  State.BuiltInCount = 0;
  for (const ExtKey& k : ExtKeys) {
    if (k.Final != 0) AddLettered(k);
    for (uint8_t n : k.Num) {
      if (n != 0) AddNumbered(k, n);
    }
  }
  for (const FixedSeq& f : FixedSeqs) AddBuiltIn(f.Seq, f.Key);
}

// The longest stored sequence that bytes[0, count) begin with (ExactLen 0:
// none), and whether the bytes begin a longer one.
struct SeqMatch {
  uint8_t ExactLen;
  KeyCode Key;
  bool Longer;
};

SeqMatch MatchSequence(const uint8_t* bytes, size_t count) {
  const SeqNode* node = &State.Nodes[0];
  SeqMatch m{0, 0, false};
  for (size_t i = 1;; i++) {
    if (node->HasKey) m = SeqMatch{static_cast<uint8_t>(i), node->Key, false};
    if (i == count) break;
    const uint16_t child = FindChild(*node, bytes[i]);
    if (child == 0) return m;
    node = &State.Nodes[child];
  }
  m.Longer = node->Child != 0;
  return m;
}

constexpr KeyDecoded NeedMore{0, false, 0};
constexpr KeyDecoded Key(uint8_t used, KeyCode key) {
  return {used, true, key};
}
constexpr KeyDecoded Drop(uint8_t used) {
  return {used, false, 0};
}
constexpr uint8_t Used(size_t n) {
  return static_cast<uint8_t>(n > 255 ? 255 : n);
}

bool IsLetter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// Alt with a letter or digit: the PC gives the key's scan code and no character.
KeyCode AltOf(uint8_t c) {
  if (IsLetter(c)) return KeyOf(AsciiScan[c - 0x20], 0);
  return KeyOf(c == '0' ? Scan::Alt0 : static_cast<uint8_t>(Scan::Alt1 + (c - '1')), 0);
}

// The Alt form of an extended key, or 0 when it has none.
KeyCode AltOfKey(KeyCode key) {
  for (const ExtKey& k : ExtKeys) {
    if (k.Plain == key) return k.Alt;
  }
  return 0;
}

// An unknown CSI or SS3 sequence: skip parameters and intermediates up to the
// final byte, so that nothing of it is typed as text.
KeyDecoded SkipUnknown(const uint8_t* b, size_t count, bool final) {
  size_t i = 2;
  if (b[1] == '[' && count > 2 && b[2] == '[') {
    if (count > 3) return Drop(4);
    return final ? Drop(Used(count)) : NeedMore;
  }
  while (i < count && b[i] >= 0x30 && b[i] <= 0x3F) i++;
  while (i < count && b[i] >= 0x20 && b[i] <= 0x2F) i++;
  if (i == count) return final ? Drop(Used(count)) : NeedMore;
  if (b[i] >= 0x40 && b[i] <= 0x7E) return Drop(Used(i + 1));
  return Drop(Used(i));
}

KeyDecoded DecodeEscape(const uint8_t* b, size_t count, bool final) {
  if (count == 1) return final ? Key(1, KeyEsc) : NeedMore;
  SeqMatch m = MatchSequence(b, count < KeySeqMax ? count : KeySeqMax);
  if (m.Longer && !final && count < KeySeqMax) return NeedMore;
  if (m.ExactLen != 0) return Key(m.ExactLen, m.Key);
  if (b[1] == Esc) {
    // ESC before a whole key sequence is Alt with that key (rxvt's Alt-F2).
    KeyDecoded rest = DecodeEscape(b + 1, count - 1, final);
    if (rest.Used == 0) return NeedMore;
    KeyCode alt = rest.HasKey && rest.Used > 1 ? AltOfKey(rest.Key) : 0;
    if (alt != 0) return Key(Used(rest.Used + 1), alt);
    return Key(1, KeyEsc);
  }
  if (b[1] == '[' || (b[1] == 'O' && count > 2)) return SkipUnknown(b, count, final);
  if (IsLetter(b[1]) || IsDigit(b[1])) return Key(2, AltOf(b[1]));
  return Key(1, KeyEsc);
}

// A character outside ASCII: a code page 437 letter when it has one there.
// Glyphs of the control bytes are dropped so that they never act as commands.
KeyDecoded Character(uint8_t used, char32_t u) {
  int b = UnicodeToCp437(u);
  if (b < 0x80) return Drop(used);
  return Key(used, KeyOf(0, static_cast<uint8_t>(b)));
}

// A byte that starts no character: 8-bit meta from a terminal that sets the
// top bit for Alt, when the rest is a letter or digit.
KeyDecoded MetaByte(uint8_t c) {
  uint8_t low = c & 0x7F;
  if (IsLetter(low) || IsDigit(low)) return Key(1, AltOf(low));
  return Drop(1);
}

KeyDecoded DecodeUtf8(const uint8_t* b, size_t count, bool final) {
  const uint8_t lead = b[0];
  size_t len = lead >= 0xC2 && lead <= 0xDF   ? 2
               : lead >= 0xE0 && lead <= 0xEF ? 3
               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                              : 0;
  if (len == 0) return MetaByte(lead);
  size_t have = count < len ? count : len;
  for (size_t i = 1; i < have; i++) {
    if ((b[i] & 0xC0) != 0x80) return MetaByte(lead);
  }
  if (have < len) {
    if (!final) return NeedMore;
    return have == 1 ? MetaByte(lead) : Drop(Used(have));
  }
  char32_t u = lead & (0x7F >> len);
  for (size_t i = 1; i < len; i++) u = u << 6 | (b[i] & 0x3F);
  return Character(Used(len), u);
}

KeyDecoded DecodeLocaleByte(uint8_t c) {
  wint_t w = std::btowc(c);
  if (w == WEOF) return MetaByte(c);
  return Character(1, static_cast<char32_t>(w));
}

// A paste's end mark must start with Esc, as every sequence stored here.
void SetPasteEnd(std::string_view seq) {
  if (seq.empty() || seq.size() > KeySeqMax || static_cast<uint8_t>(seq[0]) != Esc) return;
  std::memcpy(State.PasteEnd, seq.data(), seq.size());
  State.PasteEndLen = static_cast<uint8_t>(seq.size());
}

constexpr PasteDecoded PasteNeedMore{0, false, -1};

}  // namespace

void KeyDecodeReset(bool utf8, uint8_t backspaceByte) {
  State.Nodes[0] = SeqNode{Esc, false, false, 0, 0, 0};
  State.NodesUsed = 0;
  State.TerminalCount = 0;
  BuildBuiltIns();
  State.Utf8 = utf8;
  std::memcpy(State.Controls, ControlKeys, sizeof ControlKeys);
  const bool bsIsDel = backspaceByte != 0x08;
  State.Controls[0x08] = bsIsDel ? KeyCtrlBackspace : KeyBackspace;
  State.Del = bsIsDel ? KeyBackspace : KeyCtrlBackspace;
  SetPasteEnd(DefaultPasteEnd);
}

bool KeyDecodeAdd(std::string_view seq, KeyCode key) {
  return Store(State.TerminalCount, TerminalMax, seq, key, true);
}

void KeyDecodeLoad(bool utf8, KeyCapability capability) {
  const char* kbs = capability("kbs");
  KeyDecodeReset(utf8, kbs != nullptr && kbs[0] == 0x08 && kbs[1] == 0 ? 0x08 : 0x7F);
  for (const CapKey& c : CapKeys) {
    if (const char* s = capability(c.Cap)) KeyDecodeAdd(s, c.Key);
  }
  if (const char* s = capability("PS")) KeyDecodeAdd(s, KeyPaste);
  if (const char* s = capability("PE")) SetPasteEnd(s);
}

KeyDecoded KeyDecode(const uint8_t* bytes, size_t count, bool final) {
  if (count == 0) return NeedMore;
  const uint8_t c = bytes[0];
  if (c == Esc) return DecodeEscape(bytes, count, final);
  if (c < 0x20) return Key(1, State.Controls[c]);
  if (c == 0x7F) return Key(1, State.Del);
  if (c < 0x80) return Key(1, KeyOf(AsciiScan[c - 0x20], c));
  return State.Utf8 ? DecodeUtf8(bytes, count, final) : DecodeLocaleByte(c);
}

PasteDecoded PasteDecode(const uint8_t* bytes, size_t count, bool final) {
  if (count == 0) return PasteNeedMore;
  const uint8_t c = bytes[0];
  if (c == Esc) {
    const size_t n = count < State.PasteEndLen ? count : State.PasteEndLen;
    if (std::memcmp(bytes, State.PasteEnd, n) == 0) {
      if (n == State.PasteEndLen) return {State.PasteEndLen, true, -1};
      if (!final) return PasteNeedMore;
    }
    return {1, false, -1};
  }
  if (c == '\t' || c == '\r' || c == '\n') return {1, false, c};
  if (c < 0x20 || c == 0x7F) return {1, false, -1};
  if (c < 0x80) return {1, false, c};
  const KeyDecoded d = State.Utf8 ? DecodeUtf8(bytes, count, final) : DecodeLocaleByte(c);
  if (d.Used == 0) return PasteNeedMore;
  return {d.Used, false, d.HasKey && KeyChar(d.Key) >= 0x80 ? KeyChar(d.Key) : -1};
}
