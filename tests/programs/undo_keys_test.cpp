// The undo keys as the programs bind them: Ctrl-U and Ctrl-K Ctrl-U in the
// editor, with the quit question following the saved text; neither in the
// viewer.
#include <string>

#include "autoedit/autoedit.h"
#include "memo/keys.h"
#include "resultview/resultview.h"
#include "tests/programs/program_fixture.h"

namespace {

constexpr std::string_view ThreeLines = "T24HS\r\n935HS\r\n846HS\x1A";
constexpr std::string_view Question = "File modified. Quit anyway?";

using UndoKeysTest = ProgramTest;

TEST_F(UndoKeysTest, EditorUndoesAndRedoes) {
  WriteFile("Input.dat", ThreeLines);
  Type({"Q^U", "^K^U", "^U", "<Esc>"});
  EXPECT_EQ(RunAutoEdit(), 0);
  EXPECT_EQ(Before(1).Row(3, 1, 7), "T24HS  ");
  EXPECT_EQ(Before(1).CursorCol, 1);
  EXPECT_EQ(Before(2).Row(3, 1, 7), "QT24HS ");
  EXPECT_EQ(Before(2).CursorCol, 2);
  EXPECT_EQ(Before(3).Row(3, 1, 7), "T24HS  ");
  EXPECT_EQ(BatchesLeft(), 0u);  // back at the text loaded, Esc asked nothing
  EXPECT_EQ(ReadFile("Input.dat"), ThreeLines);
}

// After the save's "Hit any key", a change undone leaves the saved text,
// and Esc asks nothing; one undo further it asks.
TEST_F(UndoKeysTest, QuitQuestionFollowsTheSavedText) {
  const std::string saved = "QT24HS\r\n935HS\r\n846HS\x1A";
  for (const bool past : {false, true}) {
    SCOPED_TRACE(past);
    RestartWith("Input.dat", ThreeLines);
    Type({"Q<F2>", " ", past ? "W^U^U" : "W^U", "<Esc>", "Y"});
    EXPECT_EQ(RunAutoEdit(), 0);
    EXPECT_EQ(Before(3).Row(3, 1, 7), past ? "T24HS  " : "QT24HS ");
    if (past) {
      EXPECT_EQ(Before(4).Row(1, 1, 27), Question);
      EXPECT_EQ(BatchesLeft(), 0u);
    } else {
      EXPECT_EQ(BatchesLeft(), 1u);
    }
    EXPECT_EQ(ReadFile("Input.dat"), saved);
  }
}

// What each program leaves bound: the editor both keys, the viewer, whose
// text never changes, neither.
TEST_F(UndoKeysTest, OnlyTheEditorBindsThem) {
  const uint8_t undo[] = {0x15}, redo[] = {0x0B, 0x15};
  for (const Program& p : Programs) {
    SCOPED_TRACE(p.File);
    Restart();
    Type({"<Esc>"});
    EXPECT_EQ(p.Run(), 0);
    const bool edits = p.Run == RunAutoEdit;
    uint8_t cmd = CmdNone;
    uint16_t at = 0;
    EXPECT_EQ(MatchKeys(MemoKeyTable, undo, 1, cmd, at), edits ? Exact : NoMatch);
    EXPECT_EQ(cmd, edits ? CmdUndo : CmdNone);
    cmd = CmdNone;
    EXPECT_EQ(MatchKeys(MemoKeyTable, redo, 2, cmd, at), edits ? Exact : NoMatch);
    EXPECT_EQ(cmd, edits ? CmdRedo : CmdNone);
  }
}

}  // namespace
