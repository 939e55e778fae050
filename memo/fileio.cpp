// The thin file layer: POSIX calls, each step able to fail on demand.
#include "memo/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct Fault {
  unsigned Nth;    // the call that fails, 1-based; 0 for none
  int Err;         // errno it fails with; 0 gives a short Read or Write
  unsigned Calls;  // calls of the step since the fault was set
};

Fault faults[static_cast<size_t>(FileStep::Count)];
unsigned openFiles = 0;

// True when this call of the step is the one set to fail.
bool Inject(FileStep step) {
  Fault& f = faults[static_cast<size_t>(step)];
  if (f.Nth == 0 || ++f.Calls != f.Nth) return false;
  errno = f.Err != 0 ? f.Err : EIO;
  return true;
}

bool InjectShort(FileStep step, size_t& n) {
  const int err = faults[static_cast<size_t>(step)].Err;
  if (!Inject(step)) return false;
  if (err != 0) return true;
  n /= 2;
  return false;
}

}  // namespace

void FailFileStep(FileStep step, unsigned nth, int err) {
  faults[static_cast<size_t>(step)] = Fault{nth, err, 0};
}

void ResetFileFaults() {
  for (Fault& f : faults) f = Fault{0, 0, 0};
}

unsigned OpenFileCount() {
  return openFiles;
}

int FileOpenRead(const char* path) {
  if (Inject(FileStep::Open)) return -1;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return -1;
  }
  ++openFiles;
  return fd;
}

int FileOpenDirectory(const char* path) {
  if (Inject(FileStep::Open)) return -1;
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) ++openFiles;
  return fd;
}

int FileCreateExclusive(const char* path, mode_t mode) {
  if (Inject(FileStep::Create)) return -1;
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd >= 0) ++openFiles;
  return fd;
}

bool FileSetMode(int fd, mode_t mode) {
  return fchmod(fd, mode) == 0;
}

bool FileSize(int fd, int64_t& size) {
  if (Inject(FileStep::Size)) return false;
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  size = st.st_size;
  return true;
}

ssize_t FileRead(int fd, void* buf, size_t n) {
  if (InjectShort(FileStep::Read, n)) return -1;
  size_t done = 0;
  while (done < n) {
    const ssize_t got = read(fd, static_cast<char*>(buf) + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return done == 0 ? -1 : static_cast<ssize_t>(done);
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

ssize_t FileWrite(int fd, const void* buf, size_t n) {
  if (InjectShort(FileStep::Write, n)) return -1;
  size_t done = 0;
  while (done < n) {
    const ssize_t put = write(fd, static_cast<const char*>(buf) + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return done == 0 ? -1 : static_cast<ssize_t>(done);
    done += static_cast<size_t>(put);
  }
  return static_cast<ssize_t>(done);
}

bool FileSync(int fd) {
  if (Inject(FileStep::Sync)) return false;
  return fsync(fd) == 0;
}

bool FileClose(int fd) {
  // The descriptor is released even when the close is made to fail.
  const bool failed = Inject(FileStep::Close);
  const int saved = errno;
  const bool closed = close(fd) == 0;
  --openFiles;
  if (failed) errno = saved;
  return closed && !failed;
}

bool FileRename(const char* from, const char* to) {
  if (Inject(FileStep::Rename)) return false;
  return rename(from, to) == 0;
}

bool FileRemove(const char* path) {
  if (Inject(FileStep::Remove)) return false;
  return unlink(path) == 0;
}

int FileStatus(const char* path, mode_t& mode) {
  struct stat st;
  if (stat(path, &st) != 0) return errno;
  mode = st.st_mode;
  return 0;
}

bool FileWritable(const char* path) {
  return access(path, W_OK) == 0;
}

bool FileResolveLinks(const char* path, char* out, size_t outSize) {
  const size_t len = strlen(path);
  if (len >= outSize) return false;
  memcpy(out, path, len + 1);
  char target[4096];
  // Follows a chain of links the way the system does, up to its usual depth.
  for (int depth = 0; depth < 40; ++depth) {
    const ssize_t n = readlink(out, target, sizeof target - 1);
    if (n < 0) return errno == EINVAL || errno == ENOENT;  // not a link, or nothing there
    target[n] = '\0';
    if (target[0] == '/') {
      if (static_cast<size_t>(n) >= outSize) return false;
      memcpy(out, target, static_cast<size_t>(n) + 1);
      continue;
    }
    // A relative target is taken from the link's own directory.
    char* slash = strrchr(out, '/');
    const size_t dirLen = slash == nullptr ? 0 : static_cast<size_t>(slash - out) + 1;
    if (dirLen + static_cast<size_t>(n) >= outSize) return false;
    memcpy(out + dirLen, target, static_cast<size_t>(n) + 1);
  }
  errno = ELOOP;
  return false;
}
