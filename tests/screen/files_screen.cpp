// Files that are not what they seem, in the real programs: a FIFO of the
// file's name is never opened (nothing hangs), and a save over the
// file-size limit fails with its message while editing goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/screen/autoedit_pty.h"

namespace {

const std::string Old = "T24HS\r\n935HS\r\n846HS\x1A";

TEST(FilesScreen, AFifoOfTheFilesNameGivesTheEmptyText) {
  struct Case {
    const char* Program;
    const char* File;
    int LegendCol;
    const char* Legend;
    const char* Closing;
    int Exit;  // autoedit leaves with 1 after its refused save
  };
  const Case cases[] = {
      {"autoedit", "Input.dat", 53, "F1 Help   F2 Save   ESC Quit",
       "Returning to Auto Simulation . . .", 1},
      {"resultview", "Results.sim", 63, "F1 Help   ESC Quit", "Returning to Main Menu . . .", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Program);
    PtyProgram p(UnprivilegedOptions(c.Program, {}, std::string("mkfifo ") + c.File));
    ASSERT_TRUE(p.Started() && WaitForLegend(p, c.LegendCol, c.Legend)) << p.Stderr();
    EXPECT_EQ(p.Text(2, 1, 8), " Line: 1");
    EXPECT_EQ(p.Text(3, 1, 10), std::string(10, ' '));
    p.Keys("<F2>");  // autoedit: refused, a FIFO is never written
    if (std::string(c.Program) == "autoedit") {
      ASSERT_TRUE(p.WaitText(1, 1, "Error creating Input.dat    ")) << p.Text(1);
      p.Send("x");
    }
    p.Keys("<Esc>");
    ASSERT_TRUE(p.WaitText(1, 1, c.Closing)) << p.Text(1);
    EXPECT_EQ(p.WaitExit(), c.Exit);
    struct stat st = {};
    ASSERT_EQ(lstat((p.Directory() + "/" + c.File).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
}

// The limit is inherited from the shell that starts the program.
TEST(FilesScreen, ASaveOverTheFileSizeLimitFailsAndEditingGoesOn) {
  PtyProgram p(UnprivilegedOptions("autoedit", {{"Input.dat", Old}},
                                   "{ chown 65534:65534 Input.dat 2>/dev/null || true; } && "
                                   "ulimit -f 0"));
  ASSERT_TRUE(p.Started() && WaitForLegend(p, 53, "F1 Help   F2 Save   ESC Quit")) << p.Stderr();
  p.Send("Q");
  ASSERT_TRUE(p.WaitText(3, 1, "QT24HS"));
  p.Keys("<F2>");
  ASSERT_TRUE(p.WaitText(1, 1, "Error writing to Input.dat    ")) << p.Text(1);
  p.Send("x");
  p.Send("Z");
  ASSERT_TRUE(p.WaitText(3, 1, "QZT24HS"));
  p.Keys("<Esc>");
  ASSERT_TRUE(p.WaitText(1, 1, "File modified. Quit anyway?"));
  p.Send("y");
  EXPECT_EQ(p.WaitExit(), 1);  // left after a failed save
  EXPECT_EQ(p.FileContent("Input.dat"), Old);
  EXPECT_EQ(p.Files(), std::vector<std::string>{"Input.dat"});
}

}  // namespace
