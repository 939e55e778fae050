// Texts to and from disk files: the disk layer reads and writes the bytes;
// here a loaded file becomes a text (its end marked, its line ends made
// CR LF where it has none) and a saved one is unmodified.
#include <algorithm>
#include <cstring>

#include "memo/files.h"
#include "memo/undo.h"

namespace {

// The LF bytes among the text's n bytes, and whether one ends a CR LF pair.
struct LineFeeds {
  uint32_t Count;
  bool Paired;
};
LineFeeds FindLineFeeds(const uint8_t* text, uint32_t n) {
  LineFeeds found{0, false};
  const uint8_t* end = text + n;
  for (const uint8_t* p = text; p < end; ++p) {
    p = static_cast<const uint8_t*>(memchr(p, LF, static_cast<size_t>(end - p)));
    if (p == nullptr) break;
    ++found.Count;
    if (p > text && p[-1] == CR) found.Paired = true;
  }
  return found;
}

// Puts a CR before each of the lineFeeds LF bytes of the text's n bytes, in
// place, keeping the first limit bytes of the result; gives its length.
// Bytes move from the back, each by the number of LFs before it, so none
// is overwritten before it has moved; the part before the first LF stays.
//
//   from:  a b LF c LF d          to:  a b CR LF c CR LF d
uint32_t AddCarriageReturns(uint8_t* text, uint32_t n, uint32_t lineFeeds, uint32_t limit) {
  uint32_t to = n + lineFeeds;
  for (uint32_t from = n; to > from;) {
    const uint8_t c = text[--from];
    if (--to < limit) text[to] = c;
    if (c == LF && --to < limit) text[to] = CR;
  }
  return std::min(n + lineFeeds, limit);
}

// The text's length among the count bytes read: they end at the first 26.
uint32_t TextLength(const uint8_t* buffer, uint32_t count) {
  const void* mark = memchr(buffer, EndOfText, count);
  return mark == nullptr ? count
                         : static_cast<uint32_t>(static_cast<const uint8_t*>(mark) - buffer);
}

// Fits the count bytes read, a text of n bytes and what follows it, to the
// buffer's limit: the text with its line ends made CR LF where it has none,
// then a 26. False when the text no longer fits and may not be cut.
bool FitText(uint8_t* buffer, uint32_t n, uint32_t count, uint32_t limit, bool& cut) {
  const LineFeeds lf = FindLineFeeds(buffer, n);
  if (lf.Count == 0 || lf.Paired) {
    // Past the limit only a file's own 26 was read, and it ends the text.
    if (count <= limit) buffer[count] = EndOfText;
    return true;
  }
  if (n + lf.Count > limit) {
    if (!MemoLoadPartial) {
      buffer[0] = EndOfText;
      return false;
    }
    cut = true;
  }
  buffer[AddCarriageReturns(buffer, n, lf.Count, limit)] = EndOfText;
  return true;
}

}  // namespace

uint8_t MemoLoadFile(uint8_t* buffer, uint16_t bufSize, std::string_view fileName,
                     int32_t& fileSize) {
  fileSize = 0;
  if (bufSize == 0) return LoadTooLarge;
  buffer[0] = EndOfText;
  const int32_t limit = static_cast<int32_t>(bufSize) - 3;
  if (limit < 0) return LoadTooLarge;
  // A save writes the text and its 26, so a file fits when its first 26
  // comes within one byte past the limit: that byte is read too.
  DiskRead got{};
  const uint8_t read = ReadDiskFile(fileName, buffer, limit + 1, IfLarger::ReadStart, got);
  fileSize = got.FileSize;
  if (read == LoadReadError) buffer[std::min(got.Count, static_cast<uint32_t>(limit))] = EndOfText;
  if (read != LoadOk && read != CloseError) return read;
  uint32_t count = got.Count, n = TextLength(buffer, count);
  bool cut = false;
  if (n > static_cast<uint32_t>(limit)) {  // no 26 among them: the file is too large
    if (!MemoLoadPartial) {
      buffer[0] = EndOfText;
      return LoadTooLarge;
    }
    cut = true;
    count = n = static_cast<uint32_t>(limit);
  }
  MemoFileOnDisk.TailHidden = n < count && static_cast<int32_t>(n) + 1 < fileSize;
  const bool fits = FitText(buffer, n, count, static_cast<uint32_t>(limit), cut);
  if (read == CloseError) return CloseError;
  if (!fits) return LoadTooLarge;
  return cut ? LoadCutToFit : LoadOk;
}

uint8_t MemoSaveFile(MemoState& state, std::string_view fileName, bool makeBackup) {
  const uint8_t result = SaveDiskFile(fileName, state.Buffer, state.EofPos, makeBackup);
  if (result == SaveOk) state.Modified = false;
  if (result == SaveOk) MemoUndoSaved(state);
  return result;
}
