// Find in both programs: the entry on the message row and the search, which
// the engine does between two MemoEdit calls.
#include "shell/find.h"

#include <string>
#include <string_view>

#include "memo/find.h"
#include "shell/entry.h"
#include "shell/session.h"

namespace {

constexpr std::string_view Prompt = "Find: ", NotFound = "Not found: ";

void Find(const std::string& text) {
  if (!MemoFind(Shell.Edit, text)) ShowUntilKey(std::string(NotFound) + text);
}

}  // namespace

void FindAsking() {
  std::string entry;
  if (!AskEntry(Prompt, entry)) return;
  if (!entry.empty()) Shell.FindText = entry;
  if (!Shell.FindText.empty()) Find(Shell.FindText);
}

void FindAgain() {
  if (Shell.FindText.empty()) {
    FindAsking();
  } else {
    Find(Shell.FindText);
  }
}
