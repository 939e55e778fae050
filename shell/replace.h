// Find and replace in autoedit: the two questions, the question at each
// match, and the count at the end.
#pragma once

// Ctrl-Q Ctrl-A: asks "Find: " (Enter alone: the text searched for last)
// and "Replace with: " (Enter alone: nothing), Esc at either changing
// nothing; then the engine's replace, each match asked with "Replace? (Y)es
// (N)o (A)ll Esc", and "N replaced" until a key. Ctrl-L then finds the text
// again.
void ReplaceAsking();
