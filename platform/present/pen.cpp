// Changes of pen: the attribute sequence from one pen to another, joined
// into one where the terminal's strings allow it, composed once and kept.
#include <cstring>

#include "platform/present/parts.h"

namespace PresentParts {

namespace {

// Joins attribute sequences of the form ESC [ params m into one.
struct SgrText {
  char Text[160];
  size_t Len;
  long Open;  // where a joinable ESC [ ... m ends the text, -1 for none
};

bool IsSgr(const char* s, size_t n) {
  if (n < 3 || s[0] != '\x1b' || s[1] != '[' || s[n - 1] != 'm') return false;
  for (size_t i = 2; i + 1 < n; i++) {
    if ((s[i] < '0' || s[i] > '9') && s[i] != ';') return false;
  }
  return true;
}

void AddSgr(SgrText& t, const char* s, size_t n) {
  if (s == nullptr) return;
  if (t.Len + n + 2 > sizeof t.Text) return;
  if (t.Open >= 0 && IsSgr(s, n)) {
    t.Len--;  // the 'm'
    if (t.Len == static_cast<size_t>(t.Open) + 2) t.Text[t.Len++] = '0';
    t.Text[t.Len++] = ';';
    std::memcpy(t.Text + t.Len, s + 2, n - 2);
    t.Len += n - 2;
    return;
  }
  std::memcpy(t.Text + t.Len, s, n);
  t.Len += n;
  // A string ending in ESC [ ... m (sgr0 often does) can take the next one.
  t.Open = -1;
  for (size_t i = n; i >= 2; i--) {
    if (s[i - 2] == '\x1b' && s[i - 1] == '[') {
      if (IsSgr(s + i - 2, n - (i - 2))) t.Open = static_cast<long>(t.Len - (n - (i - 2)));
      break;
    }
  }
}

void AddSgr(SgrText& t, const char* s) {
  AddSgr(t, s, Length(s));
}

void AddSgr(SgrText& t, Text s) {
  AddSgr(t, s.S, s.Len);
}

// The sequence from pen cur (any, when not known) to want; resets tells
// whether it starts with normal attributes.
void ComposePen(PresentState& st, Pen cur, bool known, Pen want, SgrText& t, bool& resets) {
  const PresentCaps& c = st.Caps;
  resets = !known || (cur.Flags & ~want.Flags) != 0 || (want.Fg < 0 && cur.Fg >= 0) ||
           (want.Bg < 0 && cur.Bg >= 0);
  if (resets) {
    AddSgr(t, c.Sgr0);
    cur = Pen{-1, -1, 0};
  }
  const uint8_t add = want.Flags & ~cur.Flags;
  if ((add & PenBold) != 0) AddSgr(t, c.Bold);
  if ((add & PenBlink) != 0) AddSgr(t, c.Blink);
  if ((add & PenReverse) != 0) AddSgr(t, c.Rev);
  if ((add & PenUnderline) != 0) AddSgr(t, c.Smul);
  if (want.Fg >= 0 && want.Fg != cur.Fg) AddSgr(t, Param(st, st.Forms.Setaf, want.Fg));
  if (want.Bg >= 0 && want.Bg != cur.Bg) AddSgr(t, Param(st, st.Forms.Setab, want.Bg));
}

// The kept change from pen `from` (of code fromCode, PenCodeUnknown when
// unknown) to attribute a's, composed on a miss; nullptr when it is too long
// to keep, composed into t then, endsAcs telling whether it turns the
// line-drawing set off.
const PenChange* FindChange(PresentState& st, Pen from, uint32_t fromCode, Attr a, SgrText& t,
                            bool& endsAcs) {
  const uint32_t to = st.PenCodes[a];
  uint32_t h = fromCode ^ to * 0x9E3779B1u;
  h ^= h >> 15;
  PenChange& e = st.PenChanges[h % PenChangeSlots];
  if (e.Used && e.From == fromCode && e.To == to) return &e;
  t.Len = 0;
  t.Open = -1;
  bool resets = false;
  ComposePen(st, from, fromCode != PenCodeUnknown, st.Pens[a], t, resets);
  endsAcs = resets && st.Sgr0EndsAcs;
  if (t.Len > sizeof e.Text) return nullptr;
  e = PenChange{fromCode, to, true, endsAcs, static_cast<uint8_t>(t.Len), {}};
  std::memcpy(e.Text, t.Text, t.Len);
  return &e;
}

void UsePen(PresentState& st, Attr a) {
  st.Current = st.Pens[a];
  st.CurrentCode = st.PenCodes[a];
  st.PenKnown = true;
}

}  // namespace

// The same few changes of pen come back on every flush: each is composed
// once and kept.
void SetPen(PresentState& st, PresentOut& out, Attr a) {
  if (st.PenKnown && st.CurrentCode == st.PenCodes[a]) return;
  SgrText t;
  bool endsAcs = false;
  const uint32_t from = st.PenKnown ? st.CurrentCode : PenCodeUnknown;
  const PenChange* e = FindChange(st, st.Current, from, a, t, endsAcs);
  if (e != nullptr) {
    Append(out, e->Text, e->Len);
    endsAcs = e->EndsAcs;
  } else {
    Append(out, t.Text, t.Len);
  }
  if (endsAcs) st.AcsOn = 0;
  UsePen(st, a);
}

size_t PenChangeBytes(PresentState& st, Pen from, uint32_t fromCode, Attr a, bool& endsAcs) {
  SgrText t;
  const PenChange* e = FindChange(st, from, fromCode, a, t, endsAcs);
  if (e == nullptr) return t.Len;
  endsAcs = e->EndsAcs;
  return e->Len;
}

}  // namespace PresentParts
