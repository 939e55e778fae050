// Ctrl-K W: the shown block handed to the terminal's clipboard, which the
// platform sends with the terminal description's own string for it.
#include "shell/clipboard.h"

#include "memo/block.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/cp437.h"
#include "shell/session.h"

std::string ClipboardText(std::string_view block) {
  std::string out;
  out.reserve(block.size());
  for (size_t i = 0; i < block.size(); ++i) {
    if (block[i] == '\r' && i + 1 < block.size() && block[i + 1] == '\n') {
      out += '\n';
      ++i;
      continue;
    }
    char bytes[4];
    out.append(bytes, EncodeUtf8(Cp437ToUnicode(static_cast<uint8_t>(block[i])), bytes));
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
