// Reading a file whole; names, backups and what a name leads to.
#include "disk/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "disk/fileio.h"
#include "disk/filename.h"

MemoDiskFile MemoFileOnDisk;

namespace {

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

bool DirectoryExists(const char* path) {
  char dir[PathSize];
  DirectoryOf(path, dir, sizeof dir);
  struct stat st;
  return FileOps.StatusAt(AT_FDCWD, dir, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// The rule the kernel applies where it protects links: in a directory
// everyone may write to but only owners may delete from, a link is trusted
// only when it is ours or the directory owner's.
bool MayFollow(const char* path, const struct stat& link) {
  char dir[PathSize];
  DirectoryOf(path, dir, sizeof dir);
  struct stat st;
  if (FileOps.StatusAt(AT_FDCWD, dir, &st, 0) != 0) return false;
  const bool shared = (st.st_mode & S_ISVTX) != 0 && (st.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == geteuid() || link.st_uid == st.st_uid;
}

// The load result of a failed open or look-up: the empty text only for
// what is simply not there or not ours to read.
uint8_t OpenFailure(const char* path, int err) {
  if (err == ENOTDIR || (err == ENOENT && !DirectoryExists(path))) return LoadPathNotFound;
  if (err == ENOENT || err == EACCES || err == EPERM) return LoadNoFile;
  return LoadReadError;
}

uint8_t ReadWhole(int fd, uint8_t* block, int32_t limit, IfLarger larger, DiskRead& got) {
  struct stat st;
  if (FileOps.Status(fd, &st) != 0) {
    FileClose(fd);
    return LoadReadError;
  }
  got.FileSize = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
  RememberFileOnDisk(MemoFileOnDisk.Name, st);
  got.Cut = got.FileSize > limit;
  if (got.Cut && (larger == IfLarger::Refuse || limit < 0)) {
    FileClose(fd);
    return LoadTooLarge;
  }
  const int32_t count = got.Cut ? limit : got.FileSize;
  got.Count = static_cast<uint32_t>(count);
  const ssize_t read = count == 0 ? 0 : FileRead(fd, block, static_cast<size_t>(count));
  if (read != count) {
    FileClose(fd);
    return LoadReadError;
  }
  return FileClose(fd) ? LoadOk : CloseError;
}

// Whether the name led to something: a file, directory or other node.
bool LeadsToANode(const Located& l) {
  return l.Kind == Found::File || l.Kind == Found::Other;
}

}  // namespace

bool CopyName(std::string_view name, char* out, size_t outSize) {
  if (name.empty() || name.size() >= outSize || memchr(name.data(), 0, name.size()) != nullptr) {
    return false;
  }
  memcpy(out, name.data(), name.size());
  out[name.size()] = '\0';
  return true;
}

bool OpenPlace(const char* path, NamePlace& place) {
  place.Dir = -1;
  char dir[PathSize];
  DirectoryOf(path, dir, sizeof dir);
  const char* slash = strrchr(path, '/');
  const char* base = slash == nullptr ? path : slash + 1;
  if (base[0] == '\0' || strlen(base) >= sizeof place.Base) {
    errno = ENAMETOOLONG;
    return false;
  }
  strcpy(place.Base, base);
  place.Dir = FileOpenAt(AT_FDCWD, dir, O_RDONLY | O_DIRECTORY);
  return place.Dir >= 0;
}

Located Locate(const char* path) {
  Located l{};
  struct stat link;
  if (FileOps.StatusAt(AT_FDCWD, path, &link, AT_SYMLINK_NOFOLLOW) != 0) {
    l.Err = errno;
    l.Kind = errno == ENOENT ? Found::Nothing : Found::Failed;
    return l;
  }
  l.Link = S_ISLNK(link.st_mode);
  if (l.Link && !MayFollow(path, link)) {
    l.Kind = Found::Refused;
    return l;
  }
  if (FileOps.StatusAt(AT_FDCWD, path, &l.St, 0) != 0) {
    l.Err = errno;
    l.Kind = errno == ENOENT ? Found::Dangling : Found::Failed;
    return l;
  }
  l.Kind = S_ISREG(l.St.st_mode) ? Found::File : Found::Other;
  return l;
}

bool MovedOnDisk(const char* path, const Located& now) {
  const MemoDiskFile& was = MemoFileOnDisk;
  if (strcmp(was.Name, path) != 0) return false;
  const bool exists = LeadsToANode(now);
  if (!exists) return false;  // gone: a new file takes its place
  return !was.Exists || now.St.st_dev != was.Device || now.St.st_ino != was.Inode;
}

void RememberOnDisk(const char* path, const Located& now) {
  MemoDiskFile& d = MemoFileOnDisk;
  const size_t len = strnlen(path, sizeof d.Name - 1);  // CopyName's names always fit
  memmove(d.Name, path, len);                           // path may be d.Name itself
  d.Name[len] = '\0';
  d.Exists = LeadsToANode(now);
  const struct stat& st = now.St;
  d.Device = d.Exists ? st.st_dev : 0;
  d.Inode = d.Exists ? st.st_ino : 0;
  d.Size = d.Exists ? st.st_size : 0;
  d.ModifiedSec = d.Exists ? st.st_mtim.tv_sec : 0;
  d.ModifiedNsec = d.Exists ? st.st_mtim.tv_nsec : 0;
  d.ChangedSec = d.Exists ? st.st_ctim.tv_sec : 0;
  d.ChangedNsec = d.Exists ? st.st_ctim.tv_nsec : 0;
  d.TailHidden = d.NotLoaded = d.Torn = false;
}

void RememberFileOnDisk(const char* path, const struct stat& st) {
  Located l{};
  l.Kind = Found::File;
  l.St = st;
  RememberOnDisk(path, l);
}

bool DiffersFromRecord(const Located& now) {
  const MemoDiskFile& was = MemoFileOnDisk;
  const bool exists = LeadsToANode(now);
  if (exists != was.Exists) return true;
  const struct stat& st = now.St;
  return exists &&
         (st.st_dev != was.Device || st.st_ino != was.Inode || st.st_size != was.Size ||
          st.st_mtim.tv_sec != was.ModifiedSec || st.st_mtim.tv_nsec != was.ModifiedNsec ||
          st.st_ctim.tv_sec != was.ChangedSec || st.st_ctim.tv_nsec != was.ChangedNsec);
}

void MemoForgetDiskFile() {
  MemoFileOnDisk = MemoDiskFile{};
}

bool MemoDiskFileChanged(std::string_view fileName) {
  char path[PathSize];
  if (!CopyName(fileName, path, sizeof path) || strcmp(MemoFileOnDisk.Name, path) != 0) {
    return false;
  }
  const Located now = Locate(path);
  return now.Kind != Found::Failed && DiffersFromRecord(now);
}

void MemoAcceptDiskFile(std::string_view fileName) {
  char path[PathSize];
  if (CopyName(fileName, path, sizeof path)) RememberOnDisk(path, Locate(path));
}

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

uint8_t ReadDiskFile(std::string_view fileName, uint8_t* block, int32_t limit, IfLarger larger,
                     DiskRead& got) {
  got = DiskRead{};
  char path[PathSize];
  if (!CopyName(fileName, path, sizeof path)) return LoadNoFile;

  const Located found = Locate(path);
  RememberOnDisk(path, found);
  switch (found.Kind) {
    case Found::Nothing:
    case Found::Dangling:
    case Found::Failed:
      return OpenFailure(path, found.Err);
    case Found::Refused:
    case Found::Other:  // never opened: a FIFO or device could block or act
      return LoadNoFile;
    case Found::File:
      break;
  }
  // Read only: a file we may read but not write is still shown.
  const int fd = FileOpenChecked(AT_FDCWD, path, O_RDONLY, Symlinks::Followed, &found.St);
  if (fd < 0) {
    MemoFileOnDisk.NotLoaded = errno == EACCES || errno == EPERM;
    return OpenFailure(path, errno);
  }
  return ReadWhole(fd, block, limit, larger, got);
}
