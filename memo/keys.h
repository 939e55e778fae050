// The memo key table and the reading of key sequences.
#pragma once

#include <cstdint>

#include "memo/command_table.h"
#include "platform/keyboard/keyboard.h"

// "CmdQuit" for 4, "Cmd44"-style names for unnamed exit commands.
const char* CmdName(uint8_t cmd);

enum BindOutcome : uint8_t { NoMatch = 0, Partial = 1, Exact = 2 };

constexpr uint16_t MemoKeyTableSize = 251;
constexpr uint16_t MemoKeyCapacity = 250;
extern uint8_t MemoKeyTable[MemoKeyTableSize];
void ResetMemoKeyTable();  // back to the 53 default entries

uint8_t CtrlFold(uint8_t b);
BindOutcome MatchKeys(const uint8_t* table, const uint8_t* bytes, uint8_t count, uint8_t& command,
                      uint16_t& entryIndex);
void KeysToBytes(uint8_t numKeys, KeyCode key1, KeyCode key2, uint8_t* bytes, uint8_t& count);
using KeySourceFunc = KeyCode (*)();
Cmd ReadCommand(const uint8_t* table, KeySourceFunc keySource, KeyCode& lastKey);
bool AddBinding(uint8_t* table, uint16_t capacity, uint8_t command, uint8_t numKeys, KeyCode key1,
                KeyCode key2);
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
