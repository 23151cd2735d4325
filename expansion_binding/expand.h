// The expansion phase's own operations, shared by its files (expand.cpp is
// the phase: read it first).
//
//   expand_pragma.cpp       pragmas into binding attributes, with their checks
//   pragma_identifiers.cpp  the C and LOTOS names that pragmas give
//   scheme_table.cpp        the seven scheme libraries and the queries on them
//   scheme_copy.cpp         copy of library declarations with substitution
//   scheme_types.cpp        constructors of scheme types
//   scheme_with.cpp         the checks of "with" clauses, GET and SET
//   scheme_functions.cpp    the operations a type gets from its library
#pragma once

#include <cstdint>

#include "expansion_binding/scheme.h"
#include "tree/tree.h"

// --------------------------------------------------------------- pragmas

// The pragmas of a module (only "!update" has an effect: it goes to
// MODULE_BINDING.UPDATE).
void EXPAND_MODULE_PRAGMAS(MODULE m);

// The pragmas of a type, then of each of its constructors.
void CHECK_TYPE_PRAGMAS(TYPE t);

// The pragmas of a function.  OF_EXTERNAL_TYPE: a "with" function of an
// external type; GENERATED_FOR_EXTERNAL_TYPE: such a function that the
// type took over from its module's "with" clause.
void CHECK_FUNCTION_PRAGMAS(FUNCTION f, bool of_external_type, bool generated_for_external_type);

void CHECK_PROCESS_PRAGMAS(PROCESS p);

// ------------------------------------------------- names given by pragmas

// Checks NAME, given by the pragma !WORD at LOCATION, as a new C
// identifier and enters it (messages 44, 45, 47, 50 otherwise).
void CHECK_C_IDENTIFIER(const char *name, SOURCE_LOCATION location, const char *word);
bool IS_C_IDENTIFIER(const char *name);

// Checks NAME of !implementedby "LOTOS:NAME", carried by the function F,
// the process P or the type T (at most one present), and records the use
// (messages 40, 46, 48, 51).
void CHECK_LOTOS_IDENTIFIER(const char *name, SOURCE_LOCATION location, FUNCTION_OPTION f,
                            PROCESS_OPTION p, TYPE_OPTION t);
bool IS_LOTOS_IDENTIFIER(const char *name);

// The table of LOTOS implementation names, for the duration of the phase.
void ALLOCATE_LOTOS_NAME_TABLE(uint32_t size);
void FREE_LOTOS_NAME_TABLE();

// ----------------------------------------------------------- scheme types

// What replaces KDR_T2 for T: its element or base type, or T itself for a
// general type.
TYPE KDR_T2_SUBSTITUTE(TYPE t);

// The constructors of every scheme type of TYPES.
void INSTANTIATE_SCHEME_TYPES(TYPE_LIST types);

// Copies of library declarations, KDR_T1 replaced by T1 and KDR_T2 by T2
// (scheme_copy.cpp says what is copied).
TYPE INSTANTIATE_TYPE(TYPE t, TYPE t1, TYPE t2);
TYPE_OPTION INSTANTIATE_TYPE_OPTION(TYPE_OPTION t, TYPE t1, TYPE t2);
VARIABLE_LIST INSTANTIATE_VARIABLES(VARIABLE_LIST l, TYPE t1, TYPE t2);
EVENT_LIST INSTANTIATE_EVENTS(EVENT_LIST l);
GUARANTEE_LIST INSTANTIATE_GUARANTEES(GUARANTEE_LIST l, TYPE t1, TYPE t2);
INSTRUCTION INSTANTIATE_INSTRUCTION(INSTRUCTION i, TYPE t1, TYPE t2);
FUNCTION_LIST INSTANTIATE_FUNCTIONS(FUNCTION_LIST l, TYPE t1, TYPE t2, SOURCE_LOCATION location);

// An internal failure of expansion: a scheme library or a list of the tree
// without the shape expansion relies on.  Raises the compiler's UNEXPECTED
// event as an assertion violation.
[[noreturn]] void SCHEME_ASSERTION_FAILED();

// ---------------------------------------------------------- with clauses

// Messages about the module's "with" clause MW.
void CHECK_MODULE_WITH_CLAUSE(FUNCTION_LIST mw, MODULE m);

// Messages about T's own "with" clause, MW being the module's.
void CHECK_TYPE_WITH_CLAUSE(FUNCTION_LIST wf, PRAGMA_LIST_LIST wp, FUNCTION_LIST mw, TYPE t);

// T's WITH_GET and WITH_SET from its clause, whose GET and SET entries go.
void EXTRACT_GET_SET(TYPE t);

// The operations of every type of TYPES, MW being the module's clause
// reversed.
void EXPAND_SCHEME_FUNCTIONS(TYPE_LIST types, FUNCTION_LIST mw);

// ------------------------------------------------------------- spellings

// The first entry of WF with F's upper-case name, and its pragma list from
// the parallel WP (ABSENT_FUNCTION and an empty list when there is none).
struct WITH_ENTRY {
  FUNCTION_OPTION FUNCTION;
  PRAGMA_LIST PRAGMAS;
};
WITH_ENTRY FIND_WITH_ENTRY(FUNCTION f, FUNCTION_LIST wf, PRAGMA_LIST_LIST wp);

// Drops from B's WITH_FUNCTIONS every entry for which REMOVED (entry)
// holds, with the pragma list at the same place of WITH_PRAGMAS; the other
// entries keep their order.
template <typename Removed> void REMOVE_WITH_ENTRIES(TYPE_BINDING b, Removed removed) {
  FUNCTION_LIST kept_functions = xFUNCTION_LIST_NIL(), last_function = nullptr;
  PRAGMA_LIST_LIST kept_pragmas = xPRAGMA_LIST_LIST_NIL(), last_pragmas = nullptr;
  FUNCTION_LIST wf = b->WITH_FUNCTIONS;
  PRAGMA_LIST_LIST wp = b->WITH_PRAGMAS;
  for (; wf->TAG == TAG_CONS; wf = wf->TAIL, wp = wp->TAIL) {
    if (wp->TAG != TAG_CONS) SCHEME_ASSERTION_FAILED();
    if (removed(wf->HEAD)) continue;
    FUNCTION_LIST function_cell = xFUNCTION_LIST_CONS(wf->HEAD, xFUNCTION_LIST_NIL());
    PRAGMA_LIST_LIST pragma_cell = xPRAGMA_LIST_LIST_CONS(wp->HEAD, xPRAGMA_LIST_LIST_NIL());
    if (last_function == nullptr) {
      kept_functions = function_cell;
      kept_pragmas = pragma_cell;
    } else {
      last_function->TAIL = function_cell;
      last_pragmas->TAIL = pragma_cell;
    }
    last_function = function_cell;
    last_pragmas = pragma_cell;
  }
  if (wp->TAG != TAG_NIL) SCHEME_ASSERTION_FAILED();
  b->WITH_FUNCTIONS = kept_functions;
  b->WITH_PRAGMAS = kept_pragmas;
}
