// Terminal input to PC key codes. The extended keys are one table row each;
// the sequences xterm, rxvt, tmux, screen and the Linux console send for them
// are generated from the row, so every common form decodes whatever TERM says.
#include "platform/keydecode.h"

#include <term.h>

#include <cstring>
#include <cwchar>

#include "platform/cp437.h"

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
    // plain  shift   ctrl    alt     final  numbers
    {0x4800, 0x4800, 0x8D00, 0x9800, 'A', {0, 0}},    // Up
    {0x5000, 0x5000, 0x9100, 0xA000, 'B', {0, 0}},    // Down
    {0x4D00, 0x4D00, 0x7400, 0x9D00, 'C', {0, 0}},    // Right
    {0x4B00, 0x4B00, 0x7300, 0x9B00, 'D', {0, 0}},    // Left
    {0x4700, 0x4700, 0x7700, 0x9700, 'H', {1, 7}},    // Home (1: linux, tmux; 7: rxvt)
    {0x4F00, 0x4F00, 0x7500, 0x9F00, 'F', {4, 8}},    // End (4: linux, tmux; 8: rxvt)
    {0x5200, 0x5200, 0x9200, 0xA200, 0,   {2, 0}},    // Ins
    {0x5300, 0x5300, 0x9300, 0xA300, 0,   {3, 0}},    // Del
    {0x4900, 0x4900, 0x8400, 0x9900, 0,   {5, 0}},    // PgUp
    {0x5100, 0x5100, 0x7600, 0xA100, 0,   {6, 0}},    // PgDn
    {0x3B00, 0x5400, 0x5E00, 0x6800, 'P', {11, 0}},   // F1 (11: rxvt, old xterm)
    {0x3C00, 0x5500, 0x5F00, 0x6900, 'Q', {12, 0}},   // F2
    {0x3D00, 0x5600, 0x6000, 0x6A00, 'R', {13, 0}},   // F3
    {0x3E00, 0x5700, 0x6100, 0x6B00, 'S', {14, 0}},   // F4
    {0x3F00, 0x5800, 0x6200, 0x6C00, 0,   {15, 0}},   // F5
    {0x4000, 0x5900, 0x6300, 0x6D00, 0,   {17, 0}},   // F6
    {0x4100, 0x5A00, 0x6400, 0x6E00, 0,   {18, 0}},   // F7
    {0x4200, 0x5B00, 0x6500, 0x6F00, 0,   {19, 0}},   // F8
    {0x4300, 0x5C00, 0x6600, 0x7000, 0,   {20, 0}},   // F9
    {0x4400, 0x5D00, 0x6700, 0x7100, 0,   {21, 0}},   // F10
    {0x8500, 0x8700, 0x8900, 0x8B00, 0,   {23, 0}},   // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00, 0,   {24, 0}},   // F12
};

// Sequences that follow no row's pattern.
struct FixedSeq {
  const char* Seq;
  KeyCode Key;
};
constexpr FixedSeq FixedSeqs[] = {
    {"\x1b[[A", 0x3B00},  // F1, Linux console
    {"\x1b[[B", 0x3C00},  // F2, Linux console
    {"\x1b[[C", 0x3D00},  // F3, Linux console
    {"\x1b[[D", 0x3E00},  // F4, Linux console
    {"\x1b[[E", 0x3F00},  // F5, Linux console
    {"\x1b[Z",  0x0F00},  // Shift-Tab
    {"\x1bOa",  0x8D00},  // Ctrl-Up, rxvt
    {"\x1bOb",  0x9100},  // Ctrl-Down, rxvt
    {"\x1bOc",  0x7400},  // Ctrl-Right, rxvt
    {"\x1bOd",  0x7300},  // Ctrl-Left, rxvt
    {"\x1b[a",  0x4800},  // Shift-Up, rxvt
    {"\x1b[b",  0x5000},  // Shift-Down, rxvt
    {"\x1b[c",  0x4D00},  // Shift-Right, rxvt
    {"\x1b[d",  0x4B00},  // Shift-Left, rxvt
};

// Control bytes 0x00..0x1F as PC keys (Ctrl-letter with the letter's scan
// code). 0x08 is replaced at reset by the Backspace rule.
constexpr KeyCode ControlKeys[32] = {
    0x0300, 0x1E01, 0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207,  // ^@ ^A..^G
    0x0E08, 0x0F09, 0x240A, 0x250B, 0x260C, 0x1C0D, 0x310E, 0x180F,  // ^H Tab ^J ^K ^L Enter ^N ^O
    0x1910, 0x1011, 0x1312, 0x1F13, 0x1414, 0x1615, 0x2F16, 0x1117,  // ^P..^W
    0x2D18, 0x1519, 0x2C1A, 0x011B, 0x2B1C, 0x1B1D, 0x071E, 0x0C1F,  // ^X ^Y ^Z Esc ^\ ^] ^^ ^_
};

// US-layout scan codes of the printable ASCII characters 0x20..0x7E.
constexpr uint8_t AsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  //  !"#$%&'()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 0-9 :;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // @A-O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // P-Z [\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // `a-o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // p-z {|}~
};

// Terminal description capabilities for the keys the system uses.
struct CapKey {
  const char* Cap;
  KeyCode Key;
};
constexpr CapKey CapKeys[] = {
    {"kf1", 0x3B00},  {"kf2", 0x3C00},  {"kf3", 0x3D00},  {"kf4", 0x3E00},   {"kf5", 0x3F00},
    {"kf6", 0x4000},  {"kf7", 0x4100},  {"kf8", 0x4200},  {"kf9", 0x4300},   {"kf10", 0x4400},
    {"kf11", 0x8500}, {"kf12", 0x8600}, {"khome", 0x4700}, {"kend", 0x4F00}, {"kich1", 0x5200},
    {"kdch1", 0x5300}, {"kpp", 0x4900}, {"knp", 0x5100},  {"kcuu1", 0x4800}, {"kcud1", 0x5000},
    {"kcub1", 0x4B00}, {"kcuf1", 0x4D00}, {"kcbt", 0x0F00}, {"kLFT5", 0x7300}, {"kRIT5", 0x7400},
    {"kHOM5", 0x7700}, {"kEND5", 0x7500}, {"kPRV5", 0x8400}, {"kNXT5", 0x7600}, {"kUP5", 0x8D00},
    {"kDN5", 0x9100}, {"kIC5", 0x9200}, {"kDC5", 0x9300},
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

struct DecoderState {
  SeqNode Nodes[NodeMax];
  size_t NodesUsed;  // after node 0
  size_t TerminalCount;
  size_t BuiltInCount;
  bool Utf8;
  KeyCode Controls[32];
  KeyCode Del;  // what 0x7F gives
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
  return KeyOf(static_cast<uint8_t>(c == '0' ? 0x81 : 0x77 + (c - '0')), 0);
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
  if (count == 1) return final ? Key(1, 0x011B) : NeedMore;
  SeqMatch m = MatchSequence(b, count < KeySeqMax ? count : KeySeqMax);
  if (m.Longer && !final && count < KeySeqMax) return NeedMore;
  if (m.ExactLen != 0) return Key(m.ExactLen, m.Key);
  if (b[1] == Esc) {
    // ESC before a whole key sequence is Alt with that key (rxvt's Alt-F2).
    KeyDecoded rest = DecodeEscape(b + 1, count - 1, final);
    if (rest.Used == 0) return NeedMore;
    KeyCode alt = rest.HasKey && rest.Used > 1 ? AltOfKey(rest.Key) : 0;
    if (alt != 0) return Key(Used(rest.Used + 1), alt);
    return Key(1, 0x011B);
  }
  if (b[1] == '[' || (b[1] == 'O' && count > 2)) return SkipUnknown(b, count, final);
  if (IsLetter(b[1]) || IsDigit(b[1])) return Key(2, AltOf(b[1]));
  return Key(1, 0x011B);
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

}  // namespace

void KeyDecodeReset(bool utf8, uint8_t backspaceByte) {
  State.Nodes[0] = SeqNode{Esc, false, false, 0, 0, 0};
  State.NodesUsed = 0;
  State.TerminalCount = 0;
  BuildBuiltIns();
  State.Utf8 = utf8;
  std::memcpy(State.Controls, ControlKeys, sizeof ControlKeys);
  const bool bsIsDel = backspaceByte != 0x08;
  State.Controls[0x08] = bsIsDel ? 0x0E7F : 0x0E08;
  State.Del = bsIsDel ? 0x0E08 : 0x0E7F;
}

bool KeyDecodeAdd(std::string_view seq, KeyCode key) {
  return Store(State.TerminalCount, TerminalMax, seq, key, true);
}

void KeyDecodeLoadTerminfo(bool utf8) {
  auto cap = [](const char* name) -> const char* {
    const char* s = tigetstr(name);
    return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
  };
  const char* kbs = cap("kbs");
  KeyDecodeReset(utf8, kbs != nullptr && kbs[0] == 0x08 && kbs[1] == 0 ? 0x08 : 0x7F);
  for (const CapKey& c : CapKeys) {
    if (const char* s = cap(c.Cap)) KeyDecodeAdd(s, c.Key);
  }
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
