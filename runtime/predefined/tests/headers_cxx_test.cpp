// headers_cxx_test.cpp: the runtime headers as the compiler includes them,
// from C++ in its own configuration (no routine names, no call stack): they
// compile without warnings, and a refused predefined operation reaches a
// trap opened from C++.
#define MOLVEN_LIB_NO_DIAGNOSTICS
#include "runtime/exceptions/keldar_exceptions.h"
#include "runtime/predefined/checked_predefined.h"
#include "runtime/predefined/keldar_hash.h"
#include "runtime/predefined/keldar_predefined.h"

#include <cstring>

static_assert(MOLVEN_LIB_ROUTINE_DIAGNOSTICS == 0, "compiler configuration");

int main() {
  if (std::strcmp(MOLVEN_LIB_ROUTINE_NAME("NAME"), "") != 0) return 1;
  MOLVEN_LIB_EVENT_INIT();
  jmp_buf context;
  MOLVEN_CLOBBERED MOLVEN_LIB_EVENT event = MOLVEN_LIB_NO_EVENT;
  if (MOLVEN_LIB_TRAP_ENTRY(context) == 0) {
    event = MOLVEN_LIB_EVENT_CREATE(context);
    MOLVEN_EVENT_UNEXPECTED_0 = event;
    ADT_NAT n = NAT_MINUS(2, 3);
    return static_cast<int>(n) + 2;  // not reached
  }
  MOLVEN_LIB_EVENT_DELETE(event);
  MOLVEN_LIB_TRAP_LEAVE();
  ADT_STRING text = ADT_CONCAT_STRING("a", "b");
  const bool ok = ADT_EQ_STRING(text, "ab") && MOLVEN_PJW_STRING(0, text) == MOLVEN_PJW_STRING(0, "ab");
  free(text);
  return ok ? 0 : 1;
}
