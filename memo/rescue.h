// The text for an emergency copy when the program must end at once: whether
// it has unsaved changes, and its bytes as a save would write them.
#pragma once

#include "memo/state.h"

// Whether the text differs from the one loaded or last saved; while MemoEdit
// runs, the pending edit of the current line counts too.
bool MemoTextModified(const MemoState& state);

// Writes the text and the byte 26 to fd as a save would after storing the
// current line: while MemoEdit runs, its edited line (trailing blanks
// dropped) stands in place of the stored one. Changes neither the buffer nor
// the state and allocates nothing. False when a write failed or fell short.
bool MemoWriteText(const MemoState& state, int fd);
