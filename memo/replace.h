// Find and replace between MemoEdit calls: one pass over the text from the
// cursor, each match shown and answered, the replacements as undo steps.
#pragma once

#include <cstdint>
#include <string_view>

#include "memo/state.h"

enum class ReplaceAnswer : uint8_t { Yes, No, All, Stop };
// Asked of each match while it is shown: the cursor on its first character,
// the window drawn with the match in the block's look.
using MemoReplaceAsk = ReplaceAnswer (*)(MemoState& state);

// The answer a key gives: Y, N or A in either case, or Esc (27) for Stop;
// false for any other key.
bool ReplaceAnswerOf(uint8_t key, ReplaceAnswer& answer);

struct ReplaceResult {
  uint16_t Found;  // matches shown or replaced
  uint16_t Count;  // matches replaced
  uint16_t Error;  // the refusal (1 or 3) that stopped it, reported through the hook; 0: none
};

// Looks for find (letters in either case, as MemoFind) from the cursor to
// the end of the text, then from the top back to the cursor, once round.
// Yes replaces the match with `with` as typed and goes on; No leaves it; All
// replaces it and every later match without asking; Stop ends the pass. Each
// Yes is one undo step, an All with the matches after it one. A replacement
// that does not fit in the buffer or under the line limit stops the pass
// with the error reported, what was replaced before kept; a line it makes
// longer than MemoMaxLineLen is broken after every MemoMaxLineLen
// characters. The block's marks follow the text; the cursor ends on the last
// match shown or replaced. A find text that is empty or holds a CR or LF,
// or a replacement holding a CR, an LF or a 26, replaces nothing.
ReplaceResult MemoReplace(MemoState& state, std::string_view find, std::string_view with,
                          MemoReplaceAsk ask);
