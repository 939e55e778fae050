// Counting wrappers over the file layer's table.
#include "tests/support/file_faults.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "disk/fileio.h"

namespace {

// Once ResetFileFaults has put these wrappers into FileOps, calls to the file layer are counted
// here and then either fail or go on to SystemFileOps. Inject makes that choice from the one Fault
// kept per FileStep, and Read and Write reach it through Transfer, which can also cut them short.
// StatusAt, Seek, ReadLink and ReadDirectory belong to no step, so they are counted and can be a
// kill point but cannot be made to fail. ResetFileFaults must come before the faults, kill point
// or watcher are set, because it clears them.
struct Fault {
  unsigned Nth;    // the call that fails, 1-based; 0 for none
  int Err;         // errno it fails with; 0 gives a short Read or Write
  unsigned Calls;  // calls of the step since the fault was set
  bool Drained;    // a short transfer happened: the next call moves nothing
  bool Onwards;    // every call from the nth on fails
};

Fault faults[static_cast<size_t>(FileStep::Count)];
unsigned stepCalls[static_cast<size_t>(FileStep::Count)];
unsigned openFiles = 0, calls = 0, killAt = 0;
void (*watcher)(FileStep, const char*) = nullptr;

void Count() {
  // SIGKILL cannot be caught, so no cleanup runs, as in a real crash. A killAt of 0 matches
  // nothing, since calls is already at least 1 here.
  if (++calls == killAt) kill(getpid(), SIGKILL);
}

// True when this call of the step is the one set to fail.
bool Inject(FileStep step, const char* path = "") {
  Count();
  // Runs before the fault is looked up, so a fault the watcher sets for this step counts the
  // present call as its first.
  if (watcher != nullptr) watcher(step, path);
  ++stepCalls[static_cast<size_t>(step)];
  Fault& f = faults[static_cast<size_t>(step)];
  ++f.Calls;
  // With Nth 3, calls 1 and 2 pass, 3 fails and 4 passes again; with Onwards, 4 and later fail
  // too.
  if (f.Nth == 0 || (f.Onwards ? f.Calls < f.Nth : f.Calls != f.Nth)) return false;
  errno = f.Err != 0 ? f.Err : EIO;
  return true;
}

// For Read and Write: -1 to fail, else the count to move.
ssize_t Transfer(FileStep step, size_t n) {
  Fault& f = faults[static_cast<size_t>(step)];
  // This empty transfer skips Inject, so it is in no count and cannot trigger the kill or the
  // watcher.
  if (f.Drained) {
    f.Drained = false;  // ends the loop that asked for the whole count
    return 0;
  }
  if (!Inject(step)) return static_cast<ssize_t>(n);
  if (f.Err != 0) return -1;
  f.Drained = true;
  // A request for 100 bytes moves 50 and the next call 0. A request for 1 byte moves 0 at once.
  return static_cast<ssize_t>(n / 2);
}

int Opened(int fd) {
  if (fd >= 0) ++openFiles;
  return fd;
}

int Open(int dir, const char* path, int flags, mode_t mode) {
  // O_TMPFILE contains the bits of O_DIRECTORY, so the whole mask is compared; testing for any bit
  // would take a plain directory open for a create.
  const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  if (Inject(creates ? FileStep::Create : FileStep::Open, path)) return -1;
  return Opened(SystemFileOps.Open(dir, path, flags, mode));
}
int Status(int fd, struct stat* st) {
  return Inject(FileStep::Size) ? -1 : SystemFileOps.Status(fd, st);
}
int StatusAt(int dir, const char* path, struct stat* st, int flags) {
  Count();
  return SystemFileOps.StatusAt(dir, path, st, flags);
}
ssize_t Read(int fd, void* buf, size_t n) {
  const ssize_t count = Transfer(FileStep::Read, n);
  return count <= 0 ? count : SystemFileOps.Read(fd, buf, static_cast<size_t>(count));
}
ssize_t Write(int fd, const void* buf, size_t n) {
  const ssize_t count = Transfer(FileStep::Write, n);
  return count <= 0 ? count : SystemFileOps.Write(fd, buf, static_cast<size_t>(count));
}
int Sync(int fd) {
  return Inject(FileStep::Sync) ? -1 : SystemFileOps.Sync(fd);
}
int Allocate(int fd, off_t length) {
  return Inject(FileStep::Allocate) ? -1 : SystemFileOps.Allocate(fd, length);
}
int Truncate(int fd, off_t length) {
  return Inject(FileStep::Truncate) ? -1 : SystemFileOps.Truncate(fd, length);
}
off_t Seek(int fd, off_t offset, int whence) {
  Count();
  return SystemFileOps.Seek(fd, offset, whence);
}
int Owner(int fd, uid_t uid, gid_t gid) {
  return Inject(FileStep::Owner) ? -1 : SystemFileOps.Owner(fd, uid, gid);
}
int Mode(int fd, mode_t mode) {
  return Inject(FileStep::Mode) ? -1 : SystemFileOps.Mode(fd, mode);
}
int Lock(int fd, LockWait wait) {
  return Inject(FileStep::Lock) ? -1 : SystemFileOps.Lock(fd, wait);
}
int Close(int fd) {
  // The descriptor is released even when the close is made to fail.
  const bool failed = Inject(FileStep::Close);
  // The real close may change errno, so the injected value is kept and put back afterwards.
  const int saved = errno;
  const int result = SystemFileOps.Close(fd);
  --openFiles;
  if (!failed) return result;
  errno = saved;
  return -1;
}
int Rename(int fromDir, const char* from, int toDir, const char* to, OnExisting existing) {
  return Inject(FileStep::Rename) ? -1 : SystemFileOps.Rename(fromDir, from, toDir, to, existing);
}
int Link(int fromDir, const char* from, int toDir, const char* to, Symlinks links) {
  // Followed links count as Name and the others as Link, so a test can fail one kind and let the
  // other through.
  if (Inject(links == Symlinks::Followed ? FileStep::Name : FileStep::Link)) return -1;
  return SystemFileOps.Link(fromDir, from, toDir, to, links);
}
int Remove(int dir, const char* path) {
  return Inject(FileStep::Remove) ? -1 : SystemFileOps.Remove(dir, path);
}
ssize_t ReadLink(const char* path, char* buf, size_t n) {
  Count();
  return SystemFileOps.ReadLink(path, buf, n);
}
ssize_t ReadDirectory(int dir, void* buf, size_t n) {
  Count();
  return SystemFileOps.ReadDirectory(dir, buf, n);
}

}  // namespace

void ResetFileFaults() {
  for (Fault& f : faults) f = Fault{0, 0, 0, false, false};
  for (unsigned& n : stepCalls) n = 0;
  // Reset with no descriptor from the layer still open: closing one afterwards would take the
  // unsigned openFiles below zero.
  openFiles = calls = killAt = 0;
  watcher = nullptr;
  FileOps = FileOperations{Open,     Status,   StatusAt, Read,   Write,    Sync,
                           Allocate, Truncate, Seek,     Owner,  Mode,     Lock,
                           Close,    Rename,   Link,     Remove, ReadLink, ReadDirectory};
}

void FailFileStep(FileStep step, unsigned nth, int err) {
  // Replaces any earlier fault of the step and starts its Calls at 0, so nth counts from here and
  // not from the reset.
  faults[static_cast<size_t>(step)] = Fault{nth, err, 0, false, false};
}

void FailFileStepFrom(FileStep step, unsigned nth, int err) {
  faults[static_cast<size_t>(step)] = Fault{nth, err, 0, false, true};
}

unsigned OpenFileCount() {
  return openFiles;
}

unsigned FileCallCount() {
  return calls;
}

unsigned FileStepCalls(FileStep step) {
  return stepCalls[static_cast<size_t>(step)];
}

void KillAtFileCall(unsigned nth) {
  // After 7 calls, nth 1 gives 8, the very next call. An nth of 0 names a call already past, so
  // nothing is killed.
  killAt = calls + nth;
}

void WatchFileSteps(void (*watch)(FileStep step, const char* path)) {
  watcher = watch;
}
