// Parametrised strings: those of the plain form are formatted straight into
// text, the others evaluated by terminfo once per distinct argument and kept.
#include <cstring>

#include "platform/present/parts.h"
#include "platform/terminal/terminfo.h"

using PresentParts::Length;

namespace {

// A parametrised capability evaluated by terminfo for (a, b). The same
// colours come back on every flush and evaluating one costs far more than
// looking it up, so results are kept.
const char* Evaluated(PresentState& st, const char* cap, int a, int b, size_t& len) {
  const size_t h = (reinterpret_cast<uintptr_t>(cap) >> 2) * 31 + static_cast<size_t>(a) * 263 +
                   static_cast<size_t>(b);
  ParamString& e = st.Params[h % ParamSlots];
  if (e.Cap == cap && e.A == a && e.B == b) {
    len = e.Len;
    return e.Text;
  }
  const char* s = TerminfoParam(cap, a, b);
  len = Length(s);
  if (s == nullptr || len >= sizeof e.Text) return s;
  e = ParamString{
      cap, static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<uint8_t>(len), {}};
  std::memcpy(e.Text, s, len + 1);
  return e.Text;
}

// Writes v in decimal as %d would; returns the end.
char* PutNumber(char* p, int v) {
  unsigned u = static_cast<unsigned>(v);
  if (v < 0) {
    *p++ = '-';
    u = 0u - u;
  }
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (n > 0) *p++ = digits[--n];
  return p;
}

}  // namespace

ParamForm PresentParamForm(const char* cap) {
  ParamForm f{};
  f.Cap = cap;
  if (cap == nullptr) return f;
  int part = 0;
  for (const char* p = cap; *p != 0; p++) {
    char ch = *p;
    if (ch == '%') {
      p++;
      if (*p == 'i' && f.Numbers == 0 && !f.CountFromOne) {
        f.CountFromOne = true;
        continue;
      }
      if (*p == 'p' && (p[1] == '1' || p[1] == '2') && p[2] == '%' && p[3] == 'd' &&
          f.Numbers < 2) {
        f.Arg[f.Numbers++] = static_cast<uint8_t>(p[1] - '1');
        part++;
        p += 3;
        continue;
      }
      if (*p != '%') return f;  // anything else is for terminfo to evaluate
    }
    if (f.TextLen[part] == ParamFormText) return f;
    f.Text[part][f.TextLen[part]++] = ch;
  }
  f.Plain = true;
  return f;
}

const char* PresentParam(PresentState& st, const ParamForm& form, int a, int b, size_t& len) {
  if (form.Cap == nullptr) {
    len = 0;
    return nullptr;
  }
  if (!form.Plain) return Evaluated(st, form.Cap, a, b, len);
  // Whole text slots are copied, each over the end of the one before.
  char* p = st.Scratch;
  std::memcpy(p, form.Text[0], ParamFormText);
  p += form.TextLen[0];
  for (int i = 0; i < form.Numbers; i++) {
    p = PutNumber(p, (form.Arg[i] == 0 ? a : b) + (form.CountFromOne ? 1 : 0));
    std::memcpy(p, form.Text[i + 1], ParamFormText);
    p += form.TextLen[i + 1];
  }
  *p = 0;
  len = static_cast<size_t>(p - st.Scratch);
  return st.Scratch;
}
