// Loading a file into a text buffer and saving a text with a backup.
#pragma once

#include <cstdint>
#include <string_view>

#include "memo/state.h"

constexpr uint8_t LoadOk = 0, LoadNoFile = 1, LoadPathNotFound = 2, LoadReadError = 3,
                  LoadTooLarge = 4, LoadCutToFit = 5, SaveCreateError = 6, SaveWriteError = 7,
                  CloseError = 8;

// Reads the file into positions 1.. of the buffer and puts a 26 after it;
// every outcome leaves a 26 in the buffer and no file open.
uint8_t MemoLoadFile(uint8_t* buffer, uint16_t bufSize, std::string_view fileName,
                     int32_t& fileSize);

// Writes positions 1..EofPos (the text and its 26). Never leaves the user
// without a whole file: the new text goes to a new file beside the old one,
// which takes the backup name only once the new file is safely on disk.
uint8_t MemoSaveFile(MemoState& state, std::string_view fileName, bool makeBackup);

// The name with its extension replaced by BAK, or ".BAK" appended.
// Both / and \ separate directories.
void BackupName(std::string_view fileName, char* out, size_t outSize);
