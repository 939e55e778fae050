// autoedit: the Auto File editor. The command line knows --help and
// --version and ignores anything else.
#include "autoedit/autoedit.h"
#include "shell/program.h"

namespace {

constexpr ProgramAbout About{
    .Name = "autoedit",
    .Usage =
        "Usage: autoedit [--help | --version]\n"
        "Edits Input.dat, the Vardex simulator's Auto File, in the current directory\n"
        "in a full-screen editor on the terminal. Other arguments are ignored.\n"
        "\n"
        "Keys:\n"
        "  F1          help on the keys and the line format\n"
        "  F2          save; the previous file stays as Input.BAK\n"
        "  Ctrl-F2     save and leave\n"
        "  Esc         leave; asks first when there are unsaved changes\n"
        "  arrows, PgUp, PgDn, Home, End, Ctrl-PgUp, Ctrl-PgDn   move\n"
        "  Ctrl-Q Ctrl-F   find a text; Ctrl-L finds it again\n"
        "  Ctrl-Q Ctrl-I   go to a line (and column: 12:5)\n"
        "  Ctrl-Q Ctrl-N   go to the next line that breaks the Auto File's format\n"
        "  Ctrl-K B, Ctrl-K K   mark the block's start and end; Ctrl-K L the line\n"
        "  Ctrl-K W    send the block to the terminal's clipboard\n"
        "  Ctrl-K C, Ctrl-K V, Ctrl-K Y   copy, move or delete the block here\n"
        "  Ctrl-Q Ctrl-A   find and replace, asking at each match\n"
        "\n"
        "Exit status: 0 when the user left; 1 when Input.dat could not be loaded,\n"
        "after leaving with a failed save not made good, without memory for the\n"
        "help window, or when the terminal could not be used.\n"
        "\n"
        "See autoedit(1) for every key, the files and the signals.\n",
};

}  // namespace

// Passes the profile itself and does not go through RunAutoEdit, so a step added to that function
// would not run from here.
int main(int argc, char** argv) {
  return RunProgram(AutoEditProfile, About, argc, argv);
}
