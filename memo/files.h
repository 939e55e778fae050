// Loading a file into a text buffer and saving a text with a backup.
#pragma once

#include <climits>
#include <cstdint>
#include <string_view>

#include "memo/state.h"

constexpr uint8_t LoadOk = 0, LoadNoFile = 1, LoadPathNotFound = 2, LoadReadError = 3,
                  LoadTooLarge = 4, LoadCutToFit = 5, SaveOk = 0, SaveCreateError = 6,
                  SaveWriteError = 7, CloseError = 8;

// Reads the file into positions 1.. of the buffer and puts a 26 after it;
// every outcome leaves a 26 in the buffer and no file open. Only a missing
// file, a directory, device, FIFO or socket of that name and a refused
// permission give the empty text (LoadNoFile); other failures are read
// errors. Nothing blocks. The text is the bytes before the first 26 (all
// of them when there is none) and may hold bufSize - 3 bytes, so every
// saved text loads again; a text without a CR LF pair gets a CR before
// each LF, and the limit applies to the text so loaded. fileSize is the
// file's size on disk. Remembers what the name led to (MemoFileOnDisk).
uint8_t MemoLoadFile(uint8_t* buffer, uint16_t bufSize, std::string_view fileName,
                     int32_t& fileSize);

// Writes positions 1..EofPos (the text and its 26) to the regular file the
// name leads to, and only when that is still the file loaded or last saved.
// The name holds the whole old or the whole new text at every instant: the
// new text goes to a temporary beside the file, which replaces it in one
// rename, or, where that cannot keep the file's owner or its other links,
// over the file itself after the backup. The backup (BackupName of the name
// as given) is replaced only by a whole copy of the old file; failing to
// make it is not reported.
uint8_t MemoSaveFile(MemoState& state, std::string_view fileName, bool makeBackup);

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
  bool TailHidden;  // the last load found bytes after the first 26
};
extern MemoDiskFile MemoFileOnDisk;

// Forgets what MemoFileOnDisk holds.
void MemoForgetDiskFile();

// Whether the name no longer leads to the file loaded or last saved: one
// appeared or went, or its device, inode, size or modification time
// differs. False when nothing is known of the name or it cannot be looked
// up (the save then reports that).
bool MemoDiskFileChanged(std::string_view fileName);

// Takes what the name leads to now for the file loaded, so that a save
// overwrites it.
void MemoAcceptDiskFile(std::string_view fileName);
