// The text for an emergency copy, read from the buffer and the running
// call's current line without storing it.
#include "memo/rescue.h"

#include <sys/types.h>

#include "disk/fileio.h"
#include "memo/edit.h"
#include "memo/textstore.h"

namespace {

const EditSession* SessionOf(const MemoState& s) {
  const EditSession* e = MemoActiveSession();
  return e != nullptr && e->State == &s ? e : nullptr;
}

bool SameAsStored(const EditSession& e) {
  return e.LineBuf.View().substr(0, TrimmedLength(e)) == e.SavedLine.View();
}

bool WriteAll(int fd, const uint8_t* bytes, size_t n) {
  return n == 0 || FileWrite(fd, bytes, n) == static_cast<ssize_t>(n);
}

}  // namespace

bool MemoTextModified(const MemoState& state) {
  const EditSession* e = SessionOf(state);
  if (e == nullptr) return state.Modified;
  return e->TextChanged || !SameAsStored(*e);
}

bool MemoWriteText(const MemoState& s, int fd) {
  const EditSession* e = SessionOf(s);
  if (e == nullptr || SameAsStored(*e)) return WriteAll(fd, s.Buffer, s.EofPos);
  // The stored bytes SavedLine was taken from give way to the edited line:
  //   [1 .. CurPos-1] [LineBuf] [CurPos+old .. EofPos]
  const uint16_t lineLen = static_cast<uint16_t>(NextLineEnd(s, s.CurPos) - s.CurPos);
  const uint16_t old = lineLen < e->SavedLine.Len() ? lineLen : e->SavedLine.Len();
  const uint16_t after = static_cast<uint16_t>(s.CurPos + old);
  return WriteAll(fd, s.Buffer, s.CurPos - 1u) &&
         WriteAll(fd, e->LineBuf.S + 1, TrimmedLength(*e)) &&
         WriteAll(fd, &BufAt(s, after), static_cast<size_t>(s.EofPos - after + 1));
}
