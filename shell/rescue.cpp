// The rescue file written when a signal ends a program with unsaved changes.
#include "shell/rescue.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "memo/rescue.h"
#include "shell/notes.h"
#include "shell/shell.h"

namespace {

constexpr unsigned RescueNames = 100;  // .rescue, then .rescue.1 to .rescue.99

// The nth rescue name: "<data file>.rescue", then ".rescue.1" and so on.
void RescueName(unsigned n, char* name, size_t size) {
  const std::string base = std::string(Shell.Profile->DataFileName) + ".rescue";
  if (n == 0) {
    std::snprintf(name, size, "%s", base.c_str());
  } else {
    std::snprintf(name, size, "%s.%u", base.c_str(), n);
  }
}

// The first free rescue name, created; -1 with errno when none could be.
int CreateRescueFile(char* name, size_t size) {
  for (unsigned n = 0; n < RescueNames; ++n) {
    RescueName(n, name, size);
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes the text to a new rescue file and syncs it; a file left incomplete
// is removed. 0, or the errno of the step that failed.
int WriteRescueFile(char* name, size_t size) {
  const int fd = CreateRescueFile(name, size);
  if (fd < 0) return errno;
  int err = 0;
  if (!MemoWriteText(Shell.Edit, fd)) err = errno != 0 ? errno : EIO;
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err != 0) unlink(name);
  return err;
}

}  // namespace

void NoteEarlierRescue() {
  if (!Shell.Profile->WritesRescue) return;
  char newestName[300] = "";
  struct timespec newest = {};
  for (unsigned n = 0; n < RescueNames; ++n) {
    char name[sizeof newestName];
    RescueName(n, name, sizeof name);
    struct stat st;
    if (lstat(name, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const bool newer = st.st_mtim.tv_sec > newest.tv_sec ||
                       (st.st_mtim.tv_sec == newest.tv_sec && st.st_mtim.tv_nsec > newest.tv_nsec);
    if (newestName[0] == '\0' || newer) {
      newest = st.st_mtim;
      std::snprintf(newestName, sizeof newestName, "%s", name);
    }
  }
  if (newestName[0] != '\0') AddNote(std::string("Earlier unsaved text is in ") + newestName);
}

void RescueOnSignal(int sig) {
  if (!Shell.EditorReady || !Shell.Profile->WritesRescue || !MemoTextModified(Shell.Edit)) return;
  char name[300];
  errno = 0;
  const int err = WriteRescueFile(name, sizeof name);
  // After a hangup a terminal on standard error has nobody in front of it.
  if (sig == SIGHUP && isatty(STDERR_FILENO)) return;
  if (err == 0) {
    std::fprintf(stderr, "%s: unsaved changes written to %s\n", program_invocation_short_name,
                 name);
  } else {
    std::fprintf(stderr, "%s: unsaved changes could not be written: %s\n",
                 program_invocation_short_name, std::strerror(err));
  }
}
