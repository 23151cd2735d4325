// The test program's one-time set-up and the binding of a program in a
// child process (see the header).
#include "expansion_binding/tests/binding_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/messages.h"
#include "base/string_tables.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/expansion_binding.h"
#include "parser_runtime/varnok.h"

namespace keldar_test {

namespace {

class BindingEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qzstr_mngr(QZ_STR_INIT_GLOBAL, nullptr);
    qzstr_mngr(QZ_STR_INIT, &NAME_TABLE);
    MOLVEN_LIB_EVENT_INIT();
  }
};

const auto *const environment = ::testing::AddGlobalTestEnvironment(new BindingEnvironment);

std::string (*case_summary)() = nullptr;

// Run in the child after a clean parse: the phases in the driver's order.
std::string bind_and_summarise() {
  BIND_TABLE_ALLOCATE(static_cast<uint64_t>(NAME_TABLE.top));
  for (void (*phase)() : {BIND_TYPES, BIND_CHANNELS, BIND_VARIABLES, BIND_EVENTS, BIND_LOOPS,
                          BIND_PROCESSES, BIND_FUNCTIONS}) {
    phase();
    STOP_IF_DELAYED_ERRORS();
  }
  std::string summary = case_summary();
  fflush(stdout); // the harness ends the child without flushing
  return summary;
}

template <typename List> auto element(List l, int position) {
  for (; position > 0; --position) l = l->TAIL;
  return l->HEAD;
}

} // namespace

BoundProgram bind_program(const SourceFiles &files, std::string (*summary)()) {
  case_summary = summary;
  const ProgramRun run = parse_program(files, bind_and_summarise);
  return {run.status, run.output, run.dump};
}

std::pair<std::string, std::string> predefined_library(const std::string &declarations) {
  return {"keldar_predefined.kdr", "channel NONE is () end channel\n"
                                   "channel EXIT is () end channel\n" +
                                       declarations + "\n#end-of-predefined-library\n"};
}

FUNCTION main_function(int position) { return element(main_module_binding()->FUNCTIONS, position); }
PROCESS main_process(int position) { return element(main_module_binding()->PROCESSES, position); }
TYPE main_type(int position) { return element(main_module_binding()->TYPES, position); }

} // namespace keldar_test
