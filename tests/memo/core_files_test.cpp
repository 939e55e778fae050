// Loading and saving files: result codes, the saved format, backups,
// permissions, and every failing step of the file layer.
#include <cerrno>

#include "tests/memo/files_fixture.h"

namespace {

// Only a dot after the last separator starts an extension, and both '/' and '\' separate: "a.b/c"
// has none and gains .BAK, while "x.tar.gz" loses just its last part.
TEST_F(CoreFiles, BackupNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"Input.dat", "Input.BAK"},   {"file.", "file.BAK"},     {"..\\INPUT", "..\\INPUT.BAK"},
      {"../INPUT", "../INPUT.BAK"}, {"a.b/c", "a.b/c.BAK"},    {"a.b\\c.txt", "a.b\\c.BAK"},
      {"noext", "noext.BAK"},       {"x.tar.gz", "x.tar.BAK"}, {"dir/input.Dat", "dir/input.BAK"},
  };
  for (const auto& [name, want] : cases) {
    char out[64];
    BackupName(name, out, sizeof out);
    EXPECT_STREQ(out, want);
  }
  char small[8];
  // "Input.BAK" needs 10 bytes with its terminator. In 8 the result is empty, not a shortened name
  // that could belong to another file.
  BackupName("Input.dat", small, sizeof small);
  EXPECT_STREQ(small, "");
}

TEST_F(CoreFiles, LoadResults) {
  WriteFile(P("empty.txt"), "");
  WriteFile(P("text.txt"), "ab\r\ncd");
  // The closing 26 counts in the file size, 7, but not in the text, which is the same six
  // characters as in text.txt.
  WriteFile(P("ends26.txt"), "ab\r\ncd\x1A");
  std::vector<uint8_t> buf(64, 'x');
  struct Case {
    std::string Name;
    uint8_t Result;
    int32_t Size;
    std::string Text;
  };
  const Case cases[] = {
      {"", LoadNoFile, 0, ""},
      {P("missing.txt"), LoadNoFile, 0, ""},
      {P("nodir/missing.txt"), LoadPathNotFound, 0, ""},
      {P("text.txt/inside"), LoadPathNotFound, 0, ""},
      {Dir.string(), LoadNoFile, 0, ""},
      {P("empty.txt"), LoadOk, 0, ""},
      {P("text.txt"), LoadOk, 6, "ab\r\ncd"},
      {P("ends26.txt"), LoadOk, 7, "ab\r\ncd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Filled anew with 'x' so that text or an end mark left by the previous case cannot make this
    // one pass.
    std::fill(buf.begin(), buf.end(), 'x');
    // Starts at -1 because 0 is an expected size: a load that never sets it is noticed.
    int32_t size = -1;
    EXPECT_EQ(Load(c.Name, buf, size), c.Result);
    EXPECT_EQ(size, c.Size);
    MemoState s{};
    MemoSetup(s, 1, 3, 80, 25, 7, 7, true, true, true, 8, 0, 78, 0, 64, buf.data());
    // EofPos counts from 1 and names the place of the 26, so the text is EofPos - 1 bytes long.
    // After a failed load this must still give an empty text.
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + s.EofPos - 1), c.Text);
    EXPECT_EQ(s.LineCount, c.Text.empty() ? 1 : 2);
  }
}

TEST_F(CoreFiles, LoadAtTheBufferLimit) {
  // The longest text that fits a buffer of 65521 bytes here: 65518 characters put the 26 at
  // position 65519. One more byte makes the file too large.
  const std::string fits(65518, 'a');
  WriteFile(P("fits"), fits);
  WriteFile(P("over"), fits + "z");
  std::vector<uint8_t> buf(65521, 'x');
  struct Case {
    const char* Name;
    bool Partial;
    uint8_t Result;
    uint16_t Eof;  // position of the 26
  };
  const Case cases[] = {
      {"fits", false, LoadOk, 65519},
      {"fits", true, LoadOk, 65519},
      {"over", false, LoadTooLarge, 1},
      {"over", true, LoadCutToFit, 65519},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + (c.Partial ? " partial" : ""));
    std::fill(buf.begin(), buf.end(), 'x');
    // Decides what happens to the larger file: refused, with the 26 at position 1, or cut to the
    // 65518 bytes that fit.
    MemoLoadPartial = c.Partial;
    int32_t size = 0;
    EXPECT_EQ(Load(P(c.Name), buf, size), c.Result);
    // The size is that of the file on disk, even when the load was refused or cut.
    EXPECT_EQ(size, std::string(c.Name) == "fits" ? 65518 : 65519);
    EXPECT_EQ(buf[c.Eof - 1], EndOfText);
    MemoState s{};
    // Setting up a memo on the buffer must find the same end as the direct look at the byte.
    MemoSetup(s, 1, 3, 80, 25, 7, 7, true, true, true, 8, 0, 78, 0, 65521, buf.data());
    EXPECT_EQ(s.EofPos, c.Eof);
  }
}

TEST_F(CoreFiles, LoadFaultsLeaveNoFileOpen) {
  WriteFile(P("text.txt"), "abc");
  struct Case {
    FileStep Step;
    unsigned Nth;
    int Err;
    uint8_t Result;
  };
  // Each row makes the Nth call of one step fail with the given error. Loading opens the file
  // twice, so a fault in the second open and in the second close is tried as well.
  const Case cases[] = {
      {FileStep::Open, 1, EACCES, LoadNoFile},
      {FileStep::Open, 1, ENOTDIR, LoadPathNotFound},
      {FileStep::Open, 1, ENOENT, LoadNoFile},
      {FileStep::Open, 1, EIO, LoadReadError},
      {FileStep::Open, 1, EMFILE, LoadReadError},
      {FileStep::Open, 1, ENOMEM, LoadReadError},
      {FileStep::Open, 1, EINTR, LoadOk},  // tried again
      {FileStep::Open, 2, EACCES, LoadNoFile},
      {FileStep::Open, 2, EIO, LoadReadError},
      {FileStep::Size, 1, EIO, LoadReadError},
      {FileStep::Read, 1, EIO, LoadReadError},
      {FileStep::Read, 1, 0, LoadReadError},
      {FileStep::Close, 1, EIO, LoadOk},  // of the descriptor the file was looked at through
      {FileStep::Close, 2, EIO, CloseError},
  };

  for (const Case& c : cases) {
    // Packs the step and the error into one number, step in the thousands, to name the failing
    // row.
    SCOPED_TRACE(static_cast<int>(c.Step) * 1000 + c.Err);
    // Clears the fault of the row before, so that each row starts with only its own.
    ResetFileFaults();
    FailFileStep(c.Step, c.Nth, c.Err);
    std::vector<uint8_t> buf(16, 'x');
    int32_t size = 0;
    EXPECT_EQ(Load(P("text.txt"), buf, size), c.Result);
    // Whatever the result, the buffer must hold an end mark. Without one, code that searches for
    // the end of the text would run on past the 16 bytes.
    EXPECT_NE(std::find(buf.begin(), buf.end(), EndOfText), buf.end());
  }
}

TEST_F(CoreFiles, SavedFormatAndModified) {
  for (const std::string text : {"abc", "", "ab\r\ncd\r\n"}) {
    MemoText t(text);
    // Set by hand so that the check below proves that saving clears it.
    t.State.Modified = true;
    EXPECT_EQ(Save(t, P("out.txt"), true), LoadOk);
    // The 26 is written after every text, so an empty text makes a file of one byte.
    EXPECT_EQ(ReadFile(P("out.txt")), text + "\x1A");
    EXPECT_FALSE(t.State.Modified);
    // Loading it back gives the same text.
    std::vector<uint8_t> buf(64);
    int32_t size = 0;
    EXPECT_EQ(Load(P("out.txt"), buf, size), LoadOk);
    // The size includes the 26: "abc" comes back as 4, while the text set up from it is again 3
    // characters.
    EXPECT_EQ(size, static_cast<int32_t>(text.size() + 1));
    MemoState s{};
    MemoSetup(s, 1, 3, 80, 25, 7, 7, true, true, true, 8, 0, 78, 0, 64, buf.data());
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + s.EofPos - 1), text);
  }
}

TEST_F(CoreFiles, SaveWithAndWithoutBackup) {
  struct Case {
    const char* Name;
    bool OldFile, OldBackup, MakeBackup;
    std::string WantBackup;
  };
  const Case cases[] = {
      {"both exist", true, true, true, "old text"},
      {"no backup yet", true, false, true, "old text"},
      {"new file", false, false, true, "<none>"},
      {"new file, old backup stays", false, true, true, "older text"},
      {"no backup wanted", true, true, false, "older text"},
      {"no backup wanted nor there", true, false, false, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one directory, so both files go first and each case creates just those it
    // lists.
    fs::remove(P("Input.dat"));
    fs::remove(P("Input.BAK"));
    MemoForgetDiskFile();  // each case is a file of its own
    if (c.OldFile) WriteFile(P("Input.dat"), "old text");
    // Differs from the old file's text, so the check can tell a fresh backup ("old text") from one
    // left alone ("older text").
    if (c.OldBackup) WriteFile(P("Input.BAK"), "older text");
    MemoText t("new");
    EXPECT_EQ(Save(t, P("Input.dat"), c.MakeBackup), LoadOk);
    EXPECT_EQ(ReadFile(P("Input.dat")), "new\x1A");
    EXPECT_EQ(ReadFile(P("Input.BAK")), c.WantBackup);
    std::set<std::string> want = {"Input.dat"};
    if (c.WantBackup != "<none>") want.insert("Input.BAK");
    // The exact list of names also proves that saving leaves no temporary file behind.
    EXPECT_EQ(Names(), want);
  }
}

TEST_F(CoreFiles, SaveKeepsPermissionBits) {
  WriteFile(P("Input.dat"), "old");
  // Set with chmod because the mode of a newly written file depends on the umask.
  chmod(P("Input.dat").c_str(), 0640);
  MemoText t("new");
  EXPECT_EQ(Save(t, P("Input.dat"), true), LoadOk);
  EXPECT_EQ(fs::status(P("Input.dat")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A new file has no bits to keep and follows the umask: 0666 without 027 is 0640. The umask
  // belongs to the whole process, so it is put back straight after the save.
  const mode_t old = umask(027);
  EXPECT_EQ(Save(t, P("New.dat"), true), LoadOk);
  umask(old);
  EXPECT_EQ(fs::status(P("New.dat")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(CoreFiles, SaveRefusesDirectoriesAndBadNames) {
  fs::create_directory(Dir / "sub.dat");
  MemoText t("new");
  t.State.Modified = true;
  EXPECT_EQ(Save(t, P("sub.dat"), true), SaveCreateError);
  EXPECT_EQ(Save(t, P("nodir/x.dat"), true), SaveCreateError);
  EXPECT_EQ(Save(t, "", true), SaveCreateError);
  // The length is given so that the zero byte stays in the name. System calls would stop there and
  // create a file called "a", which the list of names below rules out.
  EXPECT_EQ(Save(t, std::string("a\0b", 3), true), SaveCreateError);
  // A refused save must leave the text marked as modified, or the user could quit and lose it.
  EXPECT_TRUE(t.State.Modified);
  EXPECT_EQ(Names(), std::set<std::string>{"sub.dat"});
}

// A file that may be read but not written: shown, and left untouched by a save.
TEST_F(CoreFiles, ReadOnlyFileIsShownAndNotOverwritten) {
  WriteFile(P("Input.dat"), "kept\r\ntext");
  WriteFile(P("Input.BAK"), "backup");
  chmod(P("Input.dat").c_str(), 0444);
  const std::string name = P("Input.dat");
  // Root may write a file whatever its permission bits say, so both steps run without privileges
  // for 0444 to have an effect.
  const int loaded = RunUnprivileged([&] {
    std::vector<uint8_t> buf(64);
    int32_t size = 0;
    const uint8_t r = MemoLoadFile(buf.data(), 64, name, size);
    const bool same = std::string(buf.begin(), buf.begin() + 10) == "kept\r\ntext" && buf[10] == 26;
    // 0 means that everything held; otherwise 10 plus the result code comes back, which is never 0
    // and still shows what the load returned. The text is 10 bytes long, so the 26 is at index 10.
    return r == LoadOk && size == 10 && same && OpenFileCount() == 0 ? 0 : 10 + r;
  });
  EXPECT_EQ(loaded, 0);
  const int saved = RunUnprivileged([&] {
    MemoText t("new");
    t.State.Modified = true;
    const uint8_t r = MemoSaveFile(t.State, name, true);
    // The refusal must come with Modified still set and no descriptor left open.
    return r == SaveCreateError && t.State.Modified && OpenFileCount() == 0 ? 0 : 10 + r;
  });
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(ReadFile(P("Input.dat")), "kept\r\ntext");
  // The old backup must survive too: a save that cannot write the file may not replace the backup
  // first.
  EXPECT_EQ(ReadFile(P("Input.BAK")), "backup");
  EXPECT_EQ(Names(), (std::set<std::string>{"Input.dat", "Input.BAK"}));
}

}  // namespace
