// Names for loading and saving: copying them, splitting off their directory,
// and finding what they lead to with the kernel's own resolution.
#pragma once

#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <string_view>

constexpr size_t PathSize = PATH_MAX;

// Copies a name into a C string; false when it is empty, does not fit or
// holds a NUL.
bool CopyName(std::string_view name, char* out, size_t outSize);

// Where a name's directory entry lives: its directory, opened, and the last
// part of the name.
struct NamePlace {
  int Dir;  // open directory, or -1
  char Base[NAME_MAX + 1];
};
// Opens the directory part of path ("." when there is none); false and
// errno on failure. The caller closes Dir.
bool OpenPlace(const char* path, NamePlace& place);

enum class Found : uint8_t {
  Nothing,   // no such name (its directory exists or not)
  Dangling,  // a symbolic link to nothing
  File,      // a regular file
  Other,     // a directory, device, FIFO or socket
  Refused,   // a link in a shared sticky directory that is not followed
  Failed     // the look-up failed; Err says why
};
struct Located {
  Found Kind;
  bool Link;  // the name itself is a symbolic link
  int Err;
  struct stat St;  // of what it leads to, for File and Other
};
// What path leads to. A link in a sticky world-writable directory is
// followed only when it belongs to us or to the directory's owner.
Located Locate(const char* path);

// Whether the name now leads elsewhere than MemoFileOnDisk says it did.
bool MovedOnDisk(const char* path, const Located& now);
// Records what the name leads to now, as found whole and readable.
void RememberOnDisk(const char* path, const Located& now);
// Records the file st describes as the one the name leads to.
void RememberFileOnDisk(const char* path, const struct stat& st);

// Whether what the name leads to now differs from the record of it.
bool DiffersFromRecord(const Located& now);
