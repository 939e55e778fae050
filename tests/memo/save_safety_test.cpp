// Saving that cannot be turned against the user: every step failing and the
// process dying at every step leave the file and its backup whole; links,
// devices and swapped names are never written through; owner, group and
// other names of the file are kept.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <cerrno>
#include <vector>

#include "tests/memo/files_fixture.h"

namespace {

const std::string OldText = "old\r\ntext, longer than the new one";
const std::string OlderText = "older";
const std::string NewText = "new\r\nline";

// The ways a save goes: a new file renamed over the old one, the old one
// written over because it has another name, the same where the directory
// takes no new files (no temporary, no backup: the old bytes are kept in
// the reserved block), and a file that is new.
enum class Path { Replace, InPlace, Bare, Create };
constexpr Path Paths[] = {Path::Replace, Path::InPlace, Path::Bare, Path::Create};

const char* PathName(Path p) {
  constexpr const char* Names[] = {"replace", "in place", "in place, no backup", "create"};
  return Names[static_cast<int>(p)];
}

// The directory of the bare path refuses every new file.
void Refuse(Path p) {
  if (p == Path::Bare) FailFileStepFrom(FileStep::Create, 1, EACCES);
}

class SaveSafety : public CoreFiles {
 protected:
  void Prepare(Path p) {
    ResetFileFaults();
    MemoForgetDiskFile();
    fs::remove_all(Dir);
    fs::create_directory(Dir);
    if (p != Path::Create) WriteFile(P("Input.dat"), OldText);
    if (p == Path::InPlace || p == Path::Bare) fs::create_hard_link(P("Input.dat"), P("other.dat"));
    WriteFile(P("Input.BAK"), OlderText);
    MemoAcceptDiskFile(P("Input.dat"));  // as loaded: the save checks it under its lock
    Refuse(p);
  }

  // The text a load of Input.dat gives, or "<none>".
  std::string LoadedText() {
    if (!fs::exists(P("Input.dat"))) return "<none>";
    std::vector<uint8_t> buf(256);
    int32_t size = 0;
    if (MemoLoadFile(buf.data(), 256, P("Input.dat"), size) != LoadOk) return "<unreadable>";
    return std::string(buf.begin(), std::find(buf.begin(), buf.end(), EndOfText));
  }

  // What any outcome must leave: Input.dat and Input.BAK each whole, old or
  // new, and nothing else beside them but leftovers when allowed.
  void ExpectWhole(Path p, bool saved, bool leftoversAllowed) {
    ResetFileFaults();
    const std::string text = LoadedText();
    const bool whole = text == NewText || text == (p == Path::Create ? "<none>" : OldText);
    if (saved) {
      EXPECT_EQ(text, NewText);
    } else {
      EXPECT_TRUE(whole) << text;
    }
    const std::string backup = ReadFile(P("Input.BAK"));
    const bool backedUp = p == Path::Replace || p == Path::InPlace;
    EXPECT_TRUE(backup == OlderText || (backedUp && backup == OldText)) << backup;
    if (p == Path::InPlace || p == Path::Bare) {
      EXPECT_TRUE(fs::equivalent(P("Input.dat"), P("other.dat")));
    }
    for (const std::string& name : Names()) {
      const bool known = name == "Input.dat" || name == "Input.BAK" || name == "other.dat";
      const bool leftover = leftoversAllowed && name.find(".~") != std::string::npos;
      EXPECT_TRUE(known || leftover) << name;
      // A temporary under a name is always a whole file.
      const std::string bytes = ReadFile(Dir / name);
      EXPECT_TRUE(!leftover || bytes == OldText || bytes == NewText + "\x1A") << name << bytes;
    }
  }

  // A save with no fault writes the new text and keeps the old as backup;
  // fresh, as after a new load, where the process that saved died.
  void ExpectSecondSaveWorks(Path p, bool fresh = false) {
    ResetFileFaults();
    if (fresh) MemoAcceptDiskFile(P("Input.dat"));
    const std::string before = ReadFile(P("Input.dat"));
    MemoText t(NewText);
    t.State.Modified = true;
    ASSERT_EQ(Save(t, P("Input.dat"), true), SaveOk);
    EXPECT_EQ(ReadFile(P("Input.dat")), NewText + "\x1A");
    if (p != Path::Create || before != "<none>") {
      // A file cut short by a kill may hold more than its text after the 26.
      EXPECT_EQ(ReadFile(P("Input.BAK")).substr(0, before.size()), before);
    }
    if (p == Path::InPlace || p == Path::Bare) {
      EXPECT_TRUE(fs::equivalent(P("Input.dat"), P("other.dat")));
    }
  }

  // How many calls of each step a clean save of this path makes.
  std::vector<unsigned> StepCounts(Path p) {
    Prepare(p);
    MemoText t(NewText);
    EXPECT_EQ(Save(t, P("Input.dat"), true), SaveOk);
    std::vector<unsigned> counts;
    for (int s = 0; s < static_cast<int>(FileStep::Count); ++s) {
      counts.push_back(FileStepCalls(static_cast<FileStep>(s)));
    }
    return counts;
  }
};

// Every call of every step of the three paths fails in turn, with each error
// that step meets in practice (and a short transfer for reads and writes).
TEST_F(SaveSafety, EveryFailingStepLeavesBothFilesWhole) {
  const int errors[] = {EIO, ENOSPC, EACCES, EDQUOT, EFBIG, 0};
  for (Path p : Paths) {
    const std::vector<unsigned> counts = StepCounts(p);
    for (int s = 0; s < static_cast<int>(FileStep::Count); ++s) {
      for (unsigned nth = 1; nth <= counts[s]; ++nth) {
        for (int err : errors) {
          const FileStep step = static_cast<FileStep>(s);
          if (err == 0 && step != FileStep::Read && step != FileStep::Write) continue;
          if (p == Path::Bare && step == FileStep::Create) continue;  // refused throughout
          SCOPED_TRACE(std::string(PathName(p)) + ": step " + std::to_string(s) + " #" +
                       std::to_string(nth) + " errno " + std::to_string(err));
          Prepare(p);
          FailFileStep(step, nth, err);
          MemoText t(NewText);
          t.State.Modified = true;
          const uint8_t r = Save(t, P("Input.dat"), true);
          EXPECT_TRUE(r == SaveOk || r == SaveCreateError || r == SaveWriteError ||
                      r == CloseError || r == BackupCreateError || r == BackupWriteError);
          EXPECT_EQ(t.State.Modified, r != SaveOk);
          ExpectWhole(p, r == SaveOk, false);
          ExpectSecondSaveWorks(p);
        }
      }
    }
  }
}

// The result of the main failing steps, as the user is told it.
TEST_F(SaveSafety, FailingStepsReportTheirStep) {
  struct Case {
    Path On;
    FileStep Step;
    unsigned Nth;
    int Err;
    uint8_t Result;
    std::string Text, Backup;  // afterwards
  };
  const std::string fresh = NewText;
  const Case cases[] = {
      {Path::Replace, FileStep::Create, 1, EACCES, SaveOk, fresh, OldText},  // then in place
      {Path::Replace, FileStep::Write, 1, ENOSPC, SaveWriteError, OldText, OlderText},
      {Path::Replace, FileStep::Write, 1, 0, SaveWriteError, OldText, OlderText},
      {Path::Replace, FileStep::Mode, 1, EPERM, SaveCreateError, OldText, OlderText},
      {Path::Replace, FileStep::Sync, 1, EIO, CloseError, OldText, OlderText},
      {Path::Replace, FileStep::Close, 2, EIO, CloseError, OldText,
       OlderText},                                                        // #1: the lock's look
      {Path::Replace, FileStep::Link, 1, EXDEV, SaveOk, fresh, OldText},  // a copy instead
      {Path::Replace, FileStep::Rename, 1, EIO, SaveCreateError, OldText, OlderText},
      // The backup's: the text is in place, the backup failed and says so.
      {Path::Replace, FileStep::Rename, 2, EIO, BackupCreateError, fresh, OlderText},
      {Path::Replace, FileStep::Sync, 3, EIO, CloseError, fresh, OldText},  // the directory's
      {Path::InPlace, FileStep::Allocate, 1, ENOSPC, SaveWriteError, OldText, OldText},
      {Path::InPlace, FileStep::Allocate, 1, EOPNOTSUPP, SaveOk, fresh, OldText},
      {Path::InPlace, FileStep::Truncate, 1, EIO, SaveWriteError, OldText, OldText},  // restored
      // Only a directory that refuses new files lets a save go without a backup.
      {Path::Replace, FileStep::Create, 1, ENOSPC, SaveCreateError, OldText, OlderText},
      {Path::Replace, FileStep::Create, 1, EDQUOT, SaveCreateError, OldText, OlderText},
      {Path::Replace, FileStep::Create, 1, EFBIG, SaveCreateError, OldText, OlderText},
      {Path::Replace, FileStep::Name, 1, EIO, SaveCreateError, OldText, OlderText},
      {Path::InPlace, FileStep::Create, 1, ENOSPC, BackupCreateError, OldText, OlderText},
      {Path::InPlace, FileStep::Create, 1, EIO, BackupCreateError, OldText, OlderText},
      {Path::InPlace, FileStep::Write, 1, ENOSPC, BackupWriteError, OldText, OlderText},
      {Path::InPlace, FileStep::Create, 1, EACCES, SaveOk, fresh, OlderText},  // old bytes kept
      {Path::Create, FileStep::Create, 1, EACCES, SaveCreateError, "<none>", OlderText},
      {Path::Create, FileStep::Rename, 1, EEXIST, SaveCreateError, "<none>", OlderText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PathName(c.On)) + ": step " + std::to_string(int(c.Step)) + " #" +
                 std::to_string(c.Nth) + " errno " + std::to_string(c.Err));
    Prepare(c.On);
    FailFileStep(c.Step, c.Nth, c.Err);
    MemoText t(NewText);
    EXPECT_EQ(Save(t, P("Input.dat"), true), c.Result);
    EXPECT_EQ(LoadedText(), c.Text);
    EXPECT_EQ(ReadFile(P("Input.BAK")), c.Backup);
  }
}

// The process dies before each call of each path in turn: whatever it had
// done, both files are whole and the next save works.
TEST_F(SaveSafety, KilledAtEveryStepLeavesBothFilesWhole) {
  for (Path p : Paths) {
    Prepare(p);
    const unsigned before = FileCallCount();
    {
      MemoText t(NewText);
      ASSERT_EQ(Save(t, P("Input.dat"), true), SaveOk);
    }
    const unsigned calls = FileCallCount() - before;
    for (unsigned k = 1; k <= calls; ++k) {
      SCOPED_TRACE(std::string(PathName(p)) + ": killed before call " + std::to_string(k));
      Prepare(p);
      const pid_t pid = fork();
      if (pid == 0) {
        ResetFileFaults();
        Refuse(p);
        KillAtFileCall(k);
        MemoText t(NewText);
        MemoSaveFile(t.State, P("Input.dat"), true);
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      ExpectWhole(p, false, true);
      ExpectSecondSaveWorks(p, true);
    }
  }
}

// A name that leads to anything but a regular file is neither read (nothing
// blocks) nor written, whether directly or through a link.
TEST_F(SaveSafety, LinksToNodesAreNeverWritten) {
  fs::create_directory(Dir / "dir");
  ASSERT_EQ(mkfifo(P("fifo").c_str(), 0666), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"dev.dat", "/dev/null"}, {"fifo.dat", "fifo"}, {"dir.dat", "dir"}};
  for (const auto& [name, target] : cases) {
    SCOPED_TRACE(name);
    fs::create_symlink(target, Dir / name);
    std::vector<uint8_t> buf(16, 'x');
    int32_t size = -1;
    EXPECT_EQ(Load(P(name), buf, size), LoadNoFile);
    MemoText t(NewText);
    t.State.Modified = true;
    EXPECT_EQ(Save(t, P(name), true), SaveCreateError);
    EXPECT_TRUE(t.State.Modified);
  }
  std::vector<uint8_t> buf(16);
  int32_t size = 0;
  EXPECT_EQ(Load(P("fifo"), buf, size), LoadNoFile);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_fifo(Dir / "fifo"));
  EXPECT_TRUE(fs::is_empty(Dir / "dir"));
  EXPECT_EQ(Names(), (std::set<std::string>{"dev.dat", "dir", "dir.dat", "fifo", "fifo.dat"}));
}

TEST_F(SaveSafety, LinksAreFollowedOnlyToTheFileLoaded) {
  fs::create_directory(Dir / "real");
  WriteFile(Dir / "real" / "data.txt", "old");
  WriteFile(Dir / "real" / "data.BAK", "unrelated");
  WriteFile(Dir / "real" / "other.txt", "someone else's");
  fs::create_symlink("real/data.txt", Dir / "link.txt");
  fs::create_symlink("link.txt", Dir / "link2.txt");
  std::vector<uint8_t> buf(64);
  int32_t size = 0;
  ASSERT_EQ(Load(P("link2.txt"), buf, size), LoadOk);

  // Saved through both links; the backup stands beside the name given.
  MemoText t(NewText);
  EXPECT_EQ(Save(t, P("link2.txt"), true), SaveOk);
  EXPECT_TRUE(fs::is_symlink(Dir / "link.txt") && fs::is_symlink(Dir / "link2.txt"));
  EXPECT_EQ(ReadFile(Dir / "real" / "data.txt"), NewText + "\x1A");
  EXPECT_EQ(ReadFile(P("link2.BAK")), "old");
  EXPECT_EQ(ReadFile(Dir / "real" / "data.BAK"), "unrelated");

  // The link now leads elsewhere: refused, the other file untouched.
  fs::remove(Dir / "link.txt");
  fs::create_symlink("real/other.txt", Dir / "link.txt");
  t.State.Modified = true;
  EXPECT_EQ(Save(t, P("link2.txt"), true), SaveCreateError);
  EXPECT_TRUE(t.State.Modified);
  EXPECT_EQ(ReadFile(Dir / "real" / "other.txt"), "someone else's");

  // A link to nothing creates nothing.
  fs::create_symlink("real/fresh.txt", Dir / "fresh.txt");
  EXPECT_EQ(Save(t, P("fresh.txt"), true), SaveCreateError);
  EXPECT_FALSE(fs::exists(Dir / "real" / "fresh.txt"));
}

// A file that appeared, or was replaced, after the load is not overwritten.
TEST_F(SaveSafety, FileReplacedOrAppearedSinceTheLoadIsRefused) {
  std::vector<uint8_t> buf(64);
  int32_t size = 0;
  ASSERT_EQ(Load(P("Input.dat"), buf, size), LoadNoFile);
  WriteFile(P("Input.dat"), "another tool's");
  MemoText t(NewText);
  EXPECT_EQ(Save(t, P("Input.dat"), true), SaveCreateError);
  EXPECT_EQ(ReadFile(P("Input.dat")), "another tool's");

  ASSERT_EQ(Load(P("Input.dat"), buf, size), LoadOk);
  fs::rename(P("Input.dat"), P("moved.dat"));
  WriteFile(P("Input.dat"), "replaced");
  EXPECT_EQ(Save(t, P("Input.dat"), true), SaveCreateError);
  EXPECT_EQ(ReadFile(P("Input.dat")), "replaced");

  // Gone altogether: the save makes it again.
  fs::remove(P("Input.dat"));
  EXPECT_EQ(Save(t, P("Input.dat"), true), SaveOk);
  EXPECT_EQ(ReadFile(P("Input.dat")), NewText + "\x1A");
}

// In a sticky directory open to all, another user's link is not followed.
TEST_F(SaveSafety, ForeignLinkInAStickyDirectoryIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "making another user's link needs root";
  fs::create_directory(Dir / "shared");
  chmod((Dir / "shared").c_str(), 01777);
  WriteFile(Dir / "victim.txt", "victim's");
  fs::create_symlink(Dir / "victim.txt", Dir / "shared" / "Input.dat");
  ASSERT_EQ(lchown((Dir / "shared" / "Input.dat").c_str(), 65534, 65534), 0);
  const std::string name = (Dir / "shared" / "Input.dat").string();
  std::vector<uint8_t> buf(64);
  int32_t size = 0;
  EXPECT_EQ(Load(name, buf, size), LoadNoFile);
  MemoText t(NewText);
  EXPECT_EQ(Save(t, name, true), SaveCreateError);
  EXPECT_EQ(ReadFile(Dir / "victim.txt"), "victim's");
}

TEST_F(SaveSafety, OwnerGroupAndOtherNamesAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "files of other owners need root";
  const gid_t group = 100;  // a group 65534 is made a member of below
  WriteFile(P("Input.dat"), OldText);
  ASSERT_EQ(chown(P("Input.dat").c_str(), 65534, group), 0);
  chmod(P("Input.dat").c_str(), 0640);
  MemoText t(NewText);
  EXPECT_EQ(Save(t, P("Input.dat"), true), SaveOk);
  struct stat st;
  ASSERT_EQ(stat(P("Input.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, group);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A group member saving: a file of its own in that group, and another
  // user's group-writable file, which it cannot take over.
  WriteFile(P("Theirs.dat"), OldText);
  ASSERT_EQ(chown(P("Theirs.dat").c_str(), 0, group), 0);
  chmod(P("Theirs.dat").c_str(), 0664);
  const std::string mine = P("Input.dat"), theirs = P("Theirs.dat");
  const pid_t pid = fork();
  if (pid == 0) {
    const gid_t groups[] = {group};
    if (setgroups(1, groups) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    MemoText u(NewText);
    _exit(MemoSaveFile(u.State, mine, true) * 10 + MemoSaveFile(u.State, theirs, true));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_EQ(stat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, group);
  ASSERT_EQ(stat(theirs.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, group);
  EXPECT_EQ(ReadFile(theirs), NewText + "\x1A");
}

// Only a file or a link of the backup's name is ever replaced; anything
// else there fails the save before the file changes, on either path.
TEST_F(SaveSafety, ABackupNameHoldingSomethingElseIsLeftAlone) {
  for (Path p : {Path::Replace, Path::InPlace}) {
    for (const bool fifo : {false, true}) {
      SCOPED_TRACE(std::string(PathName(p)) + (fifo ? " fifo" : " directory"));
      Prepare(p);
      fs::remove(P("Input.BAK"));
      if (fifo) {
        ASSERT_EQ(mkfifo(P("Input.BAK").c_str(), 0666), 0);
      } else {
        fs::create_directory(Dir / "Input.BAK");
        WriteFile(Dir / "Input.BAK" / "inside", "kept");
      }
      MemoText t(NewText);
      t.State.Modified = true;
      EXPECT_EQ(Save(t, P("Input.dat"), true), BackupCreateError);
      EXPECT_TRUE(t.State.Modified);
      EXPECT_EQ(ReadFile(P("Input.dat")), OldText);
      EXPECT_EQ(
          fifo ? fs::is_fifo(Dir / "Input.BAK") : ReadFile(Dir / "Input.BAK" / "inside") == "kept",
          true);
      std::set<std::string> names{"Input.BAK", "Input.dat"};
      if (p == Path::InPlace) names.insert("other.dat");
      EXPECT_EQ(Names(), names);
    }
  }
}

// Another user's link as the backup in a directory where only owners may
// replace names: the save says so instead of going on without a backup.
TEST_F(SaveSafety, ABackupThatMayNotBeReplacedFailsTheSave) {
  if (geteuid() != 0) GTEST_SKIP() << "making another user's link needs root";
  chmod(Dir.c_str(), 01777);
  WriteFile(P("Input.dat"), OldText);
  ASSERT_EQ(chown(P("Input.dat").c_str(), 65534, 65534), 0);
  fs::create_symlink("elsewhere", Dir / "Input.BAK");
  const std::string name = P("Input.dat");
  const int r = RunUnprivileged([&] {
    MemoText t(NewText);
    return MemoSaveFile(t.State, name, true);
  });
  EXPECT_EQ(r, BackupCreateError);
  EXPECT_EQ(ReadFile(P("Input.dat")), OldText);
  EXPECT_TRUE(fs::is_symlink(Dir / "Input.BAK"));
}

TEST_F(SaveSafety, UnwritableDirectorySavesInPlaceWithoutBackup) {
  WriteFile(P("Input.dat"), OldText);
  chmod(P("Input.dat").c_str(), 0666);
  chmod(Dir.c_str(), 0555);
  const std::string name = P("Input.dat");
  const int r = RunUnprivileged([&] {
    MemoText t(NewText);
    return MemoSaveFile(t.State, name, true);
  });
  chmod(Dir.c_str(), 0777);
  EXPECT_EQ(r, SaveOk);
  EXPECT_EQ(ReadFile(P("Input.dat")), NewText + "\x1A");
  EXPECT_EQ(Names(), std::set<std::string>{"Input.dat"});
}

// Over the file-size limit a write fails and says so; nothing is left.
TEST_F(SaveSafety, FileSizeLimitGivesAWriteError) {
  WriteFile(P("Input.dat"), OldText);
  const std::string name = P("Input.dat");
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    MemoText t(NewText);
    _exit(MemoSaveFile(t.State, name, true));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == SaveWriteError) << status;
  EXPECT_EQ(ReadFile(P("Input.dat")), OldText);
  EXPECT_EQ(Names(), std::set<std::string>{"Input.dat"});
}

// Leftovers of a save that died are removed when they are ours and stale;
// a fresh one, or one that is not a temporary of the file, stays.
TEST_F(SaveSafety, StaleTemporariesAreRemoved) {
  WriteFile(P("Input.dat"), OldText);
  for (const char* name :
       {"Input.dat.~Ab3xYz", "Input.dat.~fresh1", "Input.dat.~toolong1", "Other.dat.~Ab3xYz"}) {
    WriteFile(P(name), "partial");
  }
  const struct timeval old[2] = {{1000, 0}, {1000, 0}};
  for (const char* name : {"Input.dat.~Ab3xYz", "Input.dat.~toolong1", "Other.dat.~Ab3xYz"}) {
    utimes(P(name).c_str(), old);
  }
  MemoText t(NewText);
  EXPECT_EQ(Save(t, P("Input.dat"), false), SaveOk);
  EXPECT_EQ(Names(), (std::set<std::string>{"Input.dat", "Input.dat.~fresh1", "Input.dat.~toolong1",
                                            "Other.dat.~Ab3xYz"}));
}

}  // namespace
