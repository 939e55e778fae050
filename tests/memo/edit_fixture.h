// Fixture for tests that run MemoEdit on the fake terminal: a text with a
// cursor marker in a small window, keys from a symbolic script, and every
// invariant checked after every command the loop carries out.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "memo/draw.h"
#include "memo/edit.h"
#include "memo/keys.h"
#include "memo/status.h"
#include "memo/view.h"
#include "memo/wrap.h"
#include "tests/memo/test_support.h"
#include "tests/support/fake_terminal.h"

// In fixtures '\n' stands for the line end CR LF.
inline std::string Crlf(std::string_view t) {
  std::string out;
  for (char c : t) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
inline std::string Lf(std::string_view t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
    out += t[i];
  }
  return out;
}

struct EditOptions {
  uint16_t BufSize = 0;  // 0: the text's length + 256
  uint8_t Rows = 5;      // window rows 3 .. 2 + Rows, columns 1 .. 80
  int16_t MaxLines = 0;
  bool Insert = true, Indent = true, Wrap = true;
  uint8_t Margin = 78;
  Attr Ctrl = 0x70;  // control-character attribute; the text's is 0x07
};

// Option sets the case tables share.
inline EditOptions NoWrap() {
  EditOptions o;
  o.Wrap = false;
  return o;
}
inline EditOptions Overwrite() {
  EditOptions o;
  o.Insert = false;
  return o;
}
inline EditOptions NoIndent() {
  EditOptions o;
  o.Indent = false;
  return o;
}
inline EditOptions OverwriteNoWrap() {
  EditOptions o = Overwrite();
  o.Wrap = false;
  return o;
}

// Checks done after every command: the text store's invariants and the ones
// the loop itself keeps (room, window, no line end inside the current line).
inline void CheckAfterCommand(const MemoState& s, const EditSession& e, uint8_t cmd) {
  if (const char* why = CheckInvariants(s, &e)) {
    ADD_FAILURE() << why << " after " << CmdName(cmd);
  }
  if (const char* why = CheckLoopInvariants(s, e)) {
    ADD_FAILURE() << why << " after " << CmdName(cmd);
  }
}

inline void FailOnKeysExhausted() {
  ADD_FAILURE() << "the key script ran out";
}

class EditTest : public MemoTest {
 protected:
  std::vector<uint8_t> Buf;
  MemoState St{};

  void SetUp() override {
    MemoTest::SetUp();
    FakeTerminalStart(25, 80);
    SetFakeKeysExhausted(FailOnKeysExhausted);
    MemoReadKey = ReadKeyWord;
    MemoAfterCommand = CheckAfterCommand;
  }
  void TearDown() override {
    MemoAfterCommand = nullptr;
    MemoTest::TearDown();
  }

  // Sets up the text ('\n' is CR LF, one '|' marks the cursor, line 1 column
  // 1 without one); the cursor's line is put on the window's bottom row when
  // it lies below the window.
  void Open(std::string_view text, const EditOptions& o = {}) {
    std::string raw = Crlf(text);
    int line = 1, col = 1;
    const size_t mark = raw.find('|');
    if (mark != raw.npos) {
      size_t start = 0;
      for (size_t i = 0; i < mark; ++i) {
        if (raw[i] == '\n') {
          ++line;
          start = i + 1;
        }
      }
      col = static_cast<int>(mark - start) + 1;
      raw.erase(mark, 1);
    }
    OpenRaw(raw, o);
    St.CurLine = static_cast<int16_t>(line);
    St.CurCol = static_cast<uint8_t>(col);
    if (line > o.Rows) {
      St.TopLine = static_cast<int16_t>(line - o.Rows + 1);
      St.TopPos = StartOf(St.TopLine);
    }
  }

  // Sets up raw bytes as they would be loaded; no cursor marker.
  void OpenRaw(std::string_view raw, const EditOptions& o = {}) {
    const size_t size = o.BufSize != 0 ? o.BufSize : raw.size() + 256;
    Buf.assign(size, 0xEE);
    std::copy(raw.begin(), raw.end(), Buf.begin());
    Buf[raw.size()] = EndOfText;
    MemoSetup(St, 1, 3, 80, static_cast<uint8_t>(2 + o.Rows), 0x07, o.Ctrl, o.Insert, o.Indent,
              o.Wrap, 8, 0, o.Margin, o.MaxLines, static_cast<uint16_t>(size), Buf.data());
  }

  // Runs MemoEdit on the keys followed by Esc; every key must be used up.
  uint8_t Edit(std::string_view keys, bool readOnly = false) {
    FakeKeys(keys);
    FakeKeys("<Esc>");
    const uint8_t cmd = MemoEdit(St, readOnly, Empty);
    EXPECT_EQ(FakeKeysLeft(), 0u) << "keys left over";
    return cmd;
  }
  // Runs Edit(keys) and calls look(n) each time the loop waits for a key,
  // with n keys still queued (1 is the closing Esc): the screen as it stands
  // between commands, before the exit redraws the whole window.
  uint8_t EditAndLook(std::string_view keys, std::function<void(size_t)> look) {
    Look() = std::move(look);
    MemoReadKey = LookingReadKey;
    const uint8_t cmd = Edit(keys);
    MemoReadKey = ReadKeyWord;
    Look() = nullptr;
    return cmd;
  }
  // Runs MemoEdit on a command script; the keyboard gets Esc.
  uint8_t Script(std::vector<uint8_t> bytes) {
    FakeKeys("<Esc>");
    return MemoEdit(St, false, bytes.data());
  }

  // Position of the start of line n, by CR LF pairs.
  uint16_t StartOf(int n) const {
    uint16_t p = 1;
    for (int l = 1; l < n; ++l) {
      while (!(Buf[p - 1] == '\r' && Buf[p] == '\n')) ++p;
      p += 2;
    }
    return p;
  }
  std::string Raw() const {
    return std::string(reinterpret_cast<const char*>(Buf.data()), St.EofPos - 1u);
  }
  std::string Text() const { return Lf(Raw()); }
  // The cursor and window where a placement puts them, the text as it was
  // (rawBefore) and unmodified, the invariants holding.
  void ExpectPlaced(const std::string& rawBefore, int line, int col, int top, int offset) const {
    EXPECT_EQ(St.CurLine, line);
    EXPECT_EQ(St.CurCol, col);
    EXPECT_EQ(St.TopLine, top);
    EXPECT_EQ(St.ColOffset, offset);
    EXPECT_EQ(Raw(), rawBefore);
    EXPECT_FALSE(St.Modified);
    if (const char* why = CheckInvariants(St, nullptr)) ADD_FAILURE() << why;
  }
  // Window row of text line n, cut to its shown text without trailing blanks.
  std::string Row(int n) const {
    std::string r = ScreenRowText(static_cast<uint8_t>(St.WinTop + n - 1));
    r.erase(r.find_last_not_of(' ') + 1);
    return r;
  }
  static constexpr uint8_t Empty[1] = {0};

 private:
  static std::function<void(size_t)>& Look() {
    static std::function<void(size_t)> look;
    return look;
  }
  static KeyCode LookingReadKey() {
    Look()(FakeKeysLeft());
    return ReadKeyWord();
  }
};
