// RunProgram: the terminal taken and given back around a program's run.
#include "shell/program.h"

#include "memo/state.h"
#include "platform/terminal.h"

int RunProgram(const ShellProfile& profile) {
  if (!TerminalStart()) return ExitFailure;
  MemoStartup();
  const int code = RunShell(profile);
  TerminalStop();
  return code;
}
