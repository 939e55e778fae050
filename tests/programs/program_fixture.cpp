// Staged keys and screen snapshots for whole-program tests.
#include "tests/programs/program_fixture.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "autoedit/autoedit.h"
#include "memo/state.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/window.h"
#include "resultview/resultview.h"
#include "shell/shell.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/file_faults.h"
#include "tests/support/window_faults.h"

namespace {

// Feeds staged keys to a program through a key backend and records the screen at each idle wait.
// Type turns scripts into key codes before the run; during it StagedWaitKey hands them out and
// stores a snapshot before each batch, which Before returns afterwards. All of this lives in the
// one global St, which SetUp clears, so keys must be staged after Restart and results read before
// the next one.
struct Staging {
  std::vector<KeyCode> Waiting;                // keys the program can read now
  size_t Next;                                 // index into Waiting
  std::vector<std::vector<KeyCode>> Batches;   // still to be typed
  std::vector<std::function<void()>> Actions;  // run as each batch is typed
  size_t NextBatch;
  std::vector<Snapshot> Shots;
};

Staging St;

Snapshot TakeSnapshot() {
  Snapshot s;
  const size_t n = static_cast<size_t>(ScreenRows()) * ScreenCols();
  s.Cells.assign(ScreenCells(), ScreenCells() + n);
  s.CursorCol = CursorCol();
  s.CursorRow = CursorRow();
  s.Shape = GetCursorShape();
  return s;
}

bool StagedWaiting() {
  return St.Next < St.Waiting.size();
}

// An idle wait: the user looks at the screen and types the next batch. A
// script that runs out fails the test instead of answering for the user.
KeyCode StagedWaitKey() {
  // The snapshot comes first, so it shows the screen without the action's effects, and one is
  // stored per batch, which keeps Shots[i] paired with Batches[i]. The loop also passes over a
  // batch that holds no keys, after taking its snapshot.
  while (!StagedWaiting()) {
    if (St.NextBatch == St.Batches.size()) throw std::runtime_error("the key script ran out");
    St.Shots.push_back(TakeSnapshot());
    if (St.Actions[St.NextBatch]) St.Actions[St.NextBatch]();
    St.Waiting = St.Batches[St.NextBatch++];
    St.Next = 0;
  }
  return St.Waiting[St.Next++];
}

void NoFlush() {}
void NoDelay(unsigned) {}

constexpr KeyBackend Staged = {StagedWaiting, StagedWaitKey, NoFlush, NoDelay, nullptr};

// Rows and columns count from 1: on 80 columns, row 2 column 1 is index 80. Columns past the
// screen's width are left out, so the default end of 80 also works on a narrower screen, but the
// row must exist.
std::string RowOf(const Cell* cells, uint8_t cols, uint8_t row, uint8_t from, uint8_t to) {
  std::string s;
  for (int c = from; c <= to && c <= cols; ++c)
    s += static_cast<char>(cells[(row - 1) * cols + (c - 1)].Ch);
  return s;
}

std::string AttrsNotIn(const Cell* cells, uint8_t cols, uint8_t row, uint8_t from, uint8_t to,
                       Attr attr) {
  std::ostringstream out;
  for (int c = from; c <= to && c <= cols; ++c) {
    const Attr a = cells[(row - 1) * cols + (c - 1)].Attrib;
    // The column must print in decimal again after the hex attribute, hence the switch back; the
    // int cast makes the attribute print as a number, not as a character.
    if (a != attr) out << "col " << c << ": 0x" << std::hex << int(a) << std::dec << "; ";
  }
  return out.str();
}

}  // namespace

// LegendCol must move with the legend's length so that it ends in column 80: 28 characters start
// at 53, 18 at 63.
const Program Programs[2] = {
    {RunAutoEdit, "Input.dat", "F1 Help   F2 Save   ESC Quit", 53,
     "Returning to Auto Simulation . . .", "Input.dat is too large for Vardex ",
     "Use a DOS text editor"},
    {RunResultView, "Results.sim", "F1 Help   ESC Quit", 63, "Returning to Main Menu . . .",
     "Results.sim is too large for Vardex.", "Use a text editor to view it."},
};

std::string MessageRowOf(const Program& p, std::string_view text) {
  // The text may be at most LegendCol - 1 characters long, or the unsigned count of blanks wraps.
  // With 12 characters and a legend at 53, 40 blanks follow.
  return std::string(text) + std::string(p.LegendCol - 1 - text.size(), ' ') +
         std::string(p.Legend);
}

void ProgramRunTest::RunOn(const Program& program, std::string_view text,
                           std::initializer_list<std::string_view> keys) {
  RestartWith(program.File, text);
  Type(keys);
  EXPECT_EQ(program.Run(), 0);
}

std::string Snapshot::Row(uint8_t row, uint8_t from, uint8_t to) const {
  // The width is worked out from the live screen's row count (2000 cells over 25 rows give 80), so
  // read a snapshot while the screen still has the rows it was taken with.
  return RowOf(Cells.data(), static_cast<uint8_t>(Cells.size() / ScreenRows()), row, from, to);
}

Cell Snapshot::At(uint8_t row, uint8_t col) const {
  return Cells[(row - 1) * (Cells.size() / ScreenRows()) + (col - 1)];
}

CellReader CellsOf(const Snapshot& s) {
  // The reader keeps a reference, so the snapshot must outlive it.
  return [&s](int row, int col) {
    const Cell c = s.At(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
    return SeenCell{c.Ch, c.Attrib};
  };
}

bool SameCells(const Snapshot& a, const Snapshot& b) {
  // Equal sizes keep the index in range for both. Cursor position and shape are not compared.
  if (a.Cells.size() != b.Cells.size()) return false;
  for (size_t i = 0; i < a.Cells.size(); ++i)
    if (a.Cells[i].Ch != b.Cells[i].Ch || a.Cells[i].Attrib != b.Cells[i].Attrib) return false;
  return true;
}

std::string CellsNotIn(const Snapshot& s, uint8_t row, uint8_t from, uint8_t to, Attr attr) {
  return AttrsNotIn(s.Cells.data(), static_cast<uint8_t>(s.Cells.size() / ScreenRows()), row, from,
                    to, attr);
}

std::string CellsNotIn(uint8_t row, uint8_t from, uint8_t to, Attr attr) {
  return AttrsNotIn(ScreenCells(), ScreenCols(), row, from, to, attr);
}

void ProgramTest::SetUp() {
  MemoResetSettings();
  ResetShell();
  ResetFileFaults();
  St = Staging{};
  UseScreen(25, 80, VideoColor80);
  MemoStartup();
  OldDir = std::filesystem::current_path();
  // mkdtemp replaces the X's in place, so it needs a buffer it can write to.
  std::string templ = (std::filesystem::temp_directory_path() / "programs.XXXXXX").string();
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  Dir = templ;
  std::filesystem::current_path(Dir);
}

void ProgramTest::TearDown() {
  while (PopWindow* w = EraseTopWindow()) DisposeWindow(w);
  FailWindowAllocations(0);
  ResetFileFaults();
  // Leaves the directory before deleting it, so the process never stands in a removed one.
  std::filesystem::current_path(OldDir);
  std::filesystem::remove_all(Dir);
}

void ProgramTest::UseScreen(int rows, int cols, uint8_t videoMode) {
  // Kept because Codes restarts the fake terminal for every script and must bring back the same
  // size and mode.
  Rows = rows;
  Cols = cols;
  Mode = videoMode;
  FakeTerminalStart(Rows, Cols, Mode);
  SetKeyBackend(&Staged);
}

// Key names are read by the fake terminal, so staging happens before the run,
// on a screen that is still blank.
std::vector<KeyCode> ProgramTest::Codes(std::string_view script) {
  FakeTerminalStart(Rows, Cols, Mode);
  FakeKeys(script);
  std::vector<KeyCode> codes;
  while (FakeKeysLeft() > 0) codes.push_back(ReadKeyWord());
  // The loop above reads from the fake terminal's own keys; the staged backend has to be back
  // before the program runs.
  SetKeyBackend(&Staged);
  return codes;
}

void ProgramTest::Restart() {
  TearDown();
  SetUp();
}

void ProgramTest::RestartWith(const std::string& name, std::string_view bytes) {
  Restart();
  WriteFile(name, bytes);
}

void ProgramTest::TypeAhead(std::string_view keys) {
  // Replaces whatever was waiting. These keys are read without an idle wait, so they get no
  // snapshot and no batch number.
  St.Waiting = Codes(keys);
  St.Next = 0;
}

void ProgramTest::Type(std::initializer_list<std::string_view> batches) {
  for (std::string_view b : batches) {
    St.Batches.push_back(Codes(b));
    // An empty action keeps Actions the same length as Batches; StagedWaitKey skips it. A second
    // call to Type continues the numbering.
    St.Actions.emplace_back();
  }
}

void ProgramTest::AtBatch(size_t batch, std::function<void()> action) {
  St.Actions.at(batch) = std::move(action);
}

const Snapshot& ProgramTest::Before(size_t batch) const {
  // The reference returned points into St.Shots, so Restart ends its life.
  if (batch >= St.Shots.size()) throw std::out_of_range("batch was never typed");
  return St.Shots[batch];
}

size_t ProgramTest::BatchesLeft() const {
  // Above zero means the program ended without asking for the remaining batches; tests use this to
  // show that no question was put.
  return St.Batches.size() - St.NextBatch;
}

void ProgramTest::WriteFile(const std::string& name, std::string_view bytes) const {
  std::ofstream(Dir / name, std::ios::binary) << bytes;
}

std::string ProgramTest::ReadFile(const std::string& name) const {
  // A missing file reads as an empty string, the same as an empty file; Exists tells them apart.
  std::ifstream in(Dir / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ProgramTest::Exists(const std::string& name) const {
  return std::filesystem::exists(Dir / name);
}

std::set<std::string> ProgramTest::Files() const {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(Dir))
    names.insert(e.path().filename().string());
  return names;
}

std::string ProgramTest::Row(uint8_t row, uint8_t from, uint8_t to) {
  return ScreenRowText(row, from, to);
}
