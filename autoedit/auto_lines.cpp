// The Auto File's line format as rules of the help's words: the places of a
// line in order, what each takes and how a fault in it is told.
#include "autoedit/auto_lines.h"

#include <iterator>
#include <utility>

namespace {

// One place of a simulation line. A rule the simulator adds is one row.
struct PlaceRule {
  std::string_view Takes;    // the characters it takes, as capitals; either case is read
  bool Repeats;              // the last place: once or more, to the line's end
  std::string_view Name;     // the place as the help names it
  std::string_view Allowed;  // what it may be, in the help's words
  std::string_view Missing;  // what a line that ends before it lacks
};
constexpr PlaceRule AutoLineRules[] = {
    {"T0123456789", false, "the player's first card", "T or a digit", ""},  // empty: told apart
    {"T0123456789", false, "the player's second card", "T or a digit", "names one card only"},
    {"T0123456789", false, "the up-card", "T or a digit", "names no up-card"},
    {"HS", true, "an action", "H hit, S stand", "names no action"},
};
// A line ends in the repeating place, so nothing can follow it.
static_assert(std::size(AutoLineRules) > 0 && AutoLineRules[std::size(AutoLineRules) - 1].Repeats);

// The first fault of one line, its number given for the words.
struct Fault {
  int32_t Col;  // 0: none
  std::string Why;
};

std::string LineWords(int32_t line) {
  return "Line " + std::to_string(line);
}

bool Takes(const PlaceRule& rule, uint8_t c) {
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  return rule.Takes.find(static_cast<char>(c)) != rule.Takes.npos;
}

// A character as the message row names it: control bytes as their keys,
// since the row would show them as other glyphs.
std::string CharWords(uint8_t c) {
  if (c < ' ') return std::string("Ctrl-") + static_cast<char>(c + '@');
  return std::string(1, static_cast<char>(c));
}

std::string WrongWords(const PlaceRule& rule, int32_t line, uint8_t c) {
  const std::string head = LineWords(line) + ": ";
  const std::string allowed(rule.Allowed);
  if (rule.Repeats) {
    const std::string what = c == ' ' ? "a blank" : CharWords(c);
    return head + what + " is not " + std::string(rule.Name) + " (" + allowed + ")";
  }
  if (c == ' ') return head + std::string(rule.Name) + " is a blank, not " + allowed;
  return head + std::string(rule.Name) + " " + CharWords(c) + " is not " + allowed;
}

Fault CheckLine(std::string_view s, int32_t line) {
  if (s.empty()) {
    if (line == 1) return {1, "Line 1 is empty: keep the first simulation on line 1"};
    return {1, LineWords(line) + " is empty: one simulation per line"};
  }
  if (s[0] == ' ') return {1, LineWords(line) + " starts with a blank: keep lines flush left"};
  size_t at = 0;
  for (const PlaceRule& rule : AutoLineRules) {
    const size_t first = at;
    do {
      if (at == s.size()) {
        if (at > first) return {};  // a repeating place, taken at least once
        return {static_cast<int32_t>(at + 1), LineWords(line) + " " + std::string(rule.Missing)};
      }
      const uint8_t c = static_cast<uint8_t>(s[at]);
      if (!Takes(rule, c)) return {static_cast<int32_t>(at + 1), WrongWords(rule, line, c)};
      ++at;
    } while (rule.Repeats);
  }
  return {};
}

bool IsBlankLine(std::string_view s) {
  return s.find_first_not_of(' ') == s.npos;
}

// The lines of the text split at CR LF pairs; a lone CR or LF is part of
// its line.
struct LineReader {
  std::string_view Text;
  size_t At = 0;
  bool Done = false;
  bool Next(std::string_view& line) {
    if (Done) return false;
    const size_t end = Text.find("\r\n", At);
    if (end == Text.npos) {
      line = Text.substr(At);
      Done = true;
    } else {
      line = Text.substr(At, end - At);
      At = end + 2;
    }
    return true;
  }
};

// The last line that holds more than blanks, or 1 when none does.
int32_t LastSimulation(std::string_view text) {
  LineReader r{text};
  std::string_view s;
  int32_t line = 0, last = 1;
  while (r.Next(s)) {
    ++line;
    if (!IsBlankLine(s)) last = line;
  }
  return last;
}

}  // namespace

LineCheck CheckAutoLines(std::string_view text, int32_t line, int32_t col) {
  const int32_t last = LastSimulation(text);
  LineReader r{text};
  std::string_view s;
  LineCheck first{};
  for (int32_t n = 1; n <= last && r.Next(s); ++n) {
    Fault f = CheckLine(s, n);
    if (f.Col == 0) continue;
    const bool afterCursor = n > line || (n == line && f.Col > col);
    if (afterCursor) return {true, n, f.Col, std::move(f.Why)};
    if (!first.Fault) first = {true, n, f.Col, std::move(f.Why)};
  }
  if (first.Fault) return first;
  if (last == 1) return {false, 0, 0, "Line 1 follows the Auto File format"};
  return {false, 0, 0, "All " + std::to_string(last) + " lines follow the Auto File format"};
}
