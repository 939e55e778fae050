// Runs a program in a pseudo-terminal, feeds its output to libvterm and ends
// each step of keys when the output has settled.
#include "pty_session.h"

#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <thread>

namespace {

// Plays the user at a terminal for a program under test. StartSession forks the program on a
// pseudo-terminal and puts a libvterm terminal at the other end, RunStep sends keys and reads
// until the output settles, and EndSession waits for the exit and frees everything. Most keys pass
// through libvterm, which encodes them and calls ToProgram; output passes from ReadOutput into
// libvterm, which calls OnDamage when cells change. libvterm keeps the Session's address for these
// callbacks, so a Session must stay in place from StartSession to EndSession.
double MsSince(BenchClock::time_point from) {
  return std::chrono::duration<double, std::milli>(BenchClock::now() - from).count();
}

// Loops because write may take only part of the bytes. Any error but an interrupted call drops the
// rest silently; a program that has gone is noticed by ReadOutput instead.
void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// Keys and the terminal's answers to queries both go back to the program.
void ToProgram(const char* bytes, size_t length, void* user) {
  WriteAll(static_cast<Session*>(user)->master, bytes, length);
}

int OnDamage(VTermRect, void* user) {
  static_cast<Session*>(user)->damaged = true;
  return 1;
}

// Only damage is hooked, so a bare cursor move counts in a step's bytes but does not touch
// change_ms.
const VTermScreenCallbacks kScreenCallbacks = {OnDamage, nullptr, nullptr, nullptr,
                                               nullptr,  nullptr, nullptr, nullptr};

void OpenTerminal(Session& session) {
  session.vt = vterm_new(kRows, kCols);
  vterm_set_utf8(session.vt, 1);
  vterm_output_set_callback(session.vt, ToProgram, &session);
  session.vts = vterm_obtain_screen(session.vt);
  // Without this libvterm would not keep a separate alternate screen for programs that switch to
  // one.
  vterm_screen_enable_altscreen(session.vts, 1);
  vterm_screen_set_callbacks(session.vts, &kScreenCallbacks, &session);
  vterm_screen_reset(session.vts, 1);
  session.damaged = false;  // the reset is not the program's doing
}

// The top byte tells the kind, so equal numbers mean equal colours: the default is 0, index 7 is
// 0x01000007 and red 255, green 128, blue 0 is 0x02FF8000. Index 0 thus stays distinct from the
// default, which is tested first because its flag comes on top of the colour's own type.
uint32_t PackColour(const VTermColor& colour) {
  if ((colour.type & VTERM_COLOR_DEFAULT_MASK) != 0) return 0;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return 0x01000000u | colour.indexed.idx;
  return 0x02000000u | (uint32_t{colour.rgb.red} << 16) | (uint32_t{colour.rgb.green} << 8) |
         colour.rgb.blue;
}

uint8_t PackFlags(const VTermScreenCellAttrs& attrs) {
  return static_cast<uint8_t>((attrs.bold ? kBold : 0) | (attrs.underline ? kUnderline : 0) |
                              (attrs.italic ? kItalic : 0) | (attrs.blink ? kBlink : 0) |
                              (attrs.reverse ? kReverse : 0) | (attrs.strike ? kStrike : 0));
}

void Snapshot(Session& session, Screen& screen) {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(session.vts, VTermPos{r, c}, &cell);
      // libvterm marks the right half of a wide character with -1; it is stored as 0, like an
      // empty cell. Only the first code point of a cell is kept, so combining marks are lost.
      uint32_t ch = cell.chars[0] == static_cast<uint32_t>(-1) ? 0 : cell.chars[0];
      screen.cells[r][c] = {ch, PackColour(cell.fg), PackColour(cell.bg), PackFlags(cell.attrs)};
    }
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(session.vt), &cursor);
  screen.cursor_row = cursor.row;
  screen.cursor_col = cursor.col;
}

// Reads what the program has written and feeds it to the terminal.
// Returns the byte count, or -1 once the program has closed the terminal.
int64_t ReadOutput(Session& session) {
  // Static, so all sessions share it and must not be read from several threads at once.
  static char buffer[1 << 16];
  ssize_t n = read(session.master, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return 0;
  // On Linux, reading the master fails with EIO once the other end is closed, so an error and an
  // end of file both count as a hang-up.
  if (n <= 0) {
    session.hung_up = true;
    return -1;
  }
  vterm_input_write(session.vt, buffer, static_cast<size_t>(n));
  // Delivers any damage still held back, so that session.damaged is right when RunStep tests it.
  vterm_screen_flush_damage(session.vts);
  return n;
}

bool WaitReadable(int fd, double ms) {
  // A negative timeout would make poll wait for ever. A hang-up also ends the wait with true, and
  // the read that follows finds it.
  if (ms < 0) ms = 0;
  pollfd p{fd, POLLIN, 0};
  int n;
  do {
    n = poll(&p, 1, static_cast<int>(ms));
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

// Runs in the forked child with a fixed environment, so the caller's settings do not sway the
// result. execve does not search PATH, and a relative argv[0] is looked up from dir because chdir
// comes first.
[[noreturn]] void ExecProgram(const std::vector<std::string>& argv, const std::string& dir,
                              const std::string& home) {
  std::string home_var = "HOME=" + home;
  std::vector<char*> env = {home_var.data(), const_cast<char*>("TERM=xterm-256color"),
                            const_cast<char*>("LANG=C.UTF-8"),
                            const_cast<char*>("PATH=/usr/local/bin:/usr/bin:/bin"), nullptr};
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  if (chdir(dir.c_str()) == 0) execve(args[0], args.data(), env.data());
  // _exit skips the exit handlers and stdio buffers copied from the parent.
  _exit(127);
}

struct KeyName {
  const char* name;
  VTermKey key;
};

const KeyName kKeyNames[] = {
    {"Enter", VTERM_KEY_ENTER},  {"Esc", VTERM_KEY_ESCAPE},  {"Tab", VTERM_KEY_TAB},
    {"BS", VTERM_KEY_BACKSPACE}, {"Up", VTERM_KEY_UP},       {"Down", VTERM_KEY_DOWN},
    {"Left", VTERM_KEY_LEFT},    {"Right", VTERM_KEY_RIGHT}, {"Home", VTERM_KEY_HOME},
    {"End", VTERM_KEY_END},      {"PgUp", VTERM_KEY_PAGEUP}, {"PgDn", VTERM_KEY_PAGEDOWN},
    {"Ins", VTERM_KEY_INS},      {"Del", VTERM_KEY_DEL},
};

// Strips C-, M- and S- prefixes from `name`, collecting them in `mod`.
std::string TakeModifiers(std::string name, int& mod) {
  for (;;) {
    // At least three characters are needed, so a key always remains: "C-M-x" gives x with both
    // modifiers, and "C--" gives the minus key with Ctrl.
    if (name.size() < 3 || name[1] != '-') return name;
    if (name[0] == 'C')
      mod |= VTERM_MOD_CTRL;
    else if (name[0] == 'M')
      mod |= VTERM_MOD_ALT;
    else if (name[0] == 'S')
      mod |= VTERM_MOD_SHIFT;
    else
      return name;
    name.erase(0, 2);
  }
}

// Sends one <...> key; false when the name is unknown.
bool SendNamedKey(Session& session, const std::string& spelled) {
  int mod = 0;
  std::string name = TakeModifiers(spelled, mod);
  VTermModifier vmod = static_cast<VTermModifier>(mod);
  // Taken before the function keys, so a lone F is the letter.
  if (name.size() == 1) {
    vterm_keyboard_unichar(session.vt, static_cast<unsigned char>(name[0]), vmod);
    return true;
  }
  for (const KeyName& key : kKeyNames) {
    if (name == key.name) {
      vterm_keyboard_key(session.vt, key.key, vmod);
      return true;
    }
  }
  if (name.size() >= 2 && name[0] == 'F') {
    int n = std::atoi(name.c_str() + 1);
    // atoi gives 0 for a name without digits, which is refused here too.
    if (n < 1 || n > 12) return false;
    vterm_keyboard_key(session.vt, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), vmod);
    return true;
  }
  return false;
}

}  // namespace

bool StartSession(Session& session, const std::vector<std::string>& argv, const std::string& dir,
                  const std::string& home) {
  session = Session{};
  session.pid = -1;
  session.master = -1;
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kCols;
  // Taken before the fork, so change_ms includes the program's start-up.
  session.born = BenchClock::now();
  pid_t pid = forkpty(&session.master, nullptr, nullptr, &size);
  if (pid < 0) return false;
  if (pid == 0) ExecProgram(argv, dir, home);
  session.pid = pid;
  OpenTerminal(session);
  // A known screen for the first step to be compared with.
  ClearScreen(session.shown);
  return true;
}

bool SendKeys(Session& session, const std::string& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    char ch = keys[i];
    if (ch == '^' && i + 1 < keys.size()) {
      // Keeps the low five bits: ^Q is 0x51 and sends 0x11. A ^ at the very end is sent as itself.
      char control = static_cast<char>(keys[++i] & 0x1f);
      WriteAll(session.master, &control, 1);
    } else if (ch == '<' && keys.find('>', i + 2) != std::string::npos) {
      // Starting at i + 2 leaves at least one character for the name.
      size_t close = keys.find('>', i + 2);
      // In <M->> the first '>' is the key itself.
      if (keys[close - 1] == '-' && close + 1 < keys.size() && keys[close + 1] == '>') ++close;
      // The keys before an unknown name have already been sent.
      if (!SendNamedKey(session, keys.substr(i + 1, close - i - 1))) return false;
      i = close;
    } else {
      vterm_keyboard_unichar(session.vt, static_cast<unsigned char>(ch), VTERM_MOD_NONE);
    }
  }
  return true;
}

StepResult RunStep(Session& session, const std::string& keys, int first_ms,
                   const SettleTimes& times) {
  StepResult result{0, 0, -1};
  Screen before = session.shown;
  BenchClock::time_point sent = BenchClock::now();
  if (!keys.empty()) SendKeys(session, keys);
  while (!session.hung_up && MsSince(sent) < times.limit_ms) {
    // Until the first output the wait runs to first_ms after the keys; from then on each read
    // allows another quiet_ms. The limit is tested only between waits, so the last wait can run
    // past it.
    double wait = result.bytes == 0 ? first_ms - MsSince(sent) : times.quiet_ms;
    if (!WaitReadable(session.master, wait)) break;
    int64_t n = ReadOutput(session);
    if (n > 0) result.bytes += n;
    if (session.damaged) {
      // Overwritten at each change, so the last one stays; -1 means the screen did not change.
      result.change_ms = MsSince(session.born);
      session.damaged = false;
    }
  }
  Snapshot(session, session.shown);
  result.bound = StepBound(before, session.shown);
  return result;
}

RunUsage EndSession(Session& session, const SettleTimes& times) {
  RunUsage usage{false, 0, 0, 0};
  BenchClock::time_point asked = BenchClock::now();
  while (!session.hung_up && MsSince(asked) < times.limit_ms) {
    // Output is still read here, since a program blocked on a full terminal buffer could not exit.
    if (WaitReadable(session.master, times.limit_ms - MsSince(asked))) ReadOutput(session);
  }
  rusage ru{};
  pid_t done = 0;
  // Both loops count from the same start: with limit_ms at 1000, the exit must come within 2000 ms
  // in all.
  while (done == 0 && MsSince(asked) < 2 * times.limit_ms) {
    done = wait4(session.pid, &usage.status, WNOHANG, &ru);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Stays false for a program that has to be killed below, though its status and usage are still
  // collected.
  usage.exited = done == session.pid;
  if (done == 0) {
    kill(session.pid, SIGKILL);
    wait4(session.pid, &usage.status, 0, &ru);
  }
  session.pid = -1;
  usage.cpu_ms = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
                 (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  usage.max_rss_kb = ru.ru_maxrss;
  close(session.master);
  vterm_free(session.vt);
  return usage;
}

std::string ScreenText(const Screen& screen) {
  std::string text;
  for (int r = 0; r < kRows; ++r) {
    std::string line;
    for (int c = 0; c < kCols; ++c) {
      uint32_t ch = screen.cells[r][c].ch;
      if (ch == 0) ch = ' ';
      if (ch < 0x80) {
        line += static_cast<char>(ch);
      } else if (ch < 0x800) {
        // UTF-8 by hand: 0xE9 becomes the bytes C3 A9.
        line += static_cast<char>(0xC0 | (ch >> 6));
        line += static_cast<char>(0x80 | (ch & 0x3F));
      } else if (ch < 0x10000) {
        line += static_cast<char>(0xE0 | (ch >> 12));
        line += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        line += static_cast<char>(0x80 | (ch & 0x3F));
      } else {
        line += static_cast<char>(0xF0 | (ch >> 18));
        line += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        line += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        line += static_cast<char>(0x80 | (ch & 0x3F));
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // The bar marks the left edge, so leading blanks can be seen.
    text += "|" + line + "\n";
  }
  // The cursor is kept from 0 but printed from 1.
  text += "cursor " + std::to_string(screen.cursor_row + 1) + "," +
          std::to_string(screen.cursor_col + 1) + "\n";
  return text;
}
