// The old text kept while a save replaces it: the backup beside the name,
// or, where none can be made, the block the program reserved.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "disk/files.h"
#include "disk/saving.h"

namespace {

uint8_t* saveBlock = nullptr;
uint32_t saveBlockSize = 0, keptBytes = 0;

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

// Copies the file read from fd into a new temporary beside the backup: the
// step that failed, SaveOk with Ready false when its directory takes no new
// files.
uint8_t WriteBackupCopy(int from, Backup& b, const struct stat& old) {
  Fd out{CreateTemporary(b.Bak.Dir, b.Bak.Base, b.Tmp, sizeof b.Tmp)};
  if (out.N < 0) return Refused(errno) ? SaveOk : BackupCreateError;
  off_t copied;
  uint8_t result = CopyRest(from, out.N, copied) ? SaveOk : BackupWriteError;
  FileOps.Owner(out.N, old.st_uid, old.st_gid);  // where we may; it is ours otherwise
  if (result == SaveOk && FileOps.Mode(out.N, old.st_mode & 07777) != 0) result = BackupCreateError;
  if (result == SaveOk && FileOps.Sync(out.N) != 0) result = BackupWriteError;
  if (result == SaveOk && !NameTemporary(b.Bak.Dir, b.Bak.Base, out.N, b.Tmp, sizeof b.Tmp)) {
    result = BackupCreateError;
  }
  if (!out.Close() && result == SaveOk) result = BackupWriteError;
  if (result != SaveOk && b.Tmp[0] != '\0') FileOps.Remove(b.Bak.Dir, b.Tmp);
  b.Ready = result == SaveOk;
  return result;
}

// Whether our rename may replace the entry st describes in dir: a directory
// open to all where only owners delete lets us replace only our own.
bool MayReplace(int dir, const struct stat& st) {
  struct stat d;
  if (FileOps.Status(dir, &d) != 0) return false;
  const bool shared = (d.st_mode & S_ISVTX) != 0;
  const uid_t me = geteuid();
  return !shared || me == 0 || st.st_uid == me || d.st_uid == me;
}

}  // namespace

uint8_t PrepareBackup(const char* backupName, const NamePlace& target, const struct stat& old,
                      BackupBy by, Backup& b) {
  if (backupName == nullptr) return SaveOk;
  if (backupName[0] == '\0' || !OpenPlace(backupName, b.Bak)) return BackupCreateError;
  RemoveLeftovers(b.Bak);
  struct stat there;
  if (FileOps.StatusAt(b.Bak.Dir, b.Bak.Base, &there, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!(S_ISREG(there.st_mode) || S_ISLNK(there.st_mode)) || !MayReplace(b.Bak.Dir, there)) {
      return BackupCreateError;
    }
    // The file's only name: the backup's name leads to the file itself.
    if (SameFile(there, old) && old.st_nlink == 1) return SaveOk;
  } else if (errno != ENOENT) {
    return BackupCreateError;
  }
  if (by == BackupBy::Link &&
      LinkTemporary(target, b.Bak.Dir, b.Bak.Base, old, b.Tmp, sizeof b.Tmp)) {
    b.Ready = true;
    return SaveOk;
  }
  // A name of the same file cannot keep its old text: a copy can.
  Fd from{FileOpenChecked(target.Dir, target.Base, O_RDONLY, Symlinks::NotFollowed, &old)};
  if (from.N < 0) return BackupCreateError;
  return WriteBackupCopy(from.N, b, old);
}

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

bool RestoreFromBackup(int fd, const Backup& b) {
  Fd from{FileOpenChecked(b.Bak.Dir, b.Bak.Base, O_RDONLY, Symlinks::NotFollowed)};
  if (from.N < 0 || FileOps.Seek(fd, 0, SEEK_SET) != 0) return false;
  off_t size;
  return CopyRest(from.N, fd, size) && FileOps.Truncate(fd, size) == 0 && FileOps.Sync(fd) == 0;
}

void MemoSetSaveBlock(uint8_t* block, uint32_t size) {
  saveBlock = block;
  saveBlockSize = block == nullptr ? 0 : size;
}

bool KeepOldBytes(const NamePlace& target, const struct stat& old) {
  if (old.st_size > static_cast<off_t>(saveBlockSize)) return false;
  keptBytes = static_cast<uint32_t>(old.st_size);
  Fd from{FileOpenChecked(target.Dir, target.Base, O_RDONLY, Symlinks::NotFollowed, &old)};
  if (from.N < 0) return false;
  // One more byte than expected shows a file that grew meanwhile.
  const size_t ask = keptBytes < saveBlockSize ? keptBytes + 1u : keptBytes;
  return keptBytes == 0 || FileRead(from.N, saveBlock, ask) == static_cast<ssize_t>(keptBytes);
}

bool RestoreOldBytes(int fd) {
  return FileOps.Seek(fd, 0, SEEK_SET) == 0 &&
         (keptBytes == 0 ||
          FileWrite(fd, saveBlock, keptBytes) == static_cast<ssize_t>(keptBytes)) &&
         FileOps.Truncate(fd, keptBytes) == 0 && FileOps.Sync(fd) == 0;
}
