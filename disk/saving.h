// The parts of a save: descriptors and places closed on every way out,
// temporaries that have no name until they are whole, and the backup.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "disk/fileio.h"
#include "disk/filename.h"

// A name's place, closed on every way out.
struct Place : NamePlace {
  Place() { Dir = -1; }
  ~Place() {
    if (Dir >= 0) FileClose(Dir);
  }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
};

// A descriptor closed on every way out unless taken.
struct Fd {
  int N = -1;
  ~Fd() {
    if (N >= 0) FileClose(N);
  }
  bool Close() {
    const int n = N;
    N = -1;
    return FileClose(n);
  }
};

inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the entry of place still holds the file st describes.
bool StillThere(const NamePlace& place, const struct stat& st);

// Whether creating failed because the directory takes no new files: the one
// failure that lets a save go on without a temporary or a backup.
inline bool Refused(int err) {
  return err == EACCES || err == EPERM;
}

// A new temporary for "<base>" in dir, mode 0600 and locked so that no
// other save takes it for a leftover. Unnamed where the file system allows
// (name left empty), else "<base>.~XXXXXX" at once. -1 and errno on failure.
int CreateTemporary(int dir, const char* base, char* name, size_t nameSize);
// Gives a whole unnamed temporary its name "<base>.~XXXXXX"; false and
// errno on failure. A temporary that has a name keeps it.
bool NameTemporary(int dir, const char* base, int fd, char* name, size_t nameSize);
// A second name "<base>.~XXXXXX" for the file of target's entry, checked to
// be the file old describes; false on failure.
bool LinkTemporary(const NamePlace& target, int dir, const char* base, const struct stat& old,
                   char* name, size_t nameSize);
// Removes what an earlier save that died left beside the file: temporaries
// of its name that are ours, not locked by a running save and not new.
void RemoveLeftovers(const NamePlace& place);
// Removes the second names of the file that a save which died left beside
// its backup: they hold nothing the file does not.
void RemoveSecondNames(const char* backupName, const struct stat& file);

// A second name for the old file, or a complete copy of it, under a
// temporary name beside the backup, ready to take the backup's name.
struct Backup {
  Place Bak;
  char Tmp[NAME_MAX + 1] = "";
  bool Ready = false;
};

enum class BackupBy : uint8_t { Copy, Link };

// Readies the backup of the old file at target: a second name when the file
// is about to be replaced (BackupBy::Link), else a copy. SaveOk, with Ready false
// when none can be made where that is allowed; else the step that failed.
uint8_t PrepareBackup(const char* backupName, const NamePlace& target, const struct stat& old,
                      BackupBy by, Backup& b);
// The ready backup takes the backup's name, replacing the old one whole.
bool CommitBackup(Backup& b);
void DropBackup(Backup& b);
// After a failed write over the file: its old bytes again, from the backup
// just made of them. False when that failed too.
bool RestoreFromBackup(int fd, const Backup& b);

// Keeps the old file's bytes, read from target, in the block the program
// reserved; false (nothing written) when they do not fit or cannot be read.
bool KeepOldBytes(const NamePlace& target, const struct stat& old);
// Puts the kept bytes back over fd; false when that failed.
bool RestoreOldBytes(int fd);
