// resultview: the results viewer. The command line is ignored.
#include "memo/state.h"
#include "platform/terminal.h"
#include "resultview/resultview.h"

int main() {
  if (!TerminalStart()) return 1;
  MemoStartup();
  const int code = RunResultView();
  TerminalStop();
  return code;
}
