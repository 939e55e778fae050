// What the terminal's own description charges, in bytes, for each cursor
// move, change of attributes, erase and scroll the bound may use.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "screen_cost.h"

// The price of a sequence the terminal lacks: more than any plan costs.
constexpr int NoSequence = INT_MAX / 4;

// Each figure is NoSequence where the description has no such string.
struct TermPrices {
  int Cup[TermRows][TermCols];  // absolute address (home where it is shorter)
  int Col[TermCols][TermCols];  // [from][to] on one row: column, steps, skips, CR
  int Row[TermRows][TermRows];  // [from][to] in one column: row address, steps
  int Indn[TermRows + 1];       // scroll up n rows: indn
  int Rin[TermRows + 1];        // scroll down n rows: rin
  int Dl[TermRows + 1];         // delete n lines at the cursor: dl or dl1
  int Il[TermRows + 1];         // insert n lines at the cursor: il or il1
  int Csr[TermRows][TermRows];  // scrolling region [top][bottom]
  int Ind, Ri;                  // line feed and reverse feed at the region's edge
  int Save, Restore;            // sc and rc where they keep the attributes
  int Erase;                    // el
  int Clear;                    // clear (the cursor goes home)
  bool WrapsAtMargin;           // am with xenl: writing on past the last column goes on below
  std::string Sgr0;             // normal attributes
  std::string On[6];            // each flag's string, in the order of the flag bits; "" none
  std::string Off[6];           // the same to end one flag alone; "" where there is none
  std::string Op;               // both colours back to the defaults
  std::string Setaf[256];       // each indexed foreground
  std::string Setab[256];       // each indexed background
  mutable std::map<std::pair<uint64_t, uint64_t>, int> Pens;  // pen changes priced so far
  struct RecentPen {
    uint64_t From, To;
    int Bytes;
    bool Used;
  };
  mutable RecentPen Recent[256];  // of Pens, the latest asked for
};

// Reads the description of `term` (xterm-256color for the benchmark); false
// when it is unknown. The prices stay valid after the description is gone.
bool LoadTermPrices(const char* term, TermPrices& prices);

// The shortest move from (row, col) to (toRow, toCol); col may be TermCols,
// the place after a write in the last column.
int MoveBytes(const TermPrices& prices, int row, int col, int toRow, int toCol);

// The shortest change of attributes from the look of `from` to that of `to`:
// the strings for what changes joined into one sequence where they have the
// ECMA-48 form, or a reset and what the new look needs, whichever is shorter.
int PenBytes(const TermPrices& prices, const TermCell& from, const TermCell& to);
