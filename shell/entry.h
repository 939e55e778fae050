// The message row's questions that take a typed answer, and its messages
// that stand until a key.
#pragma once

#include <string>
#include <string_view>

// Asks prompt on the message row, the legend kept, and reads the answer
// into entry until Enter (true) or Esc (false), a visible cursor at its
// end. Typed characters come as the PC characters the editor types; the
// entry takes what fits before the legend, one blank column left.
bool AskEntry(std::string_view prompt, std::string& entry);

// Shows text on the message row in the message colours: after the legend
// is drawn when it fits before it, else on the row to itself.
void ShowMessage(std::string_view text);

// ShowMessage until a key, which does nothing else; the legend is drawn
// again after it.
void ShowUntilKey(std::string_view text);
