// Saving a text: through a temporary renamed onto the file, or over the file
// itself where a rename would lose its owner or its other names; the backup
// beside the name as given, replaced only by a whole new one. The check that
// the file is still the one loaded, the backup and the replacement are made
// under a lock on the file, so that two editors saving at once take turns.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "disk/files.h"
#include "disk/saving.h"

bool (*MemoConfirmOverwrite)(uint8_t why) = nullptr;

namespace {

// Not a result: the file changed and MemoConfirmOverwrite is to be asked.
constexpr uint8_t AskFirst = 0xFF;

// The bytes a save writes.
struct Text {
  const uint8_t* Bytes;
  uint16_t Size;
};

// One save's facts.
struct Job {
  const Text& Bytes;
  const char* Path;
  const char* BackupName;  // nullptr when no backup is to be made
  Place Target;
  Located Found;  // of the name; for a file, as it stands under the lock
  Fd Lock;        // open on the old file and locked; -1 for a new file
  uint8_t Why;    // with AskFirst: what to ask
  bool Checked;   // found unchanged: what happens to the file now is ours
};

// The whole text, at the start of fd.
bool WriteText(int fd, const Text& text) {
  return FileWrite(fd, text.Bytes, text.Size) == static_cast<ssize_t>(text.Size);
}

// What the save leaves recorded: the file it wrote (st, from its own
// descriptor), not whatever the name has come to lead to since.
void RememberWritten(const Job& job, const struct stat& st) {
  RememberFileOnDisk(job.Path, st);
}

// Saving over the file itself. Room is reserved before the first byte
// changes, and the new text ends in a 26, so a file cut short of its old
// length still loads as the new text. The old bytes come back on a failure:
// from the backup made first, or from the reserved block.
uint8_t SaveInPlace(Job& job) {
  const struct stat& old = job.Found.St;
  Fd fd{FileOpenChecked(job.Target.Dir, job.Target.Base, O_WRONLY, Symlinks::NotFollowed, &old)};
  if (fd.N < 0) return SaveCreateError;
  Backup b;
  const uint8_t prepared = PrepareBackup(job.BackupName, job.Target, old, BackupBy::Copy, b);
  if (prepared != SaveOk) return prepared;
  const bool backedUp = b.Ready;
  if (backedUp && !CommitBackup(b)) return BackupCreateError;
  if (!backedUp && !KeepOldBytes(job.Target, old)) return SaveCreateError;
  if (FileOps.Allocate(fd.N, job.Bytes.Size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS &&
      errno != EINVAL) {
    return SaveWriteError;
  }
  if (!WriteText(fd.N, job.Bytes) || FileOps.Truncate(fd.N, job.Bytes.Size) != 0) {
    const bool wasTorn = MemoFileOnDisk.Torn;
    const bool restored = backedUp ? RestoreFromBackup(fd.N, b) : RestoreOldBytes(fd.N);
    struct stat now;
    if (FileOps.Status(fd.N, &now) == 0) RememberWritten(job, now);  // still ours
    MemoFileOnDisk.Torn = wasTorn || !restored;
    return SaveWriteError;
  }
  struct stat now;
  if (FileOps.Status(fd.N, &now) == 0) RememberWritten(job, now);
  if (FileOps.Sync(fd.N) != 0) return CloseError;
  return fd.Close() ? SaveOk : CloseError;
}

enum class TempResult : uint8_t { Written, NotHere, Failed };

// The new text in a complete, named temporary beside the target, with the
// mode, owner and group the file must have; st is its status. NotHere when
// the directory takes no new files or the owner cannot be given (then
// nothing is left behind).
TempResult WriteTemporary(const Job& job, char* tmp, size_t tmpSize, struct stat& st,
                          uint8_t& result) {
  const NamePlace& target = job.Target;
  const struct stat* old = job.Found.Kind == Found::File ? &job.Found.St : nullptr;
  Fd fd{CreateTemporary(target.Dir, target.Base, tmp, tmpSize)};
  result = SaveCreateError;
  if (fd.N < 0) return Refused(errno) ? TempResult::NotHere : TempResult::Failed;
  mode_t mode;
  if (old != nullptr) {
    struct stat mine;
    const bool sameOwner = FileOps.Status(fd.N, &mine) == 0 && mine.st_uid == old->st_uid &&
                           mine.st_gid == old->st_gid;
    if (!sameOwner && FileOps.Owner(fd.N, old->st_uid, old->st_gid) != 0) {
      fd.Close();
      if (tmp[0] != '\0') FileOps.Remove(target.Dir, tmp);
      return TempResult::NotHere;
    }
    mode = old->st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  result = SaveOk;
  if (!WriteText(fd.N, job.Bytes)) {
    result = SaveWriteError;
  } else if (FileOps.Mode(fd.N, mode) != 0) {
    result = SaveCreateError;
  } else if (FileOps.Sync(fd.N) != 0 || FileOps.Status(fd.N, &st) != 0) {
    result = CloseError;
  } else if (!NameTemporary(target.Dir, target.Base, fd.N, tmp, tmpSize)) {
    result = SaveCreateError;
  }
  if (!fd.Close() && result == SaveOk) result = CloseError;
  if (result == SaveOk) return TempResult::Written;
  if (tmp[0] != '\0') FileOps.Remove(target.Dir, tmp);
  return TempResult::Failed;
}

// Puts the complete temporary in the target's place in one step; a new
// file never replaces one that appeared meanwhile.
bool PutInPlace(const Job& job, const char* tmp) {
  const NamePlace& target = job.Target;
  if (job.Found.Kind == Found::File) {
    return StillThere(target, job.Found.St) &&
           FileOps.Rename(target.Dir, tmp, target.Dir, target.Base, OnExisting::Replace) == 0;
  }
  if (FileOps.Rename(target.Dir, tmp, target.Dir, target.Base, OnExisting::Refuse) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // No such rename here: a link cannot replace an existing name either.
  if (FileOps.Link(target.Dir, tmp, target.Dir, target.Base, Symlinks::NotFollowed) != 0)
    return false;
  FileOps.Remove(target.Dir, tmp);
  return true;
}

// The new text through a temporary that takes the file's name; the old file
// keeps a name (its backup) until the new one has taken its place.
uint8_t SaveByRename(Job& job, const char* tmp, const struct stat& written) {
  Backup b;
  const uint8_t prepared =
      PrepareBackup(job.BackupName, job.Target, job.Found.St, BackupBy::Link, b);
  if (prepared != SaveOk) {
    FileOps.Remove(job.Target.Dir, tmp);
    return prepared;
  }
  if (!PutInPlace(job, tmp)) {
    const bool appeared = errno == EEXIST && job.Found.Kind != Found::File;
    FileOps.Remove(job.Target.Dir, tmp);
    DropBackup(b);
    if (appeared && MemoConfirmOverwrite != nullptr) {
      job.Found = Locate(job.Path);
      job.Why = OverwriteChanged;
      return AskFirst;
    }
    return SaveCreateError;
  }
  // The name may lead elsewhere already; what was written is recorded.
  struct stat now;
  const bool same =
      FileOps.StatusAt(job.Target.Dir, job.Target.Base, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(now, written);
  RememberWritten(job, same ? now : written);
  const bool backedUp = !b.Ready || CommitBackup(b);
  // The new name is in place; a failed sync means it may not survive a crash.
  if (FileOps.Sync(job.Target.Dir) != 0) return CloseError;
  return backedUp ? SaveOk : BackupCreateError;
}

// Where the text goes: the entry of the regular file the name leads to
// (the kernel resolving links), or the name's own entry for a new file.
uint8_t FindTarget(const char* path, const Located& found, Place& target) {
  if (found.Kind == Found::Nothing) return OpenPlace(path, target) ? SaveOk : SaveCreateError;
  if (found.Kind != Found::File) return SaveCreateError;
  if (!found.Link) return OpenPlace(path, target) ? SaveOk : SaveCreateError;
  Fd fd{FileOpenAt(AT_FDCWD, path, O_PATH)};
  struct stat st;
  if (fd.N < 0 || FileOps.Status(fd.N, &st) != 0 || !SameFile(st, found.St)) {
    return SaveCreateError;
  }
  char proc[64], real[PathSize];
  snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd.N);
  const ssize_t n = FileOps.ReadLink(proc, real, sizeof real - 1);
  if (n <= 0 || real[0] != '/') return SaveCreateError;
  real[n] = '\0';
  if (!OpenPlace(real, target) || !StillThere(target, found.St)) return SaveCreateError;
  return SaveOk;
}

// Locks the old file at the target, waiting for any other save of it, and
// takes its status as it then stands. False when it could not be opened
// (a file we may not read is saved unlocked).
bool LockTarget(Job& job) {
  const NamePlace& t = job.Target;
  job.Lock.N = FileOpenChecked(t.Dir, t.Base, O_RDONLY, Symlinks::NotFollowed, &job.Found.St);
  if (job.Lock.N < 0 && errno == EACCES) {
    job.Lock.N = FileOpenChecked(t.Dir, t.Base, O_WRONLY, Symlinks::NotFollowed, &job.Found.St);
  }
  if (job.Lock.N < 0) return errno == EACCES;
  int r;
  do {
    r = FileOps.Lock(job.Lock.N, LockWait::Wait);
  } while (r != 0 && errno == EINTR);
  // Where locks are not kept the save goes on alone, as before.
  return FileOps.Status(job.Lock.N, &job.Found.St) == 0 && StillThere(t, job.Found.St);
}

// The old file's status as it now stands; false when it is gone.
bool StatusOfTarget(Job& job) {
  struct stat st;
  if (FileOps.StatusAt(job.Target.Dir, job.Target.Base, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(st, job.Found.St)) {
    return false;
  }
  job.Found.St = st;
  return true;
}

// Whether the save may write over what the name leads to: the record of the
// load or the last save against it, with the question to ask when it may
// not without one (AskFirst), or the refusal.
uint8_t CheckUnchanged(Job& job) {
  const MemoDiskFile& was = MemoFileOnDisk;
  if (strcmp(was.Name, job.Path) != 0) return SaveOk;
  const bool exists = job.Found.Kind == Found::File || job.Found.Kind == Found::Other;
  job.Why = was.NotLoaded && exists        ? OverwriteNotLoaded
            : DiffersFromRecord(job.Found) ? OverwriteChanged
                                           : 0;
  if (job.Why == 0) return SaveOk;
  if (MemoConfirmOverwrite != nullptr) return AskFirst;
  return job.Why == OverwriteNotLoaded || MovedOnDisk(job.Path, job.Found) ? SaveCreateError
                                                                           : SaveOk;
}

// Our own second names of the file, made and dropped, change its change
// time: taken into the record when nothing else of the file changed.
void TakeOwnChange(const Job& job) {
  MemoDiskFile& d = MemoFileOnDisk;
  struct stat st;
  if (!job.Checked || job.Target.Dir < 0 || strcmp(d.Name, job.Path) != 0 ||
      FileOps.StatusAt(job.Target.Dir, job.Target.Base, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return;
  }
  if (d.Exists && st.st_dev == d.Device && st.st_ino == d.Inode && st.st_size == d.Size &&
      st.st_mtim.tv_sec == d.ModifiedSec && st.st_mtim.tv_nsec == d.ModifiedNsec) {
    d.ChangedSec = st.st_ctim.tv_sec;
    d.ChangedNsec = st.st_ctim.tv_nsec;
  }
}

// Finds, locks and checks the file the name leads to.
uint8_t Prepare(Job& job, bool makeBackup, const char* backup) {
  job.Found = Locate(job.Path);
  const bool exists = job.Found.Kind == Found::File;
  if (exists && (FindTarget(job.Path, job.Found, job.Target) != SaveOk || !LockTarget(job))) {
    // Replaced while we looked, or unreachable: judged as it now stands.
    job.Found = Locate(job.Path);
    const uint8_t checked = CheckUnchanged(job);
    return checked == SaveOk ? SaveCreateError : checked;
  }
  const uint8_t checked = CheckUnchanged(job);
  if (checked != SaveOk) return checked;
  job.Checked = true;
  if (!exists) return FindTarget(job.Path, job.Found, job.Target);
  if (makeBackup && job.Found.St.st_nlink > 1) {
    RemoveSecondNames(backup, job.Found.St);
    TakeOwnChange(job);
    if (!StatusOfTarget(job)) return SaveCreateError;
  }
  if (faccessat(job.Target.Dir, job.Target.Base, W_OK, 0) != 0) return SaveCreateError;
  return SaveOk;
}

uint8_t SaveOnce(Job& job, bool makeBackup) {
  char backup[PathSize + 8] = "";
  BackupName(job.Path, backup, sizeof backup);
  const uint8_t prepared = Prepare(job, makeBackup, backup);
  if (prepared != SaveOk) return prepared;
  const bool exists = job.Found.Kind == Found::File;
  // A torn file is no backup: the one there is kept until a save succeeds.
  const bool torn = MemoFileOnDisk.Torn && strcmp(MemoFileOnDisk.Name, job.Path) == 0;
  job.BackupName = makeBackup && exists && !torn ? backup : nullptr;
  RemoveLeftovers(job.Target);
  // Renaming would split a file of several names from its others.
  char tmp[NAME_MAX + 1];
  struct stat written;
  uint8_t result = SaveOk;
  const TempResult temp = exists && job.Found.St.st_nlink > 1
                              ? TempResult::NotHere
                              : WriteTemporary(job, tmp, sizeof tmp, written, result);
  if (temp == TempResult::Failed) return result;
  if (temp == TempResult::NotHere) return exists ? SaveInPlace(job) : SaveCreateError;
  return SaveByRename(job, tmp, written);
}

uint8_t Save(const Text& text, const char* path, bool makeBackup) {
  for (;;) {
    Job job{text, path, nullptr, {}, {}, {}, 0, false};
    const uint8_t result = SaveOnce(job, makeBackup);
    if (result != AskFirst && result != SaveOk) TakeOwnChange(job);
    if (result != AskFirst) return result;
    if (job.Lock.N >= 0) job.Lock.Close();  // nobody waits on us while the question is open
    if (!MemoConfirmOverwrite(job.Why)) return SaveDeclined;
    const bool torn = MemoFileOnDisk.Torn;
    RememberOnDisk(path, job.Found);  // the file as it was when asked about
    MemoFileOnDisk.Torn = torn;
  }
}

}  // namespace

uint8_t SaveDiskFile(std::string_view fileName, const uint8_t* bytes, uint16_t n, bool makeBackup) {
  char path[PathSize];
  if (!CopyName(fileName, path, sizeof path)) return SaveCreateError;
  return Save(Text{bytes, n}, path, makeBackup);
}
