// Ctrl-K W: the shown block handed to the terminal's clipboard, which the
// platform sends with the terminal description's own string for it.
#include "shell/clipboard.h"

#include "memo/block.h"
#include "platform/screen/cp437.h"
#include "platform/keyboard/keyboard.h"
#include "shell/session.h"

namespace {

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | u >> 6);
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | u >> 12);
    out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace

std::string ClipboardText(std::string_view block) {
  std::string out;
  out.reserve(block.size());
  for (size_t i = 0; i < block.size(); ++i) {
    if (block[i] == '\r' && i + 1 < block.size() && block[i + 1] == '\n') {
      out += '\n';
      ++i;
      continue;
    }
    AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(block[i])));
  }
  return out;
}

void SendBlockToClipboard() {
  const std::string_view block = MemoBlockText(Shell.Edit);
  if (block.empty()) return;
  const bool sent = SendToClipboard(ClipboardText(block));
  ShowBarMessage(sent ? "Block sent to the clipboard" : "This terminal gives no clipboard");
  ReadKeyWord();
  DrawKeyBar();
}
