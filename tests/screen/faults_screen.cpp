// Saves that the real file system refuses, in autoedit in a pseudo-terminal:
// the message on the screen, the previous file (or directory) whole, the
// text still in the editor, and a later save, once the cause is mended,
// writing it.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/screen/autoedit_pty.h"

namespace {

namespace fs = std::filesystem;

const std::string Old = "T24HS\r\n935HS\r\n846HS\x1A";
constexpr const char* Legend = "F1 Help   F2 Save   ESC Quit";
constexpr const char* Saved = "File saved - Hit any key";
constexpr const char* Changed = "Input.dat changed on disk. Overwrite it?";

// The file as it stands: its bytes, "<directory>" or "<none>".
std::string Describe(const fs::path& p) {
  if (fs::is_directory(p)) return fs::is_empty(p) ? "<directory>" : "<directory with files>";
  if (!fs::exists(p)) return "<none>";
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Nothing(const fs::path&) {}

// The edited text as saved.
const std::string Edited = "QT24HS\r\n935HS\r\n846HS\x1A";

void RemoveInputDat(const fs::path& dir) {
  fs::remove(dir / "Input.dat");
}
void DirectoryForFile(const fs::path& dir) {
  fs::remove(dir / "Input.dat");
  fs::create_directory(dir / "Input.dat");
}
void RemoveFiller(const fs::path& dir) {
  fs::remove(dir / "filler");
}

struct FsCase {
  const char* Name;
  bool WithFile;                       // Input.dat holds Old at the start
  const char* Setup;                   // shell command before the program starts
  void (*Break)(const fs::path& dir);  // while editing, before the save
  bool BreakAsks;                      // the save then asks first, and Y is typed
  const char* Message;
  std::string Before;              // Input.dat while the message shows
  std::vector<std::string> Names;  // the directory then, sorted
  void (*Mend)(const fs::path& dir);
  bool MendAsks;              // the save after it asks first, and Y is typed
  const char* Shown;          // the start of row 3 after the failed save
  std::string After, Backup;  // Input.dat and Input.BAK at the end
};

const FsCase FsCases[] = {
    {"directory named Input.dat",
     false,
     "mkdir Input.dat",
     Nothing,
     false,
     "Error creating Input.dat    ",
     "<directory>",
     {"Input.dat"},
     RemoveInputDat,
     true,  // the directory went
     "Q ",
     "Q\x1A",
     "<none>"},
    {"file replaced by a directory",
     true,
     "true",
     DirectoryForFile,
     true,
     "Error creating Input.dat    ",
     "<directory>",
     {"Input.dat"},
     RemoveInputDat,
     true,
     "QT24HS ",
     Edited,
     "<none>"},
};

// Saves, answering Y when the save asks first about the file on disk.
void Save(PtyProgram& p, bool asks) {
  p.Keys("<F2>");
  if (!asks) return;
  ASSERT_TRUE(p.WaitText(1, 1, Changed)) << p.Text(1);
  p.Send("y");
}

// Types Q, breaks, saves and checks the refusal; mends, saves and leaves.
void SaveRefusedThenMended(PtyProgram& p, const fs::path& dir, const FsCase& c) {
  ASSERT_TRUE(p.Started() && WaitForLegend(p, 53, Legend)) << p.Text(1) << p.Stderr();
  p.Send("Q");
  ASSERT_TRUE(p.WaitText(3, 1, "Q"));
  c.Break(dir);
  Save(p, c.BreakAsks);
  ASSERT_TRUE(p.WaitText(1, 1, c.Message)) << p.Text(1);
  EXPECT_EQ(ColumnsNotIn(p, 1, 1, 28, 0x1F), "");
  EXPECT_EQ(Describe(dir / "Input.dat"), c.Before);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, c.Names);  // no temporary left

  p.Send("x");
  ASSERT_TRUE(
      p.WaitFor([&] { return p.Text(1, 1, 28) == std::string(28, ' ') && p.CursorRow() == 3; }));
  EXPECT_EQ(p.Text(1, 53, 80), Legend);
  EXPECT_EQ(p.Text(3, 1, static_cast<int>(std::string(c.Shown).size())), c.Shown);
  EXPECT_EQ(p.CursorRow(), 3);
  EXPECT_EQ(p.CursorCol(), 2);

  c.Mend(dir);
  Save(p, c.MendAsks);
  ASSERT_TRUE(p.WaitText(1, 1, Saved)) << p.Text(1);
  p.Send("x");
  p.Keys("<Esc>");  // saved at last: no question
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(Describe(dir / "Input.dat"), c.After);
  EXPECT_EQ(Describe(dir / "Input.BAK"), c.Backup);
}

TEST(FaultsScreen, RefusedSavesLoseNothing) {
  for (const FsCase& c : FsCases) {
    SCOPED_TRACE(c.Name);
    std::vector<FixtureFile> files;
    if (c.WithFile) files.push_back({"Input.dat", Old});
    PtyProgram p(UnprivilegedOptions("autoedit", files, c.Setup));
    SaveRefusedThenMended(p, p.Directory(), c);
  }
}

// Where no temporary can be made beside it, a writable Input.dat is saved
// over itself; the backup cannot be made there either, and that is silent.
TEST(FaultsScreen, ReadOnlyDirectorySavesInPlace) {
  PtyProgram p(UnprivilegedOptions("autoedit", {{"Input.dat", Old}},
                                   "chmod a+rw Input.dat && chmod 0555 ."));
  ASSERT_TRUE(p.Started() && WaitForLegend(p, 53, Legend)) << p.Text(1) << p.Stderr();
  p.Send("Q");
  ASSERT_TRUE(p.WaitText(3, 1, "Q"));
  p.Keys("<F2>");
  ASSERT_TRUE(p.WaitText(1, 1, Saved)) << p.Text(1);
  p.Send("x");
  p.Keys("<Esc>");
  EXPECT_EQ(p.WaitExit(), 0);
  fs::permissions(p.Directory(), fs::perms::all);
  EXPECT_EQ(Describe(fs::path(p.Directory()) / "Input.dat"), Edited);
  EXPECT_EQ(Describe(fs::path(p.Directory()) / "Input.BAK"), "<none>");
}

// A file system with no room left, made in a mount namespace of this test
// process so that nothing of it is seen outside; needs root.
TEST(FaultsScreen, FullDiskLosesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    GTEST_SKIP() << "no mount namespace here";
  // The program runs in disk/, a file system of four pages: Input.dat, the
  // user's own so that it is replaced by a new file, takes one and a filler
  // the rest.
  const FsCase full = {
      "full disk",
      true,
      "mkdir disk && mount -t tmpfs -o size=16k,mode=0777 tmpfs disk && cp Input.dat disk/ && "
      "{ chown 65534:65534 disk/Input.dat 2>/dev/null || true; } && { head -c 1048576 /dev/zero "
      ">disk/filler 2>/dev/null; "
      "true; } && cd disk",
      Nothing,
      false,
      "Error writing to Input.dat    ",
      Old,
      {"Input.dat", "filler"},
      RemoveFiller,
      false,
      "QT24HS ",
      Edited,
      Old};
  PtyProgram p(UnprivilegedOptions("autoedit", {{"Input.dat", Old}}, full.Setup));
  // Unmounted before the harness removes the directory.
  struct Unmount {
    fs::path Dir;
    ~Unmount() { umount2(Dir.c_str(), MNT_DETACH); }
  } unmount{fs::path(p.Directory()) / "disk"};
  SaveRefusedThenMended(p, unmount.Dir, full);
}

}  // namespace
