// Typing of behaviours and instructions: each statement checks the values,
// patterns and offers it holds against what it needs (BOOL for conditions,
// the variable's type for assignments, the routine's result type for
// "return", a channel profile for the offers of an action, the formal
// parameters for a process call), then its nested statements.  The
// statements that behaviours and instructions share are checked by the
// same helpers; the variables declared by "var" are not looked at.
#include "checks/typing_support.h"
#include "expansion_binding/bind_table.h"

using namespace typing;

namespace {

// ------------------------------------------- shared by both statement kinds

// X := V.
void check_assignment(VARIABLE x, VALUE v, SOURCE_LOCATION l) {
  if (CHECK_VALUE_AGAINST(v, type_of(x))) return;
  REPORT(MSG_VARIABLE_ASSIGNED_INCORRECT_TYPE, l);
  EXPLAIN_ASSIGNMENT_TYPE(x, v, TYPES_OF_VALUE(v));
}

// The conditions of "if" and "elsif", each at its own location.
void check_if_conditions(VALUE_LIST conditions) {
  bool first = true;
  for (; conditions->TAG == TAG_CONS; conditions = conditions->TAIL, first = false) {
    const VALUE c = conditions->HEAD;
    if (CHECK_VALUE_AGAINST(c, bool_type())) continue;
    REPORT(MSG_IF_CONDITION_INCORRECT_TYPE, LOCATION_OF_VALUE(c));
    EXPLAIN_IF_CONDITION(c, first, TYPES_OF_VALUE(c));
  }
}

void check_while_condition(VALUE c, SOURCE_LOCATION l) {
  if (CHECK_VALUE_AGAINST(c, bool_type())) return;
  REPORT(MSG_WHILE_CONDITION_INCORRECT_TYPE, l);
  EXPLAIN_WHILE_CONDITION(c, TYPES_OF_VALUE(c));
}

void check_for_condition(VALUE c, SOURCE_LOCATION l) {
  if (CHECK_VALUE_AGAINST(c, bool_type())) return;
  REPORT(MSG_FOR_CONDITION_INCORRECT_TYPE, l);
  EXPLAIN_FOR_CONDITION(c, TYPES_OF_VALUE(c));
}

// The values of a "case", each resolved when it has one type, then the
// patterns of every branch against them.
void check_case_types(VALUE_LIST values, PATTERN_LIST_LIST_LIST patterns) {
  uint32_t position = 0;
  for (VALUE_LIST l = values; l->TAG == TAG_CONS; l = l->TAIL) {
    position++;
    const VALUE v = l->HEAD;
    COMPUTE_VALUE_TYPES(v);
    const TYPE_SET s = TYPES_OF_VALUE(v);
    if (const TYPE t = SINGLE_TYPE(s)) {
      RESOLVE_VALUE_TYPE(v, t, ABSENT_FUNCTION());
    } else if (!IS_EMPTY_TYPE_SET(s)) {
      REPORT(MSG_AMBIGUOUS_CASE_VALUE, LOCATION_OF_VALUE(v));
      EXPLAIN_AMBIGUOUS_CASE_VALUE(v, position, position == 1, l->TAIL->TAG == TAG_NIL, s);
    }
  }
  CHECK_CASE_PATTERN_TYPES(patterns, values);
}

// "eval [X :=] F [J] (A)": a procedure when no X receives a result.
void check_call(VARIABLE_OPTION result, FUNCTION f, JUNCTION_LIST j, ARGUMENT_LIST a,
                bool junction_ellipsis, bool argument_ellipsis, const char *context) {
  const CALL_SITE call{f,       j,     a, false, false, junction_ellipsis, argument_ellipsis,
                       context, result};
  const TYPE_SET expected =
      result.TAG == TAG_PRESENT ? single_type_set(type_of(result.VARIABLE)) : VOID_TYPE();
  const TYPE_SET s = COMPUTE_CALL_TYPES(call, expected);
  if (!IS_EMPTY_TYPE_SET(s)) RESOLVE_CALL(call, ABSENT_FUNCTION(), s);
}

// ---------------------------------------------------------------- behaviours

void check_behaviour_list(BEHAVIOUR_LIST l) {
  for (BEHAVIOUR b : l) CHECK_BEHAVIOUR_TYPES(b);
}

// "X := any [T] [where V]": T is X's type, V a BOOL.
void check_any(BEHAVIOUR b) {
  const VARIABLE x = b->B_ANY.VARIABLE;
  const TYPE_OPTION t = b->B_ANY.OPTIONAL_TYPE;
  const VALUE_OPTION where = b->B_ANY.WHERE;
  if (t.TAG == TAG_PRESENT && !same_declaration(t.TYPE, type_of(x))) {
    REPORT(MSG_VARIABLE_ASSIGNED_INCORRECT_TYPE, b->B_ANY.LOCATION);
    EXPLAIN_ANY_ASSIGNMENT_TYPE(x, t.TYPE, where);
  }
  if (where.TAG == TAG_PRESENT && !CHECK_VALUE_AGAINST(where.VALUE, bool_type()))
    REPORT(MSG_WHERE_CONDITION_INCORRECT_TYPE, b->B_ANY.LOCATION);
}

// The offers of an action on a gate of the channel "any": each must have one
// type.  An offer of no known type (a wildcard without type) cannot be
// given one either, and is reported as ambiguous.
void check_offers_on_any_channel(BEHAVIOUR b) {
  const ARGUMENT_LIST offers = b->B_ACTION.OFFERS;
  for (const ARGUMENT &a : offers) {
    const TYPE_SET s = TYPES_OF_ARGUMENT(a);
    if (const TYPE t = SINGLE_TYPE(s)) {
      RESOLVE_ARGUMENT_TYPE(t, ABSENT_FUNCTION(), a);
    } else if (!IS_EMPTY_TYPE_SET(s)) {
      REPORT(MSG_AMBIGUOUS_OFFER, b->B_ACTION.LOCATION);
      EXPLAIN_AMBIGUOUS_OFFER(b->B_ACTION.GATE, offers, b->B_ACTION.ARGUMENT_ELLIPSIS,
                              b->B_ACTION.WHERE, a, s);
    }
  }
}

// "G (O1, ..., On) [where V]": G is no exception, and the offers fit exactly
// one profile of its channel.
void check_action(BEHAVIOUR b) {
  const EVENT g = b->B_ACTION.GATE;
  const ARGUMENT_LIST offers = b->B_ACTION.OFFERS;
  const bool ellipsis = b->B_ACTION.ARGUMENT_ELLIPSIS;
  const bool gate_checked = CHECK_EVENT_CHANNEL(g, false, false);
  const bool offers_typed = COMPUTE_ARGUMENT_TYPES(offers);
  if (gate_checked && offers_typed) {
    const CHANNEL c = g->BINDING->CHANNEL;
    if (IS_ANY_CHANNEL(c)) {
      check_offers_on_any_channel(b);
    } else {
      const VARIABLE_LIST_LIST matching =
          MATCHING_CHANNEL_PROFILES(c->BINDING->PROFILES, offers, ellipsis);
      if (matching->TAG == TAG_NIL) {
        REPORT(MSG_EVENT_INCORRECT_TYPE, b->B_ACTION.LOCATION, name_of(g));
        EXPLAIN_OFFER_CHANNEL_MISMATCH(g, offers, ellipsis, b->B_ACTION.WHERE, c);
      } else if (matching->TAIL->TAG == TAG_NIL) {
        RESOLVE_ARGUMENT_TYPES(offers, matching->HEAD, ABSENT_FUNCTION());
      } else {
        REPORT(MSG_AMBIGUOUS_ACTION, b->B_ACTION.LOCATION);
        EXPLAIN_AMBIGUOUS_ACTION(g, offers, ellipsis, b->B_ACTION.WHERE, c, matching);
      }
    }
  }
  const VALUE_OPTION where = b->B_ACTION.WHERE;
  if (where.TAG == TAG_PRESENT && !CHECK_VALUE_AGAINST(where.VALUE, bool_type()))
    REPORT(MSG_WHERE_CONDITION_INCORRECT_TYPE, LOCATION_OF_VALUE(where.VALUE));
}

// "P [J] (A)": the events and arguments fit P's formals.
void check_process_call(BEHAVIOUR b) {
  const PROCESS_BINDING p = b->B_PROCESS.PROCESS->BINDING;
  const JUNCTION_LIST j = b->B_PROCESS.JUNCTIONS;
  const ARGUMENT_LIST a = b->B_PROCESS.ARGUMENTS;
  NOTE_CALL_JUNCTIONS(j, b->B_PROCESS.JUNCTION_ELLIPSIS);
  if (!COMPUTE_ARGUMENT_TYPES(a)) return;
  const bool events_match = MATCH_JUNCTIONS(j, b->B_PROCESS.JUNCTION_ELLIPSIS, p->EVENTS);
  const bool arguments_match = MATCH_ARGUMENTS(a, b->B_PROCESS.ARGUMENT_ELLIPSIS, p->PARAMETERS);
  if (events_match && arguments_match) {
    RESOLVE_ARGUMENT_TYPES(a, p->PARAMETERS, ABSENT_FUNCTION());
    return;
  }
  REPORT(MSG_PROCESS_INCORRECT_PROFILE, b->B_PROCESS.LOCATION, name_of(b->B_PROCESS.PROCESS));
  EXPLAIN_PROCESS_PROFILE(b->B_PROCESS.PROCESS, j, a, b->B_PROCESS.JUNCTION_ELLIPSIS,
                          b->B_PROCESS.ARGUMENT_ELLIPSIS);
}

// ---------------------------------------------------------------- instructions

void check_instruction_list(INSTRUCTION_LIST l) {
  for (INSTRUCTION i : l) CHECK_INSTRUCTION_TYPES(i);
}

// "return" without value, in a function without result.
void check_return(INSTRUCTION i) {
  const TYPE_OPTION r = current_routine().result_type;
  if (r.TAG == TAG_PRESENT) REPORT(MSG_RETURN_WITHOUT_VALUE, i->I_RETURN.LOCATION, name_of(r.TYPE));
}

// "return V", in a function whose result V has.
void check_result(INSTRUCTION i) {
  const TYPE_OPTION r = current_routine().result_type;
  const VALUE v = i->I_RESULT.VALUE;
  if (r.TAG == TAG_ABSENT) {
    REPORT(MSG_RETURN_WITH_VALUE, i->I_RESULT.LOCATION);
    return;
  }
  if (CHECK_VALUE_AGAINST(v, r.TYPE)) return;
  REPORT(MSG_RETURN_INCORRECT_TYPE, i->I_RESULT.LOCATION);
  EXPLAIN_RETURN_TYPE(v, r.TYPE, TYPES_OF_VALUE(v));
}

} // namespace

void CHECK_BEHAVIOUR_TYPES(BEHAVIOUR b) {
  switch (b->TAG) {
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_BREAK:
  case TAG_B_USE:
  case TAG_B_ACCESS: return;
  case TAG_B_RAISE: CHECK_EVENT_CHANNEL(b->B_RAISE.EVENT, true, false); return;
  case TAG_B_ASSERT:
    CHECK_CONDITION_TYPE(b->B_ASSERT.VALUE, b->B_ASSERT.EXCEPTION, b->B_ASSERT.LOCATION, "assert");
    return;
  case TAG_B_ASSIGN:
    check_assignment(b->B_ASSIGN.VARIABLE, b->B_ASSIGN.VALUE, b->B_ASSIGN.LOCATION);
    return;
  case TAG_B_ARRAY_ASSIGN:
    CHECK_ARRAY_ASSIGNMENT_TYPES("behaviour", b->B_ARRAY_ASSIGN.VARIABLE, b->B_ARRAY_ASSIGN.INDEX,
                                 b->B_ARRAY_ASSIGN.VALUE, b->B_ARRAY_ASSIGN.LOCATION);
    return;
  case TAG_B_ANY: check_any(b); return;
  case TAG_B_ACTION: check_action(b); return;
  case TAG_B_VAR: CHECK_BEHAVIOUR_TYPES(b->B_VAR.BODY); return;
  case TAG_B_SEQUENCE: check_behaviour_list(b->B_SEQUENCE.BEHAVIOURS); return;
  case TAG_B_IF:
    check_if_conditions(b->B_IF.CONDITIONS);
    check_behaviour_list(b->B_IF.BRANCHES);
    return;
  case TAG_B_ALT: check_behaviour_list(b->B_ALT.BRANCHES); return;
  case TAG_B_CASE:
    check_case_types(b->B_CASE.VALUES, b->B_CASE.PATTERNS);
    check_behaviour_list(b->B_CASE.BRANCHES);
    return;
  case TAG_B_TRAP:
    CHECK_EVENT_LIST_CHANNELS(b->B_TRAP.EVENTS, true);
    check_behaviour_list(b->B_TRAP.BRANCHES);
    CHECK_BEHAVIOUR_TYPES(b->B_TRAP.BODY);
    return;
  case TAG_B_LOOP: CHECK_BEHAVIOUR_TYPES(b->B_LOOP.BODY); return;
  case TAG_B_WHILE:
    check_while_condition(b->B_WHILE.CONDITION, b->B_WHILE.LOCATION);
    CHECK_BEHAVIOUR_TYPES(b->B_WHILE.BODY);
    return;
  case TAG_B_FOR:
    CHECK_BEHAVIOUR_TYPES(b->B_FOR.INIT);
    check_for_condition(b->B_FOR.CONDITION, b->B_FOR.LOCATION);
    CHECK_BEHAVIOUR_TYPES(b->B_FOR.STEP);
    CHECK_BEHAVIOUR_TYPES(b->B_FOR.BODY);
    return;
  case TAG_B_CALL:
    check_call(b->B_CALL.RESULT, b->B_CALL.FUNCTION, b->B_CALL.JUNCTIONS, b->B_CALL.ARGUMENTS,
               b->B_CALL.JUNCTION_ELLIPSIS, b->B_CALL.ARGUMENT_ELLIPSIS, "behaviour");
    return;
  case TAG_B_HIDE:
    CHECK_EVENT_LIST_CHANNELS(b->B_HIDE.GATES, false);
    CHECK_BEHAVIOUR_TYPES(b->B_HIDE.BODY);
    return;
  case TAG_B_DISRUPT:
    CHECK_BEHAVIOUR_TYPES(b->B_DISRUPT.BODY);
    CHECK_BEHAVIOUR_TYPES(b->B_DISRUPT.DISRUPTING);
    return;
  case TAG_B_PAR: check_behaviour_list(b->B_PAR.BRANCHES); return;
  case TAG_B_PROCESS: check_process_call(b); return;
  }
  MOLVEN_LIB_UNREACHEABLE();
}

void CHECK_INSTRUCTION_TYPES(INSTRUCTION i) {
  switch (i->TAG) {
  case TAG_I_NULL:
  case TAG_I_BREAK:
  case TAG_I_USE:
  case TAG_I_ACCESS: return;
  case TAG_I_RETURN: check_return(i); return;
  case TAG_I_RESULT: check_result(i); return;
  case TAG_I_RAISE: CHECK_EVENT_CHANNEL(i->I_RAISE.EVENT, true, false); return;
  case TAG_I_ASSERT:
    CHECK_CONDITION_TYPE(i->I_ASSERT.VALUE, i->I_ASSERT.EXCEPTION, i->I_ASSERT.LOCATION, "assert");
    return;
  case TAG_I_ASSIGN:
    check_assignment(i->I_ASSIGN.VARIABLE, i->I_ASSIGN.VALUE, i->I_ASSIGN.LOCATION);
    return;
  case TAG_I_ARRAY_ASSIGN:
    CHECK_ARRAY_ASSIGNMENT_TYPES("instruction", i->I_ARRAY_ASSIGN.VARIABLE, i->I_ARRAY_ASSIGN.INDEX,
                                 i->I_ARRAY_ASSIGN.VALUE, i->I_ARRAY_ASSIGN.LOCATION);
    return;
  case TAG_I_VAR: CHECK_INSTRUCTION_TYPES(i->I_VAR.BODY); return;
  case TAG_I_SEQUENCE: check_instruction_list(i->I_SEQUENCE.INSTRUCTIONS); return;
  case TAG_I_IF:
    check_if_conditions(i->I_IF.CONDITIONS);
    check_instruction_list(i->I_IF.BRANCHES);
    return;
  case TAG_I_CASE:
    check_case_types(i->I_CASE.VALUES, i->I_CASE.PATTERNS);
    check_instruction_list(i->I_CASE.BRANCHES);
    return;
  case TAG_I_TRAP:
    CHECK_EVENT_LIST_CHANNELS(i->I_TRAP.EVENTS, true);
    check_instruction_list(i->I_TRAP.BRANCHES);
    CHECK_INSTRUCTION_TYPES(i->I_TRAP.BODY);
    return;
  case TAG_I_LOOP: CHECK_INSTRUCTION_TYPES(i->I_LOOP.BODY); return;
  case TAG_I_WHILE:
    check_while_condition(i->I_WHILE.CONDITION, i->I_WHILE.LOCATION);
    CHECK_INSTRUCTION_TYPES(i->I_WHILE.BODY);
    return;
  case TAG_I_FOR:
    CHECK_INSTRUCTION_TYPES(i->I_FOR.INIT);
    check_for_condition(i->I_FOR.CONDITION, i->I_FOR.LOCATION);
    CHECK_INSTRUCTION_TYPES(i->I_FOR.STEP);
    CHECK_INSTRUCTION_TYPES(i->I_FOR.BODY);
    return;
  case TAG_I_CALL:
    check_call(i->I_CALL.RESULT, i->I_CALL.FUNCTION, i->I_CALL.JUNCTIONS, i->I_CALL.ARGUMENTS,
               i->I_CALL.JUNCTION_ELLIPSIS, i->I_CALL.ARGUMENT_ELLIPSIS, "instruction");
    return;
  }
  MOLVEN_LIB_UNREACHEABLE();
}
