// The thin file layer under loading and saving. Every call goes through this
// table so tests can make any step fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// The steps, for fault injection.
enum class FileStep : uint8_t { Open, Size, Read, Create, Write, Sync, Close, Rename, Remove, Count };

// Makes the nth call (1-based) of a step fail with errno err; 0 clears it.
// A failing Read or Write delivers half of what was asked (a short transfer)
// when err is 0; the other steps then fail with EIO. Read and Write move the
// whole count unless the file ends or an error stops them.
void FailFileStep(FileStep step, unsigned nth, int err);
void ResetFileFaults();
unsigned OpenFileCount();  // files opened through this layer and not yet closed

int FileOpenRead(const char* path);               // -1 and errno on failure
int FileCreateExclusive(const char* path, mode_t mode);
bool FileSize(int fd, int64_t& size);
ssize_t FileRead(int fd, void* buf, size_t n);
ssize_t FileWrite(int fd, const void* buf, size_t n);
bool FileSync(int fd);
bool FileClose(int fd);
bool FileRename(const char* from, const char* to);
bool FileRemove(const char* path);

// Opens a directory, to sync its entries; an Open step like FileOpenRead.
int FileOpenDirectory(const char* path);
// Not fault points: setting a file's permission bits, a status look-up,
// the write-permission test and the resolving of symbolic links.
bool FileSetMode(int fd, mode_t mode);
int FileStatus(const char* path, mode_t& mode);  // 0, or the errno of stat
bool FileWritable(const char* path);
// Follows symbolic links from path to the name of what they finally point
// to (which need not exist); false when it does not fit or loops.
bool FileResolveLinks(const char* path, char* out, size_t outSize);
