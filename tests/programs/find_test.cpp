// Find in both programs on the fake screen: the question on the message row,
// the search and its repetition, a text that is not there, and a match that
// scrolls the window sideways.
#include <string>

#include "tests/programs/program_fixture.h"

namespace {

constexpr std::string_view Text = "alpha\r\nbeta\r\ngamma Beta\x1A";

// The message row: text from column 1, blanks, then the program's legend.
std::string MessageRow(const Program& p, std::string_view text) {
  return std::string(text) + std::string(p.LegendCol - 1 - text.size(), ' ') +
         std::string(p.Legend);
}

class FindTest : public ProgramTest {
 protected:
  // A fresh run of the program on text with the key batches; it must end
  // normally.
  void RunOn(const Program& program, std::initializer_list<std::string_view> keys,
             std::string_view text = Text) {
    RestartWith(program.File, std::string(text));
    Type(keys);
    EXPECT_EQ(program.Run(), 0);
  }
};

TEST_F(FindTest, AsksOnTheMessageRowThenGoesToTheMatchAndAgain) {
  for (const Program& program : Programs) {
    SCOPED_TRACE(program.File);
    RunOn(program, {"^Q^F", "bETA", "<Enter>", "^L", "^L", "<Esc>"});

    const Snapshot& asking = Before(1);
    EXPECT_EQ(asking.Row(1), MessageRow(program, "Find: "));
    EXPECT_EQ(CellsNotIn(asking, 1, 1, program.LegendCol - 1, 0x1F), "");
    EXPECT_EQ(CellsNotIn(asking, 1, program.LegendCol, 80, 0x1E), "");
    EXPECT_EQ(asking.CursorCol, 7);
    EXPECT_EQ(asking.CursorRow, 1);
    EXPECT_EQ(asking.Shape, CursorShape::Normal);
    const Snapshot& typed = Before(2);
    EXPECT_EQ(typed.Row(1), MessageRow(program, "Find: bETA"));
    EXPECT_EQ(typed.CursorCol, 11);

    struct {
      size_t Batch;
      uint8_t Row, Col;
      const char* Status;
    } stops[] = {{3, 4, 1, " Line: 2 "}, {4, 5, 7, " Line: 3 "}, {5, 4, 1, " Line: 2 "}};
    for (const auto& stop : stops) {
      SCOPED_TRACE(stop.Batch);
      const Snapshot& s = Before(stop.Batch);
      EXPECT_EQ(s.Row(1), MessageRow(program, ""));
      EXPECT_EQ(s.CursorRow, stop.Row);
      EXPECT_EQ(s.CursorCol, stop.Col);
      EXPECT_EQ(s.Row(2, 1, 9), stop.Status);
      EXPECT_NE(s.Shape, CursorShape::Hidden);
    }
    EXPECT_EQ(ReadFile(program.File), Text);
  }
}

TEST_F(FindTest, NotFoundIsShownUntilAKeyWhichDoesNothingElse) {
  for (const Program& program : Programs) {
    SCOPED_TRACE(program.File);
    RunOn(program, {"<Down>", "^Q^Fdelta<Enter>", "x", "<Esc>"});
    const Snapshot& message = Before(2);
    EXPECT_EQ(message.Row(1), MessageRow(program, "Not found: delta"));
    EXPECT_EQ(CellsNotIn(message, 1, 1, program.LegendCol - 1, 0x1F), "");
    const Snapshot& after = Before(3);
    EXPECT_TRUE(SameCells(after, Before(1)));
    EXPECT_EQ(after.CursorRow, 4);
    EXPECT_EQ(after.CursorCol, 1);
    EXPECT_EQ(BatchesLeft(), 0u);  // the x typed nothing, so Esc asked nothing
    EXPECT_EQ(ReadFile(program.File), Text);
  }
}

// The entry holds what fits before the legend, one blank column left; a
// message too long for that has the row to itself.
TEST_F(FindTest, EntryFillsTheRowUpToTheLegend) {
  for (const Program& program : Programs) {
    SCOPED_TRACE(program.File);
    const size_t room = program.LegendCol - 8;
    const std::string typed = std::string(room - 1, 'q') + "rs";
    RunOn(program, {"^Q^F", typed, "<BS>t", "<Enter>", "x", "<Esc>"});
    const std::string full = std::string(room - 1, 'q') + "r";
    EXPECT_EQ(Before(2).Row(1), MessageRow(program, "Find: " + full));
    EXPECT_EQ(Before(2).CursorCol, program.LegendCol - 1);
    const std::string edited = std::string(room - 1, 'q') + "t";
    EXPECT_EQ(Before(3).Row(1), MessageRow(program, "Find: " + edited));
    const std::string notFound = "Not found: " + edited;
    EXPECT_EQ(Before(4).Row(1), notFound + std::string(80 - notFound.size(), ' '));
    EXPECT_EQ(CellsNotIn(Before(4), 1, 1, 80, 0x1F), "");
    EXPECT_EQ(Before(5).Row(1), MessageRow(program, ""));
  }
}

TEST_F(FindTest, EscCancelsAndCtrlLWithoutAnEarlierSearchAsks) {
  for (const Program& program : Programs) {
    SCOPED_TRACE(program.File);
    RunOn(program, {"<Down>", "^Q^Fgamma", "<Esc>", "^L", "gamma<Enter>", "<Esc>"});
    const Snapshot& cancelled = Before(3);
    EXPECT_TRUE(SameCells(cancelled, Before(1)));
    EXPECT_EQ(cancelled.CursorRow, 4);
    EXPECT_EQ(cancelled.CursorCol, 1);
    EXPECT_EQ(Before(4).Row(1), MessageRow(program, "Find: "));  // Esc kept no text
    EXPECT_EQ(Before(5).CursorRow, 5);
  }
}

TEST_F(FindTest, EnterOnAnEmptyEntrySearchesForThePreviousText) {
  RunOn(Programs[0], {"^Q^Fbeta<Enter>", "^Q^F", "<Enter>", "<Esc>"});
  EXPECT_EQ(Before(1).CursorRow, 4);
  EXPECT_EQ(Before(2).Row(1, 1, 7), "Find:  ");  // the previous text is not shown
  EXPECT_EQ(Before(3).CursorRow, 5);
  EXPECT_EQ(Before(3).CursorCol, 7);
}

// Typed characters are PC characters, as the editor types them: é (0x82)
// finds É (0x90).
TEST_F(FindTest, TypedAccentedLettersMatchTheirCapitals) {
  RunOn(Programs[0], {"^Q^F\x82<Enter>", "<Esc>"}, "caf\x90 au lait\x1A");
  EXPECT_EQ(Before(1).CursorCol, 4);
}

TEST_F(FindTest, AMatchPastColumn80ScrollsTheWindowSideways) {
  RunOn(Programs[0], {"^Q^Fneedle<Enter>", "<Esc>"}, std::string(90, 'x') + " needle\r\nnext");
  const Snapshot& s = Before(1);
  EXPECT_EQ(s.Row(3), std::string(73, 'x') + " needle");
  EXPECT_EQ(s.CursorCol, 75);
  EXPECT_EQ(s.CursorRow, 3);
  EXPECT_EQ(s.Row(2, 1, 26), " Line: 1      Column: 92  ");
}

}  // namespace
