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
// What the keys, read in this order, make of the table as ReadCommand reads
// them: Exact with the command, Partial while a further key may complete
// one, else NoMatch.
BindOutcome MatchKeyCodes(const uint8_t* table, const KeyCode* keys, size_t n, uint8_t& command);
bool AddBinding(uint8_t* table, uint16_t capacity, uint8_t command, uint8_t numKeys, KeyCode key1,
                KeyCode key2);
bool MemoBindKey(uint8_t command, uint8_t numKeys, KeyCode key1, KeyCode key2);
