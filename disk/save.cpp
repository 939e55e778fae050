// Saving a text: through a temporary renamed onto the file, or over the file
// itself where a rename would lose its owner or its other names; the backup
// beside the name as given, replaced only by a whole new one.
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "disk/fileio.h"
#include "disk/filename.h"
#include "disk/files.h"

namespace {

constexpr unsigned TempTries = 100;
constexpr int TempSuffix = 6;        // random letters after "<name>.~"
constexpr time_t StaleSeconds = 60;  // a temporary older than this and unlocked is left over
constexpr int PrivateMode = 0600;    // a temporary's mode until it is complete

// A name's place, closed on every way out.
struct Place : NamePlace {
  Place() { Dir = -1; }
  ~Place() {
    if (Dir >= 0) FileClose(Dir);
  }
};

// A descriptor closed on every way out unless taken.
struct Fd {
  int N = -1;
  ~Fd() {
    if (N >= 0) FileClose(N);
  }
  bool Close() {
    const int n = N;
    N = -1;
    return FileClose(n);
  }
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the entry of place still holds the file st describes.
bool StillThere(const NamePlace& place, const struct stat& st) {
  struct stat now;
  return FileOps.StatusAt(place.Dir, place.Base, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(now, st);
}

void RandomLetters(char* out, int n) {
  static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[TempSuffix];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    uint64_t x = static_cast<uint64_t>(t.tv_nsec) * 0x9E3779B97F4A7C15u ^ getpid();
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(x >>= 7);
  }
  for (int i = 0; i < n; ++i) out[i] = Letters[bytes[i] % (sizeof Letters - 1)];
  out[n] = '\0';
}

// Whether entry is "<base>.~" and the random letters a temporary gets.
bool IsTemporaryOf(const char* entry, const char* base) {
  const size_t len = strlen(base);
  if (strncmp(entry, base, len) != 0 || strncmp(entry + len, ".~", 2) != 0) return false;
  const char* letters = entry + len + 2;
  if (strlen(letters) != TempSuffix) return false;
  for (const char* p = letters; *p != '\0'; ++p) {
    if (!((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9'))) {
      return false;
    }
  }
  return true;
}

// "<base>.~" and fresh random letters, into name; false when it does not fit.
bool TemporaryName(const char* base, char* name, size_t nameSize) {
  char letters[TempSuffix + 1];
  RandomLetters(letters, TempSuffix);
  if (snprintf(name, nameSize, "%s.~%s", base, letters) < static_cast<int>(nameSize)) return true;
  errno = ENAMETOOLONG;
  return false;
}

// A new file "<base>.~XXXXXX" in dir, mode 0600, locked while it is being
// written so that nobody takes it for a leftover. -1 and errno on failure.
int CreateTemporary(int dir, const char* base, char* name, size_t nameSize) {
  for (unsigned n = 0; n < TempTries; ++n) {
    if (!TemporaryName(base, name, nameSize)) return -1;
    const int fd =
        FileOpenAt(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, PrivateMode);
    if (fd >= 0) {
      FileOps.Lock(fd);  // where locks are not kept, age alone protects it
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Calls remove for every entry of dir that is a temporary of base (a
// regular file, not followed through a link), with its status.
template <typename Remove>
void ForEachTemporary(int dir, const char* base, Remove remove) {
  alignas(8) char buf[4096];
  ssize_t n;
  while ((n = FileOps.ReadDirectory(dir, buf, sizeof buf)) > 0) {
    for (ssize_t at = 0; at < n;) {
      // struct linux_dirent64: inode, offset, record length, type, name.
      uint16_t reclen;
      memcpy(&reclen, buf + at + 16, sizeof reclen);
      const char* entry = buf + at + 19;
      at += reclen;
      struct stat st;
      if (IsTemporaryOf(entry, base) &&
          FileOps.StatusAt(dir, entry, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
        remove(entry, st);
      }
    }
  }
}

// Removes what an earlier save that died left beside the file: temporaries
// of its name that are ours, not locked by a running save and not new.
void RemoveLeftovers(const NamePlace& place) {
  const time_t now = time(nullptr);
  ForEachTemporary(place.Dir, place.Base, [&](const char* entry, const struct stat& st) {
    if (st.st_uid != geteuid() || st.st_nlink != 1 || now - st.st_mtim.tv_sec < StaleSeconds) {
      return;
    }
    Fd fd{FileOpenAt(place.Dir, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)};
    struct stat opened;
    if (fd.N < 0 || FileOps.Status(fd.N, &opened) != 0 || !SameFile(opened, st)) return;
    if (FileOps.Lock(fd.N) == 0) FileOps.Remove(place.Dir, entry);
  });
}

// Removes the second names of the file that a save which died left beside
// its backup: they hold nothing the file does not.
void RemoveSecondNames(const char* backupName, const struct stat& file) {
  Place bak;
  if (backupName[0] == '\0' || !OpenPlace(backupName, bak)) return;
  ForEachTemporary(bak.Dir, bak.Base, [&](const char* entry, const struct stat& st) {
    if (SameFile(st, file)) FileOps.Remove(bak.Dir, entry);
  });
}

// A second name for the old file, or a complete copy of it, under a
// temporary name beside the backup, ready to take the backup's name.
struct Backup {
  Place Bak;
  char Tmp[NAME_MAX + 1] = "";
  bool Ready = false;
};

// Copies what is left to read from one file to the other; false when a read
// or a write failed. copied counts the bytes.
bool CopyRest(int from, int to, off_t& copied) {
  char block[8192];
  ssize_t got;
  copied = 0;
  while ((got = FileRead(from, block, sizeof block)) > 0) {
    if (FileWrite(to, block, static_cast<size_t>(got)) != got) return false;
    copied += got;
  }
  return got == 0;
}

// Copies the file read from fd into a new temporary beside the backup.
bool WriteBackupCopy(int from, Backup& b, const struct stat& old) {
  Fd out{CreateTemporary(b.Bak.Dir, b.Bak.Base, b.Tmp, sizeof b.Tmp)};
  if (out.N < 0) return false;
  off_t copied;
  bool ok = CopyRest(from, out.N, copied);
  FileOps.Owner(out.N, old.st_uid, old.st_gid);  // where we may; it is ours otherwise
  ok = ok && FileOps.Mode(out.N, old.st_mode & 07777) == 0 && FileOps.Sync(out.N) == 0;
  ok = out.Close() && ok;
  if (!ok) FileOps.Remove(b.Bak.Dir, b.Tmp);
  return ok;
}

// A second name for the old file beside the backup, checked to be it.
bool LinkBackup(const NamePlace& target, Backup& b, const struct stat& old) {
  unsigned n = 0;
  for (; n < TempTries; ++n) {
    if (!TemporaryName(b.Bak.Base, b.Tmp, sizeof b.Tmp)) return false;
    if (FileOps.Link(target.Dir, target.Base, b.Bak.Dir, b.Tmp) == 0) break;
    if (errno != EEXIST) return false;  // another file system, or links refused
  }
  if (n == TempTries) return false;  // every name taken: none of them is ours
  struct stat made;
  if (FileOps.StatusAt(b.Bak.Dir, b.Tmp, &made, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(made, old)) {
    return true;
  }
  FileOps.Remove(b.Bak.Dir, b.Tmp);
  return false;
}

enum class BackupBy : uint8_t { Copy, Link };

// Readies the backup of the old file at target: a link when the file is
// about to be replaced (byLink), else a copy. Not ready when the backup's
// name holds anything but a file or a link, or the old file itself.
void PrepareBackup(const char* backupName, const NamePlace& target, const struct stat& old,
                   BackupBy by, Backup& b) {
  if (backupName[0] == '\0' || !OpenPlace(backupName, b.Bak)) return;
  struct stat there;
  if (FileOps.StatusAt(b.Bak.Dir, b.Bak.Base, &there, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!(S_ISREG(there.st_mode) || S_ISLNK(there.st_mode)) || SameFile(there, old)) return;
  } else if (errno != ENOENT) {
    return;
  }
  if (by == BackupBy::Link && LinkBackup(target, b, old)) {
    b.Ready = true;
    return;
  }
  Fd from{FileOpenAt(target.Dir, target.Base, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)};
  struct stat st;
  if (from.N < 0 || FileOps.Status(from.N, &st) != 0 || !SameFile(st, old)) return;
  b.Ready = WriteBackupCopy(from.N, b, old);
}

// The ready backup takes the backup's name, replacing the old one whole.
bool CommitBackup(Backup& b) {
  if (!b.Ready) return false;
  b.Ready = false;
  if (FileOps.Rename(b.Bak.Dir, b.Tmp, b.Bak.Dir, b.Bak.Base, OnExisting::Replace) != 0) {
    FileOps.Remove(b.Bak.Dir, b.Tmp);
    return false;
  }
  FileOps.Sync(b.Bak.Dir);
  return true;
}

void DropBackup(Backup& b) {
  if (b.Ready) FileOps.Remove(b.Bak.Dir, b.Tmp);
  b.Ready = false;
}

// The bytes a save writes.
struct Text {
  const uint8_t* Bytes;
  uint16_t Size;
};

// The whole text, at the start of fd.
bool WriteText(int fd, const Text& text) {
  return FileWrite(fd, text.Bytes, text.Size) == static_cast<ssize_t>(text.Size);
}

// After a failed write over the file: its old bytes again, from the backup
// just made of them. Best effort; the failure is reported either way.
void RestoreFromBackup(int fd, const Backup& b) {
  Fd from{FileOpenAt(b.Bak.Dir, b.Bak.Base, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)};
  if (from.N < 0 || FileOps.Seek(fd, 0, SEEK_SET) != 0) return;
  off_t size;
  if (CopyRest(from.N, fd, size) && FileOps.Truncate(fd, size) == 0) FileOps.Sync(fd);
}

// Saving over the file itself. The backup is a copy made first; room is
// reserved before the first byte changes, and the new text ends in a 26, so
// a file cut short of its old length still loads as the new text.
uint8_t SaveInPlace(const Text& text, const NamePlace& target, const struct stat& old,
                    const char* backupName) {
  Fd fd{FileOpenAt(target.Dir, target.Base, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)};
  if (fd.N < 0) return SaveCreateError;
  struct stat st;
  if (FileOps.Status(fd.N, &st) != 0 || !SameFile(st, old) || !S_ISREG(st.st_mode)) {
    return SaveCreateError;
  }
  Backup b;
  if (backupName != nullptr) PrepareBackup(backupName, target, old, BackupBy::Copy, b);
  const bool backedUp = CommitBackup(b);
  if (FileOps.Allocate(fd.N, text.Size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS &&
      errno != EINVAL) {
    return SaveWriteError;
  }
  if (!WriteText(fd.N, text) || FileOps.Truncate(fd.N, text.Size) != 0) {
    if (backedUp) RestoreFromBackup(fd.N, b);
    return SaveWriteError;
  }
  if (FileOps.Sync(fd.N) != 0) return CloseError;
  return fd.Close() ? SaveOk : CloseError;
}

enum class TempResult : uint8_t { Written, NotHere, Failed };

// The new text in a complete temporary beside the target, with the mode,
// owner and group the file must have. NotHere when the temporary cannot be
// made or given them there (then nothing is left behind).
TempResult WriteTemporary(const Text& text, const NamePlace& target, const struct stat* old,
                          char* tmp, size_t tmpSize, uint8_t& result) {
  Fd fd{CreateTemporary(target.Dir, target.Base, tmp, tmpSize)};
  if (fd.N < 0) return TempResult::NotHere;
  mode_t mode;
  if (old != nullptr) {
    struct stat mine;
    const bool sameOwner = FileOps.Status(fd.N, &mine) == 0 && mine.st_uid == old->st_uid &&
                           mine.st_gid == old->st_gid;
    if (!sameOwner && FileOps.Owner(fd.N, old->st_uid, old->st_gid) != 0) {
      fd.Close();
      FileOps.Remove(target.Dir, tmp);
      return TempResult::NotHere;
    }
    mode = old->st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  result = SaveOk;
  if (!WriteText(fd.N, text)) {
    result = SaveWriteError;
  } else if (FileOps.Mode(fd.N, mode) != 0) {
    result = SaveCreateError;
  } else if (FileOps.Sync(fd.N) != 0) {
    result = CloseError;
  }
  if (!fd.Close() && result == SaveOk) result = CloseError;
  if (result == SaveOk) return TempResult::Written;
  FileOps.Remove(target.Dir, tmp);
  return TempResult::Failed;
}

// Puts the complete temporary in the target's place in one step; a new
// file never replaces one that appeared meanwhile.
bool PutInPlace(const NamePlace& target, const char* tmp, const struct stat* old) {
  if (old != nullptr) {
    return StillThere(target, *old) &&
           FileOps.Rename(target.Dir, tmp, target.Dir, target.Base, OnExisting::Replace) == 0;
  }
  if (FileOps.Rename(target.Dir, tmp, target.Dir, target.Base, OnExisting::Refuse) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // No such rename here: a link cannot replace an existing name either.
  if (FileOps.Link(target.Dir, tmp, target.Dir, target.Base) != 0) return false;
  FileOps.Remove(target.Dir, tmp);
  return true;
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

uint8_t Save(const Text& text, const char* path, bool makeBackup) {
  char backup[PathSize + 8] = "";
  BackupName(path, backup, sizeof backup);
  Located found = Locate(path);
  if (makeBackup && found.Kind == Found::File && found.St.st_nlink > 1) {
    RemoveSecondNames(backup, found.St);
    found = Locate(path);
  }
  if (MovedOnDisk(path, found)) return SaveCreateError;
  Place target;
  if (FindTarget(path, found, target) != SaveOk) return SaveCreateError;
  const bool exists = found.Kind == Found::File;
  const struct stat* old = exists ? &found.St : nullptr;
  if (exists && faccessat(target.Dir, target.Base, W_OK, 0) != 0) return SaveCreateError;

  const char* backupName = makeBackup && exists ? backup : nullptr;
  RemoveLeftovers(target);
  // Renaming would split a file of several names from its others.
  char tmp[NAME_MAX + 1];
  uint8_t result = SaveOk;
  const TempResult temp = exists && found.St.st_nlink > 1
                              ? TempResult::NotHere
                              : WriteTemporary(text, target, old, tmp, sizeof tmp, result);
  if (temp == TempResult::Failed) return result;
  if (temp == TempResult::NotHere) {
    if (!exists) return SaveCreateError;
    result = SaveInPlace(text, target, found.St, backupName);
    // A write that failed part-way has changed the file as well: still ours.
    const Located now = Locate(path);
    if (result == SaveOk || (now.Kind == Found::File && SameFile(now.St, found.St))) {
      RememberOnDisk(path, now);
    }
    return result;
  }
  // The old file keeps a name until the new one has taken its place.
  Backup b;
  if (backupName != nullptr) PrepareBackup(backupName, target, found.St, BackupBy::Link, b);
  if (!PutInPlace(target, tmp, old)) {
    FileOps.Remove(target.Dir, tmp);
    DropBackup(b);
    return SaveCreateError;
  }
  CommitBackup(b);
  RememberOnDisk(path, Locate(path));
  // The new name is in place; a failed sync means it may not survive a crash.
  return FileOps.Sync(target.Dir) == 0 ? SaveOk : CloseError;
}

}  // namespace

uint8_t SaveDiskFile(std::string_view fileName, const uint8_t* bytes, uint16_t n, bool makeBackup) {
  char path[PathSize];
  if (!CopyName(fileName, path, sizeof path)) return SaveCreateError;
  return Save(Text{bytes, n}, path, makeBackup);
}
