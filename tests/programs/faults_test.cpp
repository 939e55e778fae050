// Every step of loading and saving made to fail in turn, end to end in the
// programs: the right message at the right place, the files on disk whole,
// and after a failed save the text still there to be saved again.
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "autoedit/autoedit.h"
#include "tests/programs/program_fixture.h"
#include "tests/support/file_faults.h"

namespace {

const std::string Old = "T24HS\r\n935HS\r\n846HS\x1A";
const std::string Older = "older backup";
const std::string Edited = "QT24HS\r\n935HS\r\n846HS\x1A";

std::string StepName(FileStep step) {
  constexpr const char* Names[] = {"Open",     "Create",   "Size",   "Read", "Write", "Sync",
                                   "Allocate", "Truncate", "Owner",  "Mode", "Lock",  "Close",
                                   "Rename",   "Link",     "Remove", "Name"};
  static_assert(std::size(Names) == static_cast<size_t>(FileStep::Count));
  return Names[static_cast<int>(step)];
}

using FaultsTest = ProgramTest;

// "" where the program goes on with the empty text.
struct LoadCase {
  FileStep Step;
  unsigned Nth;
  int Err;
  const char* Message;  // followed by the file name, or before it with "%"
};

std::string LoadMessage(const char* pattern, const std::string& name) {
  const std::string p = pattern;
  const size_t at = p.find('%');
  return at == std::string::npos ? p + name : p.substr(0, at) + name + p.substr(at + 1);
}

TEST_F(FaultsTest, EveryFailingLoadStep) {
  const LoadCase cases[] = {
      {FileStep::Open, 1, EACCES, ""},
      {FileStep::Open, 2, EACCES, ""},  // the file itself, looked at first
      {FileStep::Open, 1, ENOENT, ""},
      {FileStep::Open, 1, ENOTDIR, "% is an invalid pathname"},
      {FileStep::Open, 1, EIO, "Error reading %        "},
      {FileStep::Open, 1, EMFILE, "Error reading %        "},
      {FileStep::Open, 2, EIO, "Error reading %        "},
      {FileStep::Size, 1, EIO, "Error reading %        "},
      {FileStep::Read, 1, EIO, "Error reading %        "},
      {FileStep::Read, 1, 0, "Error reading %        "},  // fewer bytes than the file has
      {FileStep::Close, 2, EIO, "Error closing %        "},
  };
  for (const Program& program : Programs) {
    for (const LoadCase& c : cases) {
      SCOPED_TRACE(std::string(program.File) + " " + StepName(c.Step) + " errno " +
                   std::to_string(c.Err));
      RestartWith(program.File, Old);
      FailFileStep(c.Step, c.Nth, c.Err);
      Type({"<Esc>", "<Esc>"});
      const bool fatal = *c.Message != '\0';
      EXPECT_EQ(program.Run(), fatal ? 1 : 0);
      EXPECT_EQ(OpenFileCount(), 0u);
      const Snapshot& s = Before(0);
      if (fatal) {
        const std::string message = LoadMessage(c.Message, program.File);
        const uint8_t end = static_cast<uint8_t>(26 + message.size());
        EXPECT_EQ(s.Row(12, 27, end), message);
        EXPECT_EQ(CellsNotIn(s, 12, 27, end, 0x1B), "");
        EXPECT_EQ(s.Row(1), std::string(80, ' '));  // no editor behind it
        EXPECT_EQ(BatchesLeft(), 1u);               // one key ended it
      } else {
        EXPECT_EQ(s.Row(3), std::string(80, ' '));
        EXPECT_EQ(s.Row(2, 1, 8), " Line: 1");
        // A file there but unreadable is named until a key, where it can be saved over.
        const bool noted = c.Err == EACCES && program.Run == RunAutoEdit;
        const std::string note =
            std::string(program.File) + " could not be read: the editor starts empty";
        EXPECT_EQ(s.Row(1, 1, static_cast<uint8_t>(note.size())) == note, noted) << s.Row(1);
        EXPECT_EQ(BatchesLeft(), noted ? 0u : 1u);  // Esc on the empty text asks nothing
      }
      EXPECT_EQ(ReadFile(program.File), Old);
      EXPECT_EQ(Files(), std::set<std::string>{program.File});
    }
  }
}

// A save's steps run in this order: Open (the directory), Open twice and
// Close (the old file, looked at and opened to be locked), Create (the
// temporary, unnamed), Size, Write, Mode, Sync, Name and Close (the
// temporary), Open (the backup's directory), Link (the old file as
// backup), Rename (temporary to file), Rename (backup into place), Sync
// (backup's directory), Sync (directory). Where the directory takes no new
// files the file is written over instead. Failing to make the backup fails
// the save with the backup's name.
struct SaveCase {
  FileStep Step;
  unsigned Nth;
  int Err;
  const char* Message;       // "" for a save that is made all the same
  std::string File, Backup;  // just after it; "" for no backup
};

TEST_F(FaultsTest, EveryFailingSaveStepKeepsFileAndText) {
  const SaveCase cases[] = {
      {FileStep::Open, 1, EMFILE, "Error creating Input.dat", Old, Older},
      {FileStep::Create, 1, ENOSPC, "Error creating Input.dat", Old, Older},
      {FileStep::Create, 1, EROFS, "Error creating Input.dat", Old, Older},
      {FileStep::Create, 1, EACCES, "", Edited, Old},  // written over instead
      {FileStep::Write, 1, ENOSPC, "Error writing to Input.dat", Old, Older},
      {FileStep::Write, 1, EIO, "Error writing to Input.dat", Old, Older},
      {FileStep::Write, 1, 0, "Error writing to Input.dat", Old, Older},  // short write
      {FileStep::Mode, 1, EPERM, "Error creating Input.dat", Old, Older},
      {FileStep::Sync, 1, EIO, "Error closing Input.dat", Old, Older},
      {FileStep::Sync, 1, ENOSPC, "Error closing Input.dat", Old, Older},
      {FileStep::Close, 2, EIO, "Error closing Input.dat", Old, Older},
      {FileStep::Rename, 1, EIO, "Error creating Input.dat", Old, Older},
      {FileStep::Sync, 3, EIO, "Error closing Input.dat", Edited, Old},
      {FileStep::Open, 2, EMFILE, "Error creating Input.dat", Old, Older},
      {FileStep::Open, 4, EMFILE, "Error creating Input.BAK", Old, Older},
      {FileStep::Name, 1, EIO, "Error creating Input.dat", Old, Older},
      {FileStep::Link, 1, EXDEV, "", Edited, Old},  // copied instead
      {FileStep::Rename, 2, EACCES, "Error creating Input.BAK", Edited, Older},
      {FileStep::Sync, 2, EIO, "", Edited, Old},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(StepName(c.Step) + " #" + std::to_string(c.Nth) + " errno " +
                 std::to_string(c.Err));
    RestartWith("Input.dat", Old);
    WriteFile("Input.BAK", Older);
    // Edit and save; a key for the message; save again; a key; leave.
    Type({"Q<F2>", "x", "<F2>", "x", "<Esc>"});
    AtBatch(0, [&] { FailFileStep(c.Step, c.Nth, c.Err); });
    std::string file, backup;
    std::set<std::string> names;
    unsigned open = 0;
    AtBatch(1, [&] {
      file = ReadFile("Input.dat");
      backup = Exists("Input.BAK") ? ReadFile("Input.BAK") : "";
      names = Files();
      open = OpenFileCount();
    });
    EXPECT_EQ(RunAutoEdit(), 0);

    const bool failed = *c.Message != '\0';
    const std::string shown = failed ? std::string(c.Message) + "    " : "File saved - Hit any key";
    const uint8_t end = static_cast<uint8_t>(shown.size());
    EXPECT_EQ(Before(1).Row(1, 1, end), shown);
    EXPECT_EQ(CellsNotIn(Before(1), 1, 1, end, 0x1F), "");
    EXPECT_EQ(file, c.File);
    EXPECT_EQ(backup, c.Backup);
    std::set<std::string> want = {"Input.dat"};
    if (!c.Backup.empty()) want.insert("Input.BAK");
    EXPECT_EQ(names, want);  // no temporary left behind
    EXPECT_EQ(open, 0u);

    // Editing goes on with the text, and the next save writes it.
    const Snapshot& editing = Before(2);
    EXPECT_EQ(editing.Row(1, 1, 52), std::string(52, ' '));
    EXPECT_EQ(editing.Row(3, 1, 7), "QT24HS ");
    EXPECT_EQ(editing.CursorRow, 3);
    EXPECT_EQ(editing.CursorCol, 2);
    EXPECT_EQ(Before(3).Row(1, 1, 24), "File saved - Hit any key");
    EXPECT_EQ(BatchesLeft(), 0u);  // the Esc asked nothing: the text was saved
    EXPECT_EQ(ReadFile("Input.dat"), Edited);
    EXPECT_EQ(ReadFile("Input.BAK"), c.File);  // what the file held before this save
  }
}

}  // namespace
