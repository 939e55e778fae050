// The rescue file written when a signal ends a program with unsaved changes.
// Its places and names are worked out at start, so that writing it takes
// only calls a signal handler may make: after a fault it runs in one.
#include "shell/rescue.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "memo/rescue.h"
#include "shell/notes.h"
#include "shell/session.h"

namespace {

constexpr unsigned RescueNames = 100;  // .rescue, then .rescue.1 to .rescue.99
constexpr size_t DirSize = PATH_MAX - 64;

// Text put together in a fixed buffer, cut where it no longer fits.
struct Text {
  char S[PATH_MAX + 160];
  size_t Len;
  bool Cut;
};

void Append(Text& t, const char* s) {
  for (; *s != '\0'; ++s) {
    if (t.Len + 1 >= sizeof t.S) {
      t.Cut = true;
      break;
    }
    t.S[t.Len++] = *s;
  }
  t.S[t.Len] = '\0';
}

void AppendNumber(Text& t, unsigned n) {
  char digits[12];
  size_t i = sizeof digits;
  digits[--i] = '\0';
  do {
    digits[--i] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  Append(t, digits + i);
}

// Where a rescue may go, in order: the current directory (""), the home
// directory, the system's temporary directory.
struct RescuePlaces {
  char Dir[3][DirSize];
  int Count;
  char Base[64];  // "<data file>.rescue"
};
RescuePlaces Places;

void AddPlace(const char* dir) {
  if (dir == nullptr || std::strlen(dir) >= DirSize) return;
  std::memcpy(Places.Dir[Places.Count++], dir, std::strlen(dir) + 1);
}

// The nth rescue name in dir: "<data file>.rescue", then ".rescue.1" and so
// on; false when it does not fit.
bool RescueName(const char* dir, unsigned n, Text& name) {
  name.Len = 0;
  name.Cut = false;
  name.S[0] = '\0';
  if (dir[0] != '\0') {
    Append(name, dir);
    if (dir[std::strlen(dir) - 1] != '/') Append(name, "/");
  }
  Append(name, Places.Base);
  if (n > 0) {
    Append(name, ".");
    AppendNumber(name, n);
  }
  return !name.Cut;
}

// The first free rescue name in dir, created; -1 with errno when none could
// be.
int CreateRescueFile(const char* dir, Text& name) {
  for (unsigned n = 0; n < RescueNames; ++n) {
    if (!RescueName(dir, n, name)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const int fd = open(name.S, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes the text to a new rescue file in dir and syncs it; a file left
// incomplete is removed. 0, or the errno of the step that failed.
int WriteRescueIn(const char* dir, Text& name) {
  const int fd = CreateRescueFile(dir, name);
  if (fd < 0) return errno;
  errno = 0;
  int err = 0;
  if (!MemoWriteText(Shell.Edit, fd)) err = errno != 0 ? errno : EIO;
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err != 0) unlink(name.S);
  return err;
}

// The first place that takes the whole text: 0, or the error of the
// current directory, where the user looks first.
int WriteRescue(Text& name) {
  int first = 0;
  for (int i = 0; i < Places.Count; ++i) {
    const int err = WriteRescueIn(Places.Dir[i], name);
    if (err == 0) return 0;
    if (first == 0) first = err;
  }
  return first;
}

// A terminal that hung up has nobody in front of it.
bool StderrGone() {
  struct pollfd fd = {STDERR_FILENO, POLLOUT, 0};
  return poll(&fd, 1, 0) < 0 || (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// strerror may translate and allocate; the description table does neither.
const char* ErrorText(int err, bool fault) {
  if (!fault) return std::strerror(err);
  const char* text = strerrordesc_np(err);
  return text != nullptr ? text : "Unknown error";
}

void Say(const char* what, const char* detail) {
  Text line = {};
  Append(line, program_invocation_short_name);
  Append(line, ": ");
  Append(line, what);
  Append(line, detail);
  Append(line, "\n");
  ssize_t ignored = write(STDERR_FILENO, line.S, line.Len);
  (void)ignored;
}

}  // namespace

void PrepareRescue() {
  Places = RescuePlaces{};
  std::snprintf(Places.Base, sizeof Places.Base, "%.*s.rescue",
                static_cast<int>(Shell.Profile->DataFileName.size()),
                Shell.Profile->DataFileName.data());
  AddPlace("");
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') AddPlace(home);
  const char* tmp = std::getenv("TMPDIR");
  AddPlace(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp");
}

namespace {

// The newest rescue file found so far, the lower number among equal times.
struct Newest {
  Text Name;
  struct timespec Time;
  int Number;  // -1 while there is none
};

void Consider(Newest& newest, const char* name, int n) {
  struct stat st;
  if (lstat(name, &st) != 0 || !S_ISREG(st.st_mode)) return;
  const struct timespec t = st.st_mtim;
  const bool newer =
      newest.Number < 0 || t.tv_sec > newest.Time.tv_sec ||
      (t.tv_sec == newest.Time.tv_sec && (t.tv_nsec > newest.Time.tv_nsec ||
                                          (t.tv_nsec == newest.Time.tv_nsec && n < newest.Number)));
  if (!newer) return;
  newest.Time = t;
  newest.Number = n;
  RescueName("", static_cast<unsigned>(n), newest.Name);
}

// The number of the rescue name `entry` is (0 for the bare one), or -1.
int RescueNumber(const char* entry) {
  const size_t base = std::strlen(Places.Base);
  if (std::strncmp(entry, Places.Base, base) != 0) return -1;
  const char* rest = entry + base;
  if (*rest == '\0') return 0;
  if (*rest != '.' || rest[1] < '1' || rest[1] > '9') return -1;
  unsigned n = 0;
  for (const char* d = rest + 1; *d != '\0'; ++d) {
    if (*d < '0' || *d > '9') return -1;
    n = n * 10 + static_cast<unsigned>(*d - '0');
    if (n >= RescueNames) return -1;
  }
  return static_cast<int>(n);
}

}  // namespace

// One read of the directory costs less at start than a look-up of each of
// the hundred names; a directory that may be searched but not read is
// asked name by name.
void NoteEarlierRescue() {
  if (!Shell.Profile->WritesRescue) return;
  Newest newest = {};
  newest.Number = -1;
  if (DIR* dir = opendir(".")) {
    while (const dirent* e = readdir(dir)) {
      const int n = RescueNumber(e->d_name);
      if (n >= 0 && (e->d_type == DT_REG || e->d_type == DT_UNKNOWN))
        Consider(newest, e->d_name, n);
    }
    closedir(dir);
  } else {
    for (unsigned n = 0; n < RescueNames; ++n) {
      Text name;
      RescueName("", n, name);
      Consider(newest, name.S, static_cast<int>(n));
    }
  }
  if (newest.Number >= 0) AddNote(std::string("Earlier unsaved text is in ") + newest.Name.S);
}

void RescueOnSignal(int, bool fault) {
  static volatile sig_atomic_t begun = 0;
  if (!Shell.EditorReady || !Shell.Profile->WritesRescue || !MemoTextModified(Shell.Edit)) return;
  if (begun != 0) return;
  begun = 1;
  Text name;
  const int err = WriteRescue(name);
  if (StderrGone()) return;
  if (err == 0) {
    Say("unsaved changes written to ", name.S);
  } else {
    Say("unsaved changes could not be written: ", ErrorText(err, fault));
  }
}
