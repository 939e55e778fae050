// The symbolic key scripts of the tests and benchmarks, such as "^Q^R<F2>",
// read one key at a time. Each user maps the keys to what it feeds: PC key
// codes for the fake terminal, terminal bytes for a pseudo-terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Modifier bits of a named key.
enum : uint8_t {
  ModCtrl = 1,  // C- in front of the name
  ModAlt = 2,   // A- in front of the name
};

enum class ScriptKeyKind : uint8_t {
  Char,     // a byte as typed: a plain character, or <c> for one character
  Control,  // ^X: Ch is the control letter, '@'..'_'
  Named,    // <Name>, <C-Name>, <A-Name>: Name without the modifiers
};

struct ScriptKey {
  ScriptKeyKind Kind;
  char Ch;                // the byte of Char, the letter of Control
  uint8_t Mods;           // ModCtrl | ModAlt, for Named
  std::string_view Name;  // for Named: "F2", "Left", "0x0082", or one character as in <A-r>
};

// Reads the key of script at offset at and moves at past it. Plain
// characters stand for themselves (UTF-8 is not decoded: each byte is one
// key); ^A..^Z (or ^a..^z) and ^@ ^[ ^\ ^] ^^ ^_ are control keys; a name
// in angle brackets is any other key, with C- for Ctrl and A- for Alt in
// front. A single character in brackets is that character, so <<> is a
// literal < and <^> a literal caret; after a modifier it may be > as well,
// as in <A->>. On a malformed key gives false and the reason in error,
// leaving at on the key.
bool NextScriptKey(std::string_view script, size_t& at, ScriptKey& key, const char*& error);
