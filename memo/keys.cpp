// Command names, the memo key table and the matching of key sequences.
#include "memo/keys.h"

#include <cstring>

namespace {

// Entry layout: L (key bytes + 1), the key bytes, the command. The same rows
// give the table its start value and the copy that ResetMemoKeyTable puts back.
// clang-format off
#define MEMO_DEFAULT_KEY_ENTRIES \
  /* Extended keys: 0, scan code */ \
  3, 0x00, 0x00, CmdQuit,           /* Ctrl-Break (key code 0) */ \
  3, 0x00, 0x13, CmdReformatAll,    /* Alt-R: reformat all */ \
  3, 0x00, 0x3B, CmdHelp,           /* F1 */ \
  3, 0x00, 0x47, CmdLineStart,      /* Home */ \
  3, 0x00, 0x48, CmdUp,             /* Up */ \
  3, 0x00, 0x49, CmdPageUp,         /* PgUp */ \
  3, 0x00, 0x4B, CmdLeft,           /* Left */ \
  3, 0x00, 0x4D, CmdRight,          /* Right */ \
  3, 0x00, 0x4F, CmdLineEnd,        /* End */ \
  3, 0x00, 0x50, CmdDown,           /* Down */ \
  3, 0x00, 0x51, CmdPageDown,       /* PgDn */ \
  3, 0x00, 0x52, CmdInsertToggle,   /* Ins */ \
  3, 0x00, 0x53, CmdDeleteChar,     /* Del */ \
  3, 0x00, 0x73, CmdWordLeft,       /* Ctrl-Left */ \
  3, 0x00, 0x74, CmdWordRight,      /* Ctrl-Right */ \
  3, 0x00, 0x75, CmdWindowBottom,   /* Ctrl-End */ \
  3, 0x00, 0x76, CmdTextEnd,        /* Ctrl-PgDn */ \
  3, 0x00, 0x77, CmdWindowTop,      /* Ctrl-Home */ \
  3, 0x00, 0x84, CmdTextTop,        /* Ctrl-PgUp */ \
  /* Single control keys */ \
  2, 0x01, CmdWordLeft,             /* Ctrl-A */ \
  2, 0x02, CmdReformat,             /* Ctrl-B */ \
  2, 0x03, CmdPageDown,             /* Ctrl-C */ \
  2, 0x04, CmdRight,                /* Ctrl-D */ \
  2, 0x05, CmdUp,                   /* Ctrl-E */ \
  2, 0x06, CmdWordRight,            /* Ctrl-F */ \
  2, 0x07, CmdDeleteChar,           /* Ctrl-G */ \
  2, 0x08, CmdDeleteLeft,           /* Ctrl-H, Backspace */ \
  2, 0x09, CmdTab,                  /* Ctrl-I, Tab */ \
  2, 0x0D, CmdNewLine,              /* Ctrl-M, Enter */ \
  2, 0x10, CmdCtrlChar,             /* Ctrl-P */ \
  2, 0x12, CmdPageUp,               /* Ctrl-R */ \
  2, 0x13, CmdLeft,                 /* Ctrl-S */ \
  2, 0x14, CmdDeleteWord,           /* Ctrl-T */ \
  2, 0x16, CmdInsertToggle,         /* Ctrl-V */ \
  2, 0x17, CmdScrollUp,             /* Ctrl-W */ \
  2, 0x18, CmdDown,                 /* Ctrl-X */ \
  2, 0x19, CmdDeleteLine,           /* Ctrl-Y */ \
  2, 0x1A, CmdScrollDown,           /* Ctrl-Z */ \
  2, 0x1B, CmdQuit,                 /* Esc */ \
  2, 0x7F, CmdDeleteLeft,           /* Ctrl-Backspace (character 127) */ \
  /* Ctrl-O prefix */ \
  3, 0x0F, 0x09, CmdIndentToggle,   /* Ctrl-O Ctrl-I */ \
  3, 0x0F, 0x17, CmdWrapToggle,     /* Ctrl-O Ctrl-W */ \
  /* Ctrl-Q prefix */ \
  3, 0x11, 0x03, CmdTextEnd,        /* Ctrl-Q Ctrl-C */ \
  3, 0x11, 0x04, CmdLineEnd,        /* Ctrl-Q Ctrl-D */ \
  3, 0x11, 0x05, CmdWindowTop,      /* Ctrl-Q Ctrl-E */ \
  3, 0x11, 0x0C, CmdRestoreLine,    /* Ctrl-Q Ctrl-L */ \
  3, 0x11, 0x12, CmdTextTop,        /* Ctrl-Q Ctrl-R */ \
  3, 0x11, 0x13, CmdLineStart,      /* Ctrl-Q Ctrl-S */ \
  3, 0x11, 0x18, CmdWindowBottom,   /* Ctrl-Q Ctrl-X */ \
  3, 0x11, 0x19, CmdDeleteToEnd,    /* Ctrl-Q Ctrl-Y */ \
  /* Mouse pseudo keys, which no keyboard produces */ \
  3, 0x00, 0xEF, CmdMouse,          /* mouse pseudo key 0xEF */ \
  3, 0x00, 0xEE, CmdQuit,           /* mouse pseudo key 0xEE */ \
  3, 0x00, 0xED, CmdHelp,           /* mouse pseudo key 0xED */
// clang-format on

constexpr uint8_t DefaultKeyTable[MemoKeyTableSize] = {MEMO_DEFAULT_KEY_ENTRIES};

constexpr uint16_t EndMarkerIndex(const uint8_t* table) {
  uint16_t i = 0;
  while (table[i] != 0) i = static_cast<uint16_t>(i + table[i] + 1);
  return i;
}

constexpr uint16_t EntryCount(const uint8_t* table) {
  uint16_t n = 0;
  for (uint16_t i = 0; table[i] != 0; i = static_cast<uint16_t>(i + table[i] + 1)) ++n;
  return n;
}

// True when no entry's key bytes are a proper prefix of another's.
constexpr bool IsPrefixFree(const uint8_t* table) {
  for (uint16_t i = 0; table[i] != 0; i = static_cast<uint16_t>(i + table[i] + 1)) {
    for (uint16_t j = 0; table[j] != 0; j = static_cast<uint16_t>(j + table[j] + 1)) {
      const uint8_t li = static_cast<uint8_t>(table[i] - 1),
                    lj = static_cast<uint8_t>(table[j] - 1);
      if (i == j || li >= lj) continue;
      bool same = true;
      for (uint8_t k = 1; k <= li; ++k) same = same && table[i + k] == table[j + k];
      if (same) return false;
    }
  }
  return true;
}

// True when every command the table binds has a row in the command table.
constexpr bool BindsOnlyKnownCommands(const uint8_t* table) {
  for (uint16_t i = 0; table[i] != 0; i = static_cast<uint16_t>(i + table[i] + 1)) {
    if (CommandTable.Of[table[i + table[i]]].Name == nullptr) return false;
  }
  return true;
}

static_assert(EntryCount(DefaultKeyTable) == 53);
static_assert(EndMarkerIndex(DefaultKeyTable) == 191);
static_assert(MemoKeyCapacity - EndMarkerIndex(DefaultKeyTable) == 59);
static_assert(IsPrefixFree(DefaultKeyTable));
static_assert(BindsOnlyKnownCommands(DefaultKeyTable));

// "CmdN" for every number, used where a command has no name of its own.
struct NumberNames {
  char Text[256][7];
};
constexpr NumberNames MakeNumberNames() {
  NumberNames n{};
  for (int c = 0; c < 256; ++c) {
    int k = 0;
    n.Text[c][k++] = 'C';
    n.Text[c][k++] = 'm';
    n.Text[c][k++] = 'd';
    if (c >= 100) n.Text[c][k++] = static_cast<char>('0' + c / 100);
    if (c >= 10) n.Text[c][k++] = static_cast<char>('0' + c / 10 % 10);
    n.Text[c][k] = static_cast<char>('0' + c % 10);
  }
  return n;
}
constexpr NumberNames CmdNumberNames = MakeNumberNames();

constexpr uint8_t ReadCommandMaxBytes = 6;

void AppendKey(KeyCode key, uint8_t* bytes, uint8_t& count) {
  if (KeyChar(key) != 0) {
    bytes[count++] = KeyChar(key);
  } else {
    bytes[count++] = 0;
    bytes[count++] = KeyScan(key);
  }
}

}  // namespace

uint8_t MemoKeyTable[MemoKeyTableSize] = {MEMO_DEFAULT_KEY_ENTRIES};
#undef MEMO_DEFAULT_KEY_ENTRIES

uint8_t MemoMoreKeys[MemoKeyTableSize] = {};

void ResetMemoKeyTable() {
  memcpy(MemoKeyTable, DefaultKeyTable, sizeof MemoKeyTable);
  memset(MemoMoreKeys, 0, sizeof MemoMoreKeys);
}

const char* CmdName(uint8_t cmd) {
  const char* name = CommandTable.Of[cmd].Name;
  return name != nullptr ? name : CmdNumberNames.Text[cmd];
}

uint8_t CtrlFold(uint8_t b) {
  if (b >= 'a' && b <= 'z') b = static_cast<uint8_t>(b - 32);
  if (b >= 65 && b <= 95) b = static_cast<uint8_t>(b - 64);
  return b;
}

BindOutcome MatchKeys(const uint8_t* table, const uint8_t* bytes, uint8_t count, uint8_t& command,
                      uint16_t& entryIndex) {
  for (uint16_t i = 0; table[i] != 0; i = static_cast<uint16_t>(i + table[i] + 1)) {
    entryIndex = i;
    const uint8_t keyLen = static_cast<uint8_t>(table[i] - 1);
    const uint8_t n = count < keyLen ? count : keyLen;
    if (memcmp(bytes, table + i + 1, n) != 0) continue;
    if (keyLen != count) return Partial;
    command = table[i + table[i]];
    return Exact;
  }
  return NoMatch;
}

void KeysToBytes(uint8_t numKeys, KeyCode key1, KeyCode key2, uint8_t* bytes, uint8_t& count) {
  count = 0;
  AppendKey(key1, bytes, count);
  if (numKeys == 2) AppendKey(key2, bytes, count);
}

namespace {

// Adds a key read after count bytes; a letter after the first key counts
// as its control key. Gives the last byte added.
uint8_t AppendReadKey(KeyCode key, uint8_t* bytes, uint8_t& count) {
  if (KeyChar(key) == 0) {
    bytes[count++] = 0;
    bytes[count++] = KeyScan(key);
  } else {
    bytes[count] = count > 0 ? CtrlFold(KeyChar(key)) : KeyChar(key);
    ++count;
  }
  return bytes[count - 1];
}

}  // namespace

BindOutcome MatchKeyCodes(const uint8_t* table, const KeyCode* keys, size_t n, uint8_t& command) {
  uint8_t bytes[ReadCommandMaxBytes];
  uint8_t count = 0;
  command = CmdNone;
  for (size_t i = 0; i < n; ++i) {
    if (count > ReadCommandMaxBytes - 2) return NoMatch;
    AppendReadKey(keys[i], bytes, count);
  }
  uint16_t index = 0;
  return MatchKeys(table, bytes, count, command, index);
}

Cmd ReadCommand(const uint8_t* table, KeySourceFunc keySource, KeyCode& lastKey) {
  return ReadCommandFrom(table, nullptr, keySource, lastKey);
}

Cmd ReadCommandFrom(const uint8_t* table, const uint8_t* more, KeySourceFunc keySource,
                    KeyCode& lastKey) {
  uint8_t bytes[ReadCommandMaxBytes];
  uint8_t count = 0;
  // The table is prefix-free with at most 4 key bytes an entry, so a partial
  // match never leaves more than 3 bytes gathered before the next key.
  while (true) {
    lastKey = keySource();
    const uint8_t b = AppendReadKey(lastKey, bytes, count);
    uint8_t command = CmdNone;
    uint16_t index = 0;
    BindOutcome outcome = MatchKeys(table, bytes, count, command, index);
    if (outcome == NoMatch && more != nullptr)
      outcome = MatchKeys(more, bytes, count, command, index);
    switch (outcome) {
      case Exact:
        return static_cast<Cmd>(command);
      case NoMatch:
        return count == 1 && b >= 32 && b != 127 ? CmdChar : CmdNone;
      case Partial:
        if (count > ReadCommandMaxBytes - 2) return CmdNone;
        break;
    }
  }
}

namespace {

// A binding's key bytes and what a table holds of them.
struct KeyLookup {
  uint8_t Bytes[4];
  uint8_t Count = 0;
  uint8_t Command = 0;
  uint16_t Index = 0;
  BindOutcome Found = NoMatch;
};

KeyLookup LookUpKeys(const uint8_t* table, uint8_t numKeys, KeyCode key1, KeyCode key2) {
  KeyLookup l;
  KeysToBytes(numKeys, key1, key2, l.Bytes, l.Count);
  l.Found = MatchKeys(table, l.Bytes, l.Count, l.Command, l.Index);
  return l;
}

}  // namespace

bool AddBinding(uint8_t* table, uint16_t capacity, uint8_t command, uint8_t numKeys, KeyCode key1,
                KeyCode key2) {
  if (numKeys != 1 && numKeys != 2) return false;
  const KeyLookup l = LookUpKeys(table, numKeys, key1, key2);
  const uint8_t n = l.Count;
  switch (l.Found) {
    case Exact:
      if (command == CmdNone) memset(table + l.Index + 1, 0xFF, n);
      table[l.Index + n + 1] = command;
      return true;
    case Partial:
      return false;
    case NoMatch:
      break;
  }
  uint16_t slot = 0;
  while (table[slot] != 0 && !(table[slot] == n + 1 && table[slot + n + 1] == CmdNone)) {
    slot = static_cast<uint16_t>(slot + table[slot] + 1);
  }
  if (n + 2 > capacity - slot) return false;
  table[slot] = static_cast<uint8_t>(n + 1);
  memcpy(table + slot + 1, l.Bytes, n);
  table[slot + n + 1] = command;
  return true;
}

bool MemoBindKey(uint8_t command, uint8_t numKeys, KeyCode key1, KeyCode key2) {
  return AddBinding(MemoKeyTable, MemoKeyCapacity, command, numKeys, key1, key2);
}

bool MemoBindMoreKey(uint8_t command, uint8_t numKeys, KeyCode key1, KeyCode key2) {
  if (MemoBindKey(command, numKeys, key1, key2)) return true;
  if (numKeys != 1 && numKeys != 2) return false;
  if (LookUpKeys(MemoKeyTable, numKeys, key1, key2).Found != NoMatch) return false;
  return AddBinding(MemoMoreKeys, MemoKeyCapacity, command, numKeys, key1, key2);
}
