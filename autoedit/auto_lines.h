// The check of the Auto File's lines against the format its help states.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the check found: the first line at fault from a place in the text,
// or that there is none.
struct LineCheck {
  bool Fault;       // a line breaks the format
  int32_t Line;     // the line at fault, from 1
  int32_t Col;      // its first character at fault, or the column after its end
  std::string Why;  // the message row's words: what is wrong, or that all is well
};

// Checks the text's lines (CR LF line ends) from the character after line,
// col to the end, then round from the top to it, in one pass, and reports
// the first line at fault, each line by its first fault. Blank lines after
// the last simulation are no fault; the first line always counts. With no
// fault anywhere: "All N lines follow the Auto File format", N the lines
// up to the last simulation.
LineCheck CheckAutoLines(std::string_view text, int32_t line, int32_t col);
