// SEMANTIC_ACTIONS: the frame around the grammar's semantic actions.
//
// The 52 attribute stacks are typed arrays indexed like the parse stack;
// element 0 of each is the result slot.  The frame follows the runtime's
// what protocol: it allocates the stacks when the runtime opens, clears the
// error flag before each parse, runs an action per reduction and copies the
// result slots of every stack to the left-hand side's element (so that a
// stack an action leaves alone passes on its last value), stops running
// actions once the parser's global recovery has skipped input, and, when the
// runtime closes, frees the stacks, reports the deprecation counters and
// records whether the parse reported errors or warnings.  Actions are found
// in the group files actions_<group>.cpp, listed by the build in
// action_groups.inc; each group answers whether it knew the action.
#include "front_end/semantic_frame.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "driver/driver.h"
#include "driver/messages.h"
#include "front_end/front_end.h"

// One declaration per group file found by the build.
#define ACTION_GROUP_DECLARATION(group) bool PERFORM_##group##_ACTION(int action);
#include "front_end/action_groups.inc"
#undef ACTION_GROUP_DECLARATION

void *ATTRIBUTE_STACK_BASES[ATTRIBUTE_STACK_COUNT];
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

// Element width of each stack, and which stacks hold flags.
constexpr size_t ELEMENT_WIDTHS[ATTRIBUTE_STACK_COUNT] = {
#define ATTRIBUTE_STACK_WIDTH(number, type, name) sizeof(type),
    ATTRIBUTE_STACKS(ATTRIBUTE_STACK_WIDTH)
#undef ATTRIBUTE_STACK_WIDTH
};
constexpr bool FLAG_STACK[ATTRIBUTE_STACK_COUNT] = {
#define ATTRIBUTE_STACK_IS_FLAG(number, type, name) std::is_same_v<type, FLAG>,
    ATTRIBUTE_STACKS(ATTRIBUTE_STACK_IS_FLAG)
#undef ATTRIBUTE_STACK_IS_FLAG
};

// The highest action number; 0 and those of rules without action run none.
constexpr QZINT LAST_ACTION = 431;

// Every group in turn until one knows the action.
void perform_action(int action) {
#define ACTION_GROUP_DECLARATION(group) \
  if (PERFORM_##group##_ACTION(action)) return;
#include "front_end/action_groups.inc"
#undef ACTION_GROUP_DECLARATION
  (void)action;
}

size_t stack_bytes(int64_t size, int k) { return static_cast<size_t>(size + 2) * ELEMENT_WIDTHS[k]; }

// Stacks start zeroed, so that even a slot no action wrote holds a valid
// value of its type.
void allocate_stacks() {
  for (int k = 0; k < ATTRIBUTE_STACK_COUNT; ++k) {
    if (ATTRIBUTE_STACK_BASES[k] != nullptr) qz_free(ATTRIBUTE_STACK_BASES[k]);
    ATTRIBUTE_STACK_SIZE = qz_parse_stack_size();
    ATTRIBUTE_STACK_BASES[k] = qz_calloc(1, stack_bytes(ATTRIBUTE_STACK_SIZE, k));
  }
}

// The parser grew its stack: every attribute stack follows before the next
// action; they never shrink.
void grow_stacks_if_needed() {
  const int64_t size = qz_parse_stack_size();
  if (size <= ATTRIBUTE_STACK_SIZE) return;
  for (int k = 0; k < ATTRIBUTE_STACK_COUNT; ++k) {
    ATTRIBUTE_STACK_BASES[k] = qz_realloc_zero(ATTRIBUTE_STACK_BASES[k],
                                               stack_bytes(ATTRIBUTE_STACK_SIZE, k),
                                               stack_bytes(size, k));
  }
  ATTRIBUTE_STACK_SIZE = size;
}

void free_stacks() {
  for (int k = ATTRIBUTE_STACK_COUNT - 1; k >= 0; --k) {
    if (ATTRIBUTE_STACK_BASES[k] != nullptr) qz_free(ATTRIBUTE_STACK_BASES[k]);
    ATTRIBUTE_STACK_BASES[k] = nullptr;
  }
}

// Element FIRST of every stack := element 0; flags keep their bit 0.
void copy_results() {
  const QZINT first = FIRST_SYMBOL_INDEX();
  if (first < 0 || first > ATTRIBUTE_STACK_SIZE + 1) {
    MOLVEN_LIB_EVENT_RAISING(MOLVEN_EVENT_UNEXPECTED_0, MOLVEN_LIB_NO_DATA, __FILE__, __LINE__,
                             MOLVEN_LIB_KIND_RAISE);
  }
  for (int k = 0; k < ATTRIBUTE_STACK_COUNT; ++k) {
    unsigned char *base = static_cast<unsigned char *>(ATTRIBUTE_STACK_BASES[k]);
    const size_t width = ELEMENT_WIDTHS[k];
    if (FLAG_STACK[k]) {
      base[first] = base[0] & 1;
    } else {
      memcpy(base + first * width, base, width);
    }
  }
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

void report(MESSAGE_NUMBER code, const DEPRECATION_COUNTER &counter) {
  if (counter.COUNT == 0) return;
  SIGNAL_ERROR(code, GET_FILE_NAME(LOCATION_FILE_INDEX(counter.FIRST_LOCATION)),
               LOCATION_LINE(counter.FIRST_LOCATION), counter.COUNT, plural(counter.COUNT));
}

// Messages 17, 21, 20 and 19 in this order, then 16 (fatal) when "select"
// and "alt" were both used.
void report_counters() {
  report(17, CASE_IN_VAR_USES);
  report(21, RAISE_BEFORE_EVENT_USES);
  report(20, EVAL_IN_INSTRUCTION_USES);
  report(19, EVAL_IN_BEHAVIOUR_USES);
  if (SELECT_USES.COUNT > 0 && ALT_COUNT > 0) {
    SIGNAL_ERROR(16, GET_FILE_NAME(LOCATION_FILE_INDEX(SELECT_USES.FIRST_LOCATION)),
                 LOCATION_LINE(SELECT_USES.FIRST_LOCATION), SELECT_USES.COUNT,
                 plural(SELECT_USES.COUNT), ALT_COUNT, plural(ALT_COUNT));
  }
}

// The counters are cleared once reported, so that a further close without a
// reopening between them (the runtime's end after its close) says nothing twice.
void close_frame() {
  free_stacks();
  report_counters();
  reset_counters();
  if (qz_error_state.counts[1] > 0) PARSE_WARNING_FLAG = true;
  if (qz_error_state.counts[2] > 0) PARSE_ERROR_FLAG = true;
}

} // namespace

void SEMANTIC_ACTIONS(QZINT what, QZINT action) {
  switch (what) {
  case -3:
    allocate_stacks();
    reset_counters();
    break;
  case -4: PARSE_ERROR_FLAG = false; break;
  case -5:
    if (PARSE_ERROR_FLAG) return;
    grow_stacks_if_needed();
    if (action >= 1 && action <= LAST_ACTION) perform_action(static_cast<int>(action));
    copy_results();
    break;
  case -7: PARSE_ERROR_FLAG = true; break;
  case -10: close_frame(); break;
  default: break;
  }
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
} // namespace

const char *POSITION_FILE_NAME(const qz_source_index &position) {
  return renumbered() ? qz_position_file_name(position) : position.file_name;
}

uint64_t POSITION_LINE(const qz_source_index &position) {
  return renumbered() ? qz_position_line(position) : position.line;
}

SOURCE_LOCATION POSITION_LOCATION(const qz_source_index &position) {
  const char *file_name = POSITION_FILE_NAME(position);
  const QZINT index = qz_include_index(file_name);
  // A negative index (a file never recorded) is stored as the largest one.
  const uint32_t file_index = index < 0 || index > LOCATION_FILE_MAX
                                  ? LOCATION_FILE_MAX
                                  : static_cast<uint32_t>(index);
  return MAKE_LOCATION(file_index, CLAMP_LINE_NUMBER(POSITION_LINE(position), file_name));
}

const qz_token &SYMBOL_TOKEN(int n) { return qz_parse_stack.base[SYMBOL_INDEX(n)].token; }

const char *SYMBOL_TEXT(int n) {
  return IDENTIFIER_TABLE.entries[SYMBOL_TOKEN(n).string_entry].text;
}

const char *SYMBOL_FILE_NAME(int n) { return POSITION_FILE_NAME(SYMBOL_TOKEN(n).position); }

SOURCE_LOCATION LOC(int n) { return POSITION_LOCATION(SYMBOL_TOKEN(n).position); }
