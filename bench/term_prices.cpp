// The bound's prices, read once from the terminal's description: each move
// and scroll evaluated for every argument it can take, each change of
// attributes composed from the description's strings when first asked for.
#include "term_prices.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/terminfo.h"

namespace {

constexpr int None = NoSequence;

int Length(const char* name) {
  const char* s = TerminfoUnpadded(name);
  return s == nullptr ? None : static_cast<int>(std::strlen(s));
}

std::string Copy(const char* name) {
  const char* s = TerminfoUnpadded(name);
  return s == nullptr ? "" : s;
}

int ParamLength(const char* name, int a, int b = 0) {
  const char* cap = TerminfoUnpadded(name);
  if (cap == nullptr) return None;
  const char* s = TerminfoParam(cap, a, b);
  return s == nullptr ? None : static_cast<int>(std::strlen(s));
}

// A step sequence repeated n times.
int Times(int length, int n) {
  return length >= None ? None : length * n;
}

int Least(std::initializer_list<int> lengths) {
  return std::min(lengths);
}

void FillMoves(TermPrices& p) {
  const int cr = Length("cr");
  const int cuf1 = Length("cuf1"), cub1 = Length("cub1");
  const int cud1 = Length("cud1"), cuu1 = Length("cuu1");
  for (int r = 0; r < TermRows; ++r) {
    for (int c = 0; c < TermCols; ++c) p.Cup[r][c] = ParamLength("cup", r, c);
  }
  p.Cup[0][0] = std::min(p.Cup[0][0], Length("home"));
  for (int from = 0; from < TermCols; ++from) {
    for (int to = 0; to < TermCols; ++to) {
      const int n = std::abs(to - from);
      const int hpa = ParamLength("hpa", to);
      const int step = to > from ? Least({Times(cuf1, n), ParamLength("cuf", n)})
                                 : Least({Times(cub1, n), ParamLength("cub", n)});
      const int fromCr = to == 0 ? 0 : Least({Times(cuf1, to), ParamLength("cuf", to)});
      p.Col[from][to] = from == to ? 0 : Least({hpa, step, cr + fromCr});
    }
  }
  for (int from = 0; from < TermRows; ++from) {
    for (int to = 0; to < TermRows; ++to) {
      const int n = std::abs(to - from);
      const int step = to > from ? Least({Times(cud1, n), ParamLength("cud", n)})
                                 : Least({Times(cuu1, n), ParamLength("cuu", n)});
      p.Row[from][to] = from == to ? 0 : std::min(ParamLength("vpa", to), step);
    }
  }
}

void FillScrolls(TermPrices& p) {
  for (int n = 1; n <= TermRows; ++n) {
    p.Indn[n] = ParamLength("indn", n);
    p.Rin[n] = ParamLength("rin", n);
    p.Dl[n] = std::min(ParamLength("dl", n), n == 1 ? Length("dl1") : None);
    p.Il[n] = std::min(ParamLength("il", n), n == 1 ? Length("il1") : None);
  }
  for (int top = 0; top < TermRows; ++top) {
    for (int bottom = 0; bottom < TermRows; ++bottom)
      p.Csr[top][bottom] = ParamLength("csr", top, bottom);
  }
  p.Ind = Length("ind");
  p.Ri = Length("ri");
}

// The flag bits of screen_cost.h, in order, with the strings that set and
// end each.
void FillPenStrings(TermPrices& p) {
  const char* const on[6] = {"bold", "smul", "sitm", "blink", "rev", "smxx"};
  const char* const off[6] = {nullptr, "rmul", "ritm", nullptr, nullptr, "rmxx"};
  for (int i = 0; i < 6; ++i) {
    p.On[i] = Copy(on[i]);
    p.Off[i] = off[i] == nullptr ? "" : Copy(off[i]);
  }
  // Standout is reverse video where both are the same string.
  if (!p.On[4].empty() && p.On[4] == Copy("smso")) p.Off[4] = Copy("rmso");
  // The reset alone: what sgr0 may add before it (ESC ( B, the text's
  // character set) is needed only after a line-drawing set.
  p.Sgr0 = Copy("sgr0");
  const size_t reset = p.Sgr0.rfind("\x1b[");
  if (reset != std::string::npos && reset > 0 && p.Sgr0.back() == 'm') p.Sgr0.erase(0, reset);
  p.Op = Copy("op");
  const char* setaf = TerminfoUnpadded("setaf");
  const char* setab = TerminfoUnpadded("setab");
  for (int i = 0; i < 256; ++i) {
    if (setaf != nullptr) p.Setaf[i] = TerminfoParam(setaf, i, 0);
    if (setab != nullptr) p.Setab[i] = TerminfoParam(setab, i, 0);
  }
}

}  // namespace

bool LoadTermPrices(const char* term, TermPrices& prices) {
  if (!TerminfoLoad(term, -1)) return false;
  FillMoves(prices);
  FillScrolls(prices);
  FillPenStrings(prices);
  const bool keeps = std::strcmp(Copy("sc").c_str(),
                                 "\x1b"
                                 "7") == 0 &&
                     std::strcmp(Copy("rc").c_str(),
                                 "\x1b"
                                 "8") == 0;
  prices.Save = keeps ? 2 : None;
  prices.Restore = keeps ? 2 : None;
  prices.Erase = Length("el");
  prices.Clear = Length("clear");
  prices.WrapsAtMargin = TerminfoFlag("am") && TerminfoFlag("xenl");
  prices.Pens.clear();
  for (TermPrices::RecentPen& r : prices.Recent) r.Used = false;
  TerminfoUnload();
  return true;
}

int MoveBytes(const TermPrices& p, int row, int col, int toRow, int toCol) {
  if (col == TermCols) {
    if (p.WrapsAtMargin && toRow == row + 1 && toCol == 0) return 0;
    col = TermCols - 1;
  }
  if (row == toRow && col == toCol) return 0;
  return std::min(p.Cup[toRow][toCol], p.Row[row][toRow] + p.Col[col][toCol]);
}

namespace {

// ESC [ params m, which joins with its neighbours of the same form.
bool IsSgr(const std::string& s, size_t from = 0) {
  if (s.size() < from + 3 || s[from] != '\x1b' || s[from + 1] != '[' || s.back() != 'm')
    return false;
  for (size_t i = from + 2; i + 1 < s.size(); ++i) {
    if ((s[i] < '0' || s[i] > '9') && s[i] != ';') return false;
  }
  return true;
}

// The length of the strings sent one after the other, each ESC [ ... m
// joined into the one before it when that ends in the same form (an empty
// parameter list then needs its 0 written out).
int JoinedLength(const std::vector<const std::string*>& strings) {
  int length = 0;
  bool open = false;       // what was sent so far ends in a joinable sequence
  bool openEmpty = false;  // ... with no parameters
  for (const std::string* s : strings) {
    if (open && IsSgr(*s)) {
      length += static_cast<int>(s->size()) - 2 + (openEmpty ? 1 : 0);
      openEmpty = false;
      continue;
    }
    length += static_cast<int>(s->size());
    const size_t at = s->rfind("\x1b[");
    open = at != std::string::npos && IsSgr(*s, at);
    openEmpty = open && s->size() == at + 3;
  }
  return length;
}

uint64_t LookKey(const TermCell& c) {
  return (c.Fg & 0x3FFFFFFu) | uint64_t{c.Bg & 0x3FFFFFFu} << 26 | uint64_t{c.Flags} << 52;
}

// The string for a packed colour: indexed from the description, direct
// colour in its ECMA-48 form.
std::string ColourString(const TermPrices& p, uint32_t colour, bool background) {
  if ((colour >> 24) == 1) return background ? p.Setab[colour & 0xFF] : p.Setaf[colour & 0xFF];
  return std::string(background ? "\x1b[48;2;" : "\x1b[38;2;") +
         std::to_string((colour >> 16) & 0xFF) + ";" + std::to_string((colour >> 8) & 0xFF) + ";" +
         std::to_string(colour & 0xFF) + "m";
}

// From normal attributes: sgr0 (when `reset`), each flag, then the colours.
int ResetBytes(const TermPrices& p, const TermCell& to) {
  std::vector<std::string> parts = {p.Sgr0};
  for (int i = 0; i < 6; ++i) {
    if ((to.Flags >> i & 1) != 0) parts.push_back(p.On[i]);
  }
  if (to.Fg != 0) parts.push_back(ColourString(p, to.Fg, false));
  if (to.Bg != 0) parts.push_back(ColourString(p, to.Bg, true));
  std::vector<const std::string*> refs;
  for (const std::string& s : parts) refs.push_back(&s);
  return JoinedLength(refs);
}

// Only what changes: each flag ended or set, the colours that differ (both
// back to the defaults first when either goes back). None when a flag has
// no string of its own to end it.
int ChangeBytes(const TermPrices& p, const TermCell& from, const TermCell& to) {
  std::vector<std::string> parts;
  for (int i = 0; i < 6; ++i) {
    const bool was = (from.Flags >> i & 1) != 0, is = (to.Flags >> i & 1) != 0;
    if (was && !is) {
      if (p.Off[i].empty()) return None;
      parts.push_back(p.Off[i]);
    }
    if (is && !was) parts.push_back(p.On[i]);
  }
  const bool toDefault = (from.Fg != 0 && to.Fg == 0) || (from.Bg != 0 && to.Bg == 0);
  if (toDefault) {
    if (p.Op.empty()) return None;
    parts.push_back(p.Op);
  }
  if (to.Fg != 0 && (toDefault || to.Fg != from.Fg)) parts.push_back(ColourString(p, to.Fg, false));
  if (to.Bg != 0 && (toDefault || to.Bg != from.Bg)) parts.push_back(ColourString(p, to.Bg, true));
  std::vector<const std::string*> refs;
  for (const std::string& s : parts) refs.push_back(&s);
  return JoinedLength(refs);
}

}  // namespace

int PenBytes(const TermPrices& p, const TermCell& from, const TermCell& to) {
  const uint64_t a = LookKey(from), b = LookKey(to);
  if (a == b) return 0;
  // The bound asks for the same few changes very often: a small table of
  // the latest in front of the map.
  TermPrices::RecentPen& recent = p.Recent[(a * 31 + b * 0x9E3779B97F4A7C15u) >> 56];
  if (recent.Used && recent.From == a && recent.To == b) return recent.Bytes;
  auto [at, added] = p.Pens.try_emplace({a, b}, 0);
  if (added) at->second = std::min(ResetBytes(p, to), ChangeBytes(p, from, to));
  recent = {a, b, at->second, true};
  return at->second;
}
