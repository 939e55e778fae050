// The results viewer's profile and its help text.
#include "resultview/resultview.h"

#include <iterator>
#include <string_view>

namespace {

constexpr std::string_view HelpText[] = {
    " ",
    " \x18 \x19 \x11- -\x10       Up, Dn, Lt, Rt",
    " PgUp            Page Up    ",
    " PgDn            Page Down  ",
    " Ctrl-PgUp       Top of File",
    " Ctrl-PgDn       Bottom of File",
    " ESC             Quit",
};

}  // namespace

// Read-only, so there is nothing to save, to ask about or to rescue; the
// save keys leave or do nothing.
const ShellProfile ResultViewProfile{
    .DataFileName = "Results.sim",
    .Legend = "F1 Help   ESC Quit",
    .LegendCol = 63,
    .TooLargeText = " is too large for Vardex.",
    .TooLargeHint = "Use a text editor to view it.",
    .HelpLeft = 45,
    .HelpTop = 4,
    .HelpRight = 78,
    .HelpBottom = 13,
    .HelpText = HelpText,
    .HelpLines = std::size(HelpText),
    .ClosingMessage = "Returning to Main Menu . . .",
    .ReadOnly = true,
    .QuitQuestion = "",
    .Save = nullptr,
    .WritesRescue = false,
    .CheckLines = nullptr,
};

int RunResultView() {
  return RunShell(ResultViewProfile);
}
