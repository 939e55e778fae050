// Files as other tools leave them, in the whole programs: a save over a file
// changed on disk asks first, LF line ends show line by line and save as
// CR LF, and text after the end mark is named at start.
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "autoedit/autoedit.h"
#include "tests/programs/program_fixture.h"
#include "tests/support/file_faults.h"

namespace {

constexpr std::string_view ThreeLines = "T24HS\r\n935HS\r\n846HS\x1A";
constexpr std::string_view Edited = "QT24HS\r\n935HS\r\n846HS\x1A";
constexpr std::string_view Other = "other\r\ntext\x1A";
constexpr std::string_view Changed = "Input.dat changed on disk. Overwrite it?";
constexpr std::string_view QuitQuestion = "File modified. Quit anyway?";
constexpr std::string_view Saved = "File saved - Hit any key";

// The message row's part left of the legend: text, then blanks.
std::string LeftOfLegend(std::string_view text, uint8_t legendCol) {
  return std::string(text) + std::string(legendCol - 1 - text.size(), ' ');
}

using DiskFilesTest = ProgramTest;

// Another program's write: the tests run in the program's directory.
void Put(const char* name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}
void Rewrite() {
  Put("Input.dat", Other);
}
void Replace() {
  Put("new", Other);
  std::rename("new", "Input.dat");
}
void Remove() {
  std::remove("Input.dat");
}

// What another program may have done to Input.dat while it was edited.
struct Change {
  const char* Name;
  bool ThereAtStart;
  void (*Make)();
  bool ThereAfter;  // Input.dat exists after the change
};
constexpr Change Changes[] = {
    {"rewritten", true, Rewrite, true},
    {"replaced", true, Replace, true},
    {"removed", true, Remove, false},
    {"created", false, Rewrite, true},
};

// The question comes after type-ahead is dropped and takes only Y or N; Y
// saves over the file as it now is, N leaves it and the text as they are.
TEST_F(DiskFilesTest, ASaveOverAChangedFileAsksFirst) {
  for (const Change& c : Changes) {
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (yes ? " Y" : " N"));
      Restart();
      if (c.ThereAtStart) WriteFile("Input.dat", ThreeLines);
      const std::string answer = yes ? "<Esc>q<F2>Y" : "<Esc>q<F2>n";
      Type({"Q<F2>y", answer, "x", "<Esc>", "y"});
      AtBatch(0, c.Make);
      EXPECT_EQ(RunAutoEdit(), 0);

      const Snapshot& asked = Before(1);
      EXPECT_EQ(asked.Row(1), LeftOfLegend(Changed, 53) + "F1 Help   F2 Save   ESC Quit");
      EXPECT_EQ(CellsNotIn(asked, 1, 1, 52, 0x1F), "");
      EXPECT_EQ(asked.CursorCol, Changed.size() + 2);
      EXPECT_EQ(asked.CursorRow, 1);
      const std::string edited = c.ThereAtStart ? std::string(Edited) : "Q\x1A";
      std::set<std::string> files;
      if (yes) {
        EXPECT_EQ(Before(2).Row(1, 1, 24), Saved);
        EXPECT_EQ(Before(3).Row(1, 1, 52), std::string(52, ' '));
        EXPECT_EQ(BatchesLeft(), 1u);  // Esc asked nothing: the text was saved
        EXPECT_EQ(ReadFile("Input.dat"), edited);
        files.insert("Input.dat");
        if (c.ThereAfter) {
          EXPECT_EQ(ReadFile("Input.BAK"), Other);  // the file as it was changed
          files.insert("Input.BAK");
        }
      } else {
        const Snapshot& back = Before(2);
        EXPECT_EQ(back.Row(1, 1, 52), std::string(52, ' '));
        EXPECT_EQ(back.Row(3, 1, 6), c.ThereAtStart ? "QT24HS" : "Q     ");
        EXPECT_EQ(back.CursorRow, 3);
        EXPECT_EQ(back.CursorCol, 2);
        EXPECT_EQ(Before(4).Row(1, 1, 27), QuitQuestion);  // the text is still modified
        EXPECT_EQ(BatchesLeft(), 0u);
        if (c.ThereAfter) {
          EXPECT_EQ(ReadFile("Input.dat"), Other);
          files.insert("Input.dat");
        }
      }
      EXPECT_EQ(Files(), files);
    }
  }
}

// Every save key asks; N never leaves, Y then saves as that key does.
TEST_F(DiskFilesTest, EverySaveKeyAsks) {
  for (const SaveKey& c : SaveKeys) {
    SCOPED_TRACE(c.Keys);
    RestartWith("Input.dat", ThreeLines);
    Type({"Q" + std::string(c.Keys), "n", std::string(c.Keys), "y", "x", "<Esc>"});
    AtBatch(0, Rewrite);
    EXPECT_EQ(RunAutoEdit(), 0);
    EXPECT_EQ(Before(1).Row(1, 1, 40), Changed);
    EXPECT_EQ(Before(2).Row(1, 1, 52), std::string(52, ' '));  // back to editing
    EXPECT_EQ(Before(3).Row(1, 1, 40), Changed);               // not taken as it is
    EXPECT_EQ(Before(4).Row(1, 1, 24), Saved);
    EXPECT_EQ(BatchesLeft(), c.Leaves ? 1u : 0u);
    EXPECT_EQ(ReadFile("Input.dat"), Edited);
    EXPECT_EQ(ReadFile("Input.BAK"), Other);
  }
}

// Our own saves, and a file taken as it is after a Y, ask nothing more.
TEST_F(DiskFilesTest, NoQuestionAfterOurOwnSave) {
  WriteFile("Input.dat", ThreeLines);
  Type({"Q<F2>", "x", "W<F2>", "y", "x", "E<F2>", "x", "<Esc>"});
  AtBatch(2, Rewrite);
  EXPECT_EQ(RunAutoEdit(), 0);
  EXPECT_EQ(Before(1).Row(1, 1, 24), Saved);
  EXPECT_EQ(Before(3).Row(1, 1, 40), Changed);
  EXPECT_EQ(Before(4).Row(1, 1, 24), Saved);
  EXPECT_EQ(Before(6).Row(1, 1, 24), Saved);
  EXPECT_EQ(BatchesLeft(), 0u);
  EXPECT_EQ(ReadFile("Input.dat"), "QWET24HS\r\n935HS\r\n846HS\x1A");
  EXPECT_EQ(ReadFile("Input.BAK"), "QWT24HS\r\n935HS\r\n846HS\x1A");
}

// A file there that could not be read is named at start, and a save over
// it asks first; N leaves it as it is.
TEST_F(DiskFilesTest, AFileNotReadIsNamedAndNotOverwrittenUnasked) {
  constexpr std::string_view Note = "Input.dat could not be read: the editor starts empty";
  constexpr std::string_view NotLoaded = "Input.dat was not loaded. Overwrite it?";
  WriteFile("Input.dat", ThreeLines);
  FailFileStep(FileStep::Open, 2, EACCES);  // the file itself, after the look at it
  Type({"x", "Q<F2>", "n", "<F2>", "y", "x", "<Esc>"});
  EXPECT_EQ(RunAutoEdit(), 0);
  EXPECT_EQ(Before(0).Row(1, 1, static_cast<uint8_t>(Note.size())), Note);
  EXPECT_EQ(Before(1).Row(3, 1, 6), "      ");  // the key only closed the note
  EXPECT_EQ(Before(2).Row(1), LeftOfLegend(NotLoaded, 53) + "F1 Help   F2 Save   ESC Quit");
  EXPECT_EQ(Before(3).Row(1, 1, 52), std::string(52, ' '));
  EXPECT_EQ(Before(4).Row(1, 1, static_cast<uint8_t>(NotLoaded.size())), NotLoaded);
  EXPECT_EQ(Before(5).Row(1, 1, 24), Saved);
  EXPECT_EQ(BatchesLeft(), 0u);
  EXPECT_EQ(ReadFile("Input.dat"), "Q\x1A");
  EXPECT_EQ(ReadFile("Input.BAK"), ThreeLines);
}

// LF line ends show line by line in both programs and leave the file as it
// is; a file with any CR LF pair shows its other LFs as control characters.
TEST_F(DiskFilesTest, LineEndsOfLinuxToolsAndMixedFiles) {
  for (const Program& program : Programs) {
    SCOPED_TRACE(program.File);
    Restart();
    const std::string lfOnly = "Run 1\nHands 1000\nNet +12.5\n";
    WriteFile(program.File, lfOnly);
    Type({"<C-PgDn>", "<Esc>"});
    EXPECT_EQ(program.Run(), 0);
    const Snapshot& s = Before(0);
    EXPECT_EQ(s.Row(3, 1, 6), "Run 1 ");
    EXPECT_EQ(s.Row(4, 1, 11), "Hands 1000 ");
    EXPECT_EQ(s.Row(5, 1, 10), "Net +12.5 ");
    EXPECT_EQ(Before(1).Row(2, 1, 8), " Line: 4");
    EXPECT_EQ(BatchesLeft(), 0u);  // not modified: Esc asked nothing
    EXPECT_EQ(ReadFile(program.File), lfOnly);

    Restart();
    const std::string mixed = "Run 1\r\nHands\n1000\x1A";
    WriteFile(program.File, mixed);
    Type({"<Esc>"});
    EXPECT_EQ(program.Run(), 0);
    EXPECT_EQ(Before(0).Row(4, 1, 11), "HandsJ1000 ");
    EXPECT_EQ(Before(0).At(4, 6).Attrib, 0x1C);
    EXPECT_EQ(Before(0).Row(5, 1, 5), "     ");
    EXPECT_EQ(ReadFile(program.File), mixed);
  }
}

TEST_F(DiskFilesTest, SavingAnLfFileWritesCrLf) {
  WriteFile("Input.dat", "T24HS\n935HS\n");
  Type({"<F2>", "x", "<Esc>"});
  EXPECT_EQ(RunAutoEdit(), 0);
  EXPECT_EQ(ReadFile("Input.dat"), "T24HS\r\n935HS\r\n\x1A");
  EXPECT_EQ(ReadFile("Input.BAK"), "T24HS\n935HS\n");
}

// A file of LF line ends fits when it fits with a CR before each.
TEST_F(DiskFilesTest, LfFileTooLargeOnceConverted) {
  constexpr int Lines = 1056;
  std::string fits;
  for (int i = 0; i < Lines; ++i) fits += std::string(60, 'a') + "\n";
  fits += std::string(46, 'z');  // 1056 * 62 + 46 = 65518 bytes as loaded
  for (const Program& program : Programs) {
    SCOPED_TRACE(program.File);
    RestartWith(program.File, fits);
    Type({"<C-PgDn>", "<Esc>"});
    EXPECT_EQ(program.Run(), 0);
    EXPECT_EQ(Before(1).Row(2, 1, 11), " Line: 1057");

    RestartWith(program.File, fits + "\n");
    Type({"x"});
    EXPECT_EQ(program.Run(), 1);
    const std::string message(program.TooLarge);
    EXPECT_EQ(Before(0).Row(12, 27, static_cast<uint8_t>(26 + message.size())), message);
    EXPECT_EQ(ReadFile(program.File), fits + "\n");
  }
}

// Text after the end mark is named once at start; the key that dismisses
// the note does nothing else. A save keeps the whole old file as backup.
TEST_F(DiskFilesTest, TextAfterTheEndMarkIsNamedAtStart) {
  const std::string joined =
      "Run 1\r\nNet\x1A"
      "second\r\nfile\x1A";
  for (const Program& program : Programs) {
    SCOPED_TRACE(program.File);
    RestartWith(program.File, joined);
    Type({"q", "<Esc>"});
    EXPECT_EQ(program.Run(), 0);
    const Snapshot& note = Before(0);
    const uint8_t left = program.LegendCol - 1;
    const std::string text = std::string(program.File) + ": text after the end mark is not shown";
    EXPECT_EQ(note.Row(1), LeftOfLegend(text, program.LegendCol) + std::string(program.Legend));
    EXPECT_EQ(CellsNotIn(note, 1, 1, left, 0x1F), "");
    EXPECT_EQ(note.Row(4, 1, 4), "Net ");
    EXPECT_EQ(note.Row(5, 1, 6), "      ");  // the text ends at the mark
    const Snapshot& editing = Before(1);
    EXPECT_EQ(editing.Row(1, 1, left), std::string(left, ' '));
    EXPECT_EQ(editing.Row(3, 1, 6), "Run 1 ");  // the key was not typed
    EXPECT_EQ(editing.CursorRow, 3);
    EXPECT_EQ(editing.CursorCol, 1);
    EXPECT_EQ(BatchesLeft(), 0u);
    EXPECT_EQ(ReadFile(program.File), joined);
  }

  RestartWith("Input.dat", joined);
  Type({"x", "<F2>", "x", "<Esc>"});
  EXPECT_EQ(RunAutoEdit(), 0);
  EXPECT_EQ(ReadFile("Input.dat"), "Run 1\r\nNet\x1A");
  EXPECT_EQ(ReadFile("Input.BAK"), joined);
}

// Both notes at start, each until a key: the earlier rescue file first.
TEST_F(DiskFilesTest, RescueNoteThenEndMarkNote) {
  WriteFile("Input.dat", "T24HS\x1Amore");
  WriteFile("Input.dat.rescue", "a rescue");
  Type({"a", "b", "<Esc>"});
  EXPECT_EQ(RunAutoEdit(), 0);
  EXPECT_EQ(Before(0).Row(1, 1, 52),
            LeftOfLegend("Earlier unsaved text is in Input.dat.rescue", 53));
  EXPECT_EQ(Before(1).Row(1, 1, 52),
            LeftOfLegend("Input.dat: text after the end mark is not shown", 53));
  const Snapshot& editing = Before(2);
  EXPECT_EQ(editing.Row(1, 1, 52), std::string(52, ' '));
  EXPECT_EQ(editing.Row(3, 1, 6), "T24HS ");
  EXPECT_EQ(editing.CursorRow, 3);
  EXPECT_EQ(editing.CursorCol, 1);
  EXPECT_EQ(BatchesLeft(), 0u);
}

}  // namespace
