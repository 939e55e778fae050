// Notes shown once at start, over the drawn editor, each until a key.
#pragma once

#include <string_view>

// Queues a note for the message row; at most two are kept, shown in the
// order given. The first one queued wraps the memo status hook, so the
// memo hooks must be set first.
void AddStartNote(std::string_view text);

// Drops the queued notes, for a fresh start.
void ClearStartNotes();
