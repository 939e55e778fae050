// resultview in a pseudo-terminal: read-only viewing, the keys that end it
// without writing, its help window and its messages.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/screen/autoedit_pty.h"

namespace {

constexpr const char* Legend = "F1 Help   ESC Quit";
constexpr const char* Closing = "Returning to Main Menu . . .";

// The sample results file the README shows.
std::string SampleResults() {
  // Binary mode keeps the CR LF pairs, so the string can be compared byte for byte with the file
  // the program leaves. If the sample can't be opened the result is an empty string, which the
  // caller's size check catches.
  std::ifstream in(std::string(SOURCE_DIR) + "/examples/Results.sim", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

PtyOptions WithResults(const std::string& text) {
  return ProgramOptions("resultview", {{"Results.sim", text}});
}

// The legend has 18 characters, so starting in column 63 it ends in column 80.
bool Ready(PtyProgram& p) {
  return p.Started() && WaitForLegend(p, 63, Legend);
}

TEST(ResultViewScreen, ShowsTheResultsAndEndsWithItsMessage) {
  const std::string results = SampleResults();
  ASSERT_GT(results.size(), 100u);
  PtyProgram p(WithResults(results));
  ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
  EXPECT_EQ(ColumnsNotIn(p, 1, 63, 80, 0x1E), "");
  EXPECT_EQ(ColumnsNotIn(p, 1, 1, 62, 0x1F), "");
  EXPECT_EQ(ColumnsNotIn(p, 2, 1, 80, 0x2F), "");
  // Row 3 is the first text row. The comparison holds only while the sample's first line is at
  // least 30 plain characters long.
  EXPECT_EQ(p.Text(3, 1, 30), results.substr(0, 30));
  EXPECT_EQ(ColumnsNotIn(p, 3, 1, 80, 0x1B), "");
  EXPECT_TRUE(WriteScreenshot(p, "resultview"));
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  // The screen can still be read after the exit; the 28 characters of the message leave the legend
  // in place.
  EXPECT_EQ(p.Text(1, 1, 28), Closing);
  EXPECT_EQ(p.Text(1, 63, 80), Legend);
  EXPECT_EQ(p.FileContent("Results.sim"), results);
  EXPECT_EQ(p.Files(), std::vector<std::string>{"Results.sim"});
}

TEST(ResultViewScreen, TypingAndSaveKeysChangeNothing) {
  // There is no closing \x1A here, and autoedit's saves end the file with one, so a save in that
  // manner would show even with the text unchanged.
  const std::string text = "Run 1\r\nHands 1000\r\nNet +12.5";
  PtyProgram p(WithResults(text));
  ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
  p.Keys("<Down>");
  ASSERT_TRUE(p.WaitFor([&] { return p.CursorRow() == 4; }));
  ASSERT_TRUE(p.Settle());
  // Taken after the move, because the status bar shows the line number and would differ otherwise.
  const std::vector<std::string> before = ScreenDump(p);
  p.Send("abc");
  p.Keys("<Enter><BS><Del>^Y<Ins><Tab><F2>");
  p.Send("\x0B\x13");  // Ctrl-K Ctrl-S
  // No change is expected, so there is no text to wait for; the output has to come to rest before
  // the comparison means anything.
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(ScreenDump(p), before);
  EXPECT_EQ(p.CursorRow(), 4);
  p.Keys("<C-F2>");  // ends without saving
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(p.Text(1, 1, 28), Closing);
  EXPECT_EQ(p.FileContent("Results.sim"), text);
  EXPECT_EQ(p.Files(), std::vector<std::string>{"Results.sim"});
}

TEST(ResultViewScreen, OtherLeavingKeysWriteNothing) {
  for (const char* keys : {"\x0B\x18", "\x0B\x11"}) {  // Ctrl-K Ctrl-X, Ctrl-K Ctrl-Q
    PtyProgram p(ProgramOptions("resultview", {}));
    // Started without a results file: the view is blank, and leaving must not create one.
    ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
    EXPECT_EQ(p.Text(3), std::string(80, ' '));
    p.Send(keys);
    EXPECT_EQ(p.WaitExit(), 0);
    EXPECT_EQ(p.Text(1, 1, 28), Closing);
    EXPECT_TRUE(p.Files().empty());
  }
  PtyProgram p(ProgramOptions("resultview", {}));
  ASSERT_TRUE(Ready(p));
  p.Keys("<A-F2>");
  EXPECT_EQ(p.WaitExit(), 0);
}

TEST(ResultViewScreen, ReadOnlyResultsShowTheirText) {
  PtyProgram p(ReadOnlyOptions("resultview", {{"Results.sim", "Run 7\r\nNet -3.25"}}));
  ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
  // The blank after the text shows that the line ends there and that its CR LF isn't drawn.
  EXPECT_EQ(p.Text(3, 1, 6), "Run 7 ");
  EXPECT_EQ(p.Text(4, 1, 10), "Net -3.25 ");
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
}

TEST(ResultViewScreen, SmallHelpWindow) {
  PtyProgram p(WithResults("Run 1\r\nHands 1000"));
  ASSERT_TRUE(Ready(p)) << p.Text(1) << p.Stderr();
  const std::vector<std::string> before = ScreenDump(p);
  p.Keys("<F1>");
  ASSERT_TRUE(p.WaitText(11, 46, " ESC             Quit"));
  ASSERT_TRUE(p.Settle());
  // The window's text fills columns 46 to 77, just inside the edges 45 and 78.
  const PopupLook look = {45, 4, 78, 13, 0x38, " HELP ", 59, 0x0F, 0x30};
  EXPECT_EQ(PopupFaults(look, TerminalCells(p)), "");
  EXPECT_EQ(p.Cell(6, 47).Byte, 0x18);
  EXPECT_EQ(p.Text(6, 56, 77), "       Up, Dn, Lt, Rt ");
  EXPECT_EQ(p.Text(10, 46, 77), " Ctrl-PgDn       Bottom of File ");
  p.Keys("<F1>");  // closes it, opens nothing
  ASSERT_TRUE(p.WaitFor([&] { return ScreenDump(p) == before; }));
  // The wait above would also pass in a short gap between closing and reopening; settling and
  // comparing again rules out a second window.
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(ScreenDump(p), before);
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
}

TEST(ResultViewScreen, TooLargeResults) {
  // One byte more than the 65,518 a text may hold, so loading fails and the exit code is 1 instead
  // of 0.
  PtyProgram p(WithResults(std::string(65519, 'r')));
  ASSERT_TRUE(p.WaitText(13, 27, "Use a text editor to view it.")) << p.Text(12);
  EXPECT_EQ(p.Text(12, 27, 62), "Results.sim is too large for Vardex.");
  EXPECT_EQ(ColumnsNotIn(p, 12, 27, 62, 0x1B), "");
  p.Keys("<Enter>");
  EXPECT_EQ(p.WaitExit(), 1);
}

}  // namespace
