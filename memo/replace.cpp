// Find and replace. The pass runs from the index it started at to the end
// and round from the top to that index, which moves with the replacements
// made before it:
//
//   first part:  [top ............ Start) [Start ...... end]   searched second, first
//   after the round the search ends at Start
#include "memo/replace.h"

#include <algorithm>

#include "memo/block.h"
#include "memo/edit.h"
#include "memo/find.h"
#include "memo/marks.h"
#include "memo/sweep.h"
#include "memo/textstore.h"
#include "memo/undo.h"
#include "platform/screen/screen.h"

namespace {

// The user's block, kept while the block's look shows the match.
struct KeptBlock {
  uint16_t Begin, End;
  bool Hidden;
};

// A session over the stored text between calls: no line fetched, so the
// text store's edits and the undo record see the buffer as it is.
EditSession SessionOn(MemoState& s) {
  EditSession e{};
  e.State = &s;
  return e;
}

// The next match of the pass.
uint32_t FindNext(const MemoState& s, ReplacePass& p, const MemoPattern& find) {
  if (!p.Round) {
    const uint32_t q = MemoFindBetween(s, find, p.Next, s.EofPos - 1u);
    if (q != MemoNoMatch) return q;
    p.Round = true;
    p.Next = 0;
  }
  return MemoFindBetween(s, find, p.Next, p.Start);
}

// The window drawn, with the screen's cursor on the text's.
void ShowText(MemoState& s) {
  MemoWindowChanged(s);
  SetCursorPos(static_cast<uint8_t>(s.WinLeft + (s.CurCol - 1) - s.ColOffset),
               static_cast<uint8_t>(s.WinTop + (s.CurLine - s.TopLine)));
}

// The window over the match, in the block's look, with the cursor on it.
void ShowAsked(MemoState& s, uint32_t q, size_t n) {
  MemoShowMatch(s, q, n);
  s.BlockBegin = static_cast<uint16_t>(q + 1);
  s.BlockEnd = static_cast<uint16_t>(q + 1 + n);
  s.BlockHidden = false;
  ShowText(s);
}

// Replaces the match at index q, n bytes, as part of the open undo step;
// false, with the refusal reported, when it does not fit.
bool ReplaceAt(EditSession& e, ReplacePass& p, uint32_t q, size_t n, std::string_view with) {
  MemoState& s = *e.State;
  const uint16_t pos = static_cast<uint16_t>(q + 1), m = static_cast<uint16_t>(with.size());
  if (AlreadyReplaced(s.Buffer + q, n, with)) {
    p.Next = q + m;
    ++p.Result.Count;
    return true;
  }
  const uint16_t start = StartOfLineAt(s, pos), end = NextLineEnd(s, pos);
  const int breaks = BreaksFor(end - start - static_cast<int>(n) + m);
  if (breaks > 0 && s.LineCount + e.ParkedLines + breaks > s.MaxLines) {
    ReportError(e, ErrLineLimitReached);
    p.Result.Error = ErrLineLimitReached;
    return false;
  }
  if (!RoomFor(e, m - static_cast<int32_t>(n) + 2 * breaks)) {
    p.Result.Error = ErrBufferFull;
    return false;
  }
  EditText(e, pos, static_cast<uint16_t>(n), reinterpret_cast<const uint8_t*>(with.data()), m);
  if (breaks > 0) BreakLongLines(e, start, static_cast<uint16_t>(end - n + m));
  // The breaks before the replacement's end move it on by their line ends.
  const uint32_t offset = q - (start - 1u) + m;
  const uint32_t after = q + m + 2u * std::min<uint32_t>(breaks, offset / MemoMaxLineLen);
  const int32_t grown = static_cast<int32_t>(after) - static_cast<int32_t>(q + n);
  if (p.Round) p.Start = static_cast<uint32_t>(std::max<int64_t>(after, int64_t{p.Start} + grown));
  p.Next = after;
  ++p.Result.Count;
  return true;
}

// The cursor on index q, the window over it: where the undo record puts
// the cursor back to, and where the replace leaves it.
void PutCursor(MemoState& s, uint32_t q) {
  MemoShowMatch(s, std::min(q, s.EofPos - 1u), 0);
}

}  // namespace

bool ReplaceAnswerOf(uint8_t key, ReplaceAnswer& answer) {
  switch (key == 27 ? key : PcUpCase(key)) {
    case 'Y':
      answer = ReplaceAnswer::Yes;
      return true;
    case 'N':
      answer = ReplaceAnswer::No;
      return true;
    case 'A':
      answer = ReplaceAnswer::All;
      return true;
    case 27:
      answer = ReplaceAnswer::Stop;
      return true;
    default:
      return false;
  }
}

ReplaceResult MemoReplace(MemoState& s, std::string_view find, std::string_view with,
                          MemoReplaceAsk ask) {
  ReplacePass p{};
  if (find.empty() || find.find_first_of("\r\n") != find.npos ||
      with.find_first_of("\r\n\x1A") != with.npos) {
    return p.Result;
  }
  const uint32_t lineEnd = NextLineEnd(s, s.CurPos) - 1u;
  p.Start = p.Next = std::min<uint32_t>(s.CurPos - 1u + s.CurCol - 1u, lineEnd);
  KeptBlock kept{s.BlockBegin, s.BlockEnd, s.BlockHidden};
  const MemoPattern pattern = MemoPatternOf(find);
  bool all = false;
  for (uint32_t q; p.Result.Error == 0 && (q = FindNext(s, p, pattern)) != MemoNoMatch;) {
    ++p.Result.Found;
    if (!all) {
      ShowAsked(s, q, find.size());
      const ReplaceAnswer a = ask(s);
      s.BlockBegin = kept.Begin;
      s.BlockEnd = kept.End;
      s.BlockHidden = kept.Hidden;
      if (a == ReplaceAnswer::Stop) break;
      if (a == ReplaceAnswer::No) {
        p.Next = q + static_cast<uint32_t>(find.size());
        continue;
      }
      all = a == ReplaceAnswer::All;
    }
    EditSession e = SessionOn(s);
    const UndoStep step(e);
    PutCursor(s, q);
    uint32_t last = q;
    for (;;) {
      if (all && SweepMatches(e, p, q, pattern, with, last)) {
        q = FindNext(s, p, pattern);
      } else {
        if (!ReplaceAt(e, p, q, find.size(), with)) break;
        last = q;
        if (!all) break;
        q = FindNext(s, p, pattern);
      }
      if (q == MemoNoMatch) break;
      ++p.Result.Found;
    }
    PutCursor(s, last);
    kept = {s.BlockBegin, s.BlockEnd, s.BlockHidden};
    if (all) break;
  }
  s.BlockBegin = kept.Begin;
  s.BlockEnd = kept.End;
  s.BlockHidden = kept.Hidden;
  if (p.Result.Found != 0) ShowText(s);
  return p.Result;
}
