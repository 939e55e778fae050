// Temporaries beside a file: made without a name where the file system
// allows, so that a name only ever holds a whole file, and removed when a
// save that died left them.
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "disk/saving.h"

namespace {

constexpr unsigned TempTries = 100;
constexpr int TempSuffix = 6;        // random letters after "<name>.~"
constexpr time_t StaleSeconds = 60;  // a temporary older than this and unlocked is left over
constexpr int PrivateMode = 0600;    // a temporary's mode until it is complete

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

// Links a fresh temporary name of base in dir to from (in fromDir); false
// and errno when every name was taken or the link failed.
bool LinkUnderTemporaryName(int fromDir, const char* from, Symlinks links, int dir,
                            const char* base, char* name, size_t nameSize) {
  for (unsigned n = 0; n < TempTries; ++n) {
    if (!TemporaryName(base, name, nameSize)) break;
    if (FileOps.Link(fromDir, from, dir, name, links) == 0) return true;
    if (errno != EEXIST) break;
  }
  name[0] = '\0';
  return false;
}

// Whether an unnamed file can be given a name later: that goes through
// the process's own descriptor entries.
bool CanNameLater() {
  static const bool there = access("/proc/self/fd", X_OK) == 0;
  return there;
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

}  // namespace

bool StillThere(const NamePlace& place, const struct stat& st) {
  struct stat now;
  return FileOps.StatusAt(place.Dir, place.Base, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(now, st);
}

int CreateTemporary(int dir, const char* base, char* name, size_t nameSize) {
  name[0] = '\0';
  if (CanNameLater()) {
    const int fd = FileOpenAt(dir, ".", O_TMPFILE | O_WRONLY | O_NOCTTY, PrivateMode);
    if (fd >= 0) {
      FileOps.Lock(fd, LockWait::NoWait);  // before it has a name: no one else can hold it
      return fd;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  }
  for (unsigned n = 0; n < TempTries; ++n) {
    if (!TemporaryName(base, name, nameSize)) return -1;
    const int fd =
        FileOpenAt(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, PrivateMode);
    if (fd >= 0) {
      FileOps.Lock(fd, LockWait::NoWait);  // where locks are not kept, age alone protects it
      return fd;
    }
    if (errno != EEXIST) break;
  }
  name[0] = '\0';
  return -1;
}

bool NameTemporary(int dir, const char* base, int fd, char* name, size_t nameSize) {
  if (name[0] != '\0') return true;
  char proc[40];
  snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  return LinkUnderTemporaryName(AT_FDCWD, proc, Symlinks::Followed, dir, base, name, nameSize);
}

bool LinkTemporary(const NamePlace& target, int dir, const char* base, const struct stat& old,
                   char* name, size_t nameSize) {
  if (!LinkUnderTemporaryName(target.Dir, target.Base, Symlinks::NotFollowed, dir, base, name,
                              nameSize)) {
    return false;
  }
  struct stat made;
  if (FileOps.StatusAt(dir, name, &made, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(made, old)) {
    return true;
  }
  FileOps.Remove(dir, name);
  name[0] = '\0';
  return false;
}

void RemoveLeftovers(const NamePlace& place) {
  const time_t now = time(nullptr);
  ForEachTemporary(place.Dir, place.Base, [&](const char* entry, const struct stat& st) {
    if (st.st_uid != geteuid() || st.st_nlink != 1 || now - st.st_mtim.tv_sec < StaleSeconds) {
      return;
    }
    Fd fd{FileOpenChecked(place.Dir, entry, O_RDONLY, Symlinks::NotFollowed, &st)};
    if (fd.N >= 0 && FileOps.Lock(fd.N, LockWait::NoWait) == 0) FileOps.Remove(place.Dir, entry);
  });
}

void RemoveSecondNames(const char* backupName, const struct stat& file) {
  Place bak;
  if (backupName[0] == '\0' || !OpenPlace(backupName, bak)) return;
  ForEachTemporary(bak.Dir, bak.Base, [&](const char* entry, const struct stat& st) {
    if (SameFile(st, file)) FileOps.Remove(bak.Dir, entry);
  });
}
