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

// Adapts Linux file calls to the signatures of the replaceable table and builds the retrying
// helpers on top of it. The helpers call through FileOps rather than the wrappers here, so a
// replaced entry reaches them too. Opens, reads and writes start again after EINTR, while a close
// is tried once. The checked open first takes a descriptor that only identifies the file, examines
// it, then opens the same file for use through /proc, or by name with a second identity check.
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
// NoWait fails at once with EWOULDBLOCK if another holds the lock; an interrupted wait returns
// EINTR, which the caller must retry.
int SysLock(int fd, LockWait wait) {
  return flock(fd, wait == LockWait::Wait ? LOCK_EX : LOCK_EX | LOCK_NB);
}
// Refuse fails with EEXIST on a taken name, and with EINVAL or ENOSYS where the flag is
// unsupported, which PutInPlace answers with a hard link.
int SysRename(int fromDir, const char* from, int toDir, const char* to, OnExisting existing) {
  if (existing == OnExisting::Replace) return renameat(fromDir, from, toDir, to);
  return renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE);
}
int SysLink(int fromDir, const char* from, int toDir, const char* to, Symlinks links) {
  return linkat(fromDir, from, toDir, to, links == Symlinks::Followed ? AT_SYMLINK_FOLLOW : 0);
}
int SysRemove(int dir, const char* path) {
  return unlinkat(dir, path, 0);
}
ssize_t SysReadDirectory(int dir, void* buf, size_t n) {
  return syscall(SYS_getdents64, dir, buf, n);
}

// Without /proc: the name opened again, without blocking, and checked to
// be the file looked at.
int ReopenByName(int dir, const char* name, int flags, Symlinks links, const struct stat& was) {
  const int nofollow = links == Symlinks::Followed ? 0 : O_NOFOLLOW;
  // The name may hold a FIFO by now, and without O_NONBLOCK opening it could wait for a peer.
  const int fd = FileOpenAt(dir, name, flags | O_NONBLOCK | O_NOCTTY | nofollow);
  struct stat st;
  if (fd < 0) return -1;
  if (FileOps.Status(fd, &st) == 0 && st.st_dev == was.st_dev && st.st_ino == was.st_ino) {
    return fd;
  }
  FileClose(fd);
  // Set after the close, which may change errno itself.
  errno = EAGAIN;
  return -1;
}

}  // namespace

// Entries are matched by position, and some share a signature (fsync and close), so a swap would
// still compile.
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
    // An error after some progress is reported as a short count: 4096 of 10000 bytes, then EIO,
    // gives 4096, so callers must compare counts.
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
    // A write of zero bytes also ends the loop, which could otherwise spin forever.
    if (put <= 0) return done == 0 ? -1 : static_cast<ssize_t>(done);
    done += static_cast<size_t>(put);
  }
  return static_cast<ssize_t>(done);
}

bool FileClose(int fd) {
  // EINTR still releases the descriptor on Linux: never close twice.
  return FileOps.Close(fd) == 0 || errno == EINTR;
}

int FileOpenChecked(int dir, const char* name, int flags, Symlinks links,
                    const struct stat* expect) {
  // O_PATH needs no read permission on the file; with O_NOFOLLOW a link yields itself and then
  // fails the S_ISREG test.
  const int path = FileOpenAt(dir, name, O_PATH | (links == Symlinks::Followed ? 0 : O_NOFOLLOW));
  if (path < 0) return -1;
  struct stat st;
  int fd = -1, err = EAGAIN;
  if (FileOps.Status(path, &st) != 0) {
    err = errno;
  } else if (S_ISREG(st.st_mode) &&
             (expect == nullptr || (st.st_dev == expect->st_dev && st.st_ino == expect->st_ino))) {
    char proc[40];
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", path);
    // Permission for flags is checked here, so EACCES comes from this open.
    fd = FileOpenAt(AT_FDCWD, proc, flags | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) fd = ReopenByName(dir, name, flags, links, st);
    err = errno;
  }
  FileClose(path);
  errno = err;
  return fd;
}
