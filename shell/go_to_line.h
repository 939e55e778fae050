// Go to line in both programs: the question on the message row and the
// move, which the engine makes between two MemoEdit calls.
#pragma once

#include <cstdint>
#include <string_view>

// A line and column as typed: digits, optionally ':' and more digits, blanks
// around allowed. Numbers too large for 32 bits read as the largest; the
// column is 1 when it is left out. False, with nothing set, for anything
// else, 0 for either number included.
bool ReadLinePlace(std::string_view entry, int32_t& line, int32_t& col);

// Ctrl-Q Ctrl-I: asks "Go to line: " and puts the cursor there (a line past
// the last one: on the last); Esc changes nothing. An answer that is no
// line number says "Not a line number" until a key and moves nothing.
void GoToLineAsking();
