// Reading key scripts: plain bytes, ^X control keys and <Name> keys.
#include "tests/support/key_script.h"

namespace {

// Reads the C- and A- prefixes of a bracketed name from at on.
uint8_t TakeModifiers(std::string_view script, size_t& at) {
  uint8_t mods = 0;
  while (at + 2 < script.size() && script[at + 1] == '-') {
    if (script[at] == 'C')
      mods |= ModCtrl;
    else if (script[at] == 'A')
      mods |= ModAlt;
    else
      break;
    at += 2;
  }
  return mods;
}

bool ReadControl(std::string_view script, size_t& at, ScriptKey& key, const char*& error) {
  if (at + 1 >= script.size()) {
    error = "^ at the end";
    return false;
  }
  char x = script[at + 1];
  if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
  if (x < '@' || x > '_') {
    error = "no control key ^";
    return false;
  }
  key = {ScriptKeyKind::Control, x, 0, {}};
  at += 2;
  return true;
}

// The name ends at the first > after its first character, so that <<>,
// <>> and <A->> name the characters < and >.
bool ReadNamed(std::string_view script, size_t& at, ScriptKey& key, const char*& error) {
  size_t from = at + 1;
  const uint8_t mods = TakeModifiers(script, from);
  const size_t end = from < script.size() ? script.find('>', from + 1) : std::string_view::npos;
  if (end == std::string_view::npos) {
    error = "unknown key name";
    return false;
  }
  const std::string_view name = script.substr(from, end - from);
  if (name.size() == 1 && mods == 0)
    key = {ScriptKeyKind::Char, name[0], 0, {}};
  else
    key = {ScriptKeyKind::Named, 0, mods, name};
  at = end + 1;
  return true;
}

}  // namespace

bool NextScriptKey(std::string_view script, size_t& at, ScriptKey& key, const char*& error) {
  const char c = script[at];
  if (c == '^') return ReadControl(script, at, key, error);
  if (c == '<') return ReadNamed(script, at, key, error);
  key = {ScriptKeyKind::Char, c, 0, {}};
  at++;
  return true;
}
