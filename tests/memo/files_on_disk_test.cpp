// Files as other tools leave them: LF line ends made CR LF at load, text
// after the end mark reported, the size limit after conversion, and a file
// changed on disk between the load and a save told apart from our own.
#include <fcntl.h>
#include <sys/stat.h>

#include "tests/memo/files_fixture.h"

namespace {

// The text a buffer holds up to its first 26, and its line count.
struct Loaded {
  std::string Text;
  int16_t Lines;
};
Loaded LoadedText(std::vector<uint8_t>& buf) {
  MemoState s{};
  MemoSetup(s, 1, 3, 80, 25, 7, 7, true, true, true, 8, 0, 78, 0, static_cast<uint16_t>(buf.size()),
            buf.data());
  return {std::string(buf.begin(), buf.begin() + s.EofPos - 1), s.LineCount};
}

TEST_F(CoreFiles, LineEndsAndTheEndMarkAtLoad) {
  struct Case {
    const char* Name;
    std::string File;
    std::string Text;  // as loaded
    int16_t Lines;
    bool Tail;  // bytes after the first 26
  };
  const Case cases[] = {
      {"LF only", "ab\ncd\n", "ab\r\ncd\r\n", 3, false},
      {"LF only, no last one", "ab\n\ncd", "ab\r\n\r\ncd", 3, false},
      {"a lone LF first", "\nab", "\r\nab", 2, false},
      {"a lone CR stays", "ab\rcd\nef", "ab\rcd\r\nef", 2, false},
      {"mixed: byte for byte", "ab\r\ncd\nef", "ab\r\ncd\nef", 2, false},
      {"CR LF only", "ab\r\ncd\r\n", "ab\r\ncd\r\n", 3, false},
      {"no line end", "abc", "abc", 1, false},
      {"LF only, then a 26", "ab\ncd\x1A", "ab\r\ncd", 2, false},
      {"CR LF only after the 26", "ab\ncd\x1A\r\nef\n", "ab\r\ncd", 2, true},
      {"LF only after the 26", "ab\r\ncd\x1A\nef", "ab\r\ncd", 2, true},
      {"one byte after the 26", "ab\x1Ax", "ab", 1, true},
      {"a second 26", "ab\x1A\x1A", "ab", 1, true},
      {"the 26 first", "\x1A\nab", "", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(P("Input.dat"), c.File);
    std::vector<uint8_t> buf(64, 'x');
    int32_t size = 0;
    EXPECT_EQ(Load(P("Input.dat"), buf, size), LoadOk);
    EXPECT_EQ(size, static_cast<int32_t>(c.File.size()));  // the size on disk
    const Loaded got = LoadedText(buf);
    EXPECT_EQ(got.Text, c.Text);
    EXPECT_EQ(got.Lines, c.Lines);
    EXPECT_EQ(MemoFileOnDisk.TailHidden, c.Tail);
    EXPECT_EQ(ReadFile(P("Input.dat")), c.File);  // nothing on disk changes
  }
}

// The limit (the buffer's size less 3) holds for the text as loaded; what
// lies past it is never written, and a cut text is cut there.
TEST_F(CoreFiles, LimitAppliesAfterConversion) {
  constexpr uint16_t BufSize = 16;  // a limit of 13 bytes
  struct Case {
    const char* Name;
    std::string File;
    bool Partial;
    uint8_t Result;
    std::string Text;
  };
  const Case cases[] = {
      {"fits exactly", "abcde\nfghi\n", false, LoadOk, "abcde\r\nfghi\r\n"},
      {"one over", "abcde\nfghij\n", false, LoadTooLarge, ""},
      {"one over, cut", "abcde\nfghij\n", true, LoadCutToFit, "abcde\r\nfghij\r"},
      {"half LFs, cut", "\n\n\n\n\n\n\n\n\n\n\n\n\n", true, LoadCutToFit,
       "\r\n\r\n\r\n\r\n\r\n\r\n\r"},
      {"LFs behind the 26 not counted", "abc\nde\nfg\x1A\n\n\n", false, LoadOk, "abc\r\nde\r\nfg"},
      {"too large on disk, cut", "abcdefghijkl\nmn", true, LoadCutToFit, "abcdefghijkl\r"},
      // A 26 counts with the text: a full text as saved loads again.
      {"full text and its 26", "abcdefghijklm\x1A", false, LoadOk, "abcdefghijklm"},
      {"full text, 26, more", "abcdefghijklm\x1A\r\nnop", false, LoadOk, "abcdefghijklm"},
      {"a 26 early in a long file", "ab\x1A" + std::string(40, 'q'), false, LoadOk, "ab"},
      {"a 26 one byte too late", "abcdefghijklmn\x1A", false, LoadTooLarge, ""},
      {"a 26 too late, cut", "abcdefghijklmn\x1A", true, LoadCutToFit, "abcdefghijklm"},
      {"a 26 at the limit, lone LFs", "abcdefghijkl\n\x1A", false, LoadTooLarge, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MemoLoadPartial = c.Partial;
    WriteFile(P("Input.dat"), c.File);
    std::vector<uint8_t> buf(BufSize, 'x');
    int32_t size = 0;
    EXPECT_EQ(Load(P("Input.dat"), buf, size), c.Result);
    EXPECT_EQ(LoadedText(buf).Text, c.Text);
    EXPECT_EQ(buf[14], 'x');
    EXPECT_EQ(buf[15], 'x');
  }
}

// Every text the editor may hold saves to a file that loads again: the
// fullest, whose 26 stands at the buffer's last position but one, too.
TEST_F(CoreFiles, AFullTextSavedLoadsAgain) {
  constexpr uint16_t BufSize = 65521;
  std::string text;
  while (text.size() + 62 <= BufSize - 3) text += std::string(60, 'f') + "\r\n";
  text += std::string(BufSize - 3 - text.size(), 'g');
  MemoText t(text, BufSize);
  ASSERT_EQ(t.State.EofPos, BufSize - 2);
  ASSERT_EQ(Save(t, P("Input.dat"), false), SaveOk);
  ASSERT_EQ(ReadFile(P("Input.dat")).size(), BufSize - 2u);
  std::vector<uint8_t> buf(BufSize, 'x');
  int32_t size = 0;
  EXPECT_EQ(Load(P("Input.dat"), buf, size), LoadOk);
  EXPECT_EQ(size, BufSize - 2);
  EXPECT_EQ(LoadedText(buf).Text, text);
  EXPECT_FALSE(MemoFileOnDisk.TailHidden);
  EXPECT_EQ(buf[BufSize - 2], 'x');  // nothing written past the 26
}

// The largest LF-only text: one more LF does not fit once it is a CR LF.
TEST_F(CoreFiles, LimitAfterConversionAtFullSize) {
  constexpr int Lines = 1056;
  std::string fits;
  for (int i = 0; i < Lines; ++i) fits += std::string(60, 'a') + "\n";
  fits += std::string(46, 'z');  // 1056 * 62 + 46 = 65518 bytes once each LF has its CR
  MemoLoadPartial = false;
  std::vector<uint8_t> buf(65521);
  for (const bool over : {false, true}) {
    SCOPED_TRACE(over ? "one LF more" : "fits");
    WriteFile(P("Input.dat"), over ? fits + "\n" : fits);
    int32_t size = 0;
    EXPECT_EQ(Load(P("Input.dat"), buf, size), over ? LoadTooLarge : LoadOk);
    const Loaded got = LoadedText(buf);
    EXPECT_EQ(got.Text.size(), over ? 0u : 65518u);
    EXPECT_EQ(got.Lines, over ? 1 : Lines + 1);
    if (!over) {
      EXPECT_TRUE(got.Text.ends_with(std::string(60, 'a') + "\r\n" + std::string(46, 'z')));
    }
  }
}

// What can happen to the file between the load and a save, each found, and
// each let through once accepted.
TEST_F(CoreFiles, ChangesOnDiskAreFoundAndMayBeAccepted) {
  const std::string name = P("Input.dat");
  const auto rewrite = [&] { WriteFile(name, "other text"); };
  const auto touch = [&] {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 678}};
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  };
  const auto replace = [&] {  // a new inode, with the same bytes and times
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    WriteFile(P("new"), ReadFile(name));
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, P("new").c_str(), times, 0), 0);
    fs::rename(P("new"), name);
  };
  const auto remove = [&] { fs::remove(name); };
  const auto sneak = [&] {  // the same size, and the modification time put back
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    WriteFile(name, std::string(static_cast<size_t>(st.st_size), 'z'));
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  };
  struct Case {
    const char* Name;
    bool Exists;  // at the load
    std::function<void()> Change;
    bool Saves;  // a save goes through without accepting
  };
  const Case cases[] = {
      {"rewritten", true, rewrite, true}, {"touched", true, touch, true},
      {"replaced", true, replace, false}, {"removed", true, remove, true},
      {"created", false, rewrite, false}, {"rewritten, its time put back", true, sneak, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(name);
    fs::remove(P("Input.BAK"));
    if (c.Exists) WriteFile(name, "old text");
    std::vector<uint8_t> buf(64);
    int32_t size = 0;
    Load(name, buf, size);
    EXPECT_FALSE(MemoDiskFileChanged(name));
    c.Change();
    EXPECT_TRUE(MemoDiskFileChanged(name));
    EXPECT_FALSE(MemoDiskFileChanged(P("Other.dat")));  // nothing known of it
    MemoText t("new");
    if (!c.Saves) {
      EXPECT_EQ(Save(t, name, true), SaveCreateError);
      EXPECT_TRUE(MemoDiskFileChanged(name));
    }
    MemoAcceptDiskFile(name);
    EXPECT_FALSE(MemoDiskFileChanged(name));
    EXPECT_EQ(Save(t, name, true), SaveOk);
    EXPECT_FALSE(MemoDiskFileChanged(name));  // our own save
    EXPECT_EQ(ReadFile(name), "new\x1A");
  }
}

// After a write over the file that failed part-way the file is still the
// one last written by us, not a change made by someone else.
TEST_F(CoreFiles, AFailedWriteInPlaceIsNoChangeOnDisk) {
  const std::string name = P("Input.dat");
  WriteFile(name, "old text");
  fs::create_hard_link(name, P("other.dat"));  // written over, not replaced
  std::vector<uint8_t> buf(64);
  int32_t size = 0;
  Load(name, buf, size);
  MemoText t("a longer new text");
  FailFileStep(FileStep::Write, 2, EIO);  // the first write is the backup's copy
  EXPECT_EQ(Save(t, name, true), SaveWriteError);
  ResetFileFaults();
  EXPECT_EQ(ReadFile(name), "old text");
  EXPECT_FALSE(MemoDiskFileChanged(name));
}

}  // namespace
