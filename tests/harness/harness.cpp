// Screen-test harness: a program in a pseudo-terminal, libvterm as its
// terminal, keys by name from the terminal description of the chosen TERM.
#include "tests/harness/harness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/screen/cp437.h"
#include "platform/terminal/terminfo.h"
#include "tests/support/key_script.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time neither shortens nor stretches a timeout.
int MsSince(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Keys whose bytes come from the terminal description.
struct NamedCap {
  const char* Name;
  const char* Cap;
};
// Backspace stands here and not in FixedKeys because terminals differ in the byte they send for
// it.
constexpr NamedCap NamedCaps[] = {
    {"F1", "kf1"},     {"F2", "kf2"},      {"F3", "kf3"},     {"F4", "kf4"},   {"F5", "kf5"},
    {"F6", "kf6"},     {"F7", "kf7"},      {"F8", "kf8"},     {"F9", "kf9"},   {"F10", "kf10"},
    {"F11", "kf11"},   {"F12", "kf12"},    {"Home", "khome"}, {"End", "kend"}, {"PgUp", "kpp"},
    {"PgDn", "knp"},   {"Ins", "kich1"},   {"Del", "kdch1"},  {"Up", "kcuu1"}, {"Down", "kcud1"},
    {"Left", "kcub1"}, {"Right", "kcuf1"}, {"BS", "kbs"},
};

// Keys with a modifier, in the forms xterm and tmux send.
struct NamedBytes {
  uint8_t Mods;
  const char* Name;
  const char* Bytes;
};
// SendNamed searches this table before the terminal description, and both modifiers and name must
// match: Ctrl-F2 is found here, while plain F2 is not and comes from kf2.
constexpr NamedBytes FixedKeys[] = {
    {0, "Esc", "\x1b"},
    {0, "Enter", "\r"},
    {0, "Tab", "\t"},
    {ModCtrl, "Left", "\x1b[1;5D"},
    {ModCtrl, "Right", "\x1b[1;5C"},
    {ModCtrl, "Home", "\x1b[1;5H"},
    {ModCtrl, "End", "\x1b[1;5F"},
    {ModCtrl, "PgUp", "\x1b[5;5~"},
    {ModCtrl, "PgDn", "\x1b[6;5~"},
    {ModCtrl, "F2", "\x1b[1;5Q"},
    {ModAlt, "F2", "\x1b[1;3Q"},
};

// The terminal description's key strings, read once per TERM.
const std::map<std::string, std::string>& KeyStrings(const std::string& term) {
  // References into a std::map stay valid when other entries are added, so the map returned for
  // one TERM outlives a later call for another.
  static std::map<std::string, std::map<std::string, std::string>> cache;
  auto found = cache.find(term);
  if (found != cache.end()) return found->second;
  // The entry is made before loading, so a description that fails to load leaves an empty map,
  // which later calls find without trying again.
  std::map<std::string, std::string>& keys = cache[term];
  if (TerminfoLoad(term.c_str(), STDERR_FILENO)) {
    for (const NamedCap& k : NamedCaps) {
      // The string is copied before TerminfoUnload. A key without a string gets no entry, which
      // SendNamed then reports as a test failure.
      if (const char* s = TerminfoString(k.Cap)) keys[k.Name] = s;
    }
    TerminfoUnload();
  }
  return keys;
}

// PC colour of an ANSI colour index 0-7 (ANSI 1 is red, PC 1 blue).
constexpr int AnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int PcColour(const VTermColor& c, bool foreground, bool bold) {
  if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&c)) return bold ? 15 : 7;
  if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&c)) return 0;
  // RGB colours and palette indexes from 16 up have no PC equivalent.
  if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > 15) return -1;
  // The low three bits are remapped and the bright bit is kept: ANSI 9, bright red, gives 4 | 8 =
  // 12.
  int pc = AnsiToPc[c.indexed.idx & 7] | (c.indexed.idx & 8);
  // Bold red text, ANSI 1, becomes 4 | 8 = 12, the same as bright red.
  if (foreground && bold) pc |= 8;
  return pc;
}

void AppendUtf8(std::string& out, char32_t u) {
  char bytes[4];
  out.append(bytes, EncodeUtf8(u, bytes));
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

PtyProgram::PtyProgram(const PtyOptions& o) : Rows(o.Rows), Cols(o.Cols), TermName(o.Term) {
  char dirTemplate[] = "/tmp/screen-test.XXXXXX";
  // mkdtemp writes the final name over the X's, so the template must be a writable array.
  if (mkdtemp(dirTemplate) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary directory";
    return;
  }
  // Set only once the directory exists; the destructor removes nothing while Root is empty.
  Root = dirTemplate;
  WorkDir = Root + "/work";
  fs::create_directory(WorkDir);
  fs::create_directory(Root + "/home");
  for (const FixtureFile& f : o.Files) {
    // The temporary stream is closed at the end of the statement, so each fixture is complete on
    // disk before the program starts.
    std::ofstream(WorkDir + "/" + f.Name, std::ios::binary) << f.Content;
  }

  PtyLaunch launch;
  launch.Argv = {o.Program};
  launch.Env = {"HOME=" + Root + "/home", "PATH=/usr/bin:/bin", std::string("LANG=") + o.Locale,
                std::string("LC_ALL=") + o.Locale};
  if (o.Term != nullptr) launch.Env.push_back(std::string("TERM=") + o.Term);
  for (const std::string& var : o.Env) {
    // The name keeps its '=' so that only the same variable is replaced: "LANG=x" gives "LANG=",
    // which leaves a variable such as LANGUAGE alone.
    const std::string name = var.substr(0, var.find('=') + 1);
    std::erase_if(launch.Env, [&](const std::string& v) { return v.starts_with(name); });
    launch.Env.push_back(var);
  }
  launch.Dir = WorkDir;
  launch.Rows = Rows;
  launch.Cols = Cols;
  if (o.StdinNotTty) launch.StdinPath = "/dev/null";
  if (o.StdoutNotTty) launch.StdoutPath = Root + "/stdout";
  // Error output goes to a file, so it does not disturb the screen under test and Stderr can read
  // it on its own.
  launch.StderrPath = Root + "/stderr";
  launch.AltScreen = false;
  if (!PtyStart(S, launch)) ADD_FAILURE() << "forkpty failed: " << std::strerror(errno);
  S.KeepOutput = true;
}

PtyProgram::~PtyProgram() {
  PtyEnd(S);
  if (!Root.empty()) {
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which would end the
    // whole test run from a destructor.
    fs::remove_all(Root, ignored);
  }
}

// Waits for the first output only, then reads until nothing is left. False means that no bytes
// came, either because the time ran out or because the terminal had none to give.
bool PtyProgram::Pump(int timeoutMs) {
  if (!PtyWaitReadable(S, timeoutMs)) return false;
  bool got = false;
  while (PtyRead(S) > 0) got = true;
  return got;
}

void PtyProgram::Send(std::string_view bytes) {
  if (S.Master < 0 || S.HungUp) {
    ADD_FAILURE() << "the program's terminal is closed";
    return;
  }
  if (!PtyWrite(S, bytes)) ADD_FAILURE() << "write to the terminal failed";
}

void PtyProgram::SendNamed(const ScriptKey& key, std::string_view script) {
  for (const NamedBytes& k : FixedKeys) {
    if (key.Mods == k.Mods && key.Name == k.Name) return Send(k.Bytes);
  }
  // Alt with any one-character name needs no table entry: <A-x> sends Esc and x in a single write.
  if (key.Mods == ModAlt && key.Name.size() == 1) return Send(std::string("\x1b") + key.Name[0]);
  const auto& keys = KeyStrings(TermName != nullptr ? TermName : "");
  // The description is asked for unmodified keys only. A modified key that is not in FixedKeys
  // therefore fails the test instead of being sent without its modifier.
  const auto found = key.Mods == 0 ? keys.find(std::string(key.Name)) : keys.end();
  if (found == keys.end()) {
    ADD_FAILURE() << "no key in " << script << " for TERM " << (TermName ? TermName : "(unset)");
    return;
  }
  Send(found->second);
}

// NextScriptKey moves the offset on; nothing else in the loop does. Keys before a malformed one
// have already been sent when the error is reported.
void PtyProgram::Keys(std::string_view script) {
  size_t at = 0;
  while (at < script.size()) {
    ScriptKey key;
    const char* error = nullptr;
    if (!NextScriptKey(script, at, key, error)) {
      ADD_FAILURE() << error << " at offset " << at << " of " << script;
      return;
    }
    if (key.Kind == ScriptKeyKind::Char) Send(std::string_view(&key.Ch, 1));
    // Keeps the low five bits, so ^K and ^k both send 0x0B (0x4B and 0x6B masked with 0x1F).
    if (key.Kind == ScriptKeyKind::Control) Send(std::string(1, static_cast<char>(key.Ch & 0x1F)));
    if (key.Kind == ScriptKeyKind::Named) SendNamed(key, script);
  }
}

// Each arrival of output starts a new quiet period. The limit is checked between periods, so the
// call can overrun timeoutMs by about one quietMs.
bool PtyProgram::Settle(int quietMs, int timeoutMs) {
  const auto start = Clock::now();
  while (MsSince(start) < timeoutMs) {
    if (!Pump(quietMs)) return true;
  }
  return false;
}

bool PtyProgram::WaitFor(const std::function<bool()>& check, int timeoutMs) {
  const auto start = Clock::now();
  for (;;) {
    // Checked before the deadline, so even a timeout of 0 tests the condition once.
    if (check()) return true;
    if (MsSince(start) >= timeoutMs) return false;
    // After a hang-up no more output will come, so one last check decides instead of waiting out
    // the timeout.
    if (!Pump(20) && S.HungUp) return check();
  }
}

bool PtyProgram::WaitText(int row, int col, std::string_view utf8, int timeoutMs) {
  return WaitFor(
      [&] {
        std::string t = Text(row, col, Cols);
        // Compares only the leading bytes, so whatever follows the expected text in the row does
        // not matter.
        return t.compare(0, utf8.size(), utf8) == 0;
      },
      timeoutMs);
}

ScreenCell PtyProgram::Cell(int row, int col) const {
  VTermScreenCell c;
  // libvterm counts rows and columns from 0, the tests from 1.
  VTermPos pos = {row - 1, col - 1};
  ScreenCell out = {U' ', ' ', 7, 0, false, false, false};
  // A position outside the screen gives a blank with Byte -1, which tells it from a real blank
  // cell.
  if (row < 1 || row > Rows || col < 1 || col > Cols ||
      vterm_screen_get_cell(S.Screen, pos, &c) == 0) {
    out.Byte = -1;
    return out;
  }
  // Only the first code point of a cell is kept; combining characters after it are dropped.
  out.Ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  out.Byte = UnicodeToCp437(out.Ch);
  out.Bold = c.attrs.bold != 0;
  out.Blink = c.attrs.blink != 0;
  out.Reverse = c.attrs.reverse != 0;
  // Fg and Bg are the colours as set: a reversed cell is not swapped here, only marked by Reverse.
  out.Fg = PcColour(c.fg, true, out.Bold);
  out.Bg = PcColour(c.bg, false, false);
  return out;
}

std::string PtyProgram::Text(int row, int from, int to) const {
  // The default of 0, or a column past the edge, means the end of the row.
  if (to <= 0 || to > Cols) to = Cols;
  std::string s;
  for (int col = from; col <= to; col++) AppendUtf8(s, Cell(row, col).Ch);
  return s;
}

int PtyProgram::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(S.Vt), &pos);
  return pos.row + 1;
}

int PtyProgram::CursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(S.Vt), &pos);
  return pos.col + 1;
}

bool PtyProgram::LineModes() const {
  struct termios t;
  // The line settings belong to the pseudo-terminal pair, so the master side shows what the
  // program set on its own side.
  if (S.Master < 0 || tcgetattr(S.Master, &t) != 0) return false;
  return (t.c_lflag & ECHO) != 0 && (t.c_lflag & ICANON) != 0;
}

void PtyProgram::Resize(int rows, int cols) {
  Pump(0);  // what was written for the old size first
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // The sizes kept here change only after the kernel accepts the new one, so a failure leaves
  // Rows, Cols and libvterm in agreement.
  if (S.Master < 0 || ioctl(S.Master, TIOCSWINSZ, &ws) != 0) {
    ADD_FAILURE() << "cannot resize the terminal";
    return;
  }
  Rows = rows;
  Cols = cols;
  vterm_set_size(S.Vt, rows, cols);
}

bool PtyProgram::Signal(int sig) {
  // Once the program is reaped its process number may be given to another process, so no signal is
  // sent then.
  return S.Pid > 0 && !S.Reaped && kill(S.Pid, sig) == 0;
}

bool PtyProgram::WaitStopped(int timeoutMs) {
  const auto start = Clock::now();
  while (S.Pid > 0 && !S.Reaped && MsSince(start) < timeoutMs) {
    std::ifstream stat("/proc/" + std::to_string(S.Pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ...: the state follows the last parenthesis.
    const size_t close = line.rfind(')');
    // Skips the parenthesis and a space: in "12 (a b) T" the last ')' is at 7 and the state at 9.
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T') {
      return true;
    }
    // Reading on keeps the program from blocking on a full terminal before it gets to stop.
    Pump(10);
  }
  return false;
}

void PtyProgram::ShowForeign(std::string_view bytes) {
  S.Feeding = true;
  // The bytes go straight into libvterm and not through the pseudo-terminal, so the program never
  // sees them.
  vterm_input_write(S.Vt, bytes.data(), bytes.size());
  S.Feeding = false;
}

void PtyProgram::HangUp() {
  // Takes in what the program has already written before the terminal goes away.
  Pump(0);
  PtyHangUp(S);
}

int PtyProgram::WaitExit(int timeoutMs) {
  if (S.Pid <= 0) return -1;
  const auto start = Clock::now();
  while (!S.Reaped) {
    int status = 0;
    pid_t r = waitpid(S.Pid, &status, WNOHANG);
    if (r == S.Pid) {
      // Without WUNTRACED waitpid reports only an ended program, not a stopped one. Death by
      // SIGTERM (15) gives 143.
      ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (MsSince(start) >= timeoutMs) {
      kill(S.Pid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends and leaves no zombie behind.
      waitpid(S.Pid, nullptr, 0);
      ExitStatus = -1;
    } else {
      // Output must be read while waiting: a program blocked on a full terminal would never reach
      // its exit.
      Pump(10);
      continue;
    }
    // Ends the loop, and lets a second call return the stored ExitStatus without waiting for a
    // process that is gone.
    S.Reaped = true;
  }
  // Whatever it wrote last is still in the pseudo-terminal.
  while (Pump(20)) {
  }
  return ExitStatus;
}

std::string PtyProgram::Stderr() const {
  return ReadWhole(Root + "/stderr");
}
std::string PtyProgram::Stdout() const {
  return ReadWhole(Root + "/stdout");
}

bool PtyProgram::HasFile(const std::string& name) const {
  return fs::exists(WorkDir + "/" + name);
}

std::string PtyProgram::FileContent(const std::string& name) const {
  return ReadWhole(WorkDir + "/" + name);
}

std::vector<std::string> PtyProgram::Files() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(WorkDir)) names.push_back(e.path().filename());
  // Directory order is unspecified; sorting lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}
