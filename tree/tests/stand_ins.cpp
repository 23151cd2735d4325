// Stand-ins for what the tree's tests need of other subsystems that may not
// exist yet, and the test program's one-time set-up.
#include <csetjmp>
#include <csignal>
#include <unistd.h>

#include "tree/tests/tree_test_support.h"

// The front end's file names: index 0 is the predefined library, every
// other index the user's file.  Weak, so that the front end's own wins.
__attribute__((weak)) const char *GET_FILE_NAME(uint32_t index) {
  return index == 0 ? PREDEFINED_PATH : USER_FILE;
}

namespace {

class TreeEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qzstr_mngr(-2, nullptr);
    qzstr_mngr(-3, &NAME_TABLE);
    MOLVEN_LIB_EVENT_INIT();
  }
};

const auto *const environment = ::testing::AddGlobalTestEnvironment(new TreeEnvironment);

jmp_buf trap_context;
MOLVEN_LIB_EVENT trap_event;

void (*outermost_body)() = nullptr;

[[noreturn]] void run_outermost_body() {
  outermost_body();
  _exit(0); // the body was expected to raise
}

} // namespace

bool RAISES(void (*body)(MOLVEN_LIB_EVENT event)) {
  if (MOLVEN_LIB_TRAP_ENTRY(trap_context) != 0) {
    MOLVEN_LIB_EVENT_DELETE(trap_event);
    MOLVEN_LIB_TRAP_LEAVE();
    return true;
  }
  trap_event = MOLVEN_LIB_EVENT_CREATE(trap_context);
  body(trap_event);
  MOLVEN_LIB_EVENT_DELETE(trap_event);
  MOLVEN_LIB_TRAP_LEAVE();
  return false;
}

void UNDER_OUTERMOST_TRAP(void (*body)()) {
  dup2(2, 1);
  outermost_body = body;
  MOLVEN_INIT(run_outermost_body);
}
