// RunProgram: the command line, then the terminal taken and given back
// around a program's run.
#include "shell/program.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "memo/state.h"
#include "platform/terminal/terminal.h"

namespace {

enum class Asked : uint8_t { Run, Help, Version };

Asked ReadCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return Asked::Help;
    if (std::strcmp(argv[i], "--version") == 0) return Asked::Version;
  }
  return Asked::Run;
}

// Writes text to standard output; ExitFailure when that failed.
int Print(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return std::fflush(stdout) == 0 && written ? ExitOk : ExitFailure;
}

}  // namespace

int RunProgram(const ShellProfile& profile, const ProgramAbout& about, int argc, char** argv) {
  switch (ReadCommandLine(argc, argv)) {
    case Asked::Help:
      return Print(about.Usage);
    case Asked::Version:
      return Print(std::string(about.Name) + " " PROGRAM_VERSION "\n");
    case Asked::Run:
      break;
  }
  // Said before the screen covers it, so that a user who named a file knows
  // it is not the one on the screen.
  if (argc > 1) {
    std::fprintf(
        stderr,
        "%.*s: the command line is ignored; the file is always %.*s in the current directory\n",
        static_cast<int>(about.Name.size()), about.Name.data(),
        static_cast<int>(profile.DataFileName.size()), profile.DataFileName.data());
  }
  if (!TerminalStart()) return ExitFailure;
  MemoStartup();
  const int code = RunShell(profile);
  TerminalStop();
  return code;
}
