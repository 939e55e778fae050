/*
 * Each table row's output is passed to FollowRegion on a fresh screen with a narrowed region, and
 * the region it leaves is compared.
 */
#include "steps.h"

#include <gtest/gtest.h>

namespace {

struct RegionCase {
  const char* Name;
  const char* Output;
  // Zero-based and inclusive, while the sequences count from one: "5;20" gives 4 and 19.
  int Top, Bottom;  // the region after it, from a region of rows 2 to 23
};

TEST(FollowRegion, SetsAndClearsTheScrollingRegion) {
  const RegionCase cases[] = {
      {"nothing about the region", "abc\x1b[2;5H\x1b[?1049h", 2, 23},
      {"a band", "\x1b[5;20r", 4, 19},
      {"a top only, to the bottom", "\x1b[5r", 4, TermRows - 1},
      {"no parameters: the whole screen", "x\x1b[r", 0, TermRows - 1},
      {"a bottom past the screen is its last row", "\x1b[3;99r", 2, TermRows - 1},
      {"the last one counts", "\x1b[5;20r text \x1b[7;9r", 6, 8},
      {"an empty band is ignored", "\x1b[9;9r", 2, 23},
      {"a private mode restore is not a region", "\x1b[?25r", 2, 23},
      {"a full reset", "\033c", 0, TermRows - 1},
      {"a soft reset", "\x1b[!p", 0, TermRows - 1},
  };
  for (const RegionCase& c : cases) {
    TermScreen screen;
    ClearScreen(screen);
    // Differs from the full screen at both ends, so an ignored sequence (still 2 and 23) can be
    // told from a reset (0 and TermRows - 1).
    screen.RegionTop = 2;
    screen.RegionBottom = 23;
    FollowRegion(c.Output, screen);
    EXPECT_EQ(screen.RegionTop, c.Top) << c.Name;
    EXPECT_EQ(screen.RegionBottom, c.Bottom) << c.Name;
  }
}

}  // namespace
