// Which variables a statement may write: the one answer that the flow
// analysis (unused locals, possible and certain assignments) and the C
// generator (variables written inside a trap) walk by.
//
// SOME_VARIABLE_WRITTEN_HERE (S, F) calls F (X, how) on every variable X
// that statement S writes itself, not through the statements nested in it,
// and stops at the first call that returns true (its result).  Each write
// says how it is made, since the flow analysis does not count the result
// of a call in a behaviour:
//
//   WRITE_ASSIGNED     the target of ":=", of "X [I] :=" and of "any"
//   WRITE_CALL_RESULT  the variable of "eval X := F (...)"
//   WRITE_ARGUMENT     a "?X" or "!?X" actual, or a variable bound by a
//                      pattern, of a call, a process call, an action's
//                      offers, a "case", or the call that forms the whole
//                      right-hand side of an assignment (a call nested
//                      deeper writes nothing)
//
// A "where" condition, a value and a "use" list write nothing.
#pragma once

#include <cstdint>

#include "tree/tree.h"

enum WRITE : uint8_t { WRITE_ASSIGNED, WRITE_CALL_RESULT, WRITE_ARGUMENT };

template <typename F> bool SOME_VARIABLE_WRITTEN(ARGUMENT_LIST l, F &&f, WRITE how = WRITE_ARGUMENT);

// The variables that pattern P binds: a variable pattern, "X as P", those
// inside a coercion, a "where", a constructor or a list.
template <typename F> bool SOME_VARIABLE_BOUND(PATTERN p, F &&f, WRITE how = WRITE_ARGUMENT) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_CONSTANT: return false;
  case TAG_D_VARIABLE: return f(p->D_VARIABLE.VARIABLE, how);
  case TAG_D_AS: return f(p->D_AS.VARIABLE, how) || SOME_VARIABLE_BOUND(p->D_AS.PATTERN, f, how);
  case TAG_D_COERCION: return SOME_VARIABLE_BOUND(p->D_COERCION.PATTERN, f, how);
  case TAG_D_CONDITION: return SOME_VARIABLE_BOUND(p->D_CONDITION.PATTERN, f, how);
  case TAG_D_CALL: return SOME_VARIABLE_WRITTEN(p->D_CALL.ARGUMENTS, f, how);
  case TAG_D_LIST:
    for (PATTERN e : p->D_LIST.ELEMENTS)
      if (SOME_VARIABLE_BOUND(e, f, how)) return true;
    return false;
  }
  TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, __FILE_NAME__, __LINE__);
}

// The variables that an argument list writes: "?X", "!?X", and those that
// its pattern arguments bind.
template <typename F> bool SOME_VARIABLE_WRITTEN(ARGUMENT_LIST l, F &&f, WRITE how) {
  for (const ARGUMENT &a : l) {
    switch (a.TAG) {
    case TAG_A_VALUE: break;
    case TAG_A_RESULT:
      if (f(a.A_RESULT.VARIABLE, how)) return true;
      break;
    case TAG_A_VALUE_RESULT:
      if (f(a.A_VALUE_RESULT.VARIABLE, how)) return true;
      break;
    case TAG_A_PATTERN:
      if (SOME_VARIABLE_BOUND(a.A_PATTERN.PATTERN, f, how)) return true;
      break;
    }
  }
  return false;
}

// The variables that the patterns of a "case" bind, every alternative of
// every branch.
template <typename F> bool SOME_VARIABLE_BOUND(PATTERN_LIST_LIST_LIST l, F &&f) {
  for (PATTERN_LIST_LIST branch : l)
    for (PATTERN_LIST alternative : branch)
      for (PATTERN p : alternative)
        if (SOME_VARIABLE_BOUND(p, f)) return true;
  return false;
}

namespace tree_writes {

// An assignment of V to TARGET: the target, and what the call that forms
// the whole of V writes through its arguments.
template <typename F> bool assignment(VARIABLE target, VALUE v, F &f) {
  return f(target, WRITE_ASSIGNED) ||
         (v->TAG == TAG_V_CALL && SOME_VARIABLE_WRITTEN(v->V_CALL.ARGUMENTS, f));
}

template <typename F> bool call(VARIABLE_OPTION result, ARGUMENT_LIST arguments, F &f) {
  return (result.TAG == TAG_PRESENT && f(result.VARIABLE, WRITE_CALL_RESULT)) ||
         SOME_VARIABLE_WRITTEN(arguments, f);
}

} // namespace tree_writes

template <typename F> bool SOME_VARIABLE_WRITTEN_HERE(INSTRUCTION i, F &&f) {
  switch (i->TAG) {
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_RESULT:
  case TAG_I_BREAK:
  case TAG_I_RAISE:
  case TAG_I_ASSERT:
  case TAG_I_USE:
  case TAG_I_ACCESS:
  case TAG_I_VAR:
  case TAG_I_SEQUENCE:
  case TAG_I_IF:
  case TAG_I_TRAP:
  case TAG_I_LOOP:
  case TAG_I_WHILE:
  case TAG_I_FOR: return false;
  case TAG_I_ASSIGN: return tree_writes::assignment(i->I_ASSIGN.VARIABLE, i->I_ASSIGN.VALUE, f);
  case TAG_I_ARRAY_ASSIGN: return f(i->I_ARRAY_ASSIGN.VARIABLE, WRITE_ASSIGNED);
  case TAG_I_CASE: return SOME_VARIABLE_BOUND(i->I_CASE.PATTERNS, f);
  case TAG_I_CALL: return tree_writes::call(i->I_CALL.RESULT, i->I_CALL.ARGUMENTS, f);
  }
  TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, __FILE_NAME__, __LINE__);
}

template <typename F> bool SOME_VARIABLE_WRITTEN_HERE(BEHAVIOUR b, F &&f) {
  switch (b->TAG) {
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_BREAK:
  case TAG_B_RAISE:
  case TAG_B_ASSERT:
  case TAG_B_USE:
  case TAG_B_ACCESS:
  case TAG_B_VAR:
  case TAG_B_HIDE:
  case TAG_B_LOOP:
  case TAG_B_WHILE:
  case TAG_B_SEQUENCE:
  case TAG_B_IF:
  case TAG_B_ALT:
  case TAG_B_PAR:
  case TAG_B_TRAP:
  case TAG_B_FOR:
  case TAG_B_DISRUPT: return false;
  case TAG_B_ASSIGN: return tree_writes::assignment(b->B_ASSIGN.VARIABLE, b->B_ASSIGN.VALUE, f);
  case TAG_B_ARRAY_ASSIGN: return f(b->B_ARRAY_ASSIGN.VARIABLE, WRITE_ASSIGNED);
  case TAG_B_ANY: return f(b->B_ANY.VARIABLE, WRITE_ASSIGNED);
  case TAG_B_ACTION: return SOME_VARIABLE_WRITTEN(b->B_ACTION.OFFERS, f);
  case TAG_B_CASE: return SOME_VARIABLE_BOUND(b->B_CASE.PATTERNS, f);
  case TAG_B_CALL: return tree_writes::call(b->B_CALL.RESULT, b->B_CALL.ARGUMENTS, f);
  case TAG_B_PROCESS: return SOME_VARIABLE_WRITTEN(b->B_PROCESS.ARGUMENTS, f);
  }
  TREE_SELECTION_FAILED(MOLVEN_EVENT_UNEXPECTED_0, __FILE_NAME__, __LINE__);
}
