// The man pages' KEYS lists against the key table each program runs with:
// every key that does something in the program is named in a heading of
// the list, so a key added to the table and not to its page fails here.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "autoedit/autoedit.h"
#include "memo/command_table.h"
#include "memo/keys.h"
#include "memo/state.h"
#include "resultview/resultview.h"
#include "tests/programs/program_fixture.h"

namespace {

// The names the pages use for the extended keys the table binds.
struct ExtendedName {
  uint8_t Scan;
  const char* Name;
};
constexpr ExtendedName ExtendedNames[] = {
    {Scan::F1, "F1"},
    {Scan::F2, "F2"},
    {Scan::CtrlF2, "Ctrl-F2"},
    {Scan::AltF2, "Alt-F2"},
    {Scan::AltR, "Alt-R"},
    {Scan::Up, "Up"},
    {Scan::Down, "Down"},
    {Scan::Left, "Left"},
    {Scan::Right, "Right"},
    {Scan::Home, "Home"},
    {Scan::End, "End"},
    {Scan::PgUp, "PgUp"},
    {Scan::PgDn, "PgDn"},
    {Scan::Ins, "Ins"},
    {Scan::Del, "Del"},
    {Scan::CtrlLeft, "Ctrl-Left"},
    {Scan::CtrlRight, "Ctrl-Right"},
    {Scan::CtrlHome, "Ctrl-Home"},
    {Scan::CtrlEnd, "Ctrl-End"},
    {Scan::CtrlPgUp, "Ctrl-PgUp"},
    {Scan::CtrlPgDn, "Ctrl-PgDn"},
};

// The names a page may give a key byte of the table: a control byte is
// Ctrl and its letter, or the key that sends it.
std::vector<std::string> ControlNames(uint8_t b) {
  switch (b) {
    case 0x08:
      return {"Backspace", "Ctrl-H"};
    case 0x09:
      return {"Tab", "Ctrl-I"};
    case 0x0D:
      return {"Enter", "Ctrl-M"};
    case 0x1B:
      return {"Esc"};
    case 0x7F:
      return {"Ctrl-Backspace"};
    default:
      return {std::string("Ctrl-") + static_cast<char>('@' + b)};
  }
}

// Every name a page may give the entry's keys; a second key may also be
// named by its letter alone ("Ctrl-K B"). Empty for the entries that no
// terminal key reaches: key code 0 (Ctrl-Break) and the pseudo keys of the
// mouse and of a paste, at scan codes 0xEC and up.
std::vector<std::string> EntryNames(const uint8_t* keys, uint8_t count) {
  if (keys[0] == 0) {
    if (keys[1] == 0 || keys[1] >= KeyScan(KeyPaste)) return {};
    for (const ExtendedName& e : ExtendedNames) {
      if (e.Scan == keys[1]) return {e.Name};
    }
    return {"<no name for scan code " + std::to_string(keys[1]) + ": add it to ExtendedNames>"};
  }
  std::vector<std::string> names = ControlNames(keys[0]);
  if (count == 1) return names;
  std::vector<std::string> both;
  for (const std::string& first : names) {
    for (const std::string& second : ControlNames(keys[1])) both.push_back(first + " " + second);
    both.push_back(first + " " + static_cast<char>('@' + keys[1]));
  }
  return both;
}

// The key names in the headings of the page's KEYS section: the line after
// each .TP, with the font macro, the quotes and the escapes taken off, split
// at the commas.
std::set<std::string> ListedKeys(const std::string& page) {
  std::ifstream in(std::string(SOURCE_DIR) + "/docs/" + page);
  std::set<std::string> keys;
  bool inKeys = false, heading = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".SH")) inKeys = line == ".SH KEYS";
    if (!inKeys) continue;
    if (heading) {
      if (line.starts_with(".")) line.erase(0, std::min(line.find(' '), line.size()));
      std::string plain;
      for (size_t c = 0; c < line.size(); ++c) {
        if (line[c] == '\\' && c + 1 < line.size()) ++c;  // \- is a hyphen
        if (line[c] != '"') plain += line[c];
      }
      std::stringstream parts(plain);
      for (std::string key; std::getline(parts, key, ',');) {
        key.erase(0, key.find_first_not_of(' '));
        key.erase(key.find_last_not_of(' ') + 1);
        if (!key.empty()) keys.insert(key);
      }
    }
    heading = line == ".TP";
  }
  return keys;
}

// The table's entries as the program runs, each with the names it may have:
// those whose command does something there.
struct Entry {
  std::vector<std::string> Names;
  const char* Command;
};
std::vector<Entry> LiveEntries(const ShellProfile& profile) {
  std::vector<Entry> entries;
  for (uint16_t i = 0; MemoKeyTable[i] != 0; i = static_cast<uint16_t>(i + MemoKeyTable[i] + 1)) {
    const uint8_t count = static_cast<uint8_t>(MemoKeyTable[i] - 1);
    const uint8_t cmd = MemoKeyTable[i + MemoKeyTable[i]];
    const bool refused =
        MemoReadOnlyCommands.Has(cmd) || CommandTable.Of[cmd].ReadOnly == ReadOnlyRule::Refused;
    if (profile.ReadOnly && refused) continue;
    if (cmd == CmdSave && profile.Save == nullptr) continue;
    std::vector<std::string> names = EntryNames(&MemoKeyTable[i + 1], count);
    if (!names.empty()) entries.push_back({names, CmdName(cmd)});
  }
  return entries;
}

class ManPagesTest : public ProgramTest {};

TEST_F(ManPagesTest, EveryKeyOfEachProgramIsInItsKeysList) {
  struct Case {
    const char* Page;
    int (*Run)();
    const ShellProfile& Profile;
  };
  for (const Case& c : {Case{"autoedit.1", RunAutoEdit, AutoEditProfile},
                        Case{"resultview.1", RunResultView, ResultViewProfile}}) {
    SCOPED_TRACE(c.Page);
    Restart();
    const std::set<std::string> listed = ListedKeys(c.Page);
    ASSERT_FALSE(listed.empty()) << "no KEYS section in docs/" << c.Page;
    std::vector<Entry> entries;
    Type({"<Esc>"});
    AtBatch(0, [&] { entries = LiveEntries(c.Profile); });
    EXPECT_EQ(c.Run(), 0);
    ASSERT_GT(entries.size(), 10u);  // the run reached its editor
    for (const Entry& e : entries) {
      bool found = false;
      for (const std::string& name : e.Names) found = found || listed.count(name) > 0;
      EXPECT_TRUE(found) << e.Names.front() << " (" << e.Command << ") is not in the KEYS list";
    }
  }
}

}  // namespace
