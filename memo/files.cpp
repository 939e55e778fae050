// Loading a file into a text buffer and saving a text beside a backup.
#include "memo/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "memo/fileio.h"

namespace {

constexpr size_t PathSize = PATH_MAX;
constexpr unsigned TempTries = 100;

// Copies a name into a C string; false when it does not fit or holds a NUL.
bool CopyName(std::string_view name, char* out, size_t outSize) {
  if (name.empty() || name.size() >= outSize || memchr(name.data(), 0, name.size()) != nullptr) {
    return false;
  }
  memcpy(out, name.data(), name.size());
  out[name.size()] = '\0';
  return true;
}

// The directory part of path ("." when there is none), into out.
void DirectoryOf(const char* path, char* out, size_t outSize) {
  const char* slash = strrchr(path, '/');
  if (slash == nullptr) {
    snprintf(out, outSize, ".");
  } else if (slash == path) {
    snprintf(out, outSize, "/");
  } else {
    snprintf(out, outSize, "%.*s", static_cast<int>(slash - path), path);
  }
}

// An open that failed with err names a missing directory: a part of the
// path is not a directory, or the file's own directory does not exist.
bool DirectoryMissing(const char* path, int err) {
  if (err == ENOTDIR) return true;
  if (err != ENOENT) return false;
  char dir[PathSize];
  DirectoryOf(path, dir, sizeof dir);
  mode_t mode = 0;
  return FileStatus(dir, mode) != 0;
}

// Creates a new file beside target, named after it, with the given mode.
int CreateTemporary(const char* target, mode_t mode, char* tmp, size_t tmpSize) {
  for (unsigned n = 0; n < TempTries; ++n) {
    if (snprintf(tmp, tmpSize, "%s~%02u", target, n) >= static_cast<int>(tmpSize)) return -1;
    const int fd = FileCreateExclusive(tmp, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void SyncDirectoryOf(const char* path) {
  char dir[PathSize];
  DirectoryOf(path, dir, sizeof dir);
  const int fd = FileOpenDirectory(dir);
  if (fd < 0) return;
  FileSync(fd);
  FileClose(fd);
}

// Gives the failure code after removing the unfinished temporary.
uint8_t Abandon(const char* tmp, uint8_t code) {
  FileRemove(tmp);
  return code;
}

}  // namespace

void BackupName(std::string_view fileName, char* out, size_t outSize) {
  if (outSize == 0) return;
  const size_t dot = fileName.rfind('.');
  const bool hasDot =
      dot != std::string_view::npos && fileName.find_first_of("/\\", dot) == std::string_view::npos;
  // The dot stays and the extension after it goes.
  const size_t keep = hasDot ? dot + 1 : fileName.size();
  const bool addDot = !hasDot;
  const int n = snprintf(out, outSize, "%.*s%sBAK", static_cast<int>(keep), fileName.data(),
                         addDot ? "." : "");
  if (n < 0 || static_cast<size_t>(n) >= outSize) out[0] = '\0';
}

uint8_t MemoLoadFile(uint8_t* buffer, uint16_t bufSize, std::string_view fileName,
                     int32_t& fileSize) {
  fileSize = 0;
  if (bufSize == 0) return LoadTooLarge;
  buffer[0] = EndOfText;
  char path[PathSize];
  if (!CopyName(fileName, path, sizeof path)) return LoadNoFile;

  // Read only: a file we may read but not write is still shown.
  const int fd = FileOpenRead(path);
  if (fd < 0) return DirectoryMissing(path, errno) ? LoadPathNotFound : LoadNoFile;

  int64_t size = 0;
  if (!FileSize(fd, size)) {
    FileClose(fd);
    return LoadReadError;
  }
  fileSize = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
  const int32_t limit = static_cast<int32_t>(bufSize) - 3;
  const bool tooLarge = fileSize > limit;
  if (tooLarge && (!MemoLoadPartial || limit < 0)) {
    FileClose(fd);
    return LoadTooLarge;
  }
  const int32_t count = tooLarge ? limit : fileSize;

  uint8_t result;
  const ssize_t got = count == 0 ? 0 : FileRead(fd, buffer, static_cast<size_t>(count));
  if (got != count) {
    FileClose(fd);
    result = LoadReadError;
  } else if (!FileClose(fd)) {
    result = CloseError;
  } else {
    result = tooLarge ? LoadCutToFit : LoadOk;
  }
  buffer[count] = EndOfText;
  return result;
}

// The new text goes to a temporary file beside the old one and is synced
// before any name changes, so every failure leaves the old file whole under
// its own name. A link is saved through to the file it points to.
uint8_t MemoSaveFile(MemoState& state, std::string_view fileName, bool makeBackup) {
  char path[PathSize], target[PathSize], tmp[PathSize + 8], backup[PathSize + 8];
  if (!CopyName(fileName, path, sizeof path)) return SaveCreateError;
  if (!FileResolveLinks(path, target, sizeof target)) return SaveCreateError;

  mode_t mode = 0;
  const int err = FileStatus(target, mode);
  const bool exists = err == 0;
  if (!exists && err != ENOENT) return SaveCreateError;
  if (exists && (S_ISDIR(mode) || !FileWritable(target))) return SaveCreateError;

  // A new file gets 0666 less the umask; a replaced one keeps its bits.
  const int fd = CreateTemporary(target, exists ? 0600 : 0666, tmp, sizeof tmp);
  if (fd < 0) return SaveCreateError;
  if (exists && !FileSetMode(fd, mode & 07777)) {
    FileClose(fd);
    return Abandon(tmp, SaveCreateError);
  }
  const ssize_t written = FileWrite(fd, state.Buffer, state.EofPos);
  if (written != static_cast<ssize_t>(state.EofPos)) {
    FileClose(fd);
    return Abandon(tmp, SaveWriteError);
  }
  if (!FileSync(fd)) {
    FileClose(fd);
    return Abandon(tmp, CloseError);
  }
  if (!FileClose(fd)) return Abandon(tmp, CloseError);

  // Failing to make the backup loses only the backup: the save goes on.
  bool backedUp = false;
  if (makeBackup && exists) {
    BackupName(target, backup, sizeof backup);
    mode_t backupMode = 0;
    if (backup[0] != '\0' && FileStatus(backup, backupMode) == 0) FileRemove(backup);
    backedUp = backup[0] != '\0' && FileRename(target, backup);
  }
  if (!FileRename(tmp, target)) {
    if (backedUp) FileRename(backup, target);
    return Abandon(tmp, SaveCreateError);
  }
  // The new name is in place; syncing the directory only makes it durable.
  SyncDirectoryOf(target);
  state.Modified = false;
  return LoadOk;
}
