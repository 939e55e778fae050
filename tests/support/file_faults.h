// Fault injection for the file layer: counting wrappers over its table that
// make a chosen call fail, or end the process there.
#pragma once

#include <cstdint>

enum class FileStep : uint8_t {
  Open,    // an open that makes no file, directories included
  Create,  // an open with O_CREAT or O_TMPFILE
  Size,    // fstat
  Read,
  Write,
  Sync,
  Allocate,
  Truncate,
  Owner,
  Mode,
  Lock,
  Close,
  Rename,
  Link,
  Remove,
  Name,  // a link that gives an unnamed file its name
  Count
};

// Installs the wrappers and clears every fault and count.
void ResetFileFaults();

// Makes the nth call (1-based) of a step fail with errno err; 0 clears it.
// A Read or Write with err 0 instead moves half of what was asked, and the
// call after it nothing (a short transfer); the other steps then fail with
// EIO.
void FailFileStep(FileStep step, unsigned nth, int err);
// Makes every call of a step from the nth on fail with errno err.
void FailFileStepFrom(FileStep step, unsigned nth, int err);

// Files opened through the layer and not yet closed.
unsigned OpenFileCount();

// Calls through the layer since the reset: of any kind, and of one step.
unsigned FileCallCount();
unsigned FileStepCalls(FileStep step);

// Ends the process by SIGKILL just before the nth call of any kind from now.
void KillAtFileCall(unsigned nth);

// Calls watch just before every call of a step, with the name an Open or
// Create is given ("" for the other steps): where a test changes the disk
// in the middle of a load or save. nullptr stops it.
void WatchFileSteps(void (*watch)(FileStep step, const char* path));
