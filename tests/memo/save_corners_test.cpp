// The corners of saving where text was lost: the old bytes put back where no
// backup could be made, a backup that is the file itself, a file never
// loaded, a name swapped during a save, a FIFO swapped in, and a second
// save of the same file waiting for the first.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tests/memo/files_fixture.h"

namespace {

const std::string OldText = "old\r\ntext, longer than the new one";
const std::string OlderText = "older";
const std::string NewText = "new\r\nline";

class SaveCorners : public CoreFiles {
 protected:
  // Input.dat with a second name, so that it is written over, in a
  // directory that takes no new file: no temporary, no backup.
  void PrepareBare() {
    WriteFile(P("Input.dat"), OldText);
    fs::create_hard_link(P("Input.dat"), P("other.dat"));
    WriteFile(P("Input.BAK"), OlderText);
    std::vector<uint8_t> buf(256);
    int32_t size = 0;
    ASSERT_EQ(Load(P("Input.dat"), buf, size), LoadOk);
    FailFileStepFrom(FileStep::Create, 1, EACCES);
  }
};

// A write over the file that fails after its first byte puts the old bytes
// back from the reserved block; where even that fails, the torn file is
// never taken for the backup until a save has succeeded.
TEST_F(SaveCorners, InPlaceWithoutABackupPutsTheOldBytesBack) {
  struct Case {
    const char* Name;
    FileStep Step;
    bool Onwards;  // every call of the step from the first fails
    int Err;
    bool Torn;
  };
  const Case cases[] = {
      {"short write, then none", FileStep::Write, false, 0, false},
      {"write fails", FileStep::Write, false, ENOSPC, false},
      {"cutting to length fails", FileStep::Truncate, false, EIO, false},
      {"putting back fails too", FileStep::Write, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(Dir);
    fs::create_directory(Dir);
    PrepareBare();
    if (c.Onwards) {
      FailFileStepFrom(c.Step, 1, c.Err);
    } else {
      FailFileStep(c.Step, 1, c.Err);
    }
    MemoText t(NewText);
    t.State.Modified = true;
    EXPECT_EQ(Save(t, P("Input.dat"), true), SaveWriteError);
    EXPECT_TRUE(t.State.Modified);
    EXPECT_TRUE(c.Torn || ReadFile(P("Input.dat")) == OldText);
    EXPECT_EQ(MemoFileOnDisk.Torn, c.Torn);
    EXPECT_EQ(ReadFile(P("Input.BAK")), OlderText);

    // The next save, with room for a backup, keeps the backup there is
    // when the file is torn; the one after backs up again.
    ResetFileFaults();
    MemoText u(NewText);
    ASSERT_EQ(Save(u, P("Input.dat"), true), SaveOk);
    EXPECT_EQ(ReadFile(P("Input.dat")), NewText + "\x1A");
    EXPECT_EQ(ReadFile(P("Input.BAK")), c.Torn ? OlderText : OldText);
    ASSERT_EQ(Save(u, P("Input.dat"), true), SaveOk);
    EXPECT_EQ(ReadFile(P("Input.BAK")), NewText + "\x1A");
  }
}

// An old file larger than the reserved block, or no block at all: the save
// over it fails before its first byte changes.
TEST_F(SaveCorners, OldBytesThatDoNotFitFailTheSave) {
  PrepareBare();
  for (const uint32_t size : {0u, static_cast<uint32_t>(OldText.size() - 1)}) {
    SCOPED_TRACE(size);
    MemoSetSaveBlock(size == 0 ? nullptr : SaveBlock, size);
    MemoText t(NewText);
    EXPECT_EQ(Save(t, P("Input.dat"), true), SaveCreateError);
    EXPECT_EQ(ReadFile(P("Input.dat")), OldText);
  }
  MemoSetSaveBlock(SaveBlock, static_cast<uint32_t>(OldText.size()));
  MemoText t(NewText);
  EXPECT_EQ(Save(t, P("Input.dat"), true), SaveOk);
  EXPECT_EQ(ReadFile(P("Input.dat")), NewText + "\x1A");
  EXPECT_EQ(ReadFile(P("Input.BAK")), OlderText);
}

// Input.BAK as another name of Input.dat: it gets a copy of the old text
// before the file changes, on either path.
TEST_F(SaveCorners, ABackupThatIsTheFileItselfGetsACopy) {
  for (const bool thirdName : {false, true}) {
    SCOPED_TRACE(thirdName ? "and a third name" : "two names");
    fs::remove_all(Dir);
    fs::create_directory(Dir);
    MemoForgetDiskFile();  // a new file, as at a fresh start
    WriteFile(P("Input.dat"), OldText);
    fs::create_hard_link(P("Input.dat"), P("Input.BAK"));
    if (thirdName) fs::create_hard_link(P("Input.dat"), P("other.dat"));
    MemoText t(NewText);
    EXPECT_EQ(Save(t, P("Input.dat"), true), SaveOk);
    EXPECT_EQ(ReadFile(P("Input.dat")), NewText + "\x1A");
    EXPECT_EQ(ReadFile(P("Input.BAK")), OldText);
    EXPECT_FALSE(fs::equivalent(P("Input.dat"), P("Input.BAK")));
  }
}

// A file there but unreadable loads as the empty text, marked as not
// loaded: a save over it is refused without the question, and asked with it.
TEST_F(SaveCorners, AFileNotLoadedIsNotOverwrittenUnasked) {
  WriteFile(P("Input.dat"), std::string(500, 'k'));
  ASSERT_EQ(chown(P("Input.dat").c_str(), 65534, 65534), 0);
  chmod(P("Input.dat").c_str(), 0222);
  const std::string name = P("Input.dat");
  // Each answer in turn, by the unprivileged user: its results as digits.
  const int r = RunUnprivileged([&] {
    std::vector<uint8_t> buf(64, 'x');
    int32_t size = 0;
    if (MemoLoadFile(buf.data(), 64, name, size) != LoadNoFile || !MemoFileOnDisk.NotLoaded) {
      return 99;
    }
    static uint8_t asked;
    static bool answer;
    MemoText t("x");
    const uint8_t unasked = MemoSaveFile(t.State, name, true);
    MemoConfirmOverwrite = [](uint8_t why) {
      asked = why;
      return answer;
    };
    answer = false;
    const uint8_t no = MemoSaveFile(t.State, name, true);
    const bool askedNotLoaded = asked == OverwriteNotLoaded;
    answer = true;
    const uint8_t yes = MemoSaveFile(t.State, name, true);
    MemoConfirmOverwrite = nullptr;
    return (unasked == SaveCreateError) + (no == SaveDeclined) * 2 + askedNotLoaded * 4 +
           (yes == SaveOk) * 8;
  });
  EXPECT_EQ(r, 1 + 2 + 4 + 8);
  chmod(P("Input.dat").c_str(), 0644);
  EXPECT_EQ(ReadFile(P("Input.dat")), "x\x1A");
  EXPECT_EQ(ReadFile(P("Input.BAK")), std::string(500, 'k'));
}

// A link swapped to another file while the save runs: the next save knows
// the file it wrote, and does not write the other one.
std::string swapLink;
void SwapBeforeSecondRename(FileStep step, const char*) {
  static int renames = 0;
  if (step != FileStep::Rename) return;
  if (++renames == 2) {
    fs::remove(swapLink);
    fs::create_symlink("b.dat", swapLink);
  }
}

TEST_F(SaveCorners, ALinkSwappedDuringASaveIsNotFollowedNextTime) {
  WriteFile(P("a.dat"), "a's");
  WriteFile(P("b.dat"), "b's");
  fs::create_symlink("a.dat", Dir / "Input.dat");
  swapLink = P("Input.dat");
  std::vector<uint8_t> buf(64);
  int32_t size = 0;
  ASSERT_EQ(Load(P("Input.dat"), buf, size), LoadOk);
  WatchFileSteps(SwapBeforeSecondRename);  // the backup's, after the file's
  MemoText t(NewText);
  ASSERT_EQ(Save(t, P("Input.dat"), true), SaveOk);
  WatchFileSteps(nullptr);
  EXPECT_EQ(ReadFile(P("a.dat")), NewText + "\x1A");
  EXPECT_TRUE(MemoDiskFileChanged(P("Input.dat")));
  EXPECT_EQ(Save(t, P("Input.dat"), true), SaveCreateError);
  EXPECT_EQ(ReadFile(P("b.dat")), "b's");
}

// A FIFO swapped in for the file between the look and the open, at load and
// at save: never opened as a FIFO, so never a reader a writer could meet.
std::string fifoName;
bool swapped = false, readerSeen = false;
void SwapInFifo(FileStep step, const char* path) {
  if (!swapped && (step == FileStep::Open || step == FileStep::Create) &&
      strstr(path, "Input.dat") != nullptr) {
    fs::remove(fifoName);
    swapped = mkfifo(fifoName.c_str(), 0666) == 0;
  }
  if (swapped && !readerSeen) {
    const int w = open(fifoName.c_str(), O_WRONLY | O_NONBLOCK);
    readerSeen = w >= 0;
    if (w >= 0) close(w);
  }
}

TEST_F(SaveCorners, AFifoSwappedInIsNeverOpened) {
  fifoName = P("Input.dat");
  for (const bool saving : {false, true}) {
    SCOPED_TRACE(saving ? "save" : "load");
    MemoForgetDiskFile();
    fs::remove(fifoName);
    WriteFile(fifoName, OldText);
    swapped = readerSeen = false;
    std::vector<uint8_t> buf(64);
    int32_t size = 0;
    MemoText t(NewText);
    // At a save, the backup copied, not linked: the old file is read.
    if (saving) FailFileStep(FileStep::Link, 1, EXDEV);
    WatchFileSteps(SwapInFifo);
    const uint8_t r = saving ? Save(t, fifoName, true) : Load(fifoName, buf, size);
    WatchFileSteps(nullptr);
    EXPECT_TRUE(swapped);
    EXPECT_FALSE(readerSeen);
    EXPECT_NE(r, saving ? SaveOk : LoadOk);
    EXPECT_TRUE(fs::is_fifo(fifoName));
    ResetFileFaults();
  }
}

// A save that died while making the backup left a temporary beside it: the
// next save with a backup removes it once stale, as it does beside the file.
TEST_F(SaveCorners, StaleTemporariesOfTheBackupAreRemoved) {
  WriteFile(P("Input.dat"), OldText);
  WriteFile(P("Input.BAK.~Ab3xYz"), "partial");
  const struct timeval old[2] = {{1000, 0}, {1000, 0}};
  utimes(P("Input.BAK.~Ab3xYz").c_str(), old);
  MemoText t(NewText);
  EXPECT_EQ(Save(t, P("Input.dat"), true), SaveOk);
  EXPECT_EQ(Names(), (std::set<std::string>{"Input.BAK", "Input.dat"}));
  EXPECT_EQ(ReadFile(P("Input.BAK")), OldText);
}

// A second save of the file waits for the one that holds it, then finds it
// changed and asks: the check runs under the lock, not before it.
int lockSignal = -1;
void SignalBeforeWaitingLock(FileStep step, const char*) {
  if (step == FileStep::Lock && lockSignal >= 0) {
    const char c = 'w';
    if (write(lockSignal, &c, 1) != 1) _exit(98);
    close(lockSignal);
    lockSignal = -1;
  }
}

TEST_F(SaveCorners, ASecondSaveWaitsForTheLockAndThenAsks) {
  const std::string name = P("Input.dat");
  WriteFile(name, OldText);
  std::vector<uint8_t> buf(64);
  int32_t size = 0;
  ASSERT_EQ(Load(name, buf, size), LoadOk);
  const int held = open(name.c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    close(held);
    lockSignal = pipeFds[1];
    WatchFileSteps(SignalBeforeWaitingLock);
    MemoConfirmOverwrite = [](uint8_t why) {
      if (why == OverwriteChanged) _exit(50);  // asked, as it must be
      return false;
    };
    MemoText t(NewText);
    _exit(MemoSaveFile(t.State, name, true));
  }
  close(pipeFds[1]);
  char c;
  ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
  close(pipeFds[0]);
  // Written over while the lock is ours, the size kept and the time put back.
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  std::string other = OldText;
  other[0] = 'O';
  const int fd = open(name.c_str(), O_WRONLY);
  ASSERT_EQ(write(fd, other.data(), other.size()), static_cast<ssize_t>(other.size()));
  close(fd);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  flock(held, LOCK_UN);
  close(held);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 50) << status;
  EXPECT_EQ(ReadFile(name), other);
}

}  // namespace
