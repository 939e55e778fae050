// Command numbers, the memo key table and the reading of key sequences.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"

enum Cmd : uint8_t {
  CmdNone = 0,
  CmdChar = 1,
  CmdCtrlChar = 2,
  CmdNewLine = 3,
  CmdQuit = 4,
  CmdRestoreLine = 5,
  CmdLineStart = 6,
  CmdLineEnd = 7,
  CmdLeft = 8,
  CmdRight = 9,
  CmdUp = 10,
  CmdDown = 11,
  CmdScrollUp = 12,
  CmdScrollDown = 13,
  CmdPageUp = 14,
  CmdPageDown = 15,
  CmdWindowTop = 16,
  CmdWindowBottom = 17,
  CmdTextTop = 18,
  CmdTextEnd = 19,
  CmdWordLeft = 20,
  CmdWordRight = 21,
  CmdDeleteLeft = 22,
  CmdDeleteChar = 23,
  CmdDeleteToEnd = 24,
  CmdDeleteLine = 25,
  CmdDeleteWord = 26,
  CmdTab = 27,
  CmdInsertToggle = 28,
  CmdIndentToggle = 29,
  CmdWrapToggle = 30,
  CmdReformat = 31,
  CmdReformatAll = 32,
  CmdHelp = 33,
  CmdMouse = 34,
  CmdSave = 35,
  CmdSaveExit = 36,
  CmdAbandon = 37,
  CmdShowHelp = 44,
  CmdFind = 45,
  CmdFindNext = 46,
  CmdUndo = 55,
  CmdRedo = 56,
  CmdPaste = 57,  // a whole paste (KeyPaste), bound by the programs
  // The block, bound by the programs.
  CmdBlockBegin = 58,
  CmdBlockEnd = 59,
  CmdBlockLine = 60,
  CmdBlockHide = 61,
  CmdBlockCopy = 62,
  CmdBlockMove = 63,
  CmdBlockDelete = 64,
  CmdToBlockBegin = 65,
  CmdToBlockEnd = 66,
  // Exit commands of the block and of replace, which the programs carry out.
  CmdBlockToClipboard = 47,
  CmdReplace = 48,
};
constexpr uint8_t CmdFirstExit = 35, CmdLastExit = 54;
constexpr bool IsExitCommand(uint8_t c) {
  return c == CmdQuit || (c >= CmdFirstExit && c <= CmdLastExit);
}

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
uint8_t ReadCommand(const uint8_t* table, KeySourceFunc keySource, KeyCode& lastKey);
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
uint8_t ReadCommandFrom(const uint8_t* table, const uint8_t* more, KeySourceFunc keySource,
                        KeyCode& lastKey);
