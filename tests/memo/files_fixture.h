// The directory and helpers of the file tests: a fresh directory per test,
// its names, loading and saving with a check that no file stays open, and
// running a step as the unprivileged user.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "memo/files.h"
#include "tests/memo/test_support.h"

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file's bytes, or "<none>" when it cannot be read.
inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return "<none>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CoreFiles : public MemoTest {
 protected:
  fs::path Dir;
  static inline uint8_t SaveBlock[65521];

  void SetUp() override {
    MemoTest::SetUp();
    char pattern[] = "/tmp/memo-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    // Open to the unprivileged user the read-only cases run as.
    fs::permissions(Dir, fs::perms::all);
    MemoSetSaveBlock(SaveBlock, sizeof SaveBlock);  // as the programs reserve it
  }
  void TearDown() override {
    fs::remove_all(Dir);
    MemoTest::TearDown();
  }

  std::string P(const char* name) const { return (Dir / name).string(); }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir)) names.insert(entry.path().filename());
    return names;
  }

  uint8_t Load(const std::string& name, std::vector<uint8_t>& buf, int32_t& size) {
    const uint8_t r = MemoLoadFile(buf.data(), static_cast<uint16_t>(buf.size()), name, size);
    EXPECT_EQ(OpenFileCount(), 0u);
    return r;
  }

  uint8_t Save(MemoText& t, const std::string& name, bool backup) {
    const uint8_t r = MemoSaveFile(t.State, name, backup);
    EXPECT_EQ(OpenFileCount(), 0u);
    return r;
  }
};

// Runs f as the unprivileged user when the tests run as root, so that file
// permissions are really enforced; gives f's result.
inline int RunUnprivileged(const std::function<int()>& f) {
  if (geteuid() != 0) return f();
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    _exit(f());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
