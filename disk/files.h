// The disk layer's face: a file read whole into a caller's block, bytes
// saved in a file's place with a backup, and what a name led to. It knows
// nothing of the editor; the engine's MemoLoadFile and MemoSaveFile stand
// over it.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr uint8_t LoadOk = 0, LoadNoFile = 1, LoadPathNotFound = 2, LoadReadError = 3,
                  LoadTooLarge = 4, LoadCutToFit = 5, SaveOk = 0, SaveCreateError = 6,
                  SaveWriteError = 7, CloseError = 8, SaveDeclined = 9, BackupCreateError = 10,
                  BackupWriteError = 11;

// What ReadDiskFile does with a file larger than its limit.
enum class IfLarger : uint8_t { Refuse, ReadStart };

// What ReadDiskFile read.
struct DiskRead {
  uint32_t Count;    // bytes read, or asked for when the read fell short
  bool Cut;          // the file is longer than the limit and only its start was read
  int32_t FileSize;  // the file's size on disk, held to 32 bits
};

// Reads the regular file the name leads to, at most limit bytes of it (its
// start with IfLarger::ReadStart, else a larger file is LoadTooLarge), into block, and remembers
// what the name led to (MemoFileOnDisk). Only a missing file, a directory,
// device, FIFO or socket of that name and a refused permission are
// LoadNoFile; a read that fell short is LoadReadError with Count the bytes
// asked for; a close that failed after a whole read is CloseError. Nothing
// blocks and no file stays open.
uint8_t ReadDiskFile(std::string_view fileName, uint8_t* block, int32_t limit, IfLarger larger,
                     DiskRead& got);

// Writes the n bytes to the regular file the name leads to, and only when
// that is still the file loaded or last saved. The name holds the whole old
// or the whole new bytes at every instant: they go to a temporary beside the
// file, unnamed until whole, which replaces it in one rename, or, where that
// cannot keep the file's owner or its other links or the directory takes no
// new files, over the file itself after the backup. The backup (BackupName
// of the name as given) is replaced only by a whole copy of the old file.
// Failing to make it fails the save (BackupCreateError, BackupWriteError)
// unless its directory refuses new files. A save over the file itself
// without a backup keeps the old bytes in the block MemoSetSaveBlock gave
// and puts them back if it fails. Another save of the same file waits for
// this one: the check that the file is unchanged, the backup and the
// replacement happen under a lock on it. When the check finds it changed
// (or never loaded), MemoConfirmOverwrite is asked, and a no gives
// SaveDeclined; without that hook a file replaced or appeared, or one not
// loaded, is refused (SaveCreateError).
uint8_t SaveDiskFile(std::string_view fileName, const uint8_t* bytes, uint16_t n, bool makeBackup);

// The name with its extension replaced by BAK, or ".BAK" appended.
// Both / and \ separate directories.
void BackupName(std::string_view fileName, char* out, size_t outSize);

// What a name led to when it was last loaded or saved: a save refuses a name
// that now leads to another file, or to one where there was none.
struct MemoDiskFile {
  char Name[PATH_MAX];  // the name as given; empty when nothing is known
  bool Exists;          // it led to a file, directory or other node
  uint64_t Device, Inode;
  int64_t Size;
  int64_t ModifiedSec, ModifiedNsec;
  int64_t ChangedSec, ChangedNsec;  // the inode's change time, which no one sets back
  bool TailHidden;                  // the last load found bytes after the first 26
  bool NotLoaded;                   // the load found a file it could not read
  bool Torn;                        // a failed save could not put the old bytes back
};
extern MemoDiskFile MemoFileOnDisk;

// Forgets what MemoFileOnDisk holds.
void MemoForgetDiskFile();

// Whether the name no longer leads to the file loaded or last saved: one
// appeared or went, or its device, inode, size, modification or change
// time differs. False when nothing is known of the name or it cannot be looked
// up (the save then reports that).
bool MemoDiskFileChanged(std::string_view fileName);

// Takes what the name leads to now for the file loaded, so that a save
// overwrites it.
void MemoAcceptDiskFile(std::string_view fileName);

// Why a save asks before writing over the file.
constexpr uint8_t OverwriteChanged = 1, OverwriteNotLoaded = 2;
// Asked by a save that finds the file changed since the load or the last
// save, or never loaded; true to write over it as it now is. Empty: refused.
extern bool (*MemoConfirmOverwrite)(uint8_t why);

// The block a save over the file itself keeps the old bytes in when no
// backup can be made; reserved by the program at start, as the text buffer
// is. An old file larger than it fails such a save.
void MemoSetSaveBlock(uint8_t* block, uint32_t size);
