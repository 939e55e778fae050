// Running a whole program on the fake screen: keys arrive in batches, one
// batch each time the program waits idle for a key, and the screen is kept
// as it stood at each of those waits.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "tests/support/frame_check.h"

// The screen as the user saw it while the program waited.
struct Snapshot {
  std::vector<Cell> Cells;
  uint8_t CursorCol, CursorRow;
  CursorShape Shape;
  std::string Row(uint8_t row, uint8_t from = 1, uint8_t to = 80) const;
  Cell At(uint8_t row, uint8_t col) const;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A fresh directory, screen and settings within one test.
  void Restart();
  // Restart, then the program's one file written: each case of a table.
  void RestartWith(const std::string& name, std::string_view bytes);

  // A fresh screen of another size or video mode, before keys are staged.
  void UseScreen(int rows, int cols, uint8_t videoMode);
  // Keys already waiting when the program starts.
  void TypeAhead(std::string_view keys);
  // Batch i is typed at the i-th time the program waits with nothing waiting.
  void Type(std::initializer_list<std::string_view> batches);
  // Runs action just before batch i arrives (after Type staged it).
  void AtBatch(size_t batch, std::function<void()> action);
  // The screen just before batch i arrived.
  const Snapshot& Before(size_t batch) const;
  size_t BatchesLeft() const;

  void WriteFile(const std::string& name, std::string_view bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // The names of the files in the directory.
  std::set<std::string> Files() const;

  // The text of a row of the live screen.
  static std::string Row(uint8_t row, uint8_t from = 1, uint8_t to = 80);

  std::filesystem::path Dir;

 private:
  std::vector<KeyCode> Codes(std::string_view script);
  std::filesystem::path OldDir;
  int Rows = 25, Cols = 80;
  uint8_t Mode = VideoColor80;
};

// Each program as the tests drive it, with what its shell profile shows.
struct Program {
  int (*Run)();
  const char* File;                         // its data file
  std::string_view Legend;                  // the key legend, which ends in column 80
  uint8_t LegendCol;                        // the legend's first column
  std::string_view Closing;                 // the message at the normal end
  std::string_view TooLarge, TooLargeHint;  // the two lines for a file that does not fit
};
extern const Program Programs[2];

// The keys that save in autoedit, and whether each then leaves it.
struct SaveKey {
  std::string_view Keys;
  bool Leaves;
};
inline constexpr SaveKey SaveKeys[] = {
    {"<F2>", false}, {"^K^S", false}, {"<C-F2>", true}, {"^K^X", true}};

// The message row as the program shows it: text from column 1, blanks, then
// the legend.
std::string MessageRowOf(const Program& p, std::string_view text);

// A fresh run of the program on its file holding text, with the key
// batches; it must end normally.
class ProgramRunTest : public ProgramTest {
 protected:
  void RunOn(const Program& program, std::string_view text,
             std::initializer_list<std::string_view> keys);
};

// The snapshot's cells, for PopupFaults.
CellReader CellsOf(const Snapshot& s);

// Every cell, character and attribute, the same in both.
bool SameCells(const Snapshot& a, const Snapshot& b);

// Which cells of a row have another attribute than attr: "" when none.
std::string CellsNotIn(const Snapshot& s, uint8_t row, uint8_t from, uint8_t to, Attr attr);
std::string CellsNotIn(uint8_t row, uint8_t from, uint8_t to, Attr attr);
