// A whole paste, typed in as one command.
#pragma once

#include "memo/textstore.h"

// Reads the text MemoReadPaste gives to its end and types it in at the
// cursor as one command (CmdPaste), as typing in insert mode does whatever
// the mode, with these differences: no automatic indentation is added; CR,
// LF and CR LF each end a line; a tab is blanks to the next tab stop; other
// control bytes and 127 are dropped; a line that has reached MemoMaxLineLen
// is broken at the cursor first, so no character is dropped while there is
// room. With word wrap on, a line that passes the margin wraps as typing
// wraps it. Nothing is drawn and no message shows during the paste: once the
// text runs out of room (error 1 or 3) what fitted stays and the rest is
// read and dropped; after the paste the window is drawn and the first
// refusal (a room one first) reported once. Read-only, the text is read and
// dropped and nothing changes.
void PasteText(EditSession& e);
