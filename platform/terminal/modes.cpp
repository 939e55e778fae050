// The input modes asked of the terminal while the program runs: bracketed
// paste, so that a paste arrives whole between two marks instead of as keys,
// and xterm's meta-sends-escape (private mode 1036), so that Alt with a
// letter arrives as Esc and the letter instead of an 8-bit character. They
// are turned on at the start and on resuming, and off wherever the terminal
// is given back, the crash restore included.
#include <cstring>
#include <string_view>

#include "platform/terminal/parts.h"
#include "platform/terminal/terminfo.h"

namespace TerminalParts {

namespace {

constexpr const char* PasteOn = "\x1b[?2004h";
constexpr const char* PasteOff = "\x1b[?2004l";
// xterm saves the mode before it is set and restores it at the end, so a
// user who configured it keeps it; elsewhere both are ignored.
constexpr const char* MetaOn = "\x1b[?1036s\x1b[?1036h";
constexpr const char* MetaOff = "\x1b[?1036r";

// Terminal types whose descriptions may not say what they understand. A
// type belongs to a family when it is the family's name or begins with it
// and a '-' or '.' (xterm-256color, screen.xterm-256color).
struct Family {
  const char* Name;
  bool Paste;       // understands bracketed paste
  bool MetaEscape;  // xterm or a multiplexer inside it: mode 1036
};
constexpr Family Families[] = {
    {"xterm", true, true},  // xterm and the emulators that take its name
    {"screen", true, true},     {"tmux", true, true},     {"rxvt", true, false},
    {"vte", true, false},       {"gnome", true, false},   {"konsole", true, false},
    {"alacritty", true, false}, {"kitty", true, false},   {"foot", true, false},
    {"st", true, false},        {"wezterm", true, false}, {"mintty", true, false},
};

const Family* FamilyOf(std::string_view name) {
  for (const Family& f : Families) {
    const std::string_view family = f.Name;
    if (name.substr(0, family.size()) != family) continue;
    if (name.size() == family.size() || name[family.size()] == '-' || name[family.size()] == '.') {
      return &f;
    }
  }
  return nullptr;
}

void Append(char* to, size_t size, const char* s) {
  if (s != nullptr && std::strlen(to) + std::strlen(s) < size) std::strcat(to, s);
}

}  // namespace

// The description's own paste switches (BE, BD) win; meta-sends-escape has
// no capability of its own (smm is the 8-bit meta mode, the very thing to
// avoid), so only the family names it.
void ChooseInputModes(const char* name) {
  Term.ModesOn[0] = Term.ModesOff[0] = 0;
  const Family* family = FamilyOf(name);
  const char* on = TerminfoUnpadded("BE");
  const char* off = TerminfoUnpadded("BD");
  if ((on == nullptr || off == nullptr) && family != nullptr && family->Paste) {
    on = PasteOn;
    off = PasteOff;
  }
  if (on != nullptr && off != nullptr) {
    Append(Term.ModesOn, sizeof Term.ModesOn, on);
    Append(Term.ModesOff, sizeof Term.ModesOff, off);
  }
  if (family != nullptr && family->MetaEscape) {
    Append(Term.ModesOn, sizeof Term.ModesOn, MetaOn);
    Append(Term.ModesOff, sizeof Term.ModesOff, MetaOff);
  }
}

void SendInputModes(bool on) {
  if (!Term.HungUp) Send(on ? Term.ModesOn : Term.ModesOff);
}

}  // namespace TerminalParts
