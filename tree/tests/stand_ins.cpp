// The test program's one-time set-up: string tables, the include manager's
// record of file paths (which the front end's GET_FILE_NAME reads) and the
// exception runtime.
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "tree/tests/tree_test_support.h"

namespace {

class TreeEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    qzstr_mngr(QZ_STR_INIT_GLOBAL, nullptr);
    qzstr_mngr(QZ_STR_INIT, &NAME_TABLE);
    // Include indexes: 0 the predefined library, 1 and 2 other files, 3 the
    // user's file (recorded with "./", which file names drop).
    qzstr_mngr(QZ_STR_INIT, &INCLUDED_FILE_TABLE);
    qzincl_mngr(QZ_INCL_SEPARATE, &INCLUDED_FILE_TABLE, PREDEFINED_PATH);
    for (const char *path : {"a.kdr", "b.kdr", "./m.kdr"})
      qz_string_save(&INCLUDED_FILE_TABLE, path, static_cast<QZINT>(strlen(path)));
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
    // The raise's text is the catcher's, as in the compiler's own traps.
    void *data = MOLVEN_LIB_EXCEPTION_DATA();
    MOLVEN_LIB_EVENT_DELETE(trap_event);
    MOLVEN_LIB_TRAP_LEAVE();
    if (data != MOLVEN_LIB_NO_DATA) free(data);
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
