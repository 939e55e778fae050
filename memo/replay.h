// Undo and redo, the verbs that play the undo record back.
#pragma once

#include "memo/textstore.h"

// CmdUndo: the text as it was before the last change comes back byte for
// byte, the cursor where that change was made and the window showing it;
// the next undo takes back the change before. CmdRedo makes the last change
// undone again, the cursor where it ended. With nothing left either does
// nothing.
void UndoChange(EditSession& e);
void RedoChange(EditSession& e);
