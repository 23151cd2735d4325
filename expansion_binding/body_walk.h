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
    for (TYPE_LIST l = m->TYPES; l->TAG == TAG_CONS; l = l->TAIL) {
      const SCHEME &scheme = l->HEAD->BINDING->SCHEME;
      if (scheme.TAG == TAG_SCHEME_PREDICATE) value(scheme.SCHEME_PREDICATE.CONDITION, false);
    }
    for (FUNCTION_LIST l = m->FUNCTIONS; l->TAG == TAG_CONS; l = l->TAIL) {
      FUNCTION_BINDING f = l->HEAD->BINDING;
      if (with_guarantees) guarantees(f->REQUIRE), guarantees(f->ENSURE);
      instruction(f->BODY);
    }
    for (PROCESS_LIST l = m->PROCESSES; l->TAG == TAG_CONS; l = l->TAIL) {
      PROCESS_BINDING p = l->HEAD->BINDING;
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

  void instruction(INSTRUCTION i) {
    switch (i->TAG) {
    case TAG_I_NULL:
    case TAG_I_RETURN:
    case TAG_I_BREAK:
    case TAG_I_RAISE:
    case TAG_I_USE:
    case TAG_I_ACCESS: return;
    case TAG_I_RESULT: value(i->I_RESULT.VALUE, false); return;
    case TAG_I_ASSERT: value(i->I_ASSERT.VALUE, false); return;
    case TAG_I_ASSIGN: value(i->I_ASSIGN.VALUE, true); return;
    case TAG_I_ARRAY_ASSIGN:
      value(i->I_ARRAY_ASSIGN.INDEX, false);
      value(i->I_ARRAY_ASSIGN.VALUE, false);
      return;
    case TAG_I_VAR: instruction(i->I_VAR.BODY); return;
    case TAG_I_SEQUENCE: instructions(i->I_SEQUENCE.INSTRUCTIONS); return;
    case TAG_I_IF:
      values(i->I_IF.CONDITIONS);
      instructions(i->I_IF.BRANCHES);
      return;
    case TAG_I_CASE:
      values(i->I_CASE.VALUES);
      case_patterns(i->I_CASE.PATTERNS);
      instructions(i->I_CASE.BRANCHES);
      return;
    case TAG_I_TRAP:
      instructions(i->I_TRAP.BRANCHES);
      instruction(i->I_TRAP.BODY);
      return;
    case TAG_I_LOOP: instruction(i->I_LOOP.BODY); return;
    case TAG_I_WHILE:
      value(i->I_WHILE.CONDITION, false);
      instruction(i->I_WHILE.BODY);
      return;
    case TAG_I_FOR:
      instruction(i->I_FOR.INIT);
      value(i->I_FOR.CONDITION, false);
      instruction(i->I_FOR.STEP);
      instruction(i->I_FOR.BODY);
      return;
    case TAG_I_CALL: arguments(i->I_CALL.ARGUMENTS, true); return;
    }
    MOLVEN_LIB_UNREACHEABLE();
  }

  void behaviour(BEHAVIOUR b) {
    switch (b->TAG) {
    case TAG_B_STOP:
    case TAG_B_NULL:
    case TAG_B_BREAK:
    case TAG_B_RAISE:
    case TAG_B_USE:
    case TAG_B_ACCESS: return;
    case TAG_B_ASSERT: value(b->B_ASSERT.VALUE, false); return;
    case TAG_B_ASSIGN: value(b->B_ASSIGN.VALUE, true); return;
    case TAG_B_ARRAY_ASSIGN:
      value(b->B_ARRAY_ASSIGN.INDEX, false);
      value(b->B_ARRAY_ASSIGN.VALUE, false);
      return;
    case TAG_B_ANY: value_option(b->B_ANY.WHERE); return;
    case TAG_B_ACTION:
      arguments(b->B_ACTION.OFFERS, true);
      value_option(b->B_ACTION.WHERE);
      return;
    case TAG_B_VAR: behaviour(b->B_VAR.BODY); return;
    case TAG_B_SEQUENCE: behaviours(b->B_SEQUENCE.BEHAVIOURS); return;
    case TAG_B_IF:
      values(b->B_IF.CONDITIONS);
      behaviours(b->B_IF.BRANCHES);
      return;
    case TAG_B_ALT: behaviours(b->B_ALT.BRANCHES); return;
    case TAG_B_CASE:
      values(b->B_CASE.VALUES);
      case_patterns(b->B_CASE.PATTERNS);
      behaviours(b->B_CASE.BRANCHES);
      return;
    case TAG_B_TRAP:
      behaviours(b->B_TRAP.BRANCHES);
      behaviour(b->B_TRAP.BODY);
      return;
    case TAG_B_LOOP: behaviour(b->B_LOOP.BODY); return;
    case TAG_B_WHILE:
      value(b->B_WHILE.CONDITION, false);
      behaviour(b->B_WHILE.BODY);
      return;
    case TAG_B_FOR:
      behaviour(b->B_FOR.INIT);
      value(b->B_FOR.CONDITION, false);
      behaviour(b->B_FOR.STEP);
      behaviour(b->B_FOR.BODY);
      return;
    case TAG_B_CALL: arguments(b->B_CALL.ARGUMENTS, true); return;
    case TAG_B_HIDE: behaviour(b->B_HIDE.BODY); return;
    case TAG_B_DISRUPT:
      behaviour(b->B_DISRUPT.BODY);
      behaviour(b->B_DISRUPT.DISRUPTING);
      return;
    case TAG_B_PAR: behaviours(b->B_PAR.BRANCHES); return;
    case TAG_B_PROCESS: arguments(b->B_PROCESS.ARGUMENTS, true); return;
    }
    MOLVEN_LIB_UNREACHEABLE();
  }

private:
  Visitor &visitor_;

  void values(VALUE_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) value(l->HEAD, false);
  }

  void value_option(VALUE_OPTION v) {
    if (v.TAG == TAG_PRESENT) value(v.VALUE, false);
  }

  void arguments(ARGUMENT_LIST l, bool allowed) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) {
      const ARGUMENT &a = l->HEAD;
      switch (a.TAG) {
      case TAG_A_VALUE: value(a.A_VALUE.VALUE, false); break;
      case TAG_A_RESULT: visitor_.result_argument("?", a.A_RESULT.VARIABLE, allowed); break;
      case TAG_A_VALUE_RESULT: visitor_.result_argument("!?", a.A_VALUE_RESULT.VARIABLE, allowed); break;
      case TAG_A_PATTERN: pattern(a.A_PATTERN.PATTERN); break;
      }
    }
  }

  void patterns(PATTERN_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) pattern(l->HEAD);
  }

  // The alternatives of every branch of a "case".
  void case_patterns(PATTERN_LIST_LIST_LIST branches) {
    for (; branches->TAG == TAG_CONS; branches = branches->TAIL) {
      for (PATTERN_LIST_LIST l = branches->HEAD; l->TAG == TAG_CONS; l = l->TAIL) patterns(l->HEAD);
    }
  }

  void guarantees(GUARANTEE_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) value(l->HEAD.CONDITION, false);
  }

  void instructions(INSTRUCTION_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) instruction(l->HEAD);
  }

  void behaviours(BEHAVIOUR_LIST l) {
    for (; l->TAG == TAG_CONS; l = l->TAIL) behaviour(l->HEAD);
  }
};
