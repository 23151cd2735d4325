// The deep stack of the compiler and its overflow guard (see deep_stack.h).
#include "driver/deep_stack.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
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

constexpr size_t HUGE_PAGE_SIZE = size_t{2} << 20;

#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25 // make the pages of a range one huge page, now
#endif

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

// The compiler's heap on a huge page.  The C library gives the thread a heap
// of its own, at the start of a mapping aligned on huge pages, and, with the
// heap padded by a huge page (set before the thread starts, so that the
// thread's heap is made that large), the first huge page of that heap lies
// wholly in it: the page is advised and made a huge page at once (only its
// first small page was touched, by the heap's own header).  The parse's
// many small allocations (names, tokens, tables, the parser's stack) then
// take one fault instead of some four hundred of small pages, each dear on
// a virtual machine.  It is only advice: where the system refuses it,
// nothing else changes.
void pad_heap() { mallopt(M_TOP_PAD, static_cast<int>(HUGE_PAGE_SIZE)); }

void back_heap_with_huge_page() {
  void *first = malloc(1); // the thread's heap is made here
  if (first == nullptr) return;
  const uintptr_t page = reinterpret_cast<uintptr_t>(first) & ~(uintptr_t{HUGE_PAGE_SIZE} - 1);
  void *heap = reinterpret_cast<void *>(page);
  if (madvise(heap, HUGE_PAGE_SIZE, MADV_HUGEPAGE) == 0) madvise(heap, HUGE_PAGE_SIZE, MADV_COLLAPSE);
  free(first);
}

void *start(void *argument) {
  const START *s = static_cast<const START *>(argument);
  back_heap_with_huge_page();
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
  pad_heap();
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
