// The results viewer on the fake screen: read-only viewing, the keys that
// end it without writing and its help window. Its start screen, closing
// message and load limit are checked with the editor's in ShellTest.
#include "resultview/resultview.h"

#include <filesystem>
#include <string>

#include "tests/programs/program_fixture.h"

namespace {

// Runs the viewer on a scratch directory and checks that no key changes the text or writes a file,
// that the leaving keys end it at once, and that help opens and closes cleanly over the text.
// Screens come from Before, the directory is counted after the run, and batches left over show
// that a key was never asked for.
constexpr std::string_view Results = "Run 1\r\nHands 1000\r\nNet +12.5\x1A";
constexpr std::string_view Closing = "Returning to Main Menu . . .";

class ResultViewTest : public ProgramTest {
 protected:
  // Counts every entry, so a stray backup or temporary file would show up as well.
  size_t FileCount() const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Dir)) ++n;
    return n;
  }
};

TEST_F(ResultViewTest, EditingKeysChangeNothingAndSaveKeysWriteNothing) {
  WriteFile("Results.sim", Results);
  Type({"<Down>abc<Enter><BS><Del>^Y<Ins><Tab>^T^B<A-R>", "<F2>", "^K^S", "<C-PgDn>", "<Esc>"});
  EXPECT_EQ(RunResultView(), 0);
  const Snapshot& typed = Before(1);
  // The blank after the last character shows that nothing was added to the line.
  EXPECT_EQ(typed.Row(3, 1, 6), "Run 1 ");
  EXPECT_EQ(typed.Row(4, 1, 11), "Hands 1000 ");
  EXPECT_EQ(typed.Row(5, 1, 10), "Net +12.5 ");
  // The single Ins among the keys would have switched this, had it worked.
  EXPECT_EQ(typed.Row(2, 51, 62), "Insert:  On ");
  EXPECT_EQ(typed.CursorRow, 4);  // moving still works
  EXPECT_TRUE(SameCells(Before(2), typed));
  EXPECT_TRUE(SameCells(Before(3), typed));
  // Ctrl-PgDn went to the last of the three lines, on row 5.
  EXPECT_EQ(Before(4).CursorRow, 5);
  EXPECT_EQ(ReadFile("Results.sim"), Results);
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(ResultViewTest, LeavingKeysEndWithoutQuestionOrWriting) {
  for (std::string_view keys : {"<Esc>", "<A-F2>", "^K^Q", "<C-F2>", "^K^X"}) {
    SCOPED_TRACE(keys);
    Restart();
    // The y would answer a quit question; one batch left over proves none was asked.
    Type({keys, "y"});
    EXPECT_EQ(RunResultView(), 0);
    EXPECT_EQ(BatchesLeft(), 1u);
    EXPECT_EQ(Row(1, 1, 28), Closing);
    EXPECT_EQ(FileCount(), 0u);
  }
}

// The viewer writes no rescue files, so it names none either.
TEST_F(ResultViewTest, SaysNothingOfRescueFiles) {
  WriteFile("Results.sim", Results);
  WriteFile("Results.sim.rescue", "a rescue");
  Type({"<Esc>"});
  EXPECT_EQ(RunResultView(), 0);
  // Columns 1 to 62 are all that lies before the viewer's legend at 63.
  EXPECT_EQ(Before(0).Row(1, 1, 62), std::string(62, ' '));
}

TEST_F(ResultViewTest, HelpWindowIsTheSmallOne) {
  WriteFile("Results.sim", Results);
  // Moving down first puts the cursor off its starting row, so the last check shows that closing
  // help brings it back there. The first Esc closes help, the second quits.
  Type({"<Down>", "<F1>", "<Esc>", "<Esc>"});
  EXPECT_EQ(RunResultView(), 0);
  const Snapshot& viewer = Before(1);
  const Snapshot& help = Before(2);
  const PopupLook look = {45, 4, 78, 13, 0x38, " HELP ", 59, 0x0F, 0x30};
  EXPECT_EQ(PopupFaults(look, CellsOf(help), CellsOf(viewer)), "");
  EXPECT_EQ(help.Row(5, 46, 77), std::string(32, ' '));
  EXPECT_EQ(help.Row(6, 46, 77), " \x18 \x19 \x11- -\x10       Up, Dn, Lt, Rt ");
  EXPECT_EQ(help.Row(11, 46, 77), " ESC             Quit" + std::string(11, ' '));
  EXPECT_EQ(help.Row(12, 46, 77), std::string(32, ' '));
  EXPECT_TRUE(SameCells(Before(3), viewer));
  EXPECT_EQ(Before(3).CursorRow, viewer.CursorRow);
}

}  // namespace
