// The thin file layer under loading and saving: every system call they make
// goes through one table, which tests replace to make any step fail.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// What a rename does where the new name already stands.
enum class OnExisting : uint8_t { Refuse, Replace };
// Whether a lock that another holds is waited for.
enum class LockWait : uint8_t { NoWait, Wait };
// Whether a symbolic link named is followed to what it leads to.
enum class Symlinks : uint8_t { NotFollowed, Followed };

// The calls, each as the system gives it: a result of -1 with errno set on
// failure. Directory arguments take AT_FDCWD for the current directory.
struct FileOperations {
  int (*Open)(int dir, const char* path, int flags, mode_t mode);  // openat
  int (*Status)(int fd, struct stat* st);                          // fstat
  int (*StatusAt)(int dir, const char* path, struct stat* st, int flags);
  ssize_t (*Read)(int fd, void* buf, size_t n);
  ssize_t (*Write)(int fd, const void* buf, size_t n);
  int (*Sync)(int fd);
  int (*Allocate)(int fd, off_t length);  // reserve blocks, size unchanged
  int (*Truncate)(int fd, off_t length);
  off_t (*Seek)(int fd, off_t offset, int whence);
  int (*Owner)(int fd, uid_t uid, gid_t gid);
  int (*Mode)(int fd, mode_t mode);
  int (*Lock)(int fd, LockWait wait);  // exclusive advisory lock (flock)
  int (*Close)(int fd);
  int (*Rename)(int fromDir, const char* from, int toDir, const char* to, OnExisting existing);
  // linkat; Symlinks::Followed names the file a /proc/self/fd entry stands for.
  int (*Link)(int fromDir, const char* from, int toDir, const char* to, Symlinks links);
  int (*Remove)(int dir, const char* path);
  ssize_t (*ReadLink)(const char* path, char* buf, size_t n);
  ssize_t (*ReadDirectory)(int dir, void* buf, size_t n);  // getdents64
};

// The system's own calls.
extern const FileOperations SystemFileOps;
// What loading and saving call; SystemFileOps unless a test replaced entries.
extern FileOperations FileOps;

// Opens with EINTR retried; -1 and errno on failure.
int FileOpenAt(int dir, const char* path, int flags, mode_t mode = 0);
// Moves the whole count unless the file ends or an error stops them; what
// was moved, or -1 when nothing was and an error came.
ssize_t FileRead(int fd, void* buf, size_t n);
ssize_t FileWrite(int fd, const void* buf, size_t n);
// False when the close failed; the descriptor is released either way.
bool FileClose(int fd);

// Opens the regular file the entry name of dir holds, and only when it is
// one (and, given expect, that very file): the name is opened once without
// acting on what it holds, checked, and reached through that descriptor
// only, so a FIFO or device swapped in is never opened. -1 and errno on failure (EAGAIN: something
// else).
int FileOpenChecked(int dir, const char* name, int flags, Symlinks links,
                    const struct stat* expect = nullptr);
