// The terminal's clipboard: text sent in the terminal description's own
// string for it (Ms; an OSC 52 on xterm and tmux), base64-encoded, as the
// string's second parameter, to the selection "c".
#include <string>

#include "platform/terminal/parts.h"
#include "platform/terminal/terminfo.h"

namespace TerminalParts {

namespace {

std::string Base64(std::string_view text) {
  static constexpr char digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((text.size() + 2) / 3 * 4);
  for (size_t i = 0; i < text.size(); i += 3) {
    const size_t n = std::min<size_t>(3, text.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 3; ++k) {
      v = v << 8 | (k < n ? static_cast<uint8_t>(text[i + k]) : 0u);
    }
    for (size_t k = 0; k < 4; ++k) {
      out += k <= n ? digits[v >> (18 - 6 * k) & 63] : '=';
    }
  }
  return out;
}

}  // namespace

bool Clipboard(std::string_view text) {
  const char* ms = TerminfoString("Ms");
  if (ms == nullptr || !Term.Active) return false;
  const std::string data = Base64(text);
  // The screen first: its flush evaluates strings of its own, which would
  // take the place of this one.
  Flush();
  const char* sequence = TerminfoParamText(ms, "c", data.c_str());
  if (sequence == nullptr) return false;
  if (!Term.HungUp) Send(sequence);
  return true;
}

}  // namespace TerminalParts
