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

#include "base/address_space.h"
#include "base/options.h"
#include "front_end/front_end.h"

namespace {

// The stack reserved for the compiler: 16 GiB covers a million levels of
// nesting many times over, and costs only address space.  Under a limit of
// address space (ulimit -v), which counts a reservation whole, an eighth of
// what the limit leaves (the tree's arena took a third of it at the
// start), so that the heap and the parse keep the rest: a deeply nested
// source takes some eight times as much of them as of the stack.  A size
// refused is halved, down to the usual size of a main stack, below which
// the compiler runs on the main stack.
constexpr size_t LARGEST_STACK = size_t{16} << 30;
constexpr size_t SMALLEST_STACK = size_t{8} << 20;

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

// The guard pages, [guard_low, guard_low + GUARD_SIZE), null while the
// compiler has no deep stack.  Global because the fault handler, which is
// given only the faulting address, must tell an overflow from another
// fault; set before the compiler's thread starts, never changed while it
// runs.
char *guard_low = nullptr;

struct START {
  void (*run)(int, char **);
  int argc;
  char **argv;
  sigset_t mask; // the caller's signal mask, the compiler's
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
// as a fatal error does, status 1, the temporary of a C file being written
// removed and an earlier C file that molven generated deleted
// (DISCARD_C_FILE_ON_ERROR, which starts the deletion command without
// taking heap memory: the overflow may have stopped the compiler inside
// the allocator).  Any other SIGSEGV ends the process as
// it would have, its temporary removed too (the indenter working on it
// stopped first, as for the other signals): the default action is restored
// and the faulting instruction runs again (a SIGSEGV sent by kill, which no
// instruction repeats, is raised again).
void on_segmentation_fault(int, siginfo_t *info, void *) {
  char *address = static_cast<char *>(info->si_addr);
  if (info->si_code <= 0 || guard_low == nullptr || address < guard_low || address >= guard_low + GUARD_SIZE) {
    REMOVE_C_FILE_TEMPORARY();
    signal(SIGSEGV, SIG_DFL);
    if (info->si_code <= 0) raise(SIGSEGV);
    return;
  }
  fflush(nullptr);
  write_text(PROGRAM_NAME);
  write_text(": limitation: constructs nested too deeply (the compiler's stack is exhausted)\n");
  DISCARD_C_FILE_ON_ERROR();
  _exit(1);
}

void guard_against_overflow() {
  // The stack that the fault handler runs on, the deep stack being full;
  // the system holds its address for the whole run, and so does this
  // static, so that the memory stays reachable (never reported as leaked).
  static char *const signal_stack = static_cast<char *>(malloc(SIGNAL_STACK_SIZE));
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

// The compiler's heap on huge pages.  The C library gives the thread a heap
// of its own: a reservation of HEAP_RESERVATION bytes aligned on its size,
// whose low part is writable and grows (made so as the heap needs it) into
// the rest.  Fresh small pages are dear on a virtual machine (some ten
// microseconds a fault), and the parse's stacks, which rise through memory
// as a long list of declarations is read, took some three hundred of them
// on 7,000 functions.  So the whole reservation is made writable at once and
// advised to take huge pages, and blocks up to the largest that the front
// end keeps there (FRONT_END_LARGEST_HEAP_BLOCK; the parser's own stacks
// too, while as small) stay in the heap instead of taking mappings of their
// own, whose small pages a growing block would touch all over again: the
// heap then faults a huge page at a time, as far as it is used.  The first
// huge page, whose first small page the heap's own header has touched
// already, is made a huge page at once; the heap's padding (set before the
// thread starts) makes that page wholly writable even where the rest is
// left as it is.  All of this is advice, taken only where the reservation is
// found just as described (/proc/self/maps): elsewhere the heap grows as
// the C library makes it.
constexpr size_t HEAP_RESERVATION = size_t{64} << 20;
// The C library maps apart a block whose size with its header reaches the
// threshold: a page above the largest block keeps that block in the heap.
constexpr size_t MAPPING_THRESHOLD = FRONT_END_LARGEST_HEAP_BLOCK + 4096;

void pad_heap() { mallopt(M_TOP_PAD, static_cast<int>(HUGE_PAGE_SIZE)); }

// The end of the writable low part of the reservation at HEAP, or null
// where the mappings there are not the heap's writable part followed by
// its inaccessible rest, ending exactly HEAP_RESERVATION bytes above HEAP.
char *writable_end_of_reservation(char *heap) {
  FILE *maps = fopen("/proc/self/maps", "re");
  if (maps == nullptr) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(heap);
  uintptr_t writable_end = 0;
  bool found = false;
  char *line = nullptr; // whole lines, however long a mapped file's name
  size_t capacity = 0;
  while (getline(&line, &capacity, maps) >= 0) {
    unsigned long low, high, offset, inode;
    char permissions[5];
    unsigned device_major, device_minor;
    if (sscanf(line, "%lx-%lx %4s %lx %x:%x %lu", &low, &high, permissions, &offset, &device_major,
               &device_minor, &inode) != 7)
      break;
    const bool anonymous = inode == 0 && device_major == 0 && device_minor == 0;
    if (writable_end == 0) {
      if (low != start) continue;
      if (!anonymous || strcmp(permissions, "rw-p") != 0) break;
      writable_end = high;
      continue;
    }
    found = low == writable_end && anonymous && strcmp(permissions, "---p") == 0 &&
            high == start + HEAP_RESERVATION;
    break;
  }
  free(line);
  fclose(maps);
  return found ? reinterpret_cast<char *>(writable_end) : nullptr;
}

void back_heap_with_huge_pages() {
  void *first = malloc(1); // the thread's heap is made here
  if (first == nullptr) return;
  const uintptr_t address = reinterpret_cast<uintptr_t>(first);
  char *heap = reinterpret_cast<char *>(address & ~(uintptr_t{HEAP_RESERVATION} - 1));
  char *writable_end = writable_end_of_reservation(heap);
  size_t advised = HEAP_RESERVATION;
  if (writable_end == nullptr ||
      mprotect(writable_end, static_cast<size_t>(heap + HEAP_RESERVATION - writable_end), PROT_READ | PROT_WRITE) != 0) {
    heap = reinterpret_cast<char *>(address & ~(uintptr_t{HUGE_PAGE_SIZE} - 1));
    advised = HUGE_PAGE_SIZE; // the first huge page alone
  } else {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(MAPPING_THRESHOLD));
  }
  if (madvise(heap, advised, MADV_HUGEPAGE) == 0) madvise(heap, HUGE_PAGE_SIZE, MADV_COLLAPSE);
  free(first);
}

// What the limit of address space leaves now, or SIZE_MAX without a limit.
size_t address_space_left() {
  ADDRESS_SPACE_USE use;
  if (!ADDRESS_SPACE_LIMITED(use) || !use.known) return SIZE_MAX;
  return use.limit > use.mapped ? use.limit - use.mapped : 0;
}

// The first size of stack to try.
size_t stack_size() {
  const size_t left = address_space_left();
  if (left == SIZE_MAX) return LARGEST_STACK;
  const size_t eighth = (left / 8) & ~(GUARD_SIZE - 1);
  return eighth < LARGEST_STACK ? eighth : LARGEST_STACK;
}

void *start(void *argument) {
  const START *s = static_cast<const START *>(argument);
  pthread_sigmask(SIG_SETMASK, &s->mask, nullptr);
  back_heap_with_huge_pages();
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
  // This thread only waits and takes no signal: every signal sent to the
  // run goes to the compiler's thread, which blocks those that remove its
  // temporary file where it must not be stopped.  A handler run here would
  // race that thread, which might go on (rename the temporary into place)
  // while the handler stops the indenter.  So every signal is blocked here
  // before the compiler's thread starts, which takes the caller's mask
  // back as its first act: a signal never finds this thread open to it,
  // however late it runs again once the other has started.
  sigset_t all;
  sigfillset(&all);
  // Read by the compiler's thread, which this one waits for until the
  // process ends.
  START s{run, argc, argv, {}};
  pthread_sigmask(SIG_BLOCK, &all, &s.mask);
  pad_heap();
  // Under a limit of address space the compiler's thread takes its memory
  // from the process's heap, which grows as it is used, rather than from a
  // heap of its own, whose reservation (64 MiB, twice that while it is
  // made) the limit would count whole.
  if (address_space_left() != SIZE_MAX) mallopt(M_ARENA_MAX, 1);
  for (size_t size = stack_size(); size >= SMALLEST_STACK; size /= 2) {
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
  pthread_sigmask(SIG_SETMASK, &s.mask, nullptr);
  run(argc, argv);
  exit(0);
}
