// Steps of keys on the pseudo-terminal session, each ended when the output
// has settled, and the emulated screen after each.
#include "steps.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vterm.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/screen/cp437.h"
#include "term_prices.h"
#include "tests/support/key_script.h"

namespace {

// Drives a program on an emulated terminal one step at a time and measures what it writes and when
// its screen last changes. StartSession comes first, then any number of RunStep and RunPasteStep
// calls, and EndSession last. Both step calls copy the old screen, send input and hand over to
// FinishStep, which reads until quiet and replaces session.Shown. That screen is the shared state:
// each step's bound is priced from the one before it.
double MsSince(BenchClock::time_point from) {
  return std::chrono::duration<double, std::milli>(BenchClock::now() - from).count();
}

// The top byte tags the kind, so indexed black (0x01000000) stays distinct from the default
// colour, 0. Red 255, green 128, blue 0 packs to 0x02FF8000. The pricing code reads the same tag
// to choose between an indexed and a direct colour string.
uint32_t PackColour(const VTermColor& colour) {
  if ((colour.type & VTERM_COLOR_DEFAULT_MASK) != 0) return 0;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return 0x01000000u | colour.indexed.idx;
  return 0x02000000u | (uint32_t{colour.rgb.red} << 16) | (uint32_t{colour.rgb.green} << 8) |
         colour.rgb.blue;
}

// Underline may hold one of several styles; here they all fold into one bit.
uint8_t PackFlags(const VTermScreenCellAttrs& attrs) {
  return static_cast<uint8_t>((attrs.bold ? FlagBold : 0) | (attrs.underline ? FlagUnderline : 0) |
                              (attrs.italic ? FlagItalic : 0) | (attrs.blink ? FlagBlink : 0) |
                              (attrs.reverse ? FlagReverse : 0) | (attrs.strike ? FlagStrike : 0));
}

// The look the terminal writes in next.
TermCell PenOf(const VTermState* state) {
  TermCell pen{};
  VTermValue value;
  VTermScreenCellAttrs attrs{};
  const auto flag = [&](VTermAttr attr) {
    // The value is looked at only after a successful query, so an attribute that can't be read
    // counts as off.
    return vterm_state_get_penattr(state, attr, &value) != 0 && value.boolean != 0;
  };
  attrs.bold = flag(VTERM_ATTR_BOLD);
  attrs.italic = flag(VTERM_ATTR_ITALIC);
  attrs.blink = flag(VTERM_ATTR_BLINK);
  attrs.reverse = flag(VTERM_ATTR_REVERSE);
  attrs.strike = flag(VTERM_ATTR_STRIKE);
  // Underline is reported as a number, its style, so the boolean helper does not fit.
  if (vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value) != 0)
    attrs.underline = value.number != 0;
  pen.Flags = PackFlags(attrs);
  if (vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value) != 0)
    pen.Fg = PackColour(value.color);
  if (vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value) != 0)
    pen.Bg = PackColour(value.color);
  return pen;
}

// Fills in cells, cursor and pen but leaves the scrolling region alone; FollowRegion keeps that
// from the raw output.
void Snapshot(const PtySession& pty, TermScreen& screen) {
  for (int r = 0; r < TermRows; ++r) {
    for (int c = 0; c < TermCols; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(pty.Screen, VTermPos{r, c}, &cell);
      // The emulator marks the right half of a wide character with -1; it is stored as 0, like an
      // empty cell.
      uint32_t ch = cell.chars[0] == static_cast<uint32_t>(-1) ? 0 : cell.chars[0];
      screen.Cells[r][c] = {ch, PackColour(cell.fg), PackColour(cell.bg), PackFlags(cell.attrs)};
    }
  }
  VTermState* state = vterm_obtain_state(pty.Vt);
  VTermPos cursor;
  vterm_state_get_cursorpos(state, &cursor);
  screen.CursorRow = cursor.row;
  screen.CursorCol = cursor.col;
  screen.Pen = PenOf(state);
}

struct KeyName {
  const char* Name;
  VTermKey Key;
};

const KeyName KeyNames[] = {
    {"Enter", VTERM_KEY_ENTER},  {"Esc", VTERM_KEY_ESCAPE},  {"Tab", VTERM_KEY_TAB},
    {"BS", VTERM_KEY_BACKSPACE}, {"Up", VTERM_KEY_UP},       {"Down", VTERM_KEY_DOWN},
    {"Left", VTERM_KEY_LEFT},    {"Right", VTERM_KEY_RIGHT}, {"Home", VTERM_KEY_HOME},
    {"End", VTERM_KEY_END},      {"PgUp", VTERM_KEY_PAGEUP}, {"PgDn", VTERM_KEY_PAGEDOWN},
    {"Ins", VTERM_KEY_INS},      {"Del", VTERM_KEY_DEL},
};

// Sends one <...> key through the terminal's keyboard; false when the name
// is unknown.
bool SendNamedKey(VTerm* vt, const ScriptKey& key) {
  const auto mod = static_cast<VTermModifier>(((key.Mods & ModCtrl) ? VTERM_MOD_CTRL : 0) |
                                              ((key.Mods & ModAlt) ? VTERM_MOD_ALT : 0));
  // Covers forms such as <C-x> and <A-x>. It also takes a lone "F" as a letter before the
  // function-key test.
  if (key.Name.size() == 1) {
    vterm_keyboard_unichar(vt, static_cast<unsigned char>(key.Name[0]), mod);
    return true;
  }
  for (const KeyName& k : KeyNames) {
    if (key.Name == k.Name) {
      vterm_keyboard_key(vt, k.Key, mod);
      return true;
    }
  }
  if (key.Name.size() >= 2 && key.Name[0] == 'F') {
    // atoi gives 0 when no digits follow the F, so such a name fails the range test below.
    const int n = std::atoi(std::string(key.Name.substr(1)).c_str());
    if (n < 1 || n > 12) return false;
    vterm_keyboard_key(vt, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), mod);
    return true;
  }
  return false;
}

// Reads until the output settles after what was sent at `sent`, with the
// screen and the byte count as they were before it.
StepResult FinishStep(BenchSession& session, const TermScreen& before, int64_t bytesBefore,
                      BenchClock::time_point sent, int firstMs, const SettleTimes& times) {
  // A ChangeMs of -1 means the screen did not change; callers test for >= 0 before counting a
  // latency.
  StepResult result{0, 0, -1, 0};
  PtySession& pty = session.Pty;
  const double sentMs = std::chrono::duration<double, std::milli>(sent - session.Born).count();
  while (!pty.HungUp && MsSince(sent) < times.LimitMs) {
    result.Bytes = pty.BytesRead - bytesBefore;
    // Until the first byte, the wait is what remains of firstMs: with 2000 allowed and 300 gone,
    // 1700. After that each read starts a fresh quiet period.
    const double wait = result.Bytes == 0 ? firstMs - MsSince(sent) : times.QuietMs;
    if (!PtyWaitReadable(pty, static_cast<int>(wait))) break;
    PtyRead(pty);
    // Clearing the flag lets a later read be noticed as a new change. Output that leaves the
    // screen as it was still counts in Bytes but does not move ChangeMs.
    if (pty.Damaged) {
      result.ChangeMs = MsSince(session.Born);
      pty.Damaged = false;
    }
  }
  result.Bytes = pty.BytesRead - bytesBefore;
  // The snapshot and the region must both be up to date before StepBound compares the screens.
  Snapshot(pty, session.Shown);
  FollowRegion(pty.Output, session.Shown);  // all written since the last step
  pty.Output.clear();
  if (session.Prices != nullptr) result.Bound = StepBound(*session.Prices, before, session.Shown);
  // Both times count from Born: sent at 5000 and last changed at 5012.5 gives 12.5. The final
  // quiet wait is not included.
  if (result.ChangeMs >= 0) result.StepMs = result.ChangeMs - sentMs;
  return result;
}

}  // namespace

void FollowRegion(std::string_view out, TermScreen& screen) {
  for (size_t at = out.find('\x1b'); at != std::string_view::npos; at = out.find('\x1b', at + 1)) {
    if (out.compare(at, 2, "\033c") == 0 || out.compare(at, 4, "\033[!p") == 0) {
      screen.RegionTop = 0;
      screen.RegionBottom = TermRows - 1;
      continue;
    }
    if (out.compare(at, 2, "\x1b[") != 0) continue;
    size_t end = at + 2;
    int params[2] = {0, 0};
    int count = 0;
    for (; end < out.size() && count < 2; ++end) {
      if (out[end] == ';')
        ++count;
      else if (out[end] >= '0' && out[end] <= '9')
        params[count] = params[count] * 10 + (out[end] - '0');
      else
        break;
    }
    // Another final byte, or a private marker such as '?', means this is not a region setting.
    if (end >= out.size() || out[end] != 'r') continue;
    // Parameters are 1-based, and 0 or a missing one means the screen's edge. "5;20" gives rows 4
    // to 19, and "5;99" is cut to 4 to 24.
    const int top = params[0] > 0 ? params[0] - 1 : 0;
    const int bottom = params[1] > 0 ? std::min(params[1], TermRows) - 1 : TermRows - 1;
    if (top >= bottom) continue;  // ignored, as terminals do
    screen.RegionTop = top;
    screen.RegionBottom = bottom;
  }
}

bool StartSession(BenchSession& session, const std::vector<std::string>& argv,
                  const std::string& dir, const std::string& home) {
  PtyLaunch launch;
  launch.Argv = argv;
  launch.Env = {"HOME=" + home, "TERM=xterm-256color", "LANG=C.UTF-8",
                "PATH=/usr/local/bin:/usr/bin:/bin"};
  launch.Dir = dir;
  launch.Rows = TermRows;
  launch.Cols = TermCols;
  launch.AltScreen = true;
  ClearScreen(session.Shown);
  // Taken before the launch, so the first step's ChangeMs includes the time to start the program.
  session.Born = BenchClock::now();
  if (PtyStart(session.Pty, launch)) {
    session.Pty.KeepOutput = true;  // for the scrolling region
    return true;
  }
  // The terminal is released here on failure, so the caller returns without EndSession.
  PtyEnd(session.Pty);
  return false;
}

bool SendKeys(BenchSession& session, const std::string& keys) {
  VTerm* vt = session.Pty.Vt;
  size_t at = 0;
  while (at < keys.size()) {
    ScriptKey key;
    const char* error = nullptr;
    // Keys ahead of a malformed one have already been sent when this returns false.
    if (!NextScriptKey(keys, at, key, error)) return false;
    if (key.Kind == ScriptKeyKind::Char) {
      vterm_keyboard_unichar(vt, static_cast<unsigned char>(key.Ch), VTERM_MOD_NONE);
    } else if (key.Kind == ScriptKeyKind::Control) {
      // Keeping the low five bits turns 'X' (0x58) into 0x18, and 'x' into the same byte.
      const char control = static_cast<char>(key.Ch & 0x1f);
      PtyWrite(session.Pty, std::string_view(&control, 1));
    } else if (!SendNamedKey(vt, key)) {
      return false;
    }
  }
  return true;
}

StepResult RunStep(BenchSession& session, const std::string& keys, int firstMs,
                   const SettleTimes& times) {
  // A copy, because FinishStep overwrites session.Shown.
  const TermScreen before = session.Shown;
  const int64_t bytesBefore = session.Pty.BytesRead;
  const BenchClock::time_point sent = BenchClock::now();
  if (!keys.empty()) SendKeys(session, keys);
  return FinishStep(session, before, bytesBefore, sent, firstMs, times);
}

StepResult RunPasteStep(BenchSession& session, const std::string& text, const SettleTimes& times) {
  const TermScreen before = session.Shown;
  const int64_t bytesBefore = session.Pty.BytesRead;
  const BenchClock::time_point sent = BenchClock::now();
  vterm_keyboard_start_paste(session.Pty.Vt);
  PtyWrite(session.Pty, text);
  vterm_keyboard_end_paste(session.Pty.Vt);
  // A program that takes the paste as keys may pause between redraws for
  // longer than a key's settle time.
  SettleTimes paste = times;
  // Only the wait for quiet grows, from the caller's figure to at least 1500 ms; StepMs still ends
  // at the last change.
  paste.QuietMs = std::max(times.QuietMs, PasteQuietMs);
  return FinishStep(session, before, bytesBefore, sent, times.FirstMs, paste);
}

// Must run before the child is reaped, while its /proc entry exists. If the file or the line is
// missing, PeakKb keeps its value.
void ReadPeakMemory(BenchSession& session) {
  std::ifstream status("/proc/" + std::to_string(session.Pty.Pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      session.PeakKb = std::max<int64_t>(session.PeakKb, std::atoll(line.c_str() + 6));
      return;
    }
  }
}

RunUsage EndSession(BenchSession& session, const SettleTimes& times) {
  RunUsage usage{false, 0, 0};
  PtySession& pty = session.Pty;
  BenchClock::time_point asked = BenchClock::now();
  // Keeps draining output, since a program blocked on a full terminal could not exit.
  while (!pty.HungUp && MsSince(asked) < times.LimitMs) {
    if (PtyWaitReadable(pty, static_cast<int>(times.LimitMs - MsSince(asked)))) PtyRead(pty);
  }
  rusage ru{};
  pid_t done = 0;
  // The limit is doubled because it counts from the same start: a drain that used all of LimitMs
  // leaves as long again for the exit.
  while (done == 0 && MsSince(asked) < 2 * times.LimitMs) {
    done = wait4(pty.Pid, &usage.Status, WNOHANG, &ru);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // True for a death by signal as well; Status tells the two apart.
  usage.Exited = done == pty.Pid;
  if (done == 0) {
    kill(pty.Pid, SIGKILL);
    // Blocks until the killed child is reaped, which also fills in its CPU times.
    wait4(pty.Pid, &usage.Status, 0, &ru);
  }
  pty.Reaped = true;
  // Seconds and microseconds both become milliseconds: 1 s and 250000 us make 1250.
  usage.CpuMs = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
                (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  PtyEnd(pty);
  return usage;
}

std::string ScreenText(const TermScreen& screen) {
  std::string text;
  for (int r = 0; r < TermRows; ++r) {
    std::string line;
    for (int c = 0; c < TermCols; ++c) {
      uint32_t ch = screen.Cells[r][c].Ch;
      // Empty cells and the right halves of wide characters print as spaces; those at the end of a
      // row are then trimmed.
      if (ch == 0) ch = ' ';
      char bytes[4];
      line.append(bytes, EncodeUtf8(ch, bytes));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += "|" + line + "\n";
  }
  // Printed 1-based, so the top left corner reads "cursor 1,1".
  text += "cursor " + std::to_string(screen.CursorRow + 1) + "," +
          std::to_string(screen.CursorCol + 1) + "\n";
  return text;
}
