// Shared fixtures for the memo engine tests: a text in a buffer of a chosen
// size, set up as the programs do, with an edit session on it, and a record
// of the errors reported through the hook.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "memo/keys.h"
#include "memo/state.h"
#include "memo/textstore.h"
#include "tests/memo/invariants.h"
#include "tests/support/file_faults.h"

// Joins lines with CR LF: Lines({"ab", "c"}) is "ab\r\nc".
inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  bool first = true;
  for (std::string_view l : lines) {
    if (!first) out += "\r\n";
    out += l;
    first = false;
  }
  return out;
}

inline std::string Repeat(char c, size_t n) {
  return std::string(n, c);
}

// Errors reported through MemoErrorHook since the last ClearErrors().
inline std::vector<uint16_t>& ReportedErrors() {
  static std::vector<uint16_t> errors;
  return errors;
}
inline void RecordError(MemoState&, uint16_t error) {
  ReportedErrors().push_back(error);
}

// A text set up in a buffer of bufSize bytes (0: the text's length + 64)
// with the programs' window (1,3)-(80,25), margin 78 and the given line
// limit, and a session on it with the first line not yet fetched.
struct MemoText {
  std::vector<uint8_t> Buf;
  MemoState State{};
  EditSession Session{};

  explicit MemoText(std::string_view text, uint16_t bufSize = 0, int16_t maxLines = 0) {
    Reset(text, bufSize, maxLines);
  }
  MemoText(const MemoText&) = delete;
  MemoText& operator=(const MemoText&) = delete;

  void Reset(std::string_view text, uint16_t bufSize = 0, int16_t maxLines = 0) {
    const size_t size = bufSize != 0 ? bufSize : text.size() + 64;
    Buf.assign(size, 0xEE);
    std::copy(text.begin(), text.end(), Buf.begin());
    if (text.size() < size) Buf[text.size()] = EndOfText;
    MemoSetup(State, 1, 3, 80, 25, 0x07, 0x70, true, true, true, 8, 0, 78, maxLines,
              static_cast<uint16_t>(size), Buf.data());
    Session = EditSession{};
    Session.State = &State;
  }

  // The stored text, positions 1 .. EofPos - 1.
  std::string Text() const {
    return std::string(reinterpret_cast<const char*>(Buf.data()), State.EofPos - 1u);
  }
  std::string Line() const { return std::string(Session.LineBuf.View()); }
  // The first broken invariant, or "" when all hold.
  std::string Check() const {
    const char* broken = CheckInvariants(State, &Session);
    return broken != nullptr ? broken : "";
  }
};

// Resets every setting, hook, the key table and the file faults around each
// test, and records errors reported through the hook.
class MemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoResetSettings();
    ResetFileFaults();
    ReportedErrors().clear();
    MemoErrorHook = RecordError;
  }
  void TearDown() override {
    MemoResetSettings();
    ResetFileFaults();
  }
  static std::vector<uint16_t>& Errors() { return ReportedErrors(); }
};
