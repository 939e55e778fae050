// Ctrl-K W in both programs: the block to the terminal's clipboard.
#pragma once

#include <string>
#include <string_view>

// The block's text as other programs read it: UTF-8, each CR LF a line feed,
// every other byte its PC character.
std::string ClipboardText(std::string_view block);

// Sends the shown block to the terminal's clipboard and says on row 1, until
// a key, that it did or that the terminal has no clipboard; with no block
// shown it does nothing.
void SendBlockToClipboard();
