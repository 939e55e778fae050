// The Auto File editor on the fake screen: start-up, loading, the quit
// question, saving and its failures, the help window and lack of memory.
#include "autoedit/autoedit.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "platform/screen/window.h"
#include "tests/programs/program_fixture.h"
#include "tests/support/file_faults.h"
#include "tests/support/window_faults.h"

namespace {

// Runs the whole editor against scripted keys and checks the screen, the exit code and the files
// it leaves. Everything is set up before RunAutoEdit, which returns only when the editor ends: the
// files, the key batches given to Type and any fault to come. Before(n) is the screen just before
// batch n is handed over, so Before(0) is the start-up screen and Before(1) the result of the
// first batch; Row without a snapshot reads the final screen. BatchesLeft tells how many batches
// the editor ended without needing.
constexpr std::string_view ThreeLines = "T24HS\r\n935HS\r\n846HS\x1A";
// 28 characters, which fill columns 53 to 80 beside the 52 of the message.
constexpr std::string_view Legend = "F1 Help   F2 Save   ESC Quit";
constexpr std::string_view Closing = "Returning to Auto Simulation . . .";
constexpr std::string_view Question = "File modified. Quit anyway?";

// The message row's left part: text then blanks to column 52.
std::string MessageRow(std::string_view text) {
  // The text must not be longer than 52, or the unsigned subtraction wraps round. The 27
  // characters of Question get 25 blanks.
  return std::string(text) + std::string(52 - text.size(), ' ');
}

using AutoEditTest = ProgramTest;

TEST_F(AutoEditTest, StartUpScreenThenEscOnUnchangedTextEndsAtOnce) {
  WriteFile("Input.dat", ThreeLines);
  Type({"<Esc>"});
  EXPECT_EQ(RunAutoEdit(), 0);

  // The rows' colours and the message row at start and at the end: ShellTest.
  const Snapshot& s = Before(0);
  EXPECT_EQ(s.Row(2, 1, 12), " Line: 1    ");
  EXPECT_EQ(s.Row(3, 1, 6), "T24HS ");
  // The blank in column 6 shows that the closing 0x1A was taken as the end of the text and not
  // displayed.
  EXPECT_EQ(s.Row(5, 1, 6), "846HS ");
  EXPECT_EQ(s.Row(6), std::string(80, ' '));
  EXPECT_EQ(s.CursorCol, 1);
  EXPECT_EQ(s.CursorRow, 3);

  EXPECT_EQ(GetCursorShape(), CursorShape::Hidden);
  EXPECT_EQ(Row(3, 1, 5), "T24HS");  // nothing is cleared at the end
  EXPECT_EQ(ReadFile("Input.dat"), ThreeLines);
  EXPECT_EQ(Files(), std::set<std::string>{"Input.dat"});
}

TEST_F(AutoEditTest, NoInputDatStartsEmptyAndCreatesNothingUntilSaved) {
  // The batches after the first Esc are there to be left over: had the editor stayed open, F2
  // would have created the file.
  Type({"<Esc>", "<F2>", "x", "<Esc>"});
  EXPECT_EQ(RunAutoEdit(), 0);
  EXPECT_EQ(Before(0).Row(3), std::string(80, ' '));
  EXPECT_EQ(Before(0).Row(2, 1, 12), " Line: 1    ");
  EXPECT_EQ(BatchesLeft(), 3u);  // the first Esc ended it, with no question
  EXPECT_FALSE(Exists("Input.dat"));
}

// The newest rescue file of an earlier run is named over the drawn editor
// until a key, which does nothing else.
TEST_F(AutoEditTest, EarlierRescueFileIsNamedOnceAtStart) {
  WriteFile("Input.dat", ThreeLines);
  WriteFile("Input.dat.rescue", "older rescue");
  WriteFile("Input.dat.rescue.1", "newer rescue");
  const auto now = std::filesystem::file_time_type::clock::now();
  // Made an hour older, so the choice of Input.dat.rescue.1 rests on the time of writing.
  std::filesystem::last_write_time(Dir / "Input.dat.rescue", now - std::chrono::hours(1));
  // Not rescue names, or no file: newer, and not named.
  for (const char* other : {"Input.dat.rescue.01", "Input.dat.rescue.100", "Input.dat.rescue.1x",
                            "Input.dat.rescue.", "Input.dat.rescuex"}) {
    WriteFile(other, "not a rescue");
  }
  // A fitting name and a new one, but a directory, so it must be passed over.
  std::filesystem::create_directory(Dir / "Input.dat.rescue.2");
  // Of two as new, the lower number.
  WriteFile("Input.dat.rescue.12", "as new");
  std::filesystem::last_write_time(Dir / "Input.dat.rescue.12",
                                   std::filesystem::last_write_time(Dir / "Input.dat.rescue.1"));
  // The q only ends the note. If it reached the text, Esc would ask its question and find no batch
  // left to answer it.
  Type({"q", "<Esc>"});
  EXPECT_EQ(RunAutoEdit(), 0);
  const Snapshot& note = Before(0);
  EXPECT_EQ(note.Row(1),
            MessageRow("Earlier unsaved text is in Input.dat.rescue.1") + std::string(Legend));
  EXPECT_EQ(CellsNotIn(note, 1, 1, 52, 0x1F), "");
  EXPECT_EQ(note.Row(3, 1, 6), "T24HS ");
  EXPECT_EQ(note.Row(2, 1, 8), " Line: 1");
  const Snapshot& editing = Before(1);
  EXPECT_EQ(editing.Row(1), std::string(52, ' ') + std::string(Legend));
  EXPECT_EQ(editing.Row(3, 1, 6), "T24HS ");  // the key was not typed
  EXPECT_EQ(editing.CursorRow, 3);
  EXPECT_EQ(editing.CursorCol, 1);
  EXPECT_EQ(BatchesLeft(), 0u);  // and Esc asked nothing
}

TEST_F(AutoEditTest, FirstSaveCreatesTheFileWithoutBackup) {
  // The x ends the wait at "File saved". With no earlier file there is nothing to keep as a
  // backup.
  Type({"T24HS<F2>", "x", "<Esc>"});
  EXPECT_EQ(RunAutoEdit(), 0);
  EXPECT_EQ(ReadFile("Input.dat"), "T24HS\x1A");
  EXPECT_EQ(Files(), std::set<std::string>{"Input.dat"});
}

TEST_F(AutoEditTest, KeysTypedBeforeStartAreDropped) {
  WriteFile("Input.dat", ThreeLines);
  // If these keys were kept, xyz would stand in the text and the Esc would bring up the quit
  // question.
  TypeAhead("xyz<Enter><Esc>y");
  Type({"<Esc>"});
  EXPECT_EQ(RunAutoEdit(), 0);
  EXPECT_EQ(Before(0).Row(3, 1, 6), "T24HS ");
  EXPECT_EQ(Row(1, 1, 52), MessageRow(Closing));
  EXPECT_EQ(ReadFile("Input.dat"), ThreeLines);
}

TEST_F(AutoEditTest, VideoModeChoosesTheColourColumn) {
  struct Case {
    uint8_t Mode;
    Attr Status, Message, Text, Ctrl;
  };
  // Of these four modes, VideoMono and VideoBw80 share one set of colours; VideoBw40 goes with
  // VideoColor80.
  const Case cases[] = {
      {VideoMono, 0x70, 0x0F, 0x07, 0x0F},
      {VideoBw80, 0x70, 0x0F, 0x07, 0x0F},
      {VideoColor80, 0x2F, 0x1F, 0x1B, 0x1C},
      {VideoBw40, 0x2F, 0x1F, 0x1B, 0x1C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Mode));
    Restart();
    UseScreen(25, 80, c.Mode);
    // Z is no hex digit, so the escape ends at 01: three characters, of which the middle one must
    // come out in the control colour.
    WriteFile("Input.dat", "A\x01Z");
    Type({"<Esc>"});
    EXPECT_EQ(RunAutoEdit(), 0);
    const Snapshot& s = Before(0);
    EXPECT_EQ(s.At(2, 1).Attrib, c.Status);
    EXPECT_EQ(s.At(1, 1).Attrib, c.Message);
    EXPECT_EQ(s.At(1, 53).Attrib, 0x1E);  // the legend is the same everywhere
    EXPECT_EQ(s.At(3, 1).Attrib, c.Text);
    EXPECT_EQ(s.At(3, 2).Attrib, c.Ctrl);
    EXPECT_EQ(s.At(3, 3).Attrib, c.Text);
  }
}

TEST_F(AutoEditTest, TallScreenEditWindowReachesTheLastRow) {
  UseScreen(30, 80, VideoColor80);
  std::string text;
  for (int line = 1; line <= 40; ++line) text += "L" + std::to_string(line) + "\r\n";
  WriteFile("Input.dat", text);
  Type({"<C-End>", "<Esc>"});
  EXPECT_EQ(RunAutoEdit(), 0);
  // Text starts on screen row 3, so rows 3 to 30 show 28 lines.
  EXPECT_EQ(Before(0).Row(30, 1, 4), "L28 ");
  EXPECT_EQ(CellsNotIn(Before(0), 30, 1, 80, 0x1B), "");
  EXPECT_EQ(Before(1).CursorRow, 30);
  EXPECT_EQ(Row(1, 53, 80), Legend);
}

TEST_F(AutoEditTest, FailedLoadsShowTheirMessageAndEndWithOne) {
  struct Case {
    FileStep Step;
    int Err;
    std::string_view Message;
  };
  const Case cases[] = {
      {FileStep::Read, EIO, "Error reading Input.dat        "},
      {FileStep::Close, EIO, "Error closing Input.dat        "},  // the second: the file's own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    RestartWith("Input.dat", ThreeLines);
    // The middle argument says which call of that step fails, counted from 1.
    FailFileStep(c.Step, c.Step == FileStep::Close ? 2 : 1, c.Err);
    Type({"x"});
    EXPECT_EQ(RunAutoEdit(), 1);
    const Snapshot& s = Before(0);
    // The message starts in column 27, so its last column is 26 plus its length: 10 characters
    // would end in column 36.
    EXPECT_EQ(s.Row(12, 27, static_cast<uint8_t>(26 + c.Message.size())), c.Message);
    EXPECT_EQ(CellsNotIn(s, 12, 27, static_cast<uint8_t>(26 + c.Message.size()), 0x1B), "");
    EXPECT_EQ(s.Row(13), std::string(80, ' '));
    EXPECT_EQ(BatchesLeft(), 0u);
  }
}

TEST_F(AutoEditTest, QuitQuestionTakesOnlyYOrN) {
  struct Case {
    std::string_view Answer;
    bool Quits;
  };
  const Case cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"N", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    RestartWith("Input.dat", ThreeLines);
    // The y typed ahead with the Esc must not answer the question.
    const std::string ignored = "<Esc><Enter><Up><Left>xq<F1><F2>" + std::string(c.Answer);
    // Q changes the text, so Esc has to ask. A yes ends the run within the second batch and leaves
    // two; after a no, the last two ask again and quit.
    Type({"Q<Esc>y", ignored, "<Esc>", "y"});
    EXPECT_EQ(RunAutoEdit(), 0);

    const Snapshot& asked = Before(1);
    EXPECT_EQ(asked.Row(1, 1, 52), MessageRow(Question));
    EXPECT_EQ(asked.Row(1, 53, 80), Legend);
    // The question fills columns 1 to 27; the cursor waits one blank further on.
    EXPECT_EQ(asked.CursorCol, 29);
    EXPECT_EQ(asked.CursorRow, 1);
    EXPECT_EQ(ReadFile("Input.dat"), ThreeLines);
    EXPECT_EQ(Files(), std::set<std::string>{"Input.dat"});
    if (c.Quits) {
      EXPECT_EQ(BatchesLeft(), 2u);
      EXPECT_EQ(Row(1, 1, 52), MessageRow(Closing));
      EXPECT_EQ(Row(3, 1, 6), "QT24HS");
    } else {
      const Snapshot& back = Before(2);
      EXPECT_EQ(back.Row(1, 1, 52), std::string(52, ' '));
      EXPECT_EQ(back.Row(1, 53, 80), Legend);
      EXPECT_EQ(back.Row(3, 1, 7), "QT24HS ");
      EXPECT_EQ(back.CursorCol, 2);
      EXPECT_EQ(back.CursorRow, 3);
      EXPECT_EQ(Before(3).Row(1, 1, 52), MessageRow(Question));  // still modified
      EXPECT_EQ(BatchesLeft(), 0u);
    }
  }
}

TEST_F(AutoEditTest, AbandonKeysActLikeEsc) {
  for (std::string_view keys : {"<Esc>", "<A-F2>", "^K^Q"}) {
    SCOPED_TRACE(keys);
    RestartWith("Input.dat", ThreeLines);
    Type({keys});
    EXPECT_EQ(RunAutoEdit(), 0);
    EXPECT_EQ(Row(1, 1, 52), MessageRow(Closing));

    RestartWith("Input.dat", ThreeLines);
    // The same keys on changed text must lead to the question and not straight out.
    Type({"Q" + std::string(keys), "Y"});
    EXPECT_EQ(RunAutoEdit(), 0);
    EXPECT_EQ(Before(1).Row(1, 1, 27), Question);
    EXPECT_EQ(ReadFile("Input.dat"), ThreeLines);
  }
}

TEST_F(AutoEditTest, SaveKeysSaveWithBackupAndSomeLeave) {
  for (const SaveKey& c : SaveKeys) {
    SCOPED_TRACE(c.Keys);
    RestartWith("Input.dat", ThreeLines);
    // The save must replace this with the text the file held before.
    WriteFile("Input.BAK", "old backup");
    // An arrow at "File saved" is eaten by that wait; Esc then asks nothing.
    Type({"Q" + std::string(c.Keys), "<Down>", "<Esc>"});
    EXPECT_EQ(RunAutoEdit(), 0);
    const Snapshot& saved = Before(1);
    EXPECT_EQ(saved.Row(1, 1, 52), MessageRow("File saved - Hit any key"));
    EXPECT_EQ(saved.Row(1, 53, 80), Legend);
    EXPECT_EQ(saved.CursorCol, 26);
    EXPECT_EQ(ReadFile("Input.dat"), "QT24HS\r\n935HS\r\n846HS\x1A");
    EXPECT_EQ(ReadFile("Input.BAK"), ThreeLines);
    // The exact set also shows that saving leaves no working file behind.
    EXPECT_EQ(Files(), (std::set<std::string>{"Input.BAK", "Input.dat"}));
    EXPECT_EQ(Row(1, 1, 52), MessageRow(Closing));
    // Keys that save and leave end the run at the Down, so the Esc stays unused.
    EXPECT_EQ(BatchesLeft(), c.Leaves ? 1u : 0u);
    if (!c.Leaves) {
      const Snapshot& editing = Before(2);
      EXPECT_EQ(editing.Row(1, 1, 52), std::string(52, ' '));
      EXPECT_EQ(editing.Row(2, 1, 12), " Line: 1    ");  // the Down did not move
      EXPECT_EQ(editing.CursorRow, 3);
    }
  }
}

TEST_F(AutoEditTest, SaveOfUnchangedTextStillWritesFileAndBackup) {
  WriteFile("Input.dat", "T24HS");
  Type({"<F2>", "x", "<Esc>"});
  EXPECT_EQ(RunAutoEdit(), 0);
  // The file had no closing 0x1A and gains one, while the backup keeps the bytes as they were.
  EXPECT_EQ(ReadFile("Input.dat"), "T24HS\x1A");
  EXPECT_EQ(ReadFile("Input.BAK"), "T24HS");
}

TEST_F(AutoEditTest, FailedSaveKeepsTheTextAndQuittingThenEndsWithOne) {
  struct Case {
    FileStep Step;
    std::string_view Message;
  };
  const Case cases[] = {
      {FileStep::Mode, "Error creating Input.dat"},
      {FileStep::Write, "Error writing to Input.dat"},
      {FileStep::Sync, "Error closing Input.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    RestartWith("Input.dat", ThreeLines);
    Type({"Q<F2>", "x", "<Esc>", "y"});
    // Armed when the first batch is handed over, after loading, so that the fault meets the save
    // and not the file steps of start-up.
    AtBatch(0, [&] { FailFileStep(c.Step, 1, EIO); });
    // The text was given up after a failed save, so the run ends with 1, though the user chose to
    // quit.
    EXPECT_EQ(RunAutoEdit(), 1);

    const Snapshot& error = Before(1);
    // The four blanks belong to the message and carry its colour.
    const std::string shown = std::string(c.Message) + "    ";
    EXPECT_EQ(error.Row(1, 1, static_cast<uint8_t>(shown.size())), shown);
    EXPECT_EQ(CellsNotIn(error, 1, 1, static_cast<uint8_t>(shown.size()), 0x1F), "");
    EXPECT_EQ(error.Row(1, 53, 80), Legend);
    const Snapshot& editing = Before(2);
    EXPECT_EQ(editing.Row(1, 1, 52), std::string(52, ' '));
    EXPECT_EQ(editing.Row(1, 53, 80), Legend);
    EXPECT_EQ(editing.Row(3, 1, 6), "QT24HS");
    EXPECT_EQ(editing.CursorCol, 2);
    EXPECT_EQ(Before(3).Row(1, 1, 27), Question);
    EXPECT_EQ(Row(1, 1, 52), MessageRow(Closing));
    EXPECT_EQ(ReadFile("Input.dat"), ThreeLines);
    // No Input.BAK either: a save that fails must leave the directory as it was.
    EXPECT_EQ(Files(), std::set<std::string>{"Input.dat"});
  }
}

TEST_F(AutoEditTest, SaveExitThatFailsGoesBackToEditingAndMayBeRetried) {
  WriteFile("Input.dat", ThreeLines);
  // The first Ctrl-F2 fails and x ends its message; Esc asks, n goes back to the text; the second
  // Ctrl-F2 saves and x leaves.
  Type({"Q<C-F2>", "x", "<Esc>", "n", "<C-F2>", "x"});
  // Only one rename is refused, so the second save can succeed, and the run then ends with 0
  // despite the earlier failure.
  AtBatch(0, [] { FailFileStep(FileStep::Rename, 1, EACCES); });
  EXPECT_EQ(RunAutoEdit(), 0);
  EXPECT_EQ(Before(1).Row(1, 1, 28), "Error creating Input.dat    ");
  EXPECT_EQ(Before(2).Row(3, 1, 6), "QT24HS");
  EXPECT_EQ(Before(3).Row(1, 1, 27), Question);
  EXPECT_EQ(Before(5).Row(1, 1, 24), "File saved - Hit any key");
  EXPECT_EQ(Row(1, 1, 52), MessageRow(Closing));
  EXPECT_EQ(ReadFile("Input.dat"), "QT24HS\r\n935HS\r\n846HS\x1A");
  EXPECT_EQ(ReadFile("Input.BAK"), ThreeLines);
}

TEST_F(AutoEditTest, HelpWindowCoversAndRestoresTheScreen) {
  WriteFile("Input.dat", ThreeLines);
  // Esc closes the first help window and F1 the second. The later Esc therefore reaches the
  // editor, which asks because of the Q.
  Type({"Q<Down>", "<F1>", "<Esc>", "<F1>", "<F1>", "<Esc>", "y"});
  EXPECT_EQ(RunAutoEdit(), 0);

  const Snapshot& editor = Before(1);
  const Snapshot& help = Before(2);
  EXPECT_EQ(help.Shape, CursorShape::Hidden);
  // Frame, header centred on the top border, shadow, and the editor's cells
  // beside the shadow.
  const PopupLook look = {12, 3, 78, 23, 0x38, " HELP ", 42, 0x0F, 0x30};
  EXPECT_EQ(PopupFaults(look, CellsOf(help), CellsOf(editor)), "");
  // The text, with its arrowheads, and the last line ending in column 76.
  EXPECT_EQ(help.Row(4, 13, 26), " \x18 \x19 \x11- -\x10  Up");
  EXPECT_EQ(help.Row(16, 13, 19), " T24HS ");
  EXPECT_EQ(help.Row(21, 13, 77),
            " or lower case.  Save file, exit to F5 Auto, Select 2, Run Auto. ");
  // The inside of the window spans columns 13 to 77, which is 65 cells; row 22 is its last row.
  EXPECT_EQ(help.Row(22, 13, 77), std::string(65, ' '));

  // Esc closed it without leaving; every cell and the cursor are back.
  const Snapshot& after = Before(3);
  EXPECT_TRUE(SameCells(after, editor));
  EXPECT_EQ(after.CursorCol, editor.CursorCol);
  EXPECT_EQ(after.CursorRow, editor.CursorRow);
  // F1 closing the second window did not open a third one.
  EXPECT_TRUE(SameCells(Before(5), editor));
  // After the first help the cursor outside the editor is the normal one.
  EXPECT_EQ(Before(6).Row(1, 1, 27), Question);
  EXPECT_EQ(Before(6).Shape, CursorShape::Normal);
  EXPECT_EQ(GetCursorShape(), CursorShape::Normal);
}

TEST_F(AutoEditTest, NoMemoryForTheHelpWindowEndsWithOne) {
  WriteFile("Input.dat", ThreeLines);
  Type({"Q<F1>"});
  // The refusal waits for the first batch, so it meets the help window that F1 opens.
  AtBatch(0, [] { FailWindowAllocations(1); });
  EXPECT_EQ(RunAutoEdit(), 1);
  // The editor's screen is gone: the 19 characters of the message stand alone on the first row,
  // the cursor below them.
  EXPECT_EQ(Row(1), "Insufficient Memory" + std::string(61, ' '));
  for (uint8_t row = 2; row <= 25; ++row) EXPECT_EQ(Row(row), std::string(80, ' ')) << row;
  for (uint8_t row = 1; row <= 25; ++row) EXPECT_EQ(CellsNotIn(row, 1, 80, NormalAttr()), "");
  EXPECT_EQ(CursorCol(), 1);
  EXPECT_EQ(CursorRow(), 2);
  EXPECT_EQ(GetCursorShape(), CursorShape::Normal);
  // The typed Q is lost with the editor; nothing was written on the way out.
  EXPECT_EQ(ReadFile("Input.dat"), ThreeLines);
}

}  // namespace
