// The memo key table and the reading of key sequences.
#pragma once

#include <cstdint>

#include "memo/command_table.h"
#include "platform/keyboard/keyboard.h"

// "CmdQuit" for 4, "Cmd44"-style names for unnamed exit commands.
const char* CmdName(uint8_t cmd);

// What a look-up of key bytes in the table found.
enum BindOutcome : uint8_t { NoMatch = 0, Partial = 1, Exact = 2 };

// The key table: entries of (key bytes + 1, the key bytes, the command),
// ended by a 0.
constexpr uint16_t MemoKeyTableSize = 251;
// One below the table size, so the last byte stays the zero that ends every scan.
constexpr uint16_t MemoKeyCapacity = 250;
extern uint8_t MemoKeyTable[MemoKeyTableSize];
void ResetMemoKeyTable();  // back to the 53 default entries

// A key byte after the first of a sequence as the table holds it: letters
// and 65..95 become their control codes, so Ctrl-K S and Ctrl-K Ctrl-S match.
uint8_t CtrlFold(uint8_t b);
// Looks the count key bytes up in the table: an entry equal to them (Exact,
// with its command and index), one they begin (Partial), or none.
BindOutcome MatchKeys(const uint8_t* table, const uint8_t* bytes, uint8_t count, uint8_t& command,
                      uint16_t& entryIndex);
// The key bytes of one or two keystrokes as the table stores them: a
// character as itself, an extended key as 0 and its scan code.
void KeysToBytes(uint8_t numKeys, KeyCode key1, KeyCode key2, uint8_t* bytes, uint8_t& count);
using KeySourceFunc = KeyCode (*)();
// Reads keystrokes until they match an entry (its command), match none
// (CmdChar for one printable character, else CmdNone) or grow too long;
// lastKey holds the last keystroke read.
Cmd ReadCommand(const uint8_t* table, KeySourceFunc keySource, KeyCode& lastKey);
// What the keys, read in this order, make of the table as ReadCommand reads
// them: Exact with the command, Partial while a further key may complete
// one, else NoMatch.
BindOutcome MatchKeyCodes(const uint8_t* table, const KeyCode* keys, size_t n, uint8_t& command);
// Binds one or two keys to the command: an equal entry gets the command
// (CmdNone takes the entry away), otherwise a new entry goes in the slot of
// one taken away with as many key bytes, or at the end. False when an entry
// begins with the keys or they begin one, or there is no room.
bool AddBinding(uint8_t* table, uint16_t capacity, uint8_t command, uint8_t numKeys, KeyCode key1,
                KeyCode key2);
// AddBinding on the memo key table.
bool MemoBindKey(uint8_t command, uint8_t numKeys, KeyCode key1, KeyCode key2);

// The memo key table's 250 bytes hold the programs' first bindings only; the
// rest go to a second table of the same format, which the edit loop matches
// where the first matches nothing. Empty after ResetMemoKeyTable.
extern uint8_t MemoMoreKeys[MemoKeyTableSize];
// Binds as MemoBindKey does; when the memo key table has no room, into
// MemoMoreKeys, refusing a sequence that conflicts by prefix with either.
bool MemoBindMoreKey(uint8_t command, uint8_t numKeys, KeyCode key1, KeyCode key2);
// ReadCommand over a table and, where it matches nothing, a second one
// (nullptr: none).
Cmd ReadCommandFrom(const uint8_t* table, const uint8_t* more, KeySourceFunc keySource,
                    KeyCode& lastKey);
