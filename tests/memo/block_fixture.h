// Fixture for the block tests: the edit fixture with the programs' block keys
// bound, and texts whose block marks and cursor are written into them.
#pragma once

#include <string>
#include <string_view>

#include "memo/undo.h"
#include "tests/memo/edit_fixture.h"

// A buffer of bufSize bytes; a line limit of maxLines.
inline EditOptions Room(uint16_t bufSize) {
  EditOptions o;
  o.BufSize = bufSize;
  return o;
}
inline EditOptions Lines(int16_t maxLines) {
  EditOptions o;
  o.MaxLines = maxLines;
  return o;
}

class BlockTest : public EditTest {
 protected:
  std::vector<uint8_t> Block;

  void SetUp() override {
    EditTest::SetUp();
    Block.assign(MemoUndoBlockSize(0xFFF1, 1), 0);
    MemoGiveUndoBlock(Block.data(), static_cast<uint32_t>(Block.size()));
    MemoBindKey(CmdUndo, 1, KeyOf(0, 0x15), 0);
    MemoBindKey(CmdRedo, 2, KeyOf(0, 0x0B), KeyOf(0, 0x15));
    const struct {
      uint8_t Cmd;
      char Prefix, Letter;
    } keys[] = {{CmdBlockBegin, 'K', 'B'},  {CmdBlockEnd, 'K', 'K'},     {CmdBlockLine, 'K', 'L'},
                {CmdBlockHide, 'K', 'H'},   {CmdBlockCopy, 'K', 'C'},    {CmdBlockMove, 'K', 'V'},
                {CmdBlockDelete, 'K', 'Y'}, {CmdToBlockBegin, 'Q', 'B'}, {CmdToBlockEnd, 'Q', 'K'}};
    for (const auto& k : keys) {
      ASSERT_TRUE(MemoBindMoreKey(k.Cmd, 2, KeyOf(0, k.Prefix & 0x1F), KeyOf(0, k.Letter & 0x1F)));
    }
  }

  // The text with '[' at the block's begin, ']' at its end and '|' at the
  // cursor ('\n' for CR LF), as Marked writes them.
  void OpenMarked(std::string_view text, const EditOptions& o = {}) {
    std::string plain;
    int begin = 0, end = 0, line = 1, col = 1;
    for (char c : text) {
      const int pos = static_cast<int>(Crlf(plain).size()) + 1;
      if (c == '[') {
        begin = pos;
      } else if (c == ']') {
        end = pos;
      } else if (c == '|') {
        line = 1 + static_cast<int>(std::count(plain.begin(), plain.end(), '\n'));
        col = static_cast<int>(plain.size() - (plain.rfind('\n') + 1)) + 1;
      } else {
        plain += c;
      }
    }
    Open(plain, o);
    St.CurLine = static_cast<int16_t>(line);
    St.CurPos = StartOf(line);
    St.CurCol = static_cast<uint8_t>(col);
    St.BlockBegin = static_cast<uint16_t>(begin);
    St.BlockEnd = static_cast<uint16_t>(end);
  }

  // The stored text with its marks and cursor, between MemoEdit calls.
  std::string Marked() const {
    const std::string raw = Raw();
    const size_t cursor = St.CurPos - 1u + St.CurCol - 1u;
    std::string out;
    for (size_t i = 0; i <= raw.size(); ++i) {
      if (St.BlockBegin == i + 1) out += '[';
      if (St.BlockEnd == i + 1) out += ']';
      if (cursor == i) out += '|';
      if (i < raw.size()) out += raw[i];
    }
    return Lf(out);
  }
};
