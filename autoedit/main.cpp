// autoedit: the Auto File editor. The command line is ignored.
#include "autoedit/autoedit.h"
#include "memo/state.h"
#include "platform/terminal.h"

int main() {
  if (!TerminalStart()) return 1;
  MemoStartup();
  const int code = RunAutoEdit();
  TerminalStop();
  return code;
}
