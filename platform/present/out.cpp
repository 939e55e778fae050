// The buffer a present writes its bytes to, drained when full; every part
// of the present step appends through here.
#include <cstring>

#include "platform/present/present.h"

void PresentAppend(PresentOut& out, const char* s, size_t n) {
  while (n > 0) {
    if (out.Len == out.Cap) {
      if (out.Drain == nullptr) {
        out.Overflowed = true;
        return;
      }
      out.Drain(out);
    }
    size_t room = out.Cap - out.Len;
    const size_t k = n < room ? n : room;
    std::memcpy(out.Data + out.Len, s, k);
    out.Len += k;
    s += k;
    n -= k;
  }
}

void PresentAppend(PresentOut& out, const char* s) {
  if (s != nullptr) PresentAppend(out, s, std::strlen(s));
}
