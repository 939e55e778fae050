// The Auto File editor: edits "Input.dat", saves it with a backup, asks
// before throwing changes away.
#pragma once

#include <string_view>

// The whole program after the terminal and the memo start-up; returns the
// exit code: 0 after a normal end, 1 after a failed load, after quitting
// with a failed save not made good, or without memory for the help window.
int RunAutoEdit();

// Asks on the message row until Y or N (either case) is typed.
bool AskYesNo(std::string_view question);

// Saves the text with a backup and reports it; false when the save failed
// (the message has then been shown, a key read and the legend redrawn).
bool SaveText();

// Reports a failed save on the message row and waits for a key.
void ShowSaveError(std::string_view text);
