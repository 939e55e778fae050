// resultview: the results viewer. The command line knows --help and
// --version and ignores anything else.
#include "resultview/resultview.h"
#include "shell/program.h"

namespace {

// Pairs the command-line texts with the read-only profile and hands both to RunProgram, which
// either prints a text without touching the terminal or runs the shared shell. Usage is written
// out exactly as it stands, so it must keep its own final newline.
constexpr ProgramAbout About{
    .Name = "resultview",
    .Usage =
        "Usage: resultview [--help | --version]\n"
        "Shows Results.sim, the Vardex simulator's results, from the current\n"
        "directory read-only in a full-screen viewer on the terminal. Other\n"
        "arguments are ignored.\n"
        "\n"
        "Keys:\n"
        "  F1          help on the keys\n"
        "  Esc         leave\n"
        "  arrows, PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn   move\n"
        "  Ctrl-Q Ctrl-F   find a text; Ctrl-L finds it again\n"
        "  Ctrl-Q Ctrl-I   go to a line (and column: 12:5)\n"
        "  Ctrl-K B, Ctrl-K K   mark the block's start and end; Ctrl-K L the line\n"
        "  Ctrl-K W    send the block to the terminal's clipboard\n"
        "\n"
        "Exit status: 0 when the user left; 1 when Results.sim could not be loaded,\n"
        "without memory for the help window, or when the terminal could not be used.\n"
        "\n"
        "See resultview(1) for every key and the signals.\n",
};

}  // namespace

int main(int argc, char** argv) {
  // The arguments are scanned in order up to the first known option: "resultview x --version"
  // prints the version and opens no viewer, while "resultview x" gets a line on standard error and
  // goes on to Results.sim. The result is the exit status, so a usage text that could not be
  // written also ends in failure.
  return RunProgram(ResultViewProfile, About, argc, argv);
}
