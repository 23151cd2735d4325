// Functions and processes for the tests of the flow checks, and the
// messages their checks print.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/string_tables.h"
#include "expansion_binding/bind_table.h"
#include "flow/flow.h"
#include "flow/tests/statement_builders.h"
#include "notation/notation_printer.h"

namespace build {

struct ROUTINE {
  VARIABLE_LIST parameters = xVARIABLE_LIST_NIL();
  EVENT_LIST events = xEVENT_LIST_NIL();
  GUARANTEE_LIST require = xGUARANTEE_LIST_NIL();
  GUARANTEE_LIST ensure = xGUARANTEE_LIST_NIL();
  bool result = false;   // a function with a result type
  bool external = false; // an external function
  uint32_t line = 1;     // where the name stands
};

inline FUNCTION function_of(const char *name, INSTRUCTION body, ROUTINE r = {}) {
  TYPE_OPTION result = r.result ? PRESENT_TYPE(xTYPE(MAKE_SPELLING("NAT", 0), nullptr)) : ABSENT_TYPE();
  return xFUNCTION(MAKE_SPELLING(name, at(r.line)),
                   xFUNCTION_BINDING(r.parameters, result, r.events, r.require, r.ensure, body, false,
                                     ORIGIN_USER_DEFINED, xPRAGMA_LIST_NIL(), r.external, "", 0, 0, nullptr));
}

inline PROCESS process_of(const char *name, BEHAVIOUR body, ROUTINE r = {}) {
  return xPROCESS(MAKE_SPELLING(name, at(r.line)), xPROCESS_BINDING(r.parameters, r.events, r.require,
                                                                    r.ensure, body, xPRAGMA_LIST_NIL(), ""));
}

inline GUARANTEE clause(VALUE condition, uint32_t line) {
  return GUARANTEE(condition, ABSENT_EVENT(), at(line));
}

// What the checks of F (of P) print, explanations included.
inline std::string messages_of(FUNCTION f) {
  testing::internal::CaptureStdout();
  CONTINUATION_MEMO memo;
  CHECK_FUNCTION_FLOW(f, memo);
  return testing::internal::GetCapturedStdout();
}

inline std::string messages_of(PROCESS p) {
  SHOW_TO_STDOUT();
  MARK_TABLE_ALLOCATE(static_cast<uint32_t>(NAME_TABLE.top));
  testing::internal::CaptureStdout();
  CONTINUATION_MEMO memo;
  CHECK_PROCESS_FLOW(p, memo);
  std::string printed = testing::internal::GetCapturedStdout();
  MARK_TABLE_FREE();
  return printed;
}

// "m.kdr:LINE: warning: TEXT\n" and its error form.
inline std::string warning(uint32_t line, const std::string &text) {
  return "m.kdr:" + std::to_string(line) + ": warning: " + text + "\n";
}
inline std::string error(uint32_t line, const std::string &text) {
  return "m.kdr:" + std::to_string(line) + ": error: " + text + "\n";
}

} // namespace build
