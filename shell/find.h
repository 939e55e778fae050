// Find in both programs: the question for the text on the message row, and
// the search from the cursor.
#pragma once

// Ctrl-Q Ctrl-F: asks "Find: " on the message row, the legend kept, and
// searches for what was typed (Enter on an empty entry: the previous text);
// Esc changes nothing. Found, the editor resumes on the match; not found,
// the row says so until a key, which is consumed.
void FindAsking();

// Ctrl-L: searches for the previous text without asking, or asks as
// FindAsking does when nothing was searched for yet.
void FindAgain();
