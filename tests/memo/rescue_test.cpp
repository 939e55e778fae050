// The emergency copy of the text: whether there is anything unsaved, and
// its bytes with the current line's pending edit, read while MemoEdit runs.
#include "memo/rescue.h"

#include <sys/mman.h>
#include <unistd.h>

#include "tests/memo/edit_fixture.h"

namespace {

// What MemoWriteText gives, read back from a file in memory; "FAILED" when
// it reported a failure.
std::string WrittenText(const MemoState& s) {
  const int fd = memfd_create("rescue", 0);
  EXPECT_GE(fd, 0);
  std::string out = "FAILED";
  if (MemoWriteText(s, fd)) {
    const off_t size = lseek(fd, 0, SEEK_CUR);
    out.assign(static_cast<size_t>(size), '\0');
    EXPECT_EQ(pread(fd, out.data(), out.size(), 0), size);
  }
  close(fd);
  return out;
}

using RescueTest = EditTest;

TEST_F(RescueTest, WhileEditingThePendingLineCounts) {
  struct {
    const char* Name;
    const char* Text;  // '|' marks the cursor
    const char* Keys;  // typed before the copy is taken
    const char* Expected;
    bool Modified;
  } cases[] = {
      {"nothing typed", "ab\n|cd", "", "ab\ncd", false},
      {"typed on the last line", "ab\ncd|", "x", "ab\ncdx", true},
      {"typed on a middle line", "ab|\ncd\nef", "Z", "abZ\ncd\nef", true},
      {"typed and deleted", "ab|\ncd", "x<BS>", "ab\ncd", false},
      {"a stored change and a pending one", "|ab\ncd", "1<Down><Home>2", "1ab\n2cd", true},
      {"a line emptied", "ab\n|cd\nef", "^Y", "ab\nef", true},
      {"pending trailing blanks are dropped as storing does", "ab\ncd|", "  x<BS>", "ab\ncd",
       false},
      {"stored trailing blanks go as storing drops them", "|ab   \ncd", "", "ab\ncd", true},
      {"a CR typed literally", "ab|cd", "^P<Enter>", "ab\rcd", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Open(c.Text);
    std::string copy;
    bool modified = false;
    EditAndLook(c.Keys, [&](size_t left) {
      if (left != 1) return;  // the closing Esc is next: every key has acted
      ASSERT_NE(MemoActiveSession(), nullptr);
      const std::vector<uint8_t> before = Buf;
      const MemoState state = St;
      copy = WrittenText(St);
      modified = MemoTextModified(St);
      EXPECT_EQ(Buf, before) << "the copy changed the buffer";
      EXPECT_EQ(St.EofPos, state.EofPos);
      EXPECT_EQ(St.CurPos, state.CurPos);
    });
    EXPECT_EQ(copy, Crlf(c.Expected) + "\x1A");
    EXPECT_EQ(modified, c.Modified);
    // The save the editor makes after Esc writes the same bytes.
    EXPECT_EQ(Raw() + "\x1A", copy);
  }
}

// With no room to break it, a line of 300 characters is held in part: the
// blank ending its first 255 is not trailing, and the copy keeps it as the
// save does.
TEST_F(RescueTest, ALineHeldInPartKeepsItsLastBlank) {
  const std::string text = Repeat('a', 254) + " " + Repeat('b', 45);
  EditOptions o;
  o.BufSize = static_cast<uint16_t>(text.size() + 3);  // not a byte to grow by
  Open(text, o);
  std::string copy;
  bool modified = true;
  EditAndLook("", [&](size_t) {
    copy = WrittenText(St);
    modified = MemoTextModified(St);
  });
  EXPECT_EQ(copy, text + "\x1A");
  EXPECT_FALSE(modified);
  EXPECT_EQ(Raw() + "\x1A", copy);
}

TEST_F(RescueTest, BetweenCallsTheBufferIsTheText) {
  Open("ab\n|cd");
  Edit("x");
  EXPECT_EQ(MemoActiveSession(), nullptr);
  EXPECT_TRUE(MemoTextModified(St));
  EXPECT_EQ(WrittenText(St), Crlf("ab\nxcd") + "\x1A");
  St.Modified = false;  // as a successful save leaves it
  EXPECT_FALSE(MemoTextModified(St));
}

TEST_F(RescueTest, AFailedWriteIsReported) {
  Open("ab\ncd|");
  bool looked = false;
  EditAndLook("x", [&](size_t left) {
    if (left != 1) return;
    looked = true;
    for (unsigned nth : {1u, 2u, 3u}) {
      FailFileStep(FileStep::Write, nth, ENOSPC);
      EXPECT_EQ(WrittenText(St), "FAILED") << "write " << nth;
      ResetFileFaults();
    }
  });
  EXPECT_TRUE(looked);
}

}  // namespace
