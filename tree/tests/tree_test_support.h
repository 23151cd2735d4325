// Shared set-up of the tree's tests.
//
// The string tables and the exception runtime are opened once for the whole
// test program.  RAISES runs a body under a trap of its own and tells whether
// the body raised the trap's event; UNDER_OUTERMOST_TRAP runs a body the way
// the compiler runs its phases (under MOLVEN_INIT), with standard output
// sent to standard error so that death tests can match the trap dump.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/outermost_trap.h"
#include "parser_runtime/varnok.h"
#include "tree/tree.h"

// True when BODY raised the event it was given.
bool RAISES(void (*body)(MOLVEN_LIB_EVENT event));

// Runs BODY under the compiler's outermost trap; does not return.
[[noreturn]] void UNDER_OUTERMOST_TRAP(void (*body)());

// The regular expression of the trap dump of an UNEXPECTED raise made by a
// checked selector.
constexpr const char *UNEXPECTED_DUMP = "tree_types\\.cpp:[0-9]+: \"UNEXPECTED\" event raised";

// The file names of include indexes 0 and 3 (set up by stand_ins.cpp).
constexpr const char *PREDEFINED_PATH = "lib/keldar_predefined.kdr";
constexpr const char *USER_FILE = "m.kdr";

// A spelling of TEXT at LOCATION, interned in the tables.
inline SPELLING NAMED(const char *text, SOURCE_LOCATION location = 0) {
  return MAKE_SPELLING(text, location);
}

// The list of ELEMENTS, in order.
inline VARIABLE_LIST variables(const std::vector<VARIABLE> &elements) {
  VARIABLE_LIST l = xVARIABLE_LIST_NIL();
  for (auto e = elements.rbegin(); e != elements.rend(); ++e) l = xVARIABLE_LIST_CONS(*e, l);
  return l;
}
