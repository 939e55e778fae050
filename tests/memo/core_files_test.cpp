// Loading and saving files: result codes, the saved format, backups, links,
// permissions, and every failing step of the file layer.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "memo/files.h"
#include "tests/memo/test_support.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file's bytes, or "<none>" when it cannot be read.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return "<none>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CoreFiles : public MemoTest {
 protected:
  fs::path Dir;

  void SetUp() override {
    MemoTest::SetUp();
    char pattern[] = "/tmp/memo-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    // Open to the unprivileged user the read-only cases run as.
    fs::permissions(Dir, fs::perms::all);
  }
  void TearDown() override {
    fs::remove_all(Dir);
    MemoTest::TearDown();
  }

  std::string P(const char* name) const { return (Dir / name).string(); }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir)) names.insert(entry.path().filename());
    return names;
  }

  uint8_t Load(const std::string& name, std::vector<uint8_t>& buf, int32_t& size) {
    const uint8_t r = MemoLoadFile(buf.data(), static_cast<uint16_t>(buf.size()), name, size);
    EXPECT_EQ(OpenFileCount(), 0u);
    return r;
  }

  uint8_t Save(MemoText& t, const std::string& name, bool backup) {
    const uint8_t r = MemoSaveFile(t.State, name, backup);
    EXPECT_EQ(OpenFileCount(), 0u);
    return r;
  }
};

// Runs f as the unprivileged user when the tests run as root, so that file
// permissions are really enforced; gives f's result.
int RunUnprivileged(const std::function<int()>& f) {
  if (geteuid() != 0) return f();
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    _exit(f());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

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
  BackupName("Input.dat", small, sizeof small);
  EXPECT_STREQ(small, "");
}

TEST_F(CoreFiles, LoadResults) {
  WriteFile(P("empty.txt"), "");
  WriteFile(P("text.txt"), "ab\r\ncd");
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
    std::fill(buf.begin(), buf.end(), 'x');
    int32_t size = -1;
    EXPECT_EQ(Load(c.Name, buf, size), c.Result);
    EXPECT_EQ(size, c.Size);
    MemoState s{};
    MemoSetup(s, 1, 3, 80, 25, 7, 7, true, true, true, 8, 0, 78, 0, 64, buf.data());
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + s.EofPos - 1), c.Text);
    EXPECT_EQ(s.LineCount, c.Text.empty() ? 1 : 2);
  }
}

TEST_F(CoreFiles, LoadAtTheBufferLimit) {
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
    MemoLoadPartial = c.Partial;
    int32_t size = 0;
    EXPECT_EQ(Load(P(c.Name), buf, size), c.Result);
    EXPECT_EQ(size, std::string(c.Name) == "fits" ? 65518 : 65519);
    EXPECT_EQ(buf[c.Eof - 1], EndOfText);
    MemoState s{};
    MemoSetup(s, 1, 3, 80, 25, 7, 7, true, true, true, 8, 0, 78, 0, 65521, buf.data());
    EXPECT_EQ(s.EofPos, c.Eof);
  }
}

TEST_F(CoreFiles, LoadFaultsLeaveNoFileOpen) {
  WriteFile(P("text.txt"), "abc");
  struct Case {
    FileStep Step;
    int Err;
    uint8_t Result;
  };
  const Case cases[] = {
      {FileStep::Open, EACCES, LoadNoFile}, {FileStep::Open, ENOTDIR, LoadPathNotFound},
      {FileStep::Open, ENOENT, LoadNoFile}, {FileStep::Size, EIO, LoadReadError},
      {FileStep::Read, EIO, LoadReadError}, {FileStep::Read, 0, LoadReadError},
      {FileStep::Close, EIO, CloseError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Step) * 1000 + c.Err);
    ResetFileFaults();
    FailFileStep(c.Step, 1, c.Err);
    std::vector<uint8_t> buf(16, 'x');
    int32_t size = 0;
    EXPECT_EQ(Load(P("text.txt"), buf, size), c.Result);
    EXPECT_NE(std::find(buf.begin(), buf.end(), EndOfText), buf.end());
  }
}

TEST_F(CoreFiles, SavedFormatAndModified) {
  for (const std::string text : {"abc", "", "ab\r\ncd\r\n"}) {
    MemoText t(text);
    t.State.Modified = true;
    EXPECT_EQ(Save(t, P("out.txt"), true), LoadOk);
    EXPECT_EQ(ReadFile(P("out.txt")), text + "\x1A");
    EXPECT_FALSE(t.State.Modified);
    // Loading it back gives the same text.
    std::vector<uint8_t> buf(64);
    int32_t size = 0;
    EXPECT_EQ(Load(P("out.txt"), buf, size), LoadOk);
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
    fs::remove(P("Input.dat"));
    fs::remove(P("Input.BAK"));
    if (c.OldFile) WriteFile(P("Input.dat"), "old text");
    if (c.OldBackup) WriteFile(P("Input.BAK"), "older text");
    MemoText t("new");
    EXPECT_EQ(Save(t, P("Input.dat"), c.MakeBackup), LoadOk);
    EXPECT_EQ(ReadFile(P("Input.dat")), "new\x1A");
    EXPECT_EQ(ReadFile(P("Input.BAK")), c.WantBackup);
    std::set<std::string> want = {"Input.dat"};
    if (c.WantBackup != "<none>") want.insert("Input.BAK");
    EXPECT_EQ(Names(), want);
  }
}

TEST_F(CoreFiles, SaveThroughASymbolicLink) {
  fs::create_directory(Dir / "real");
  WriteFile(Dir / "real" / "data.txt", "old");
  fs::create_symlink("real/data.txt", Dir / "link.txt");
  fs::create_symlink("link.txt", Dir / "link2.txt");
  MemoText t("new");
  EXPECT_EQ(Save(t, P("link2.txt"), true), LoadOk);
  EXPECT_TRUE(fs::is_symlink(Dir / "link.txt"));
  EXPECT_TRUE(fs::is_symlink(Dir / "link2.txt"));
  EXPECT_EQ(ReadFile(Dir / "real" / "data.txt"), "new\x1A");
  EXPECT_EQ(ReadFile(Dir / "real" / "data.BAK"), "old");
  EXPECT_EQ(Names(), (std::set<std::string>{"link.txt", "link2.txt", "real"}));

  // A dangling link creates the file it names.
  fs::create_symlink("real/fresh.txt", Dir / "fresh.txt");
  EXPECT_EQ(Save(t, P("fresh.txt"), true), LoadOk);
  EXPECT_EQ(ReadFile(Dir / "real" / "fresh.txt"), "new\x1A");
  EXPECT_TRUE(fs::is_symlink(Dir / "fresh.txt"));
}

TEST_F(CoreFiles, SaveKeepsPermissionBits) {
  WriteFile(P("Input.dat"), "old");
  chmod(P("Input.dat").c_str(), 0640);
  MemoText t("new");
  EXPECT_EQ(Save(t, P("Input.dat"), true), LoadOk);
  EXPECT_EQ(fs::status(P("Input.dat")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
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
  EXPECT_EQ(Save(t, std::string("a\0b", 3), true), SaveCreateError);
  EXPECT_TRUE(t.State.Modified);
  EXPECT_EQ(Names(), std::set<std::string>{"sub.dat"});
}

// A file that may be read but not written: shown, and left untouched by a save.
TEST_F(CoreFiles, ReadOnlyFileIsShownAndNotOverwritten) {
  WriteFile(P("Input.dat"), "kept\r\ntext");
  WriteFile(P("Input.BAK"), "backup");
  chmod(P("Input.dat").c_str(), 0444);
  const std::string name = P("Input.dat");
  const int loaded = RunUnprivileged([&] {
    std::vector<uint8_t> buf(64);
    int32_t size = 0;
    const uint8_t r = MemoLoadFile(buf.data(), 64, name, size);
    const bool same = std::string(buf.begin(), buf.begin() + 10) == "kept\r\ntext" && buf[10] == 26;
    return r == LoadOk && size == 10 && same && OpenFileCount() == 0 ? 0 : 10 + r;
  });
  EXPECT_EQ(loaded, 0);
  const int saved = RunUnprivileged([&] {
    MemoText t("new");
    t.State.Modified = true;
    const uint8_t r = MemoSaveFile(t.State, name, true);
    return r == SaveCreateError && t.State.Modified && OpenFileCount() == 0 ? 0 : 10 + r;
  });
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(ReadFile(P("Input.dat")), "kept\r\ntext");
  EXPECT_EQ(ReadFile(P("Input.BAK")), "backup");
  EXPECT_EQ(Names(), (std::set<std::string>{"Input.dat", "Input.BAK"}));
}

// Each step of a save made to fail in turn. The steps run in this order:
// Create (temporary), Write, Sync, Close, Remove (old backup), Rename (file
// to backup), Rename (temporary to file), Open, Sync and Close (directory).
TEST_F(CoreFiles, EveryFailingSaveStepKeepsTheOldFile) {
  struct Case {
    FileStep Step;
    unsigned Nth;
    int Err;
    uint8_t Result;
    std::string File, Backup;  // afterwards
  };
  const std::string oldFile = "old\r\ntext", oldBackup = "older", fresh = "new\r\nline\x1A";
  const Case cases[] = {
      {FileStep::Create, 1, ENOSPC, SaveCreateError, oldFile, oldBackup},
      {FileStep::Create, 1, EACCES, SaveCreateError, oldFile, oldBackup},
      {FileStep::Write, 1, ENOSPC, SaveWriteError, oldFile, oldBackup},
      {FileStep::Write, 1, EIO, SaveWriteError, oldFile, oldBackup},
      {FileStep::Write, 1, 0, SaveWriteError, oldFile, oldBackup},
      {FileStep::Sync, 1, EIO, CloseError, oldFile, oldBackup},
      {FileStep::Close, 1, EIO, CloseError, oldFile, oldBackup},
      {FileStep::Remove, 1, EACCES, LoadOk, fresh, oldFile},
      {FileStep::Rename, 1, EACCES, LoadOk, fresh, "<none>"},
      {FileStep::Rename, 2, EIO, SaveCreateError, oldFile, "<none>"},
      {FileStep::Open, 1, EACCES, LoadOk, fresh, oldFile},
      {FileStep::Sync, 2, EIO, LoadOk, fresh, oldFile},
      {FileStep::Close, 2, EIO, LoadOk, fresh, oldFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.Step)) + " #" + std::to_string(c.Nth) +
                 " errno " + std::to_string(c.Err));
    ResetFileFaults();
    fs::remove_all(Dir);
    fs::create_directory(Dir);
    WriteFile(P("Input.dat"), oldFile);
    WriteFile(P("Input.BAK"), oldBackup);
    MemoText t(Lines({"new", "line"}));
    t.State.Modified = true;
    FailFileStep(c.Step, c.Nth, c.Err);
    EXPECT_EQ(Save(t, P("Input.dat"), true), c.Result);
    EXPECT_EQ(t.State.Modified, c.Result != LoadOk);
    EXPECT_EQ(ReadFile(P("Input.dat")), c.File);
    EXPECT_EQ(ReadFile(P("Input.BAK")), c.Backup);
    std::set<std::string> want = {"Input.dat"};
    if (c.Backup != "<none>") want.insert("Input.BAK");
    EXPECT_EQ(Names(), want);  // no temporary left behind
  }
}

}  // namespace
