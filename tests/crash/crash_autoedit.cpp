// autoedit built for the crash tests, never shipped: while it edits, F3 to
// F10 make a real fault of each kind in the program itself, and F11 makes
// every later write to a file fault, so that the rescue faults too.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

#include "autoedit/autoedit.h"
#include "disk/fileio.h"
#include "memo/state.h"
#include "platform/keyboard/keycodes.h"
#include "platform/terminal/terminal.h"

namespace {

void WriteToNoAccess() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
}

// A mapping past the end of its file.
void ReadPastFileEnd() {
  const int fd = memfd_create("empty", 0);
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  (void)*static_cast<volatile char*>(page);
}

// Neither operand known, or 1 / x becomes a comparison.
__attribute__((no_sanitize("undefined"))) void DivideByZero() {
  volatile int dividend = 7, zero = 0;
  volatile int quotient = dividend / zero;
  (void)quotient;
}

#if defined(__x86_64__) || defined(__i386__)
void IllegalInstruction() {
  asm volatile("ud2");
}
void Breakpoint() {
  asm volatile("int3");
}
#elif defined(__aarch64__)
void IllegalInstruction() {
  asm volatile(".inst 0x00000000");
}
void Breakpoint() {
  asm volatile("brk #0");
}
#endif

void Abort() {
  std::abort();
}

// A system call the filter forbids.
void ForbiddenCall() {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_getppid, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {sizeof filter / sizeof filter[0], filter};
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program);
  syscall(__NR_getppid);
}

// Never ends in practice: the stack runs out first.
volatile int Bottom = 0;
int Deeper(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  return depth == Bottom ? 0 : Deeper(depth + 1) + frame[0];
}
void OverflowTheStack() {
  Deeper(1);
}

ssize_t FaultingWrite(int, const void*, size_t) {
  WriteToNoAccess();
  return -1;
}
void MakeWritesFault() {
  FileOps.Write = FaultingWrite;
}

struct FaultKey {
  KeyCode Key;
  void (*Make)();
};
constexpr FaultKey FaultKeys[] = {
    {KeyF3, WriteToNoAccess},    {KeyF4, ReadPastFileEnd},   {KeyF5, DivideByZero},
    {KeyF6, IllegalInstruction}, {KeyF7, Breakpoint},        {KeyF8, Abort},
    {KeyF9, ForbiddenCall},      {KeyF10, OverflowTheStack}, {KeyF11, MakeWritesFault},
};

MemoKeyFunc ReadKey;

KeyCode ReadKeyOrFault() {
  const KeyCode key = ReadKey();
  for (const FaultKey& f : FaultKeys) {
    if (f.Key == key) f.Make();
  }
  return key;
}

}  // namespace

int main() {
  // No core files among the fixture's.
  const struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);
  if (!TerminalStart()) return 1;
  MemoStartup();
  ReadKey = MemoReadKey;
  MemoReadKey = ReadKeyOrFault;
  const int code = RunAutoEdit();
  TerminalStop();
  return code;
}
