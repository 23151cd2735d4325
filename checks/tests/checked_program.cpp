// A module checked in a child process (see checked_program.h).
#include "checks/tests/checked_program.h"

#include <cstdio>

#include "base/messages.h"
#include "base/string_tables.h"
#include "checks/checks.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/semantic_frame.h"
#include "notation/notation_printer.h"

namespace checks_test {

namespace {

// The function run in the child takes no parameters, so check_program leaves its choices in these
// two variables before it starts the run.
LAST_CHECK last_check = LAST_CHECK::TYPES;
std::string (*tree_summary)() = nullptr;

// Stopping after each phase keeps the next one from working on a tree in which this one found
// errors.
void stop_after(void (*phase)()) {
  phase();
  STOP_IF_DELAYED_ERRORS();
}

// Run in the child after a clean parse.
std::string check_in_child() {
  const uint32_t count = static_cast<uint32_t>(NAME_TABLE.top);
  SHOW_TO_STDOUT();
  BIND_TABLE_ALLOCATE(count);
  for (void (*phase)() : {BIND_TYPES, BIND_CHANNELS, BIND_VARIABLES, BIND_EVENTS,
                          BIND_LOOPS, BIND_PROCESSES, BIND_FUNCTIONS})
    stop_after(phase);
  const TYPING_SURVEY typing = CHECK_TYPES();
  STOP_IF_DELAYED_ERRORS();
  // ARGUMENTS and PATTERNS both need this step; PATTERNS then goes on to the next, so the pattern
  // check sees lists already normalised.
  if (last_check != LAST_CHECK::TYPES) {
    CHECK_JUNCTIONS_AND_ARGUMENTS(count, typing);
    STOP_IF_DELAYED_ERRORS();
  }
  if (last_check == LAST_CHECK::PATTERNS) {
    CHECK_PATTERNS(count);
    STOP_IF_DELAYED_ERRORS();
  }
  std::string summary = tree_summary();
  // Flushed after the summary, not before, because a summary may itself run a check that prints
  // messages, as flags_after_check does with CHECK_CONSTRUCTORS.
  fflush(stdout);
  return summary;
}

} // namespace

keldar_test::ProgramRun check_program(const std::string &module, LAST_CHECK last, std::string (*summary)()) {
  last_check = last;
  tree_summary = summary;
  const keldar_test::SourceFiles files = {
      {"keldar_predefined.kdr", keldar_test::read_file(MOLVEN_SOURCE_DIR "/lib/keldar_predefined.kdr")},
      {"M.kdr", module}};
  return keldar_test::parse_program(files, check_in_child);
}

} // namespace checks_test
