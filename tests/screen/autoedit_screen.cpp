// autoedit in a pseudo-terminal: the real binary, real key sequences, the
// terminal's cells and colours, the files it leaves and its exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/screen/autoedit_pty.h"

namespace {

// Byte 0x1A ends the text in the file. Edited is what a save leaves after a Q typed at the start
// position.
const std::string ThreeLines = "T24HS\r\n935HS\r\n846HS\x1A";
const std::string Edited = "QT24HS\r\n935HS\r\n846HS\x1A";
// 28 characters, which from column 53 reach exactly to column 80. The messages below start at
// column 1 and, with 24 to 34 characters, leave the legend uncovered.
constexpr const char* Legend = "F1 Help   F2 Save   ESC Quit";
constexpr const char* Question = "File modified. Quit anyway?";
constexpr const char* Saved = "File saved - Hit any key";
constexpr const char* Closing = "Returning to Auto Simulation . . .";

// A text of short lines, exactly n bytes long.
std::string TextOfSize(size_t n) {
  // Each full line takes 42 bytes, 40 letters and a line end, and the rest is filled with z. 65518
  // gives 1559 lines, 65478 bytes, and 40 z.
  std::string s;
  while (s.size() + 42 <= n) s += std::string(40, 'k') + "\r\n";
  return s + std::string(n - s.size(), 'z');
}

// The program started and its first screen is complete.
bool Ready(PtyProgram& p) {
  return p.Started() && WaitForLegend(p, 53, Legend);
}

// Takes a string because a frame character is several bytes in UTF-8, which std::string's fill
// constructor cannot repeat.
std::string Repeat(const char* utf8, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += utf8;
  return s;
}

PtyOptions WithInput(const std::string& text, const char* term = "xterm-256color") {
  return ProgramOptions("autoedit", {{"Input.dat", text}}, term);
}

TEST(AutoEditScreen, StartUpScreenAndPlainEsc) {
  PtyProgram p(WithInput(ThreeLines));
  ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
  EXPECT_EQ(p.Text(1, 53, 80), Legend);
  EXPECT_EQ(ColumnsNotIn(p, 1, 53, 80, 0x1E), "");
  EXPECT_EQ(ColumnsNotIn(p, 1, 1, 52, 0x1F), "");
  EXPECT_EQ(p.Text(2, 1, 27), " Line: 1      Column: 1    ");
  EXPECT_EQ(p.Text(2, 51, 62), "Insert:  On ");
  EXPECT_EQ(ColumnsNotIn(p, 2, 1, 80, 0x2F), "");
  EXPECT_EQ(p.Text(3, 1, 6), "T24HS ");
  EXPECT_EQ(p.Text(5, 1, 6), "846HS ");
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(ColumnsNotIn(p, row, 1, 80, 0x1B), "") << row;
  EXPECT_EQ(p.CursorRow(), 3);
  EXPECT_EQ(p.CursorCol(), 1);
  EXPECT_TRUE(p.CursorVisible());
  EXPECT_TRUE(WriteScreenshot(p, "autoedit"));

  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  // The last screen stays for the simulator, with the closing message.
  EXPECT_EQ(p.Text(1, 1, 34), Closing);
  EXPECT_EQ(ColumnsNotIn(p, 1, 1, 34, 0x1F), "");
  EXPECT_EQ(p.Text(1, 53, 80), Legend);
  EXPECT_EQ(p.Text(3, 1, 5), "T24HS");
  EXPECT_EQ(p.FileContent("Input.dat"), ThreeLines);
  // Quitting without a save leaves no Input.BAK behind.
  EXPECT_EQ(p.Files(), std::vector<std::string>{"Input.dat"});
}

// Typing at the end of a line, each key its own screen update: the status
// figure is written away from the cursor, and the cursor and the text's
// colours come back after it.
TEST(AutoEditScreen, TypedKeysKeepTheTextColoursWhileTheStatusFollows) {
  for (const char* term : {"xterm-256color", "tmux-256color", "linux"}) {
    PtyProgram p(WithInput(ThreeLines, term));
    ASSERT_TRUE(Ready(p)) << term << p.Stderr();
    // End puts the cursor after the five characters of T24HS, at column 6; the six typed below
    // bring it to column 12.
    p.Keys("<End>");
    for (char c : std::string(" ab cd")) {
      p.Send(std::string(1, c));
      // Without this wait the program could take several keys in one update, and the move to the
      // status line and back after each key would go untested.
      ASSERT_TRUE(p.Settle());
    }
    EXPECT_EQ(p.Text(3, 1, 12), "T24HS ab cd ") << term;
    EXPECT_EQ(ColumnsNotIn(p, 3, 1, 80, 0x1B), "") << term;
    EXPECT_EQ(p.Text(2, 1, 27), " Line: 1      Column: 12   ") << term;
    EXPECT_EQ(ColumnsNotIn(p, 2, 1, 80, 0x2F), "") << term;
    EXPECT_EQ(p.CursorRow(), 3) << term;
    EXPECT_EQ(p.CursorCol(), 12) << term;
    p.Keys("<Esc>");
    ASSERT_TRUE(p.WaitText(1, 1, Question)) << term;
    p.Send("y");
    EXPECT_EQ(p.WaitExit(), 0) << term;
  }
}

TEST(AutoEditScreen, NoInputDatGivesOneEmptyLine) {
  PtyProgram p(ProgramOptions("autoedit", {}));
  ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
  EXPECT_EQ(p.Text(3), std::string(80, ' '));
  EXPECT_EQ(p.Text(2, 1, 12), " Line: 1    ");
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  // The missing file is not created by opening and quitting.
  EXPECT_TRUE(p.Files().empty());
}

TEST(AutoEditScreen, LargestFileLoadsAndOneByteMoreEndsWithOne) {
  {
    PtyProgram p(WithInput(TextOfSize(65518)));
    ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
    EXPECT_EQ(p.Text(3, 1, 3), "kkk");
    p.Keys("<Esc>");
    EXPECT_EQ(p.WaitExit(), 0);
  }
  // Ready cannot be used here, as this start shows a message and no legend. The wait is for the
  // message's second line, on row 13, before row 12 is checked.
  PtyProgram p(WithInput(TextOfSize(65519)));
  ASSERT_TRUE(p.WaitText(13, 27, "Use a DOS text editor")) << p.Text(12);
  EXPECT_EQ(p.Text(12, 27, 60), "Input.dat is too large for Vardex ");
  EXPECT_EQ(ColumnsNotIn(p, 12, 27, 60, 0x1B), "");
  EXPECT_EQ(ColumnsNotIn(p, 13, 27, 47, 0x1B), "");
  EXPECT_FALSE(p.CursorVisible());
  p.Send("q");
  EXPECT_EQ(p.WaitExit(), 1);
  // The refused file keeps its size.
  EXPECT_EQ(p.FileContent("Input.dat").size(), 65519u);
}

// The text filled to its last byte saves with its 26, and that file loads.
TEST(AutoEditScreen, AFullTextSavedOpensAgain) {
  std::string saved;
  {
    PtyProgram p(WithInput(TextOfSize(65517)));
    ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
    // Moves to the end of the text, so that x becomes byte 65518 and fills it.
    p.Keys("<C-PgDn>");
    p.Send("x");
    ASSERT_TRUE(p.WaitText(2, 43, "100")) << p.Text(2);
    p.Keys("<F2>");
    ASSERT_TRUE(p.WaitText(1, 1, "File saved - Hit any key"));
    p.Send(" ");
    p.Keys("<Esc>");
    EXPECT_EQ(p.WaitExit(), 0);
    saved = p.FileContent("Input.dat");
  }
  // The file is now 65519 bytes, a size refused in the test above. It opens here because its last
  // byte is the 26 and not text.
  ASSERT_EQ(saved, TextOfSize(65517) + "x\x1A");
  PtyProgram p(WithInput(saved));
  ASSERT_TRUE(Ready(p)) << p.Text(12) << p.Stderr();
  EXPECT_EQ(p.Text(3, 1, 3), "kkk");
  EXPECT_EQ(p.Text(2, 43, 45), "100");
  p.Keys("<C-PgDn>");
  p.Send("y");  // full: refused with its message
  ASSERT_TRUE(p.WaitText(1, 1, "Edit buffer is full")) << p.Text(1);
  ASSERT_TRUE(p.Settle());
  p.Send(" ");
  // No question follows: the refused y did not count as a change.
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(p.FileContent("Input.dat"), saved);
}

// Alt-R on a text of 255-character lines breaks every one of them but is one
// command: the screen settles with the window reformatted and one message,
// whose key clears it, and the next key types.
TEST(AutoEditScreen, ReformatAllOfLongLinesSettlesWithOneMessage) {
  constexpr const char* Broken = "Line too long, carriage return inserted. Press any key...";
  // Groups of five w and a space, cut at 255: 42 spaces and 213 w, with a w at the end.
  std::string line;
  while (line.size() < 255) line += line.size() % 6 == 5 ? ' ' : 'w';
  std::string text;
  // 250 lines of 257 bytes make 64250, which stays below the size limit with the last line added.
  for (int i = 0; i < 250; ++i) text += line + "\r\n";
  text += "end\x1A";
  PtyProgram p(WithInput(text));
  // Ready would wait in vain: this message is 57 characters long and covers column 53, where the
  // legend begins.
  ASSERT_TRUE(p.WaitText(1, 1, Broken)) << p.Text(1) << p.Stderr();  // the start's, for line 1
  ASSERT_TRUE(p.Settle());  // a key before the wait would be dropped as typed ahead
  p.Send(" ");
  ASSERT_TRUE(p.WaitText(1, 1, std::string(80, ' ')));
  p.Keys("<A-r>");
  ASSERT_TRUE(p.WaitText(1, 1, Broken)) << p.Text(1);
  ASSERT_TRUE(p.Settle(200));
  // An unbroken line would show "ww" here, since its first spaces near the edge are at columns 78
  // and 84.
  for (int row = 3; row <= 25; ++row) {
    EXPECT_EQ(p.Text(row, 79, 80), "  ") << "row " << row << " is not reformatted";
  }
  // Kept for the checks after the next key, which look for the typed Q on this same row.
  const int row = p.CursorRow();
  EXPECT_NE(p.Text(row).find("end "), std::string::npos) << p.Text(row);  // on the last line
  EXPECT_NE(p.Text(2, 1, 12), " Line: 1    ");  // the status shows the cursor's new line
  p.Send(" ");
  ASSERT_TRUE(p.WaitText(1, 1, std::string(80, ' ')));
  // The longer wait gives a second message time to appear before the row is checked for being
  // blank.
  ASSERT_TRUE(p.Settle(200));
  EXPECT_EQ(p.Text(1), std::string(80, ' '));  // no second message
  p.Send("Q");
  ASSERT_TRUE(p.WaitFor([&] { return p.Text(row).find("endQ") != std::string::npos; }))
      << p.Text(row);
  p.Keys("<F2>");
  ASSERT_TRUE(p.WaitText(1, 1, Saved));
  p.Send(" ");
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  const std::string saved = p.FileContent("Input.dat");
  // Reformatting moves line ends and spaces, so the files cannot be compared byte for byte. The
  // count of w, 250 times 213 or 53250, shows that no word lost a letter.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), 'w'), std::count(text.begin(), text.end(), 'w'));
  EXPECT_TRUE(saved.ends_with(" endQ\x1A"));
}

TEST(AutoEditScreen, QuitQuestionIgnoresOtherKeysAndNResumes) {
  PtyProgram p(WithInput(ThreeLines));
  ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
  p.Send("Q");
  p.Keys("<Esc>");
  ASSERT_TRUE(p.WaitText(1, 1, Question));
  EXPECT_EQ(p.Text(1, 53, 80), Legend);
  EXPECT_EQ(p.CursorRow(), 1);
  EXPECT_EQ(p.CursorCol(), 29);
  // Several of these keys do something in the editor, such as F1, F2 and Esc itself; at the
  // question they must neither answer it nor take effect afterwards.
  p.Keys("<Esc><Enter><Up><Left><F1><F2><Del>");
  p.Send("xq ");
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(p.Text(1, 1, 27), Question);
  EXPECT_EQ(p.Text(3, 1, 7), "QT24HS ");

  p.Send("n");
  // Waits for both the cleared message and the cursor's return, which may reach the terminal in
  // separate updates.
  ASSERT_TRUE(
      p.WaitFor([&] { return p.Text(1, 1, 27) == std::string(27, ' ') && p.CursorRow() == 3; }));
  EXPECT_EQ(p.Text(1, 53, 80), Legend);
  EXPECT_EQ(p.Text(3, 1, 7), "QT24HS ");
  EXPECT_EQ(p.CursorRow(), 3);
  EXPECT_EQ(p.CursorCol(), 2);

  p.Keys("<Esc>");
  ASSERT_TRUE(p.WaitText(1, 1, Question));
  p.Send("Y");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(p.Text(1, 1, 34), Closing);
  // The typed Q was given up with the answer Y, in capitals this time, so the file is as it was.
  EXPECT_EQ(p.FileContent("Input.dat"), ThreeLines);
}

TEST(AutoEditScreen, SaveThenEscAsksNothingAndAKeyAtFileSavedIsEatenWhole) {
  PtyProgram p(WithInput(ThreeLines));
  ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
  p.Send("Q");
  p.Keys("<F2>");
  ASSERT_TRUE(p.WaitText(1, 1, Saved));
  // The cursor stands one blank after the message: 24 characters, then column 26. At the 27
  // characters of the quit question it is column 29.
  EXPECT_EQ(p.CursorCol(), 26);
  // A long escape sequence must not leave its tail behind as typed text.
  p.Keys("<F5>");
  ASSERT_TRUE(p.WaitFor([&] { return p.Text(1, 1, 24) == std::string(24, ' '); }));
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(p.Text(3, 1, 7), "QT24HS ");
  EXPECT_EQ(p.FileContent("Input.dat"), Edited);
  // The backup holds the file as it was before this save.
  EXPECT_EQ(p.FileContent("Input.BAK"), ThreeLines);
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(p.Text(1, 1, 34), Closing);
}

TEST(AutoEditScreen, SaveOfUnchangedTextWritesFileAndBackup) {
  PtyProgram p(WithInput("T24HS"));
  ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
  p.Keys("<F2>");
  ASSERT_TRUE(p.WaitText(1, 1, Saved));
  p.Send(" ");
  ASSERT_TRUE(p.WaitFor([&] { return p.Text(1, 1, 24) == std::string(24, ' '); }));
  // The input had no 26 at its end; saving adds it, while the backup keeps the old bytes without
  // it.
  EXPECT_EQ(p.FileContent("Input.dat"), "T24HS\x1A");
  EXPECT_EQ(p.FileContent("Input.BAK"), "T24HS");
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
}

// The modified keys arrive differently per terminal description.
TEST(AutoEditScreen, ModifiedFunctionKeysOnBothTerminals) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    SCOPED_TRACE(term);
    {
      // Each block ends its program, so the next one starts a new program on a fresh file.
      PtyProgram p(WithInput(ThreeLines, term));
      ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
      p.Send("Q");
      p.Keys("<C-F2>");
      ASSERT_TRUE(p.WaitText(1, 1, Saved));
      // Ctrl-F2 saves and then leaves, but the saved message still waits for a key before the
      // program ends.
      p.Send("x");
      EXPECT_EQ(p.WaitExit(), 0);
      EXPECT_EQ(p.Text(1, 1, 34), Closing);
      EXPECT_EQ(p.FileContent("Input.dat"), Edited);
      EXPECT_EQ(p.FileContent("Input.BAK"), ThreeLines);
    }
    {
      PtyProgram p(WithInput(ThreeLines, term));
      ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
      // Alt-F2 leaves without saving: at once when the text is unchanged, and after the question
      // when it is not, as the block below shows.
      p.Keys("<A-F2>");
      EXPECT_EQ(p.WaitExit(), 0);
      EXPECT_EQ(p.Text(1, 1, 34), Closing);
    }
    {
      PtyProgram p(WithInput(ThreeLines, term));
      ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
      p.Send("Q");
      p.Keys("<A-F2>");
      ASSERT_TRUE(p.WaitText(1, 1, Question));
      p.Send("y");
      EXPECT_EQ(p.WaitExit(), 0);
      EXPECT_EQ(p.FileContent("Input.dat"), ThreeLines);
    }
  }
}

TEST(AutoEditScreen, CtrlKSequences) {
  {
    PtyProgram p(WithInput(ThreeLines));
    ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
    // A control key sends its letter's place in the alphabet: K is 0x0B, S 0x13, Q 0x11 and X
    // 0x18.
    p.Send("Q\x0B\x13");  // Ctrl-K Ctrl-S: save and go on
    ASSERT_TRUE(p.WaitText(1, 1, Saved));
    p.Send("x");
    ASSERT_TRUE(p.WaitFor([&] { return p.Text(1, 1, 24) == std::string(24, ' '); }));
    EXPECT_EQ(p.FileContent("Input.dat"), Edited);
    p.Send("W\x0B\x11");  // Ctrl-K Ctrl-Q: leave, asking first
    ASSERT_TRUE(p.WaitText(1, 1, Question));
    p.Send("Y");
    EXPECT_EQ(p.WaitExit(), 0);
    // The W typed after the save was dropped, so the file still holds the first save.
    EXPECT_EQ(p.FileContent("Input.dat"), Edited);
  }
  {
    PtyProgram p(WithInput(ThreeLines));
    ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
    p.Send("Q\x0B\x18");  // Ctrl-K Ctrl-X: save and leave
    ASSERT_TRUE(p.WaitText(1, 1, Saved));
    p.Send("x");
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_EQ(p.FileContent("Input.dat"), Edited);
  }
}

TEST(AutoEditScreen, ReadOnlyInputDatShowsItsTextAndAFailedSaveLosesNothing) {
  PtyProgram p(ReadOnlyOptions("autoedit", {{"Input.dat", ThreeLines}}));
  ASSERT_TRUE(WaitForLegend(p, 53, Legend)) << p.Text(1) << p.Stderr();
  EXPECT_EQ(p.Text(3, 1, 6), "T24HS ");
  p.Send("Q");
  p.Keys("<F2>");
  // The trailing blanks belong to the message: 24 characters of text and 4 blanks, coloured alike
  // in columns 1 to 28.
  ASSERT_TRUE(p.WaitText(1, 1, "Error creating Input.dat    ")) << p.Text(1);
  EXPECT_EQ(ColumnsNotIn(p, 1, 1, 28, 0x1F), "");
  p.Send("x");
  // The legend comes back and the text is still there to save or quit.
  ASSERT_TRUE(p.WaitFor([&] { return p.Text(1, 1, 28) == std::string(28, ' '); }));
  EXPECT_EQ(p.Text(1, 53, 80), Legend);
  EXPECT_EQ(p.Text(3, 1, 7), "QT24HS ");
  p.Keys("<C-F2>");  // a failed save-and-leave does not leave either
  ASSERT_TRUE(p.WaitText(1, 1, "Error creating Input.dat    "));
  p.Send("x");
  ASSERT_TRUE(p.WaitFor([&] { return p.Text(1, 1, 28) == std::string(28, ' '); }));
  p.Keys("<Esc>");
  ASSERT_TRUE(p.WaitText(1, 1, Question));
  p.Send("y");
  // The user left in the normal way, yet the exit code is 1 after the failed saves.
  EXPECT_EQ(p.WaitExit(), 1);
  EXPECT_EQ(p.Text(1, 1, 34), Closing);
  EXPECT_EQ(p.FileContent("Input.dat"), ThreeLines);
  // The directory itself is writable, so a backup could have been created; the failed saves must
  // leave none.
  EXPECT_EQ(p.Files(), std::vector<std::string>{"Input.dat"});
}

// At 132 columns the margin is 126, below the longest line the editor
// keeps, so typing past it wraps and no character is lost.
TEST(AutoEditScreen, TypingPastTheMarginOfAWideTerminalWraps) {
  PtyOptions o = WithInput("");
  o.Cols = 132;
  PtyProgram p(o);
  ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
  std::string typed;
  // Fifty words of seven letters, word101 to word150, with 49 spaces: 399 characters.
  for (int i = 1; i <= 50; ++i) typed += (i > 1 ? " word" : "word") + std::to_string(100 + i);
  p.Send(typed);
  // Fifteen words with their spaces take 119 columns and a sixteenth would need 127, so the text
  // wraps into lines of 15, 15, 15 and 5 words. The fourth line is on row 6, and its arrival shows
  // that the typing has got through.
  ASSERT_TRUE(p.WaitText(6, 1, "word")) << p.Text(6);
  p.Keys("<F2>");
  ASSERT_TRUE(p.WaitText(1, 1, Saved));
  p.Send(" ");
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  std::string saved = p.FileContent("Input.dat");
  ASSERT_FALSE(saved.empty());
  ASSERT_EQ(saved.back(), '\x1A');
  saved.pop_back();
  std::string joined;
  size_t longest = 0;
  // Puts the lines back together with one space for each line end, which must give the typed text
  // again. The last line has no line end: end becomes the size, and at then passes it and stops
  // the loop.
  for (size_t at = 0; at <= saved.size();) {
    size_t end = saved.find("\r\n", at);
    if (end == std::string::npos) end = saved.size();
    longest = std::max(longest, end - at);
    joined += (at > 0 ? " " : "") + saved.substr(at, end - at);
    at = end + 2;
  }
  EXPECT_EQ(joined, typed);
  EXPECT_LE(longest, 126u);
  EXPECT_GT(longest, 100u);  // far past the margin of 80 columns
}

TEST(AutoEditScreen, HelpWindowCellForCellAndTheScreenComesBack) {
  PtyProgram p(WithInput(ThreeLines));
  ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
  p.Send("Q");
  p.Keys("<Down>");
  // The Down key must have taken effect before the screen is recorded, or the later comparison
  // would be with an older status line.
  ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 4; }));
  ASSERT_TRUE(p.Settle());
  const std::vector<std::string> before = ScreenDump(p);
  // ScreenDump leaves the cursor out, so its place is kept separately.
  const int row = p.CursorRow(), col = p.CursorCol();

  p.Keys("<F1>");
  // Waits for a row near the window's lower end, so that the rows above it have a chance to be
  // drawn before the checks.
  ASSERT_TRUE(
      p.WaitText(21, 13, " or lower case.  Save file, exit to F5 Auto, Select 2, Run Auto."));
  ASSERT_TRUE(p.Settle());
  // The corner and 29 line characters fill columns 12 to 40 and 41, up to the title at column 42.
  EXPECT_EQ(p.Text(3, 12, 41), "\u250C" + Repeat("\u2500", 29));
  const PopupLook look = {12, 3, 78, 23, 0x38, " HELP ", 42, 0x0F, 0x30};
  EXPECT_EQ(PopupFaults(look, TerminalCells(p)), "");
  // The arrows are compared as PC character codes: 0x18 up, 0x19 down, 0x11 left and 0x10 right.
  EXPECT_EQ(p.Cell(4, 14).Byte, 0x18);
  EXPECT_EQ(p.Cell(4, 16).Byte, 0x19);
  EXPECT_EQ(p.Cell(4, 18).Byte, 0x11);
  EXPECT_EQ(p.Text(4, 19, 21), "- -");
  EXPECT_EQ(p.Cell(4, 22).Byte, 0x10);
  EXPECT_EQ(p.Text(4, 23, 75), "  Up, Dn, Lt, Rt      Ctrl-PgDn       Bottom of File ");
  EXPECT_EQ(p.Text(16, 13, 19), " T24HS ");
  EXPECT_EQ(p.Text(22, 13, 77), std::string(65, ' '));
  EXPECT_FALSE(p.CursorVisible());

  p.Keys("<Esc>");  // closes the window and does nothing else
  ASSERT_TRUE(p.WaitFor([&] { return ScreenDump(p) == before; }));
  EXPECT_EQ(p.CursorRow(), row);
  EXPECT_EQ(p.CursorCol(), col);
  EXPECT_TRUE(p.CursorVisible());

  // The text was changed by the Q, so this Esc brings the question; the one before it closed the
  // help and did not reach the editor.
  p.Keys("<Esc>");
  ASSERT_TRUE(p.WaitText(1, 1, Question));
  EXPECT_TRUE(p.CursorVisible());  // the normal cursor after the first help
  p.Send("y");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_TRUE(p.CursorVisible());
}

}  // namespace
