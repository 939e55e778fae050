// A storm of keys written into autoedit's terminal as fast as it takes them:
// every key must act, in order, as if typed one by one. The same keys run
// through the editor on the fake terminal give the text the saved file must
// hold, and the screen the terminal must end up showing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/screen/autoedit_pty.h"
// After the harness: the platform's ScreenCell function would hide its type.
#include "autoedit/autoedit.h"
#include "memo/state.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "tests/support/fake_terminal.h"

namespace {

// Raise this for a heavier storm; 100,000 keys take about ten seconds,
// 1,000,000 about a minute and a half.
constexpr int StormSize = 100000;
constexpr std::uint32_t StormSeed = 20240611;

const std::string StartText = "T24HS\r\n935HS\r\n846HS\x1A";
constexpr const char* Legend = "F1 Help   F2 Save   ESC Quit";
constexpr const char* Saved = "File saved - Hit any key";

// One kind of key: how the fake terminal's script names it, the forms a
// terminal may send for it (normal and application cursor modes, the
// numbered forms of the Linux console, tmux and rxvt) and how often it comes.
struct StormKey {
  std::string Script;
  std::vector<std::string> Bytes;
  int Weight;
  KeyCode Code;  // what the fake terminal makes of Script
  bool Grows;    // adds to the text
};

constexpr std::string_view Printable =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:-+=/*()[]{}!?\"'#$%&@_|~`<^";

// Deleting is rare, so that a key lost anywhere in the storm still shows in
// the text at its end.
std::vector<StormKey> StormKeys() {
  std::vector<StormKey> keys = {
      {" ", {" "}, 35, 0, true},
      {"<Enter>", {"\r"}, 20, 0, true},
      {"<Tab>", {"\t"}, 6, 0, true},
      // Characters outside ASCII arrive as UTF-8.
      {"<0x0082>", {"\xc3\xa9"}, 2, 0, true},  // e acute
      {"<0x009C>", {"\xc2\xa3"}, 2, 0, true},  // pound sign
      {"<0x00E1>", {"\xc3\x9f"}, 2, 0, true},  // sharp s
      {"<Up>", {"\x1b[A", "\x1bOA"}, 30, 0, false},
      {"<Down>", {"\x1b[B", "\x1bOB"}, 30, 0, false},
      {"<Left>", {"\x1b[D", "\x1bOD"}, 30, 0, false},
      {"<Right>", {"\x1b[C", "\x1bOC"}, 30, 0, false},
      {"<Home>", {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}, 10, 0, false},
      {"<End>", {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}, 10, 0, false},
      {"<PgUp>", {"\x1b[5~"}, 6, 0, false},
      {"<PgDn>", {"\x1b[6~"}, 6, 0, false},
      {"<BS>", {"\x7f"}, 40, 0, false},
      {"^Y", {"\x19"}, 2, 0, false},
  };
  for (char c : Printable) {
    const std::string script = c == '<' ? "<<>" : c == '^' ? "<^>" : std::string(1, c);
    keys.push_back({script, {std::string(1, c)}, 2, 0, true});
  }
  FakeTerminalStart(25, 80, VideoColor80);
  for (StormKey& k : keys) {
    FakeKeys(k.Script);
    k.Code = ReadKeyWord();
  }
  return keys;
}

// ---- The storm made up on the fake terminal, one key each time the editor
// asks. A refusal message throws type-ahead away, which no storm could
// survive, so the storm must bring none up. Typing stops above half the
// buffer; Backspace is never drawn in column 1, where it joins two lines
// into one that may be longer than the editor keeps; and a key after which
// a refusal still showed (Enter, auto-indenting a long line) is drawn again
// in the next making of the storm.

struct Replay {
  std::vector<StormKey> Keys;
  int Total = 0;  // of the weights
  std::mt19937 Random;
  int Count = 0, Made = 0;    // storm keys wanted and made so far
  std::map<int, int> Redraw;  // extra draws for the key of this index
  std::vector<int> Refused;   // indices of keys a refusal followed
  std::vector<KeyCode> Tail;  // then these: save, a key for the message, Esc
  std::string Bytes;          // every storm key as the terminal sends it
  std::vector<Cell> AtSaved;  // the screen while "File saved" waited
  uint8_t SavedCol = 0, SavedRow = 0;
};
Replay R;

// A number the status line shows after label.
int StatusField(const char* label) {
  const std::string status = ScreenRowText(2);
  const size_t at = status.find(label);
  return at == std::string::npos ? 0 : std::atoi(status.c_str() + at + std::strlen(label));
}

const StormKey& DrawKey() {
  const bool full = StatusField("Used %") >= 50;
  const bool column1 = StatusField("Column:") == 1;
  for (;;) {
    int pick = static_cast<int>(R.Random() % static_cast<std::uint32_t>(R.Total));
    for (const StormKey& k : R.Keys) {
      if (pick < k.Weight) {
        if ((k.Grows && full) || (k.Script == "<BS>" && column1)) break;
        return k;
      }
      pick -= k.Weight;
    }
  }
}

// Nothing is ever typed ahead: each key arrives when the editor asks.
bool ReplayWaiting() {
  return false;
}

KeyCode ReplayWaitKey() {
  if (ScreenRowText(1).find("Press any key") != std::string::npos) R.Refused.push_back(R.Made - 1);
  if (ScreenRowText(1, 1, 24) == Saved && R.AtSaved.empty()) {
    const size_t n = static_cast<size_t>(ScreenRows()) * ScreenCols();
    R.AtSaved.assign(ScreenCells(), ScreenCells() + n);
    R.SavedCol = CursorCol();
    R.SavedRow = CursorRow();
  }
  if (R.Made < R.Count) {
    const StormKey* k = &DrawKey();
    const auto redraw = R.Redraw.find(R.Made);
    for (int i = redraw == R.Redraw.end() ? 0 : redraw->second; i > 0; --i) k = &DrawKey();
    ++R.Made;
    R.Bytes += k->Bytes[R.Random() % k->Bytes.size()];
    return k->Code;
  }
  if (R.Tail.empty()) {
    ADD_FAILURE() << "the editor wanted more keys than the storm had";
    return 0x011B;
  }
  const KeyCode k = R.Tail.front();
  R.Tail.erase(R.Tail.begin());
  return k;
}

void NoFlush() {}
void NoDelay(unsigned) {}
constexpr KeyBackend ReplayKeys = {ReplayWaiting, ReplayWaitKey, NoFlush, NoDelay, nullptr};

// Runs autoedit over the storm, then F2, a key and Esc; gives the file it
// saved. R then holds the storm's bytes and the screen at "File saved".
std::string RunStorm(std::uint32_t seed) {
  R.Random.seed(seed);
  R.Made = 0;
  R.Refused.clear();
  R.Bytes.clear();
  R.AtSaved.clear();
  FakeTerminalStart(25, 80, VideoColor80);
  FakeKeys("<F2>x<Esc>");
  R.Tail.clear();
  while (FakeKeysLeft() > 0) R.Tail.push_back(ReadKeyWord());
  SetKeyBackend(&ReplayKeys);
  MemoResetSettings();
  MemoStartup();

  const std::filesystem::path old = std::filesystem::current_path();
  std::string dir = (std::filesystem::temp_directory_path() / "storm.XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return "<no directory>";
  std::filesystem::current_path(dir);
  std::ofstream("Input.dat", std::ios::binary) << StartText;
  const int code = RunAutoEdit();
  std::ifstream in("Input.dat", std::ios::binary);
  std::ostringstream saved;
  saved << in.rdbuf();
  in.close();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(R.Tail.empty()) << "keys left over";
  return saved.str();
}

// Makes a storm of count keys that brings up no refusal; gives the file
// autoedit saves after it, or "" when no such storm was found.
std::string MakeStorm(int count, std::uint32_t seed) {
  R = Replay{};
  R.Keys = StormKeys();
  for (const StormKey& k : R.Keys) R.Total += k.Weight;
  R.Count = count;
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::string saved = RunStorm(seed);
    if (R.Refused.empty()) return saved;
    // Keys after the first refusal change with its redraw: fix only that.
    ++R.Redraw[R.Refused.front()];
  }
  return "";
}

// Where two long texts part, with a little of each from there; "" if equal.
std::string FirstDifference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  std::ostringstream out;
  out << "from byte " << at << " of " << got.size() << " (wanted " << want.size() << "): \""
      << got.substr(at, 40) << "\" instead of \"" << want.substr(at, 40) << "\"";
  return out.str();
}

// Rows of the terminal that differ from the fake screen, character or colour.
std::string RowsUnlike(const PtyProgram& p, const std::vector<Cell>& cells) {
  std::ostringstream out;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const Cell want = cells[static_cast<size_t>((row - 1) * 80 + (col - 1))];
      if (p.Cell(row, col).Byte != want.Ch || AttrAt(p, row, col) != want.Attrib) {
        out << "row " << row << " from col " << col << ": " << p.Text(row, col) << "\n";
        break;
      }
    }
  }
  return out.str();
}

TEST(StormScreen, EveryKeyOfAStormActsInOrder) {
  const std::string expected = MakeStorm(StormSize, StormSeed);
  ASSERT_NE(expected, "") << "no storm of this size and seed avoids refusals";
  ASSERT_FALSE(R.AtSaved.empty());
  // The storm really edited: far more text than it started with.
  ASSERT_GT(expected.size(), 200u);

  PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", StartText}}));
  ASSERT_TRUE(p.Started() && WaitForLegend(p, 53, Legend)) << p.Text(1) << p.Stderr();
  const auto start = std::chrono::steady_clock::now();
  p.Send(R.Bytes);
  p.Keys("<F2>");
  ASSERT_TRUE(p.WaitText(1, 1, Saved, 60000)) << p.Text(1);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(RowsUnlike(p, R.AtSaved), "");
  EXPECT_EQ(p.CursorRow(), R.SavedRow);
  EXPECT_EQ(p.CursorCol(), R.SavedCol);
  EXPECT_EQ(FirstDifference(p.FileContent("Input.dat"), expected), "");
  EXPECT_EQ(p.FileContent("Input.BAK"), StartText);
  p.Send("x");
  p.Keys("<Esc>");  // saved, so no question
  EXPECT_EQ(p.WaitExit(), 0);
  RecordProperty("StormKeys", StormSize);
  RecordProperty(
      "StormMs",
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

// Keys that came in one read are drawn once, after the last of them: the
// frames between would be overwritten before anyone could see them.
TEST(StormScreen, KeysReadTogetherAreDrawnOnce) {
  PtyProgram p(ProgramOptions("autoedit", {{"Input.dat", StartText}}));
  ASSERT_TRUE(p.Started() && WaitForLegend(p, 53, Legend)) << p.Text(1) << p.Stderr();
  ASSERT_TRUE(p.Settle());
  const size_t before = p.Output().size();
  p.Send("abcdefgh");
  ASSERT_TRUE(p.WaitText(3, 1, "abcdefghT24HS"));
  ASSERT_TRUE(p.Settle());
  EXPECT_TRUE(p.WaitText(2, 15, "Column: 9 ")) << p.Text(2);
  // Each frame that typing sends goes to the status line's figure once.
  const std::string sent = p.Output().substr(before);
  const std::string toStatus = "\033[2;";
  size_t frames = 0;
  for (size_t at = sent.find(toStatus); at != std::string::npos; at = sent.find(toStatus, at + 1)) {
    frames++;
  }
  EXPECT_EQ(frames, 1u) << sent;
  p.Keys("<Esc>");
  ASSERT_TRUE(p.WaitText(1, 1, "File modified. Quit anyway?"));
  p.Send("y");
  EXPECT_EQ(p.WaitExit(), 0);
}

}  // namespace
