// Go to line: the typed place read, then the cursor put there.
#include "shell/go_to_line.h"

#include <limits>
#include <string>

#include "memo/goto.h"
#include "shell/entry.h"
#include "shell/session.h"

namespace {

constexpr std::string_view Prompt = "Go to line: ", NotALine = "Not a line number";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads a number of one or more digits at text[at], moving at past it; false
// when none is there or it is 0.
bool ReadNumber(std::string_view text, size_t& at, int32_t& value) {
  constexpr int32_t Largest = std::numeric_limits<int32_t>::max();
  const size_t from = at;
  int64_t v = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    v = v * 10 + (text[at] - '0');
    if (v > Largest) v = Largest;
  }
  value = static_cast<int32_t>(v);
  return at > from && v > 0;
}

}  // namespace

bool ReadLinePlace(std::string_view entry, int32_t& line, int32_t& col) {
  const size_t first = entry.find_first_not_of(' ');
  if (first == entry.npos) return false;
  entry = entry.substr(first, entry.find_last_not_of(' ') - first + 1);
  size_t at = 0;
  int32_t l = 0, c = 1;
  if (!ReadNumber(entry, at, l)) return false;
  if (at < entry.size() && entry[at] == ':') {
    ++at;
    if (!ReadNumber(entry, at, c)) return false;
  }
  if (at != entry.size()) return false;
  line = l;
  col = c;
  return true;
}

void GoToLineAsking() {
  std::string entry;
  if (!AskEntry(Prompt, entry)) return;
  int32_t line = 0, col = 0;
  if (ReadLinePlace(entry, line, col)) {
    MemoGoTo(Shell.Edit, line, col);
  } else {
    ShowUntilKey(NotALine);
  }
}
