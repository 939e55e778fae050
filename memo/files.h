// Loading a file into a text buffer and saving a text with a backup: the
// engine's face over the disk layer.
#pragma once

#include <cstdint>
#include <string_view>

#include "disk/files.h"
#include "memo/state.h"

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

// Writes positions 1..EofPos (the text and its 26) to the file as
// SaveDiskFile does; a success makes the text unmodified, for the undo
// record too.
uint8_t MemoSaveFile(MemoState& state, std::string_view fileName, bool makeBackup);
