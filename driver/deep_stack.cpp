// The deep stack of the compiler and its overflow guard (see deep_stack.h).
#include "driver/deep_stack.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include "base/options.h"

namespace {

// Sizes of the stack reserved for the compiler, tried in this order: the
// largest covers a million levels of nesting many times over; a system that
// limits address space may refuse it and accept a smaller one.
constexpr size_t RESERVED_STACK_SIZES[] = {size_t{16} << 30, size_t{1} << 30, size_t{256} << 20};

// Pages at the low end of the stack that are never mapped readable, so that
// an overflow faults there instead of running into other memory; larger than
// any single frame of the compiler.
constexpr size_t GUARD_SIZE = size_t{1} << 20;

// Room for the overflow handler, which runs when the stack itself is full.
constexpr size_t SIGNAL_STACK_SIZE = size_t{64} << 10;

char *guard_low = nullptr; // the guard pages: [guard_low, guard_low + GUARD_SIZE)

struct START {
  void (*run)(int, char **);
  int argc;
  char **argv;
};

void write_text(const char *text) {
  size_t length = strlen(text);
  while (length > 0) {
    ssize_t written = write(STDOUT_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

// A fault in the guard pages is the stack overflowing: say so and end the run
// as a fatal error does (a C file being written is removed, so that no
// truncated file is left).  Any other fault is not ours to handle: the default
// action is restored and the faulting instruction runs again.
void on_segmentation_fault(int, siginfo_t *info, void *) {
  char *address = static_cast<char *>(info->si_addr);
  if (guard_low == nullptr || address < guard_low || address >= guard_low + GUARD_SIZE) {
    signal(SIGSEGV, SIG_DFL);
    return;
  }
  fflush(nullptr);
  write_text(PROGRAM_NAME);
  write_text(": limitation: constructs nested too deeply (the compiler's stack is exhausted)\n");
  if (C_FILE_INCOMPLETE) unlink(C_FILE_NAME);
  _exit(1);
}

void guard_against_overflow() {
  static char *signal_stack = static_cast<char *>(malloc(SIGNAL_STACK_SIZE));
  if (signal_stack == nullptr) return;
  stack_t alternate{};
  alternate.ss_sp = signal_stack;
  alternate.ss_size = SIGNAL_STACK_SIZE;
  if (sigaltstack(&alternate, nullptr) != 0) return;
  struct sigaction action {};
  action.sa_sigaction = on_segmentation_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, nullptr);
}

void *start(void *argument) {
  const START *s = static_cast<const START *>(argument);
  guard_against_overflow();
  s->run(s->argc, s->argv);
  return nullptr; // RUN ends the process; reached only if it returns
}

// A stack of SIZE bytes with guard pages at its low end, or null.
char *reserve_stack(size_t size) {
  void *memory = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  char *low = static_cast<char *>(memory);
  if (mprotect(low, GUARD_SIZE, PROT_NONE) != 0) {
    munmap(memory, size);
    return nullptr;
  }
  return low;
}

} // namespace

void RUN_ON_DEEP_STACK(void (*run)(int, char **), int argc, char **argv) {
  static START s;
  s = {run, argc, argv};
  for (size_t size : RESERVED_STACK_SIZES) {
    char *low = reserve_stack(size);
    if (low == nullptr) continue;
    pthread_attr_t attributes;
    pthread_t thread;
    guard_low = low;
    if (pthread_attr_init(&attributes) == 0 &&
        pthread_attr_setstack(&attributes, low, size) == 0 &&
        pthread_create(&thread, &attributes, start, &s) == 0) {
      pthread_join(thread, nullptr);
      exit(0);
    }
    guard_low = nullptr;
    munmap(low, size);
  }
  // No deep stack to be had: run on this one.
  run(argc, argv);
  exit(0);
}
