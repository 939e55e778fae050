// Notes shown over the drawn editor, each until a key: those at start, and
// what a command between two edits has to say about where it left the
// cursor.
#pragma once

#include <string_view>

// Queues a note for the message row, shown after the next status line is
// drawn; at most two are kept, shown in the order given. The cursor waits
// after the note, or in the text when inText is set. The first one queued
// wraps the memo status hook, so the memo hooks must be set first.
void AddNote(std::string_view text, bool inText = false);

// Drops the queued notes, for a fresh start.
void ClearNotes();
