// The check of the Auto File's lines as a function of the text and the
// cursor: each rule's fault and its words, the first fault of a line, blank
// lines after the last simulation, and the round from the cursor.
#include "autoedit/auto_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LineCase {
  const char* Text;   // one line, or a few with CR LF between them
  int32_t Line, Col;  // the fault's place; 0 when the text follows the format
  const char* Why;
};

// The cursor at the top: every case is found from the text's start.
const LineCase Lines[] = {
    {"T24HS", 0, 0, "Line 1 follows the Auto File format"},
    {"t24hs\r\n935HS\r\n846hS", 0, 0, "All 3 lines follow the Auto File format"},
    {"T24S\r\n935H", 0, 0, "All 2 lines follow the Auto File format"},
    {"0T9HHHSSSH", 0, 0, "Line 1 follows the Auto File format"},
    {"T24HS\r\n\r\n   \r\n", 0, 0, "Line 1 follows the Auto File format"},  // blanks after the last
    {"", 1, 1, "Line 1 is empty: keep the first simulation on line 1"},
    {"\r\nT24HS", 1, 1, "Line 1 is empty: keep the first simulation on line 1"},
    {"T24HS\r\n\r\n935HS", 2, 1, "Line 2 is empty: one simulation per line"},
    {" T24HS", 1, 1, "Line 1 starts with a blank: keep lines flush left"},
    {"   ", 1, 1, "Line 1 starts with a blank: keep lines flush left"},
    {"T24HS\r\n\t935HS", 2, 1, "Line 2: the player's first card Ctrl-I is not T or a digit"},
    {"A24HS", 1, 1, "Line 1: the player's first card A is not T or a digit"},
    {"TJ4HS", 1, 2, "Line 1: the player's second card J is not T or a digit"},
    {"T2ZHS", 1, 3, "Line 1: the up-card Z is not T or a digit"},
    {"T2 4HS", 1, 3, "Line 1: the up-card is a blank, not T or a digit"},
    {"T24HX", 1, 5, "Line 1: X is not an action (H hit, S stand)"},
    {"T24HS ", 1, 6, "Line 1: a blank is not an action (H hit, S stand)"},
    {"T24H\rS", 1, 5, "Line 1: Ctrl-M is not an action (H hit, S stand)"},  // a lone CR
    {"T", 1, 2, "Line 1 names one card only"},
    {"T2", 1, 3, "Line 1 names no up-card"},
    {"T24", 1, 4, "Line 1 names no action"},
    {"TZZ", 1, 2,
     "Line 1: the player's second card Z is not T or a digit"},  // the first fault only
};

TEST(AutoLines, EachRuleTellsItsFaultAtItsFirstCharacter) {
  for (const LineCase& c : Lines) {
    SCOPED_TRACE(c.Text);
    const LineCheck got = CheckAutoLines(c.Text, 1, 0);
    EXPECT_EQ(got.Fault, c.Line != 0);
    EXPECT_EQ(got.Line, c.Line);
    EXPECT_EQ(got.Col, c.Col);
    EXPECT_EQ(got.Why, c.Why);
  }
}

// Faults at line 2 column 3 and line 4 column 1; the check goes on from the
// character after the cursor and comes round from the top in one pass.
TEST(AutoLines, GoesOnFromTheCursorAndRoundFromTheTop) {
  const std::string text = "T24HS\r\n93?HS\r\n846HS\r\n 846HS\r\n935S";
  const struct {
    int32_t Line, Col;  // the cursor
    int32_t FaultLine, FaultCol;
  } cases[] = {
      {1, 1, 2, 3}, {2, 2, 2, 3}, {2, 3, 4, 1},  {3, 9, 4, 1},
      {4, 1, 2, 3}, {5, 1, 2, 3}, {99, 1, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "cursor " << c.Line << ":" << c.Col);
    const LineCheck got = CheckAutoLines(text, c.Line, c.Col);
    EXPECT_TRUE(got.Fault);
    EXPECT_EQ(got.Line, c.FaultLine);
    EXPECT_EQ(got.Col, c.FaultCol);
  }
  // The only fault, under the cursor, is found again.
  EXPECT_EQ(CheckAutoLines("T24HS\r\nT2", 2, 3).Line, 2);
}

}  // namespace
