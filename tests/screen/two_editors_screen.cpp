// Two autoedit processes on the same Input.dat, saving at the same moment:
// the second waits for the first, then asks, and no text is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "tests/screen/autoedit_pty.h"

namespace {

const std::string Old = "T24HS\r\n935HS\r\n846HS\x1A";
constexpr const char* Legend = "F1 Help   F2 Save   ESC Quit";
constexpr const char* Saving = "Saving file...";
constexpr const char* Saved = "File saved - Hit any key";
constexpr const char* Changed = "Input.dat changed on disk. Overwrite it?";

TEST(TwoEditorsScreen, SavingAtOnceTheSecondWaitsAndAsks) {
  // Both as the same user, the file theirs, the second started in the
  // first one's directory.
  PtyProgram a(
      UnprivilegedOptions("autoedit", {{"Input.dat", Old}}, "chown 65534:65534 Input.dat"));
  ASSERT_TRUE(a.Started() && WaitForLegend(a, 53, Legend)) << a.Text(1) << a.Stderr();
  PtyProgram b(UnprivilegedOptions("autoedit", {}, "cd '" + a.Directory() + "'"));
  ASSERT_TRUE(b.Started() && WaitForLegend(b, 53, Legend)) << b.Text(1) << b.Stderr();
  a.Send("A");
  b.Send("B");
  ASSERT_TRUE(a.WaitText(3, 1, "AT24HS"));
  ASSERT_TRUE(b.WaitText(3, 1, "BT24HS"));

  // Held here as a save holds it, so that both saves meet at the lock.
  const std::string file = a.Directory() + "/Input.dat";
  const int held = open(file.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  a.Keys("<F2>");
  b.Keys("<F2>");
  ASSERT_TRUE(a.WaitText(1, 1, Saving)) << a.Text(1);
  ASSERT_TRUE(b.WaitText(1, 1, Saving)) << b.Text(1);
  EXPECT_EQ(a.FileContent("Input.dat"), Old);  // neither went past the lock
  flock(held, LOCK_UN);
  close(held);

  // One saves; the other then finds the file changed and asks. Each
  // terminal is read only while it is waited on: the two in turn.
  PtyProgram* first = nullptr;
  const auto saved = [&] {
    first = a.Text(1, 1, 24) == Saved ? &a : b.Text(1, 1, 24) == Saved ? &b : nullptr;
    return first != nullptr;
  };
  for (int turn = 0; turn < 100 && !saved(); ++turn) {
    a.WaitFor(saved, 50);
    b.WaitFor(saved, 50);
  }
  ASSERT_NE(first, nullptr) << a.Text(1) << "\n" << b.Text(1);
  PtyProgram& second = first == &a ? b : a;
  ASSERT_TRUE(second.WaitText(1, 1, Changed)) << second.Text(1);
  const std::string firstText =
      first == &a ? "AT24HS\r\n935HS\r\n846HS\x1A" : "BT24HS\r\n935HS\r\n846HS\x1A";
  const std::string secondText =
      first == &a ? "BT24HS\r\n935HS\r\n846HS\x1A" : "AT24HS\r\n935HS\r\n846HS\x1A";
  EXPECT_EQ(a.FileContent("Input.dat"), firstText);
  EXPECT_EQ(a.FileContent("Input.BAK"), Old);

  // A yes writes over it; the first text is then the backup: both kept.
  second.Send("y");
  ASSERT_TRUE(second.WaitText(1, 1, Saved)) << second.Text(1);
  EXPECT_EQ(a.FileContent("Input.dat"), secondText);
  EXPECT_EQ(a.FileContent("Input.BAK"), firstText);
  for (PtyProgram* p : {&a, &b}) {
    p->Send("x");
    p->Keys("<Esc>");  // both saved: no question
    EXPECT_EQ(p->WaitExit(), 0);
  }
}

}  // namespace
