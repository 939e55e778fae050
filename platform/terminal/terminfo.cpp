// Every call into the terminfo library: loading a description, reading its
// capabilities and evaluating parametrised strings.
#include "platform/terminal/terminfo.h"

#include <term.h>

#include <cstring>
#include <iterator>

namespace {

// Where a terminal string asks for padding ($<5>), the copy without it, made
// once per string.
struct UnpaddedStrings {
  const char* From[64];
  const char* To[64];
  size_t Count;
  char Pool[4096];
  size_t Used;
};
UnpaddedStrings Unpadded;

bool PaddingAt(const char* s, size_t& length) {
  if (s[0] != '$' || s[1] != '<') return false;
  size_t i = 2;
  while ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == '*' || s[i] == '/') i++;
  if (s[i] != '>' || i == 2) return false;
  length = i + 1;
  return true;
}

const char* WithoutPadding(const char* s) {
  if (std::strstr(s, "$<") == nullptr) return s;
  for (size_t i = 0; i < Unpadded.Count; i++) {
    if (Unpadded.From[i] == s) return Unpadded.To[i];
  }
  const size_t n = std::strlen(s);
  if (Unpadded.Count == std::size(Unpadded.From) || Unpadded.Used + n + 1 > sizeof Unpadded.Pool) {
    return s;
  }
  char* to = Unpadded.Pool + Unpadded.Used;
  size_t k = 0;
  for (size_t i = 0; i < n;) {
    size_t skip = 0;
    if (PaddingAt(s + i, skip)) {
      i += skip;
    } else {
      to[k++] = s[i++];
    }
  }
  to[k++] = 0;
  Unpadded.Used += k;
  Unpadded.From[Unpadded.Count] = s;
  Unpadded.To[Unpadded.Count++] = to;
  return to;
}

}  // namespace

bool TerminfoLoad(const char* name, int fd) {
  int err = 0;
  return setupterm(name, fd, &err) == 0;
}

// The copies go with the strings: a later description may reuse their
// addresses.
void TerminfoUnload() {
  Unpadded.Count = Unpadded.Used = 0;
  del_curterm(cur_term);
}

const char* TerminfoString(const char* name) {
  const char* s = tigetstr(name);
  return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

const char* TerminfoUnpadded(const char* name) {
  const char* s = TerminfoString(name);
  return s == nullptr ? nullptr : WithoutPadding(s);
}

int TerminfoNumber(const char* name) {
  return tigetnum(name);
}

bool TerminfoFlag(const char* name) {
  return tigetflag(name) > 0;
}

const char* TerminfoParam(const char* cap, int a, int b) {
  return tiparm(cap, a, b);
}

const char* TerminfoParamText(const char* cap, const char* a, const char* b) {
  return tiparm(cap, a, b);
}
