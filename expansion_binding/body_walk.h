// The walk of routine bodies shared by the context check and the
// priority-update warnings: every value, pattern and argument of an
// instruction or a behaviour, in source order.
//
// ALLOWED goes down the walk: it is true only for the argument lists of
// statement calls, process calls, actions' offers and the call that is the
// whole value of an assignment, false for every value nested anywhere.
// The visitor sees what the two checks look at:
//   visitor.call (FUNCTION, ARGUMENT_LIST, INFIX, PARENTHESISED, IS_PATTERN)
//       at an infix-capable call (V_CALL, D_CALL), before its arguments;
//   visitor.result_argument (PREFIX, VARIABLE, ALLOWED)
//       at "?X" (PREFIX "?") and "!?X" (PREFIX "!?").
#pragma once

#include "tree/tree.h"

template <typename Visitor> class BODY_WALK {
public:
  explicit BODY_WALK(Visitor &visitor) : visitor_(visitor) {}

  // The predicates of predicate types; the guarantees of routines when
  // WITH_GUARANTEES; their bodies.
  void module(MODULE_BINDING m, bool with_guarantees) {
    for (TYPE t : m->TYPES) {
      const SCHEME &scheme = t->BINDING->SCHEME;
      if (scheme.TAG == TAG_SCHEME_PREDICATE) value(scheme.SCHEME_PREDICATE.CONDITION, false);
    }
    for (FUNCTION function : m->FUNCTIONS) {
      FUNCTION_BINDING f = function->BINDING;
      if (with_guarantees) guarantees(f->REQUIRE), guarantees(f->ENSURE);
      instruction(f->BODY);
    }
    for (PROCESS process : m->PROCESSES) {
      PROCESS_BINDING p = process->BINDING;
      if (with_guarantees) guarantees(p->REQUIRE), guarantees(p->ENSURE);
      behaviour(p->BODY);
    }
  }

  void value(VALUE v, bool allowed) {
    switch (v->TAG) {
    case TAG_V_CONSTANT:
    case TAG_V_RESULT:
    case TAG_V_VARIABLE: return;
    case TAG_V_ARRAY:
      value(v->V_ARRAY.VALUE, false);
      value(v->V_ARRAY.INDEX, false);
      return;
    case TAG_V_FIELD: value(v->V_FIELD.VALUE, false); return;
    case TAG_V_UPDATE:
      value(v->V_UPDATE.VALUE, false);
      arguments(v->V_UPDATE.ARGUMENTS, false);
      return;
    case TAG_V_COERCION: value(v->V_COERCION.VALUE, false); return;
    case TAG_V_CALL: {
      const auto &call = v->V_CALL;
      visitor_.call(call.FUNCTION, call.ARGUMENTS, call.INFIX, call.PARENTHESISED, false);
      arguments(call.ARGUMENTS, allowed);
      return;
    }
    case TAG_V_LIST: values(v->V_LIST.ELEMENTS); return;
    }
    MOLVEN_LIB_UNREACHEABLE();
  }

  void pattern(PATTERN p) {
    switch (p->TAG) {
    case TAG_D_ANY:
    case TAG_D_CONSTANT:
    case TAG_D_VARIABLE: return;
    case TAG_D_AS: pattern(p->D_AS.PATTERN); return;
    case TAG_D_COERCION: pattern(p->D_COERCION.PATTERN); return;
    case TAG_D_CONDITION:
      pattern(p->D_CONDITION.PATTERN);
      value(p->D_CONDITION.CONDITION, false);
      return;
    case TAG_D_CALL: {
      const auto &call = p->D_CALL;
      visitor_.call(call.FUNCTION, call.ARGUMENTS, call.INFIX, call.PARENTHESISED, true);
      arguments(call.ARGUMENTS, false);
      return;
    }
    case TAG_D_LIST: patterns(p->D_LIST.ELEMENTS); return;
    }
    MOLVEN_LIB_UNREACHEABLE();
  }

  void instruction(INSTRUCTION i) { statement(i); }
  void behaviour(BEHAVIOUR b) { statement(b); }

private:
  Visitor &visitor_;

  // An instruction or a behaviour: the twins of the two families once.
  template <typename S> void statement(S s) {
    switch (TWIN_OF(s)) {
    case TWIN_NULL:
    case TWIN_BREAK:
    case TWIN_RAISE:
    case TWIN_USE:
    case TWIN_ACCESS: return;
    case TWIN_ASSERT: value(TWIN_FIELDS<TWIN_ASSERT>(s).VALUE, false); return;
    case TWIN_ASSIGN: value(TWIN_FIELDS<TWIN_ASSIGN>(s).VALUE, true); return;
    case TWIN_ARRAY_ASSIGN:
      value(TWIN_FIELDS<TWIN_ARRAY_ASSIGN>(s).INDEX, false);
      value(TWIN_FIELDS<TWIN_ARRAY_ASSIGN>(s).VALUE, false);
      return;
    case TWIN_VAR: statement(TWIN_FIELDS<TWIN_VAR>(s).BODY); return;
    case TWIN_SEQUENCE: statements(TWINS<S>::ELEMENTS(s)); return;
    case TWIN_IF:
      values(TWIN_FIELDS<TWIN_IF>(s).CONDITIONS);
      statements(TWIN_FIELDS<TWIN_IF>(s).BRANCHES);
      return;
    case TWIN_CASE:
      values(TWIN_FIELDS<TWIN_CASE>(s).VALUES);
      case_patterns(TWIN_FIELDS<TWIN_CASE>(s).PATTERNS);
      statements(TWIN_FIELDS<TWIN_CASE>(s).BRANCHES);
      return;
    case TWIN_TRAP:
      statements(TWIN_FIELDS<TWIN_TRAP>(s).BRANCHES);
      statement(TWIN_FIELDS<TWIN_TRAP>(s).BODY);
      return;
    case TWIN_LOOP: statement(TWIN_FIELDS<TWIN_LOOP>(s).BODY); return;
    case TWIN_WHILE:
      value(TWIN_FIELDS<TWIN_WHILE>(s).CONDITION, false);
      statement(TWIN_FIELDS<TWIN_WHILE>(s).BODY);
      return;
    case TWIN_FOR: {
      const auto &n = TWIN_FIELDS<TWIN_FOR>(s);
      statement(n.INIT);
      value(n.CONDITION, false);
      statement(n.STEP);
      statement(n.BODY);
      return;
    }
    case TWIN_CALL: arguments(TWIN_FIELDS<TWIN_CALL>(s).ARGUMENTS, true); return;
    case TWIN_NONE: own(s); return;
    }
    MOLVEN_LIB_UNREACHEABLE();
  }

  template <typename LIST> void statements(LIST l) {
    for (auto s : l) statement(s);
  }

  // The instructions of no twin; the twins were walked by statement.
  void own(INSTRUCTION i) {
    switch (i->TAG) {
    case TAG_I_RETURN: return;
    case TAG_I_RESULT: value(i->I_RESULT.VALUE, false); return;
    case TAG_I_NULL:
    case TAG_I_BREAK:
    case TAG_I_RAISE:
    case TAG_I_ASSERT:
    case TAG_I_USE:
    case TAG_I_ACCESS:
    case TAG_I_ASSIGN:
    case TAG_I_ARRAY_ASSIGN:
    case TAG_I_VAR:
    case TAG_I_SEQUENCE:
    case TAG_I_IF:
    case TAG_I_CASE:
    case TAG_I_TRAP:
    case TAG_I_LOOP:
    case TAG_I_WHILE:
    case TAG_I_FOR:
    case TAG_I_CALL: break;
    }
    MOLVEN_LIB_UNREACHEABLE();
  }

  // The behaviours of no twin; the twins were walked by statement.
  void own(BEHAVIOUR b) {
    switch (b->TAG) {
    case TAG_B_STOP: return;
    case TAG_B_ANY: value_option(b->B_ANY.WHERE); return;
    case TAG_B_ACTION:
      arguments(b->B_ACTION.OFFERS, true);
      value_option(b->B_ACTION.WHERE);
      return;
    case TAG_B_ALT: statements(b->B_ALT.BRANCHES); return;
    case TAG_B_HIDE: statement(b->B_HIDE.BODY); return;
    case TAG_B_DISRUPT:
      statement(b->B_DISRUPT.BODY);
      statement(b->B_DISRUPT.DISRUPTING);
      return;
    case TAG_B_PAR: statements(b->B_PAR.BRANCHES); return;
    case TAG_B_PROCESS: arguments(b->B_PROCESS.ARGUMENTS, true); return;
    case TAG_B_NULL:
    case TAG_B_BREAK:
    case TAG_B_RAISE:
    case TAG_B_ASSERT:
    case TAG_B_USE:
    case TAG_B_ACCESS:
    case TAG_B_ASSIGN:
    case TAG_B_ARRAY_ASSIGN:
    case TAG_B_VAR:
    case TAG_B_SEQUENCE:
    case TAG_B_IF:
    case TAG_B_CASE:
    case TAG_B_TRAP:
    case TAG_B_LOOP:
    case TAG_B_WHILE:
    case TAG_B_FOR:
    case TAG_B_CALL: break;
    }
    MOLVEN_LIB_UNREACHEABLE();
  }

  void values(VALUE_LIST l) {
    for (VALUE v : l) value(v, false);
  }

  void value_option(VALUE_OPTION v) {
    if (v.TAG == TAG_PRESENT) value(v.VALUE, false);
  }

  void arguments(ARGUMENT_LIST l, bool allowed) {
    for (const ARGUMENT &a : l) {
      switch (a.TAG) {
      case TAG_A_VALUE: value(a.A_VALUE.VALUE, false); break;
      case TAG_A_RESULT: visitor_.result_argument("?", a.A_RESULT.VARIABLE, allowed); break;
      case TAG_A_VALUE_RESULT: visitor_.result_argument("!?", a.A_VALUE_RESULT.VARIABLE, allowed); break;
      case TAG_A_PATTERN: pattern(a.A_PATTERN.PATTERN); break;
      }
    }
  }

  void patterns(PATTERN_LIST l) {
    for (PATTERN p : l) pattern(p);
  }

  // The alternatives of every branch of a "case".
  void case_patterns(PATTERN_LIST_LIST_LIST branches) {
    for (PATTERN_LIST_LIST alternatives : branches) {
      for (PATTERN_LIST l : alternatives) patterns(l);
    }
  }

  void guarantees(GUARANTEE_LIST l) {
    for (const GUARANTEE &g : l) value(g.CONDITION, false);
  }


};
