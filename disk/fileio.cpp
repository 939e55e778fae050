// The system's file calls behind the replaceable table, and the loops that
// move whole blocks through it.
#include "disk/fileio.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int SysOpen(int dir, const char* path, int flags, mode_t mode) {
  return openat(dir, path, flags, mode);
}
int SysStatus(int fd, struct stat* st) {
  return fstat(fd, st);
}
int SysStatusAt(int dir, const char* path, struct stat* st, int flags) {
  return fstatat(dir, path, st, flags);
}
int SysAllocate(int fd, off_t length) {
  return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length);
}
int SysLock(int fd) {
  return flock(fd, LOCK_EX | LOCK_NB);
}
int SysRename(int fromDir, const char* from, int toDir, const char* to, OnExisting existing) {
  if (existing == OnExisting::Replace) return renameat(fromDir, from, toDir, to);
  return renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE);
}
int SysLink(int fromDir, const char* from, int toDir, const char* to) {
  return linkat(fromDir, from, toDir, to, 0);
}
int SysRemove(int dir, const char* path) {
  return unlinkat(dir, path, 0);
}
ssize_t SysReadDirectory(int dir, void* buf, size_t n) {
  return syscall(SYS_getdents64, dir, buf, n);
}

}  // namespace

const FileOperations SystemFileOps = {
    SysOpen,     SysStatus, SysStatusAt, read,      write,    fsync,
    SysAllocate, ftruncate, lseek,       fchown,    fchmod,   SysLock,
    close,       SysRename, SysLink,     SysRemove, readlink, SysReadDirectory,
};

FileOperations FileOps = SystemFileOps;

int FileOpenAt(int dir, const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = FileOps.Open(dir, path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t FileRead(int fd, void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = FileOps.Read(fd, static_cast<char*>(buf) + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return done == 0 ? -1 : static_cast<ssize_t>(done);
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

ssize_t FileWrite(int fd, const void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t put = FileOps.Write(fd, static_cast<const char*>(buf) + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return done == 0 ? -1 : static_cast<ssize_t>(done);
    done += static_cast<size_t>(put);
  }
  return static_cast<ssize_t>(done);
}

bool FileClose(int fd) {
  // EINTR still releases the descriptor on Linux: never close twice.
  return FileOps.Close(fd) == 0 || errno == EINTR;
}
