// The check of the Auto File's lines in autoedit on the fake screen: the
// cursor on the fault, the words on the message row until a key, the next
// fault, all lines well formed; resultview binds no key to it.
#include <string>

#include "tests/programs/program_fixture.h"

namespace {

// Faults on line 2 (the up-card, column 3) and line 4 (a leading blank).
constexpr std::string_view Faulty = "T24HS\r\n93ZHS\r\n846HS\r\n 846HS\x1A";

using CheckLinesTest = ProgramRunTest;

std::string MessageRow(std::string_view text) {
  return MessageRowOf(Programs[0], text);
}

TEST_F(CheckLinesTest, GoesToEachFaultAndSaysWhyUntilAKey) {
  RunOn(Programs[0], Faulty, {"^Q^N", "x", "^Qn", "x", "^Q^N", "x", "<Esc>"});
  const struct {
    size_t Batch;  // the message, waiting for its key
    const char* Why;
    uint8_t Row, Col;
  } faults[] = {
      {1, "Line 2: the up-card Z is not T or a digit", 4, 3},
      {3, "Line 4 starts with a blank: keep lines flush left", 6, 1},
      {5, "Line 2: the up-card Z is not T or a digit", 4, 3},  // round from the top
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.Why);
    const Snapshot& s = Before(f.Batch);
    EXPECT_EQ(s.Row(1), MessageRow(f.Why));
    EXPECT_EQ(CellsNotIn(s, 1, 1, 52, 0x1F), "");
    EXPECT_EQ(CellsNotIn(s, 1, 53, 80, 0x1E), "");
    EXPECT_EQ(s.CursorRow, f.Row);  // the cursor stands on the character at fault
    EXPECT_EQ(s.CursorCol, f.Col);
    EXPECT_NE(s.Shape, CursorShape::Hidden);
    const Snapshot& after = Before(f.Batch + 1);  // the key read, and typed nowhere
    EXPECT_EQ(after.Row(1), MessageRow(""));
    EXPECT_EQ(after.CursorRow, f.Row);
    EXPECT_EQ(after.CursorCol, f.Col);
  }
  EXPECT_EQ(BatchesLeft(), 0u);  // nothing changed, so Esc asked nothing
  EXPECT_EQ(ReadFile("Input.dat"), Faulty);
}

// Words too long to stand before the legend have the row to themselves.
TEST_F(CheckLinesTest, LongWordsTakeTheWholeRow) {
  RunOn(Programs[0], "T24HS\r\nT\t4HS\x1A", {"^Q^N", "x", "<Esc>"});
  const std::string why = "Line 2: the player's second card Ctrl-I is not T or a digit";
  EXPECT_EQ(Before(1).Row(1), why + std::string(80 - why.size(), ' '));
  EXPECT_EQ(CellsNotIn(Before(1), 1, 1, 80, 0x1F), "");
  EXPECT_EQ(Before(2).Row(1), MessageRow(""));
}

TEST_F(CheckLinesTest, AllLinesWellFormedAreCountedAndNothingMoves) {
  RunOn(Programs[0], "T24HS\r\n935hs\r\n846HS\r\n\r\n\x1A", {"<Down>", "^Q^N", "x", "<Esc>"});
  const Snapshot& s = Before(2);
  EXPECT_EQ(s.Row(1), MessageRow("All 3 lines follow the Auto File format"));
  EXPECT_EQ(s.Row(3, 1, 5), "T24HS");
  EXPECT_EQ(Before(3).CursorRow, 4);
  EXPECT_EQ(Before(3).CursorCol, 1);
  EXPECT_EQ(BatchesLeft(), 0u);
}

TEST_F(CheckLinesTest, ResultViewHasNoLineCheck) {
  RunOn(Programs[1], Faulty, {"^Q^N", "<Down>", "<Esc>"});
  EXPECT_TRUE(SameCells(Before(0), Before(1)));
  EXPECT_EQ(Before(1).CursorRow, 3);
  EXPECT_EQ(Before(1).CursorCol, 1);
  EXPECT_EQ(Before(2).CursorRow, 4);  // the keys after it act as ever
}

}  // namespace
