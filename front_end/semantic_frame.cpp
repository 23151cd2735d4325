// SEMANTIC_ACTIONS: the frame around the grammar's semantic actions.
//
// The 52 attribute stacks are 52 arrays indexed like the parse stack, each
// in memory taken from the system as deep as it is written; actions write
// the left-hand side's attributes in place.  The frame follows the runtime's
// what protocol: it allocates the stacks when the runtime opens, clears the
// error flag before each parse, runs an action per reduction, stops running
// actions once the parser's global recovery has skipped input, and, when the
// runtime closes, frees the stacks, reports the deprecation counters and
// records whether the parse reported errors or warnings.  Actions are found
// in the group files actions_<group>.cpp, listed by the build in
// action_groups.inc; each group answers whether it knew the action, and the
// group that knew it is remembered.
//
// State.  The runtime calls the frame through the grammar's slot with a what
// code and a number only, so that nothing of a parse can be handed to it:
// the attribute stacks and the globals the actions leave behind
// (semantic_frame.h) are process-wide, the stacks owned from the runtime's
// open to its close.  What belongs to one parse (the memos of locations and
// spellings, the marks of the stacks' page release, the error flag) is
// forgotten at each start (QZ_START).  The memos and marks are read inline
// at nearly every action and reduction, which a context reached through a
// pointer would make one load longer.
#include "front_end/semantic_frame.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/messages.h"
#include "base/string_tables.h"
#include "front_end/front_end.h"

// One declaration per group file found by the build.
#define ACTION_GROUP_DECLARATION(group) bool PERFORM_##group##_ACTION(int action);
#include "front_end/action_groups.inc"
#undef ACTION_GROUP_DECLARATION

ATTRIBUTE_STACK_ARRAYS ATTRIBUTE_ARRAYS;
int64_t ATTRIBUTE_STACK_SIZE = 0;

TYPE_OPTION CURRENT_TYPE;
DEPRECATION_COUNTER CASE_IN_VAR_USES;
DEPRECATION_COUNTER RAISE_BEFORE_EVENT_USES;
DEPRECATION_COUNTER EVAL_IN_INSTRUCTION_USES;
DEPRECATION_COUNTER EVAL_IN_BEHAVIOUR_USES;
DEPRECATION_COUNTER SELECT_USES;
uint32_t ALT_COUNT = 0;

MODULE_LIST PROGRAM_MODULE_LIST = nullptr;
TYPE_OPTION PARSED_SCHEME_TYPE;
FUNCTION_LIST PARSED_SCHEME_FUNCTIONS = nullptr;
PRAGMA PARSED_SCHEME_VERSION;

namespace {

// While set, no action runs (a global recovery skipped input); also set at
// close when the error manager counted errors.
bool PARSE_ERROR_FLAG = false;
bool PARSE_WARNING_FLAG = false;

// The highest action number, LAST_ACTION, written by the build from the
// grammar; the parser calls no action for a rule without one (0).
#include "front_end/keldar_last_action.inc"

using ACTION_GROUP = bool (*)(int action);
constexpr ACTION_GROUP ACTION_GROUPS[] = {
#define ACTION_GROUP_DECLARATION(group) PERFORM_##group##_ACTION,
#include "front_end/action_groups.inc"
#undef ACTION_GROUP_DECLARATION
};
constexpr int GROUP_COUNT = static_cast<int>(sizeof ACTION_GROUPS / sizeof ACTION_GROUPS[0]);
constexpr signed char GROUP_UNKNOWN = -1; // not asked yet

// The group that knew each action, found by asking every group in turn on
// the action's first run; later runs go straight to it.
struct GROUPS_OF_ACTIONS {
  signed char GROUP[LAST_ACTION + 1];
  constexpr GROUPS_OF_ACTIONS() : GROUP{} {
    for (signed char &group : GROUP) group = GROUP_UNKNOWN;
  }
};
GROUPS_OF_ACTIONS GROUP_OF_ACTION;

// The first run of an action: the group that knows it, asked in turn.  The
// grammar gives an action number only to a rule that has an action, so a
// number that no group knows is the compiler's fault (the test
// grammar_actions checks the groups against the grammar).
[[gnu::noinline]] void find_group(int action) {
  signed char &known = GROUP_OF_ACTION.GROUP[action];
  // An action left by a raise stays unknown and is asked for again.
  for (int group = 0; group < GROUP_COUNT; ++group) {
    if (ACTION_GROUPS[group](action)) {
      known = static_cast<signed char>(group);
      return;
    }
  }
  ACTION_IMPOSSIBLE();
}

inline void perform_action(int action) {
  const signed char known = GROUP_OF_ACTION.GROUP[action];
  if (known >= 0) ACTION_GROUPS[known](action);
  else find_group(action);
}

// An array lives on the heap while the stack is small (up to
// LARGEST_STACK_ON_HEAP elements) and the array too (up to
// FRONT_END_LARGEST_HEAP_BLOCK bytes), where most parses keep it: the
// arrays then share the heap's huge pages (driver/deep_stack.cpp) instead
// of taking a fault each for small pages of their own, and a system call
// each to map, grow and unmap them; growing copies them.  Beyond that, or
// from the start when it is large, an array lives in an anonymous mapping
// where one can be made: its pages come zeroed from the system and are
// touched only as deep as the stack is written, growing it moves the
// mapping instead of copying the elements, and the pages above a fallen
// stack are given back (below).  An array that cannot be mapped stays on
// the heap.
struct ARRAY_MEMORY {
  void **ARRAY;        // the array's pointer in ATTRIBUTE_ARRAYS
  size_t WIDTH;        // bytes per element
  size_t MAPPED_BYTES; // 0: on the heap
};
ARRAY_MEMORY ARRAY_MEMORIES[ATTRIBUTE_STACK_COUNT] = {
#define ATTRIBUTE_ARRAY_MEMORY(number, type, name) \
  {reinterpret_cast<void **>(&ATTRIBUTE_ARRAYS.name), sizeof(::type), 0},
    ATTRIBUTE_STACKS(ATTRIBUTE_ARRAY_MEMORY)
#undef ATTRIBUTE_ARRAY_MEMORY
};

size_t stack_bytes(const ARRAY_MEMORY &memory, int64_t size) {
  return static_cast<size_t>(size + 2) * memory.WIDTH;
}

size_t page_size() {
  static const size_t PAGE = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return PAGE;
}

size_t whole_pages(size_t bytes) { return (bytes + page_size() - 1) / page_size() * page_size(); }

void release_array(ARRAY_MEMORY &memory) {
  if (*memory.ARRAY == nullptr) return;
  if (memory.MAPPED_BYTES != 0) munmap(*memory.ARRAY, memory.MAPPED_BYTES);
  else qz_free(*memory.ARRAY);
  *memory.ARRAY = nullptr;
  memory.MAPPED_BYTES = 0;
}

// The parser's first stack (200 elements) doubled seven times, 9.6 MB for
// the 52 arrays: twice what a module of 7,000 functions takes.
constexpr int64_t LARGEST_STACK_ON_HEAP = 25600; // elements

bool kept_on_heap(const ARRAY_MEMORY &memory, int64_t size) {
  return size <= LARGEST_STACK_ON_HEAP && stack_bytes(memory, size) <= FRONT_END_LARGEST_HEAP_BLOCK;
}

// Stacks start zeroed, so that even an element no action wrote holds a
// valid value of its type.
void allocate_array(ARRAY_MEMORY &memory, int64_t size) {
  const size_t bytes = whole_pages(stack_bytes(memory, size));
  void *mapped = kept_on_heap(memory, size)
                     ? MAP_FAILED
                     : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped != MAP_FAILED) {
    *memory.ARRAY = mapped;
    memory.MAPPED_BYTES = bytes;
  } else {
    *memory.ARRAY = qz_calloc(1, stack_bytes(memory, size));
  }
}

bool all_zero(const char *bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Moves an array of OLD_SIZE elements from the heap to a mapping of SIZE
// elements, the new ones zeroed; false if no mapping could be made.
bool move_to_mapping(ARRAY_MEMORY &memory, int64_t old_size, int64_t size) {
  const size_t bytes = whole_pages(stack_bytes(memory, size));
  void *mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return false;
  // Only what was written is copied: the mapping reads as zeros elsewhere,
  // and its pages are touched only where an element is not.
  const size_t old_bytes = stack_bytes(memory, old_size);
  const char *from = static_cast<const char *>(*memory.ARRAY);
  for (size_t start = 0; start < old_bytes; start += page_size()) {
    const size_t length = old_bytes - start < page_size() ? old_bytes - start : page_size();
    if (!all_zero(from + start, length)) memcpy(static_cast<char *>(mapped) + start, from + start, length);
  }
  qz_free(*memory.ARRAY);
  *memory.ARRAY = mapped;
  memory.MAPPED_BYTES = bytes;
  return true;
}

// Grows an array from OLD_SIZE to SIZE elements, the new ones zeroed.  A
// mapping that cannot grow goes to the heap.
void grow_array(ARRAY_MEMORY &memory, int64_t old_size, int64_t size) {
  if (memory.MAPPED_BYTES == 0 && !kept_on_heap(memory, size) && move_to_mapping(memory, old_size, size)) return;
  if (memory.MAPPED_BYTES != 0) {
    const size_t bytes = whole_pages(stack_bytes(memory, size));
    void *moved = mremap(*memory.ARRAY, memory.MAPPED_BYTES, bytes, MREMAP_MAYMOVE);
    if (moved != MAP_FAILED) {
      *memory.ARRAY = moved;
      memory.MAPPED_BYTES = bytes;
      return;
    }
    void *heap = qz_calloc(1, stack_bytes(memory, size));
    memcpy(heap, *memory.ARRAY, stack_bytes(memory, old_size));
    release_array(memory);
    *memory.ARRAY = heap;
  } else {
    *memory.ARRAY = qz_realloc_zero(*memory.ARRAY, stack_bytes(memory, old_size), stack_bytes(memory, size));
  }
}

// Giving back the pages above a fallen stack.  A deep phrase's stacks,
// reduced from the top down, die as they are read: once the left-hand
// side's element has fallen FALL_STEP elements (and an eighth) below where
// the stack last rose to, the pages wholly above the right-hand side's last
// element are given back, in every stack that is mapped: they read as
// zeros when next touched.  A rise is noted when the left-hand side's element has risen
// RELEASE_STEP elements (and an eighth) above the last one noted, a few
// times per doubling of the depth.  Below FALL_STEP elements of fall, the
// pages stay for the next climb.  The pages below the top stay: every
// element there may hold a live attribute (the stacks that a long list's
// items leave behind them, written by each item's phrase and dead once the
// item is reduced, take about a megabyte on 7,000 declarations; telling
// them apart cost every reduction more than the memory is worth).
constexpr QZINT RELEASE_STEP = 512;
constexpr QZINT FALL_STEP = 4096;
constexpr QZINT NOTHING_GIVEN_BACK = INT64_MAX;
QZINT NEXT_RISE = RELEASE_STEP;    // the left-hand side's element that notes the next rise
QZINT NEXT_FALL_RELEASE = -1;      // the left-hand side's element below which the pages above go
QZINT FALL_RELEASED_FROM = NOTHING_GIVEN_BACK; // the pages from this element up have gone since the last rise

void restart_releases() {
  NEXT_RISE = RELEASE_STEP;
  NEXT_FALL_RELEASE = -1;
  FALL_RELEASED_FROM = NOTHING_GIVEN_BACK;
}

QZINT step_from(QZINT element, QZINT least) { return element / 8 > least ? element / 8 : least; }

// The stack has risen to TO: the pages above may be written again, and the
// next fall is measured from here.
[[gnu::noinline, gnu::cold]] void note_rise(QZINT to) {
  NEXT_RISE = to + step_from(to, RELEASE_STEP);
  NEXT_FALL_RELEASE = to - step_from(to, FALL_STEP);
  FALL_RELEASED_FROM = NOTHING_GIVEN_BACK;
}

void release_pages_above(QZINT top);

// Before an action whose reduction pops LENGTH > 0 elements: the stack's
// rise or fall.  A rule of one symbol (LENGTH 0, the most frequent) and an
// empty rule (LENGTH -1) neither rise nor fall.
inline void note_reduction(QZINT length) {
  const QZINT first = FIRST_SYMBOL_INDEX();
  if (first < NEXT_FALL_RELEASE) [[unlikely]] {
    release_pages_above(first + length);
  } else if (first >= NEXT_RISE) [[unlikely]] {
    note_rise(first);
  }
}

// The pages that a release gives back, gathered and given back at once: a
// system call that frees pages empties the processor's cache of addresses,
// which a call taking the whole list does once (process_madvise on the
// process itself), not once per range.  Where the system has no such call,
// or refuses it, each range is given back by itself.
class PAGES_TO_GIVE_BACK {
public:
  void add(char *start, size_t bytes) { RANGES.push_back({start, bytes}); }

  void give_back() {
    if (RANGES.empty()) return;
    if (!given_back_at_once()) {
      for (const iovec &range : RANGES) madvise(range.iov_base, range.iov_len, MADV_DONTNEED);
    }
    RANGES.clear();
  }

private:
  std::vector<iovec> RANGES;

  bool given_back_at_once() {
#if defined(SYS_pidfd_open) && defined(SYS_process_madvise)
    const int self = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
    if (self < 0) return false;
    constexpr size_t MOST_RANGES = IOV_MAX; // in one call
    bool all = true;
    for (size_t from = 0; from < RANGES.size() && all; from += MOST_RANGES) {
      const size_t count = RANGES.size() - from < MOST_RANGES ? RANGES.size() - from : MOST_RANGES;
      size_t bytes = 0;
      for (size_t i = from; i < from + count; ++i) bytes += RANGES[i].iov_len;
      all = syscall(SYS_process_madvise, self, RANGES.data() + from, count, MADV_DONTNEED, 0) ==
            static_cast<long>(bytes);
    }
    close(self);
    return all;
#else
    return false;
#endif
  }
};

// Gives back the pages of an array wholly above element TOP, up to those
// already given back from element FALL_RELEASED_FROM, into PAGES.
void release_array_above(const ARRAY_MEMORY &memory, QZINT top, PAGES_TO_GIVE_BACK &pages) {
  if (memory.MAPPED_BYTES == 0) return;
  const size_t page = page_size();
  const QZINT to = FALL_RELEASED_FROM < ATTRIBUTE_STACK_SIZE + 2 ? FALL_RELEASED_FROM : ATTRIBUTE_STACK_SIZE + 2;
  const size_t first = (static_cast<size_t>(top + 1) * memory.WIDTH + page - 1) / page;
  const size_t end = (static_cast<size_t>(to) * memory.WIDTH + page - 1) / page;
  if (end > first) pages.add(static_cast<char *>(*memory.ARRAY) + first * page, (end - first) * page);
}

// The stack has fallen to TOP, the right-hand side's last element: every
// element above it is dead, in every stack.
[[gnu::noinline, gnu::cold]] void release_pages_above(QZINT top) {
  PAGES_TO_GIVE_BACK pages;
  for (const ARRAY_MEMORY &memory : ARRAY_MEMORIES) release_array_above(memory, top, pages);
  pages.give_back();
  FALL_RELEASED_FROM = top + 1;
  NEXT_FALL_RELEASE = top - step_from(top, FALL_STEP);
}

void free_stacks() {
  for (ARRAY_MEMORY &memory : ARRAY_MEMORIES) release_array(memory);
}

void allocate_stacks() {
  free_stacks();
  ATTRIBUTE_STACK_SIZE = qz_parse_stack_size();
  for (ARRAY_MEMORY &memory : ARRAY_MEMORIES) allocate_array(memory, ATTRIBUTE_STACK_SIZE);
  restart_releases();
}

// The parser grew its stack: the attribute stacks follow before the next
// action; they never shrink.
[[gnu::noinline, gnu::cold]] void grow_stacks_if_needed() {
  const int64_t size = qz_parse_stack_size();
  if (size <= ATTRIBUTE_STACK_SIZE) return;
  for (ARRAY_MEMORY &memory : ARRAY_MEMORIES) grow_array(memory, ATTRIBUTE_STACK_SIZE, size);
  ATTRIBUTE_STACK_SIZE = size;
}

// The left-hand side's element must lie in the stacks.
[[gnu::noinline, gnu::cold, noreturn]] void left_hand_side_outside() {
  MOLVEN_LIB_EVENT_RAISING(MOLVEN_EVENT_UNEXPECTED_0, MOLVEN_LIB_NO_DATA, __FILE__, __LINE__,
                           MOLVEN_LIB_KIND_RAISE);
  abort(); // a raise does not return
}

inline void check_left_hand_side() {
  // One unsigned comparison: a negative index compares above the bound.
  const QZINT first = FIRST_SYMBOL_INDEX();
  if (static_cast<uint64_t>(first) > static_cast<uint64_t>(ATTRIBUTE_STACK_SIZE) + 1) left_hand_side_outside();
}

// The memos of the spellings made in this parse, by address for fixed
// texts (those of token texts are TOKEN_SPELLING_MEMOS, kept in
// TOKEN_SPELLINGS).  Both tables only grow during a parse; the memos are
// forgotten before each parse.
std::vector<SPELLING_MEMO> TOKEN_SPELLINGS;
struct FIXED_SPELLING_MEMO {
  const char *FIXED_TEXT = nullptr;
  SPELLING_MEMO INDEXES;
};
constexpr size_t FIXED_SPELLING_SLOTS = 256;
FIXED_SPELLING_MEMO FIXED_SPELLINGS[FIXED_SPELLING_SLOTS];

void forget_spellings() {
  TOKEN_SPELLINGS.clear();
  TOKEN_SPELLING_MEMOS = nullptr;
  TOKEN_SPELLING_MEMO_COUNT = 0;
  for (FIXED_SPELLING_MEMO &memo : FIXED_SPELLINGS) memo = FIXED_SPELLING_MEMO();
}

SPELLING remembered(SPELLING_MEMO &memo, const char *text, SOURCE_LOCATION location) {
  if (SPELLING_MEMO_VALID(memo)) return SPELLING(memo.TEXT, memo.UPPER, location);
  const SPELLING spelling = MAKE_SPELLING(text, location);
  memo.TEXT = spelling.TEXT;
  memo.UPPER = spelling.UPPER;
  return spelling;
}

void reset_counters() {
  CURRENT_TYPE = ABSENT_TYPE();
  for (DEPRECATION_COUNTER *counter : {&CASE_IN_VAR_USES, &RAISE_BEFORE_EVENT_USES,
                                       &EVAL_IN_INSTRUCTION_USES, &EVAL_IN_BEHAVIOUR_USES,
                                       &SELECT_USES}) {
    *counter = {0, MAKE_LOCATION(0, 0)};
  }
  ALT_COUNT = 0;
}

const char *plural(uint32_t count) { return count > 1 ? "s" : ""; }

template <MESSAGE M> void report(const DEPRECATION_COUNTER &counter) {
  if (counter.COUNT == 0) return;
  REPORT(M, counter.FIRST_LOCATION, counter.COUNT, plural(counter.COUNT));
}

// The deprecation warnings in this order, then the fatal error when
// "select" and "alt" were both used.
void report_counters() {
  report<MSG_DEPRECATED_CASE_IN_VAR>(CASE_IN_VAR_USES);
  report<MSG_DEPRECATED_RAISE_BEFORE_EVENT>(RAISE_BEFORE_EVENT_USES);
  report<MSG_DEPRECATED_EVAL_IN_INSTRUCTION>(EVAL_IN_INSTRUCTION_USES);
  report<MSG_DEPRECATED_EVAL_IN_BEHAVIOUR>(EVAL_IN_BEHAVIOUR_USES);
  if (SELECT_USES.COUNT > 0 && ALT_COUNT > 0) {
    REPORT(MSG_SELECT_MIXED_WITH_ALT, SELECT_USES.FIRST_LOCATION, SELECT_USES.COUNT,
           plural(SELECT_USES.COUNT), ALT_COUNT, plural(ALT_COUNT));
  }
}

// The counters are cleared once reported, so that a further close without a
// reopening between them (the runtime's end after its close) says nothing twice.
void close_frame() {
  free_stacks();
  report_counters();
  reset_counters();
  if (qz_error_state.counts[QZ_SEVERITY_WARNING] > 0) PARSE_WARNING_FLAG = true;
  if (qz_error_state.counts[QZ_SEVERITY_ERROR] > 0) PARSE_ERROR_FLAG = true;
}

} // namespace

namespace {

// Every code but QZ_RUN: opening, the start of a parse, the stop after a global
// recovery, the close.
[[gnu::noinline]] void manage_frame(QZINT what) {
  switch (what) {
  case QZ_OPEN:
    allocate_stacks();
    reset_counters();
    break;
  case QZ_START:
    PARSE_ERROR_FLAG = false;
    restart_releases();
    forget_spellings();
    LAST_LOCATION_FILE = FILE_INDEX_MEMO();
    break;
  case QZ_STOP: PARSE_ERROR_FLAG = true; break;
  case QZ_CLOSE: close_frame(); break;
  default: break;
  }
}

} // namespace

// QZ_RUN, one action per reduction, is by far the most frequent code: it is
// tested first and runs without the others' frame.
void SEMANTIC_ACTIONS(QZINT what, QZINT action) {
  if (what != QZ_RUN) {
    manage_frame(what);
    return;
  }
  if (PARSE_ERROR_FLAG) return;
  if (qz_parse_stack_size() > ATTRIBUTE_STACK_SIZE) grow_stacks_if_needed();
  check_left_hand_side();
  if (qz_parse_stack.length > 0) note_reduction(qz_parse_stack.length);
  // 1 .. LAST_ACTION in one unsigned comparison.
  if (static_cast<uint64_t>(action) - 1 < static_cast<uint64_t>(LAST_ACTION)) perform_action(static_cast<int>(action));
}

bool HAS_PARSE_ERRORS() { return PARSE_ERROR_FLAG; }
bool HAS_PARSE_WARNINGS() { return PARSE_WARNING_FLAG; }

void COUNT_USE(DEPRECATION_COUNTER &counter, SOURCE_LOCATION location) {
  counter.COUNT += 1;
  if (counter.FIRST_LOCATION == 0) counter.FIRST_LOCATION = location;
}

// ---------------------------------------------------------------- tokens

namespace {
// Renumbering applies to the main source only, and is looked at when the
// action runs, not when the token was scanned.
bool renumbered() { return qz_source_state.relocations != nullptr && qz_include_depth() == 0; }

uint32_t include_index(const char *file_name) {
  const QZINT index = qz_include_index(file_name);
  // A negative index (a file never recorded) is stored as the largest one.
  return index < 0 || index > LOCATION_FILE_MAX ? LOCATION_FILE_MAX : static_cast<uint32_t>(index);
}
} // namespace

const char *POSITION_FILE_NAME(const qz_source_index &position) {
  return renumbered() ? qz_position_file_name(position) : position.file_name;
}

uint64_t POSITION_LINE(const qz_source_index &position) {
  return renumbered() ? qz_position_line(position) : position.line;
}

FILE_INDEX_MEMO LAST_LOCATION_FILE;

SOURCE_LOCATION POSITION_LOCATION_OF_ANY_FILE(const qz_source_index &position) {
  if (renumbered()) {
    const char *file_name = qz_position_file_name(position);
    return MAKE_LOCATION(include_index(file_name),
                         CLAMP_LINE_NUMBER(qz_position_line(position), file_name));
  }
  if (position.file_name != LAST_LOCATION_FILE.FILE_NAME || position.file_name == nullptr) {
    LAST_LOCATION_FILE = {position.file_name, include_index(position.file_name)};
  }
  return MAKE_LOCATION(LAST_LOCATION_FILE.INDEX, CLAMP_LINE_NUMBER(position.line, position.file_name));
}

const char *SYMBOL_TEXT(int n) {
  return IDENTIFIER_TABLE.entries[SYMBOL_TOKEN(n).string_entry].text;
}

const char *SYMBOL_FILE_NAME(int n) { return POSITION_FILE_NAME(SYMBOL_TOKEN(n).position); }

SPELLING_MEMO *TOKEN_SPELLING_MEMOS = nullptr;
size_t TOKEN_SPELLING_MEMO_COUNT = 0;

SPELLING SYMBOL_SPELLING_MADE(int n, SOURCE_LOCATION location) {
  const QZINT entry = SYMBOL_TOKEN(n).string_entry;
  if (entry < 0 || entry >= IDENTIFIER_TABLE.top) return MAKE_SPELLING(SYMBOL_TEXT(n), location);
  if (static_cast<size_t>(entry) >= TOKEN_SPELLINGS.size()) {
    TOKEN_SPELLINGS.resize(static_cast<size_t>(IDENTIFIER_TABLE.top) + 1024);
    TOKEN_SPELLING_MEMOS = TOKEN_SPELLINGS.data();
    TOKEN_SPELLING_MEMO_COUNT = TOKEN_SPELLINGS.size();
  }
  return remembered(TOKEN_SPELLINGS[static_cast<size_t>(entry)], SYMBOL_TEXT(n), location);
}

// The slot of a fixed text: its address's bits mixed by a multiplication, so
// that texts whose addresses differ by a multiple of the table's span (as
// literals laid out by the linker may) do not share a slot and evict each
// other at every use.
static size_t fixed_spelling_slot(const char *text) {
  static_assert(FIXED_SPELLING_SLOTS == 256, "the slot is the product's top byte");
  return static_cast<size_t>((reinterpret_cast<uintptr_t>(text) * UINT64_C(0x9E3779B97F4A7C15)) >> 56);
}

SPELLING FIXED_SPELLING(const char *text, SOURCE_LOCATION location) {
  FIXED_SPELLING_MEMO &memo = FIXED_SPELLINGS[fixed_spelling_slot(text)];
  if (memo.FIXED_TEXT != text) memo = {text, SPELLING_MEMO()};
  return remembered(memo.INDEXES, text, location);
}
