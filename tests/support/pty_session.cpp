// Runs a program in a pseudo-terminal and feeds its output to libvterm.
#include "tests/support/pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

namespace {

// Keys and the terminal's answers to queries both go back to the program.
void ToProgram(const char* bytes, size_t length, void* user) {
  // The user pointer is the session that OpenTerminal registered. The result is dropped, as
  // libvterm's output callback returns nothing.
  PtyWrite(*static_cast<PtySession*>(user), std::string_view(bytes, length));
}

int OnDamage(VTermRect, void* user) {
  static_cast<PtySession*>(user)->Damaged = true;
  return 1;
}

int OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* s = static_cast<PtySession*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      s->CursorVisible = val->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      s->CursorShape = val->number;
      break;
    case VTERM_PROP_TITLE:
      s->Title = val->string != nullptr ? val->string : "";
      break;
    default:
      break;
  }
  // Properties not kept here are accepted too: on 0 libvterm would not store the new value.
  return 1;
}

// With no moverect callback, scrolls arrive as damage. With no movecursor callback, a cursor move
// alone leaves Damaged as it was.
const VTermScreenCallbacks ScreenCallbacks = {OnDamage, nullptr, nullptr, OnTermProp,
                                              nullptr,  nullptr, nullptr, nullptr};

void OpenTerminal(PtySession& s, const PtyLaunch& launch) {
  s.Vt = vterm_new(launch.Rows, launch.Cols);
  vterm_set_utf8(s.Vt, 1);
  vterm_output_set_callback(s.Vt, ToProgram, &s);
  s.Screen = vterm_obtain_screen(s.Vt);
  if (launch.AltScreen) vterm_screen_enable_altscreen(s.Screen, 1);
  // Set before the reset, so that the cursor properties it announces reach the session.
  vterm_screen_set_callbacks(s.Screen, &ScreenCallbacks, &s);
  vterm_screen_reset(s.Screen, 1);
  s.Damaged = false;  // the reset is not the program's doing
}

void Redirect(const std::string& path, int fd, int flags) {
  if (path.empty()) return;
  const int opened = open(path.c_str(), flags, 0600);
  if (opened >= 0) dup2(opened, fd);
}

// In the child: nothing here allocates, all was prepared before the fork.
[[noreturn]] void ExecProgram(const PtyLaunch& launch, char* const* argv, char* const* envp) {
  // Comes before the redirections, so relative paths in them start from Dir. _exit skips the exit
  // handlers and stdio buffers copied from the parent.
  if (chdir(launch.Dir.c_str()) != 0) _exit(126);
  Redirect(launch.StderrPath, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  Redirect(launch.StdinPath, STDIN_FILENO, O_RDONLY);
  Redirect(launch.StdoutPath, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
  execve(argv[0], argv, envp);
  _exit(127);
}

// The pointers lead into strings, which must stay alive and unchanged while they are used. execve
// needs the null at the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

}  // namespace

bool PtyStart(PtySession& s, const PtyLaunch& launch) {
  // Clears everything, so KeepOutput has to be set after the start, and an earlier session must
  // have gone through PtyEnd.
  s = PtySession{};
  std::vector<std::string> args = launch.Argv, env = launch.Env;
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);
  OpenTerminal(s, launch);
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(launch.Rows);
  ws.ws_col = static_cast<unsigned short>(launch.Cols);
  s.Pid = forkpty(&s.Master, nullptr, nullptr, &ws);
  if (s.Pid < 0) {
    // Vt stays allocated after a failed start until PtyEnd frees it.
    s.Master = -1;
    return false;
  }
  if (s.Pid == 0) ExecProgram(launch, argv.data(), envp.data());
  fcntl(s.Master, F_SETFL, fcntl(s.Master, F_GETFL) | O_NONBLOCK);
  return true;
}

bool PtyWaitReadable(const PtySession& s, int ms) {
  if (s.Master < 0 || s.HungUp) return false;
  struct pollfd p = {s.Master, POLLIN, 0};
  int n;
  do {
    // A negative ms becomes 0, since poll would wait forever on it.
    n = poll(&p, 1, ms < 0 ? 0 : ms);
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

int64_t PtyRead(PtySession& s) {
  if (s.Master < 0 || s.HungUp) return -1;
  // Shared by all sessions. An answer written during the feed cannot overwrite it, because
  // PtyWrite does not read while Feeding is set.
  static char buffer[1 << 16];
  const ssize_t n = read(s.Master, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  // Linux reports the closed program side as EIO, not as end of file, so both count as the
  // hang-up.
  if (n <= 0) {
    s.HungUp = true;
    return -1;
  }
  s.BytesRead += n;
  if (s.KeepOutput) s.Output.append(buffer, static_cast<size_t>(n));
  s.Feeding = true;
  vterm_input_write(s.Vt, buffer, static_cast<size_t>(n));
  vterm_screen_flush_damage(s.Screen);
  s.Feeding = false;
  return n;
}

bool PtyWrite(PtySession& s, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    if (s.Master < 0 || s.HungUp) return false;
    const ssize_t n = write(s.Master, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      // A write may take only a part: of 10 bytes it takes 4, and the next round offers the other
      // 6.
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      // The program has not read what came before; it may be waiting for us
      // to read. Either way goes on at once, as a terminal's would. An
      // answer of the terminal, written while its input is fed, cannot feed
      // more and is dropped.
      if (s.Feeding) return false;
      struct pollfd p = {s.Master, POLLIN | POLLOUT, 0};
      // Reads until nothing waits, then tries the write again. If the read finds a hang-up, the
      // check at the top of the loop ends it.
      if (poll(&p, 1, 10) > 0 && (p.revents & POLLIN) != 0)
        while (PtyRead(s) > 0) {
        }
    } else if (n >= 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

void PtyHangUp(PtySession& s) {
  if (s.Master >= 0) close(s.Master);
  s.Master = -1;
  s.HungUp = true;
}

void PtyEnd(PtySession& s) {
  // Whoever waits for the program elsewhere must set Reaped, as its Pid may be reused. After a
  // failed start Pid is -1, which kill would take as every process it may signal.
  if (s.Pid > 0 && !s.Reaped) {
    kill(s.Pid, SIGKILL);
    waitpid(s.Pid, nullptr, 0);
    s.Reaped = true;
  }
  PtyHangUp(s);
  if (s.Vt != nullptr) vterm_free(s.Vt);
  s.Vt = nullptr;
  s.Screen = nullptr;
}
