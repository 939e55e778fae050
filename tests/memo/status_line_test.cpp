// The status line's fields and the error message row with its key wait.
#include "tests/memo/edit_fixture.h"

namespace {

// Columns a..b (1-based) of the status line.
std::string Field(int a, int b) {
  // Both ends are inclusive: Field(43, 45) takes the three characters at offsets 42 to 44.
  return std::string(MemoStatusLine + a - 1, MemoStatusLine + b);
}

class StatusTest : public MemoTest {
 protected:
  void SetUp() override {
    // The base resets the settings and hooks, so it has to run before the key reader below is
    // installed.
    MemoTest::SetUp();
    FakeTerminalStart(25, 80);
    SetFakeKeysExhausted(FailOnKeysExhausted);
    MemoReadKey = ReadKeyWord;
    St.BufSize = 65521;
    St.EofPos = 1;
    St.CurLine = 1;
    St.CurCol = 1;
    St.InsertMode = true;
  }
  MemoState St{};
};

TEST_F(StatusTest, FieldsOfTheEmptyText) {
  MemoShowStatus(St);
  EXPECT_EQ(std::string(MemoStatusLine, 80),
            " Line: 1      Column: 1      Buffer Used %  0     Insert:  On                   ");
  EXPECT_EQ(ScreenRowText(2), std::string(MemoStatusLine, 80));
  EXPECT_EQ(ScreenCell(2, 1).Attrib, 0x0F);
  EXPECT_EQ(ScreenCell(2, 80).Attrib, 0x0F);
}

// The wide values are drawn first so that digits left over from them would show. Each range
// checked takes in the blank on either side of the field: a five-digit line number fills columns 8
// to 12, and "2" must then blank 9 to 12.
TEST_F(StatusTest, WidestValuesFillTheirFieldsAndShorterOnesClearThem) {
  St.CurLine = 32767;
  St.CurCol = 128;
  St.InsertMode = false;
  MemoShowStatus(St);
  EXPECT_EQ(Field(7, 13), " 32767 ");
  EXPECT_EQ(Field(22, 26), " 128 ");
  EXPECT_EQ(Field(59, 63), " Off ");
  St.CurLine = 2;
  St.CurCol = 9;
  St.InsertMode = true;
  MemoShowStatus(St);
  EXPECT_EQ(Field(7, 13), " 2     ");
  EXPECT_EQ(Field(22, 26), " 9   ");
  EXPECT_EQ(Field(59, 63), " On  ");
}

// The figure is EofPos * 100 / (BufSize - 2), rounded down. With BufSize 65521 the divisor is
// 65519: 32759 gives 49.99 and shows 49, 32760 gives 50.0007 and shows 50. The product reaches
// 6551900 at the top, far beyond 16 bits.
TEST_F(StatusTest, PercentageTruncatedIn32Bits) {
  const std::pair<uint16_t, const char*> cases[] = {
      {1, "  0"}, {1001, "  1"}, {32759, " 49"}, {32760, " 50"}, {65519, "100"}};
  for (const auto& [eof, shown] : cases) {
    St.EofPos = eof;
    MemoShowStatus(St);
    EXPECT_EQ(Field(43, 45), shown) << eof;
  }
  // The divisor is now 100, so the percentage equals EofPos itself.
  St.BufSize = 102;
  St.EofPos = 51;
  MemoShowStatus(St);
  EXPECT_EQ(Field(43, 45), " 51");
}

TEST_F(StatusTest, OtherPlacesAndAttribute) {
  MemoStatusRow = 25;
  MemoStatusAttr = 0x1E;
  MemoShowStatus(St);
  EXPECT_EQ(ScreenRowText(25, 2, 6), "Line:");
  EXPECT_EQ(ScreenCell(25, 2).Attrib, 0x1E);
  // Row 2, where the line goes by default, must stay blank once another row is set.
  EXPECT_EQ(ScreenRowText(2, 2, 6), "     ");
}

// Key source for the error wait: hands out the queued type-ahead, then one
// key "pressed afterwards" while recording what the error row showed, then
// Esc.
std::string ShownWhileWaiting;
int Reads = 0;
bool Waited = false;
// Needed before each message: with Waited still true from an earlier one, the reader would return
// Esc at once and record nothing.
void ResetKeyAfterMessage() {
  Reads = 0;
  Waited = false;
  ShownWhileWaiting.clear();
}
KeyCode KeyAfterMessage() {
  ++Reads;
  if (FakeKeysLeft() > 0) return ReadKeyWord();
  if (Waited) return 0x011B;
  Waited = true;
  // The type-ahead is used up by now and the awaited key not yet returned, so the message is still
  // on the screen.
  ShownWhileWaiting = ScreenRowText(1);
  return 'k';
}

TEST_F(StatusTest, EachMessageThenItsKeyWait) {
  const std::pair<uint16_t, std::string> cases[] = {
      {1, "Edit buffer is full"},
      {2, "Line too long, carriage return inserted"},
      {3, "Limit on number of lines has been reached"},
      {4, "Limit on number of lines has been exceeded"},
      {9, "Unknown error"},
      {0, "Unknown error"}};
  MemoReadKey = KeyAfterMessage;
  MemoErrorAttr = 0x4F;
  for (const auto& [error, text] : cases) {
    EXPECT_EQ(MemoErrorText(error), text);
    // Three keys, one read each; the key waited for makes the fourth read counted below.
    FakeKeys("ab<F1>");  // typed before the message appeared
    ResetKeyAfterMessage();
    MemoShowError(St, error);
    const std::string shown = text + ". Press any key...";
    EXPECT_EQ(ShownWhileWaiting, shown + std::string(80 - shown.size(), ' ')) << error;
    EXPECT_EQ(Reads, 4) << "three thrown away, one waited for";
    EXPECT_EQ(FakeKeysLeft(), 0u);
    // Once the key arrives the whole row is blanked, yet it keeps the error attribute up to the
    // last column.
    EXPECT_EQ(ScreenRowText(1), std::string(80, ' '));
    EXPECT_EQ(ScreenCell(1, 80).Attrib, 0x4F);
  }
}

TEST_F(StatusTest, MessageFillsAWiderScreen) {
  FakeTerminalStart(25, 132);
  MemoReadKey = KeyAfterMessage;
  ResetKeyAfterMessage();
  MemoShowError(St, 1);
  EXPECT_EQ(ShownWhileWaiting.size(), 132u);
  EXPECT_EQ(ShownWhileWaiting.substr(0, 37), "Edit buffer is full. Press any key...");
  EXPECT_EQ(ScreenRowText(1), std::string(132, ' '));
}

// Through the edit loop: a refused edit shows its message, and the key that
// dismisses it does nothing else.
TEST_F(EditTest, RefusedEditShowsTheMessageAndEatsOneKey) {
  EditOptions o;
  o.BufSize = 5;  // "ab": EofPos 3 = BufSize - 2
  Open("ab|", o);
  // This replaces the recording hook, so the error draws its message and waits for a key inside
  // the edit loop.
  MemoErrorHook = MemoShowError;
  MemoStatusHook = MemoShowStatus;
  MemoReadKey = KeyAfterMessage;
  FakeKeys("x");  // refused; the message waits for 'k', then Esc
  ResetKeyAfterMessage();
  EXPECT_EQ(MemoEdit(St, false, Empty), CmdQuit);
  EXPECT_EQ(Text(), "ab");
  EXPECT_EQ(ShownWhileWaiting.substr(0, 19), "Edit buffer is full");
  EXPECT_EQ(ScreenRowText(1), std::string(80, ' '));
  EXPECT_EQ(ScreenRowText(2, 22, 24), " 3 ");
}

// While a message waits, the status line already shows the text as the
// command left it, as the next pass shows it: a paste filled the buffer, or
// the cursor went down onto a line that had to be broken.
TEST_F(EditTest, TheStatusLineShowsTheTextWhileAMessageWaits) {
  static std::vector<std::string> seen;  // the status row at each message
  MemoStatusHook = MemoShowStatus;
  MemoErrorHook = [](MemoState&, uint16_t) { seen.push_back(ScreenRowText(2)); };
  MemoReadPaste = ReadPaste;
  ASSERT_TRUE(MemoBindKey(CmdPaste, 1, KeyPaste, 0));
  EditOptions small;
  small.BufSize = 20;
  const struct {
    const char* Name;
    std::string Text;
    EditOptions Opt;
    std::string Paste;
    const char* Keys;
  } cases[] = {
      {"a paste fills the buffer", "", small, "abcdefghij\r\nklmnopqrst\r\n", ""},
      {"down onto a line too long", "ab\n" + Repeat('x', 200), {}, "", "<Down>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    seen.clear();
    Open(c.Text, c.Opt);
    if (!c.Paste.empty()) FakePaste(c.Paste);
    Edit(c.Keys);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], ScreenRowText(2));
    EXPECT_EQ(ScreenRowText(2, 8, 12), "2    ");
  }
}

TEST_F(EditTest, StatusLineCountsTheTypedCharacters) {
  EditOptions o;
  o.BufSize = 102;
  Open("", o);
  MemoStatusHook = MemoShowStatus;
  EditAndLook("abcdefghi", [](size_t left) {
    if (left == 1) {
      // 10 * 100 / (102 - 2) is 10.
      EXPECT_EQ(ScreenRowText(2, 43, 45), " 10");  // EofPos 1 + 9 typed
    }
  });
  EXPECT_EQ(ScreenRowText(2, 23, 25), "10 ");
}

}  // namespace
