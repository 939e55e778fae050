// Command scripts, literal characters (Ctrl-P), exit commands and the hooks
// the loop calls.
#include "tests/memo/edit_fixture.h"

namespace {

TEST_F(EditTest, LiteralScriptTypesCharacters) {
  Open("x");
  EXPECT_EQ(Script({1, 'A', 'B', 1, 0}), CmdQuit);
  EXPECT_EQ(Text(), "ABx");
  EXPECT_EQ(St.CurCol, 3);
}

TEST_F(EditTest, LiteralCarriageReturnSplitsAsEnter) {
  Open("ab|cd");
  Script({1, 13, 1, 0});
  EXPECT_EQ(Text(), "ab\ncd");
  EXPECT_EQ(St.CurLine, 2);
}

TEST_F(EditTest, LiteralLineFeedAndEndOfTextDoNothing) {
  Open("ab|cd");
  Script({1, 10, 26, 0, 1, 0});  // 0 in literal mode types the byte 0
  EXPECT_EQ(Raw(), std::string("ab\0cd", 5));
}

TEST_F(EditTest, ScriptCommandsThenKeyboard) {
  Open("abc\ndef");
  FakeKeys("x");
  Script({CmdDown, CmdLineEnd, 1, '!', 1, 0});
  EXPECT_EQ(Text(), "abc\ndef!x");
}

TEST_F(EditTest, ScriptExitStopsAndNextCallStartsAtItsFirstByte) {
  Open("");
  const uint8_t script[] = {1, 'a', 1, CmdSave, 0};
  EXPECT_EQ(MemoEdit(St, false, script), CmdSave);
  EXPECT_EQ(MemoEdit(St, false, script), CmdSave);
  EXPECT_EQ(Text(), "aa");
}

TEST_F(EditTest, ReadOnlySuppressesScriptEdits) {
  Open("ab");
  FakeKeys("<Esc>");
  const uint8_t script[] = {1, 'z', 1, CmdDeleteChar, CmdLineEnd, 0};
  EXPECT_EQ(MemoEdit(St, true, script), CmdQuit);
  EXPECT_EQ(Text(), "ab");
  EXPECT_EQ(St.CurCol, 3);
}

TEST_F(EditTest, CtrlPTypesTheNextKeyAsItIs) {
  Open("ab|c");
  Edit("^P<Enter>^P^A^P<F1>");
  EXPECT_EQ(Raw(), std::string("ab\r\x01\0c", 6));
  EXPECT_EQ(St.LineCount, 1);
  EXPECT_EQ(ScreenRowText(3, 1, 6), "abMA@c");
  EXPECT_EQ(ScreenCell(3, 3).Attrib, 0x70);
}

TEST_F(EditTest, CtrlPDoesNothingWhenAttrsAreEqual) {
  EditOptions o;
  o.Ctrl = 0x07;
  Open("ab", o);
  Edit("^Px");  // the x is typed as itself, not read by Ctrl-P
  EXPECT_EQ(Text(), "xab");
}

TEST_F(EditTest, ExitCommandsReturnWithTheLineStored) {
  ASSERT_TRUE(MemoBindKey(CmdSave, 1, KeyOf(Scan::F2, 0), 0));
  Open("ab");
  FakeKeys("xy<F2>");
  EXPECT_EQ(MemoEdit(St, true, Empty), CmdSave);  // exits work when read-only
  FakeKeys("xy<F2>");
  EXPECT_EQ(MemoEdit(St, false, Empty), CmdSave);
  EXPECT_EQ(Text(), "xyab");
  FakeKeys("<Break>");
  EXPECT_EQ(MemoEdit(St, false, Empty), CmdQuit);
}

TEST_F(EditTest, UnboundAndUnknownCommandsDoNothing) {
  Open("ab");
  FakeKeys("<F3>^N");
  Script({55, 200, CmdMouse, 0});
  EXPECT_EQ(Text(), "ab");
  EXPECT_FALSE(St.Modified);
}

// Records the help hook's arguments.
struct HelpCall {
  int Calls = 0;
  uint8_t Kind = 0;
  uint16_t Index = 0;
};
HelpCall LastHelp;
void RecordHelp(uint8_t kind, MemoState& s, uint16_t index) {
  ++LastHelp.Calls;
  LastHelp.Kind = kind;
  LastHelp.Index = index;
  EXPECT_EQ(index, s.HelpIndex);
}

TEST_F(EditTest, HelpCommandCallsTheHookAndGoesOn) {
  Open("ab");
  Edit("<F1>");  // no hook: nothing
  LastHelp = {};
  MemoHelpHook = RecordHelp;
  St.HelpIndex = 77;
  Edit("<F1>x", true);
  EXPECT_EQ(LastHelp.Calls, 1);
  EXPECT_EQ(LastHelp.Kind, 6);
  EXPECT_EQ(LastHelp.Index, 77);
}

// The status hook sees the pending change of the current line in EofPos.
uint16_t StatusEof = 0;
void RecordStatus(MemoState& s) {
  StatusEof = s.EofPos;
}

TEST_F(EditTest, StatusHookCountsThePendingLine) {
  Open("ab");
  MemoStatusHook = RecordStatus;
  Edit("xyz");
  EXPECT_EQ(StatusEof, 6);  // three typed, not yet stored, on a text of 2
  EXPECT_EQ(St.EofPos, 6);  // stored at exit
}

// A test that ends inside a call (here: resets from a hook) leaves no
// running session behind for the next one.
EditSession* SessionBeforeReset = nullptr;
EditSession* SessionAfterReset = nullptr;
void ResetFromHook(MemoState&) {
  SessionBeforeReset = MemoActiveSession();
  MemoResetSettings();
  SessionAfterReset = MemoActiveSession();
}

TEST_F(EditTest, TheSettingsResetForgetsTheRunningCall) {
  Open("ab");
  MemoStatusHook = ResetFromHook;
  Script({CmdQuit, 0});
  EXPECT_NE(SessionBeforeReset, nullptr);
  EXPECT_EQ(SessionAfterReset, nullptr);
}

TEST_F(EditTest, LineLimitExceededAtEntry) {
  EditOptions o;
  o.MaxLines = 2;
  Open("a\nb\nc", o);
  Edit("");
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrLineLimitExceeded});
}

TEST_F(EditTest, OverlongLineBrokenWhenReached) {
  Open("ab\n" + Repeat('x', 200));
  Edit("<Down>", true);  // broken in memory even when read-only
  EXPECT_EQ(Errors(), std::vector<uint16_t>{ErrLineBroken});
  EXPECT_EQ(St.LineCount, 3);
  EXPECT_EQ(Text(), "ab\n" + Repeat('x', 126) + "\n" + Repeat('x', 74));
}

}  // namespace
