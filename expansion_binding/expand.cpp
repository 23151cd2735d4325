// Expansion: the phase between the context check and binding.
//
// EXPAND_MODULES loads the seven scheme libraries (scheme_table.cpp), then
// expands every module in program order, the predefined library's first,
// each in these steps:
//   1. its pragmas (only "!update" has an effect);
//   2. the constructors of its scheme types, copied from their libraries;
//   3. the pragmas of its types and their constructors: attributes of the
//      binding records (external, C names, representation, ...);
//   4. the checks of its header's "with" clause;
//   5. the operations its types get from their libraries, each a copy of a
//      library function with its pragmas checked;
//   6. and 7. the pragmas of its functions and processes.
// Step 5 relies on the constructors of step 2 and on the EXTERNAL flags of
// step 3.  Messages are delayed errors and warnings: the phase runs to its
// end.  While it runs, the table of LOTOS implementation names records
// which functions, process and type use each name (pragma_identifiers.cpp).
#include <cstdlib>

#include "base/file.h"
#include "base/outermost_trap.h"
#include "expansion_binding/expand.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/semantic_frame.h"

namespace {

void expand_module(MODULE m) {
  MODULE_BINDING b = m->BINDING;
  EXPAND_MODULE_PRAGMAS(m);
  INSTANTIATE_SCHEME_TYPES(b->TYPES);
  for (TYPE t : b->TYPES) CHECK_TYPE_PRAGMAS(t);
  CHECK_MODULE_WITH_CLAUSE(b->WITH_FUNCTIONS, m);
  EXPAND_SCHEME_FUNCTIONS(b->TYPES, FUNCTION_LIST_REVERSE(b->WITH_FUNCTIONS));
  for (FUNCTION f : b->FUNCTIONS) CHECK_FUNCTION_PRAGMAS(f, false, false);
  for (PROCESS p : b->PROCESSES) CHECK_PROCESS_PRAGMAS(p);
}

} // namespace

void EXPAND_MODULES() {
  ALLOCATE_LOTOS_NAME_TABLE(COUNT_LOTOS_IMPLEMENTEDBY_MODULES(PROGRAM_MODULE_LIST));
  LOAD_SCHEMES();
  for (MODULE m : PROGRAM_MODULE_LIST) expand_module(m);
  FREE_LOTOS_NAME_TABLE();
}

void SCHEME_ASSERTION_FAILED() {
  char *text = static_cast<char *>(calloc(1, 1));
  MOLVEN_LIB_EVENT_RAISING(MOLVEN_EVENT_UNEXPECTED_0, text != nullptr ? text : MOLVEN_LIB_NO_DATA,
                           PREDEFINED_LIBRARY_PATH(), 0, MOLVEN_LIB_KIND_ASSERT);
  MOLVEN_LIB_UNREACHEABLE();
}

WITH_ENTRY FIND_WITH_ENTRY(FUNCTION f, FUNCTION_LIST wf, PRAGMA_LIST_LIST wp) {
  for (; wf->TAG == TAG_CONS; wf = wf->TAIL, wp = wp->TAIL) {
    if (wp->TAG != TAG_CONS) SCHEME_ASSERTION_FAILED();
    if (wf->HEAD->NAME.UPPER == f->NAME.UPPER) return {PRESENT_FUNCTION(wf->HEAD), wp->HEAD};
  }
  return {ABSENT_FUNCTION(), xPRAGMA_LIST_NIL()};
}

