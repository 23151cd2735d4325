// The flow-checking phase and the checks of one function.
//
// Every routine of every module is visited once, in list order: a module's
// functions, then its processes (check_process.cpp), then the functions that
// the compiler generated with a body for the "with" clauses of its types.
// For one function: the initialisation walk, the liveness walk, the
// dead-code walk, then the advice on parameter modes, "out" parameters that
// may be left unassigned, a result that may be missing, "ensure" clauses
// that cannot be reached and exception parameters never used.
#include "expansion_binding/bind_table.h"
#include "flow/continuation.h"
#include "flow/flow.h"
#include "flow/flow_internal.h"
#include "flow/occurrences.h"
#include "flow/walks.h"
#include "front_end/semantic_frame.h"

using namespace flow;

void SPLIT_PARAMETERS_BY_MODE(VARIABLE_LIST parameters, VARIABLE_LIST &initialized, VARIABLE_LIST &live) {
  initialized = xVARIABLE_LIST_NIL();
  live = xVARIABLE_LIST_NIL();
  for (; is_cons(parameters); parameters = parameters->TAIL) {
    VARIABLE p = parameters->HEAD;
    switch (p->BINDING->MODE) {
    case MODE_IN:
    case MODE_IN_VAR: initialized = xVARIABLE_LIST_CONS(p, initialized); break;
    case MODE_IN_OUT:
      initialized = xVARIABLE_LIST_CONS(p, initialized);
      live = xVARIABLE_LIST_CONS(p, live);
      break;
    case MODE_OUT:
    case MODE_OUT_VAR: live = xVARIABLE_LIST_CONS(p, live); break;
    case MODE_VAR: FLOW_IMPOSSIBLE();
    }
  }
}

namespace {

// --------------------------------------------------- parameter predicates

bool IS_PARAMETER_MODIFIED_IN_FUNCTION(VARIABLE x, FUNCTION f) {
  return IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, f->BINDING->BODY, false);
}

// The incoming value of X may be read: by a "require" clause, by the body
// before it assigns X, or by an "ensure" clause when the body does not
// certainly assign X.
bool IS_PARAMETER_USED_BEFORE_MODIFIED_IN_FUNCTION(VARIABLE x, FUNCTION function) {
  FUNCTION_BINDING f = function->BINDING;
  return IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, f->REQUIRE) || IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION(x, f->BODY) ||
         (!IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, f->BODY, true) && IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, f->ENSURE));
}

bool IS_PARAMETER_USED_IN_FUNCTION(VARIABLE x, FUNCTION function, bool any_occurrence) {
  FUNCTION_BINDING f = function->BINDING;
  return IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, f->REQUIRE) || IS_VARIABLE_USED_IN_INSTRUCTION(x, f->BODY, any_occurrence) ||
         IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, f->ENSURE);
}

bool IS_EVENT_USED_IN_FUNCTION(EVENT e, FUNCTION function) {
  FUNCTION_BINDING f = function->BINDING;
  return IS_EVENT_USED_IN_GUARANTEE_LIST(e, f->REQUIRE) || IS_EVENT_USED_IN_INSTRUCTION(e, f->BODY) ||
         IS_EVENT_USED_IN_GUARANTEE_LIST(e, f->ENSURE);
}

// ------------------------------------------------------ parameter advice

// What the advice on one function's parameters reads.
struct ADVICE {
  FUNCTION f;
  CONTINUATION c;             // how the body may end, must mode
  VARIABLE_LIST live;         // parameters whose incoming value may be read
  VARIABLE_LIST assigned;     // parameters certainly assigned at every end
  bool out_pending = true;    // message 155 not yet considered
  bool in_out_pending = true; // message 114 not yet considered
};

void report_at_parameter(FLOW_MESSAGE m, VARIABLE p) { report(m, p->NAME.LOCATION, text_of(p->NAME)); }

// 155 (or 114) once per function, at its first "out" (or "in out")
// parameter of a body that cannot end normally, unless it loops forever
// (then 151 was given).
void report_no_termination(FLOW_MESSAGE m, bool &pending, ADVICE &a) {
  if (pending && !IS_INFINITE_LOOP_CONTINUATION(a.c)) report(m, a.f->NAME.LOCATION, "function");
  pending = false;
}

void advise_out(VARIABLE p, ADVICE &a, bool out_var) {
  if (!IS_TERMINATING_CONTINUATION(a.c)) {
    report_no_termination(MSG_OUT_WITHOUT_TERMINATION, a.out_pending, a);
    return;
  }
  if (!is_member(p, a.assigned)) {
    report(MSG_MAY_RETURN_WITHOUT_ASSIGNING, a.f->NAME.LOCATION, "function", text_of(a.f->NAME), text_of(p->NAME));
    return;
  }
  if (!out_var && IS_PARAMETER_USED_IN_FUNCTION(p, a.f, false)) report_at_parameter(MSG_OUT_USED_AND_MODIFIED, p);
  if (out_var && !IS_PARAMETER_USED_IN_FUNCTION(p, a.f, true)) report_at_parameter(MSG_OUT_VAR_NEVER_USED, p);
}

void advise_in_out(VARIABLE p, ADVICE &a) {
  if (!IS_TERMINATING_CONTINUATION(a.c)) {
    report_no_termination(MSG_IN_OUT_WITHOUT_TERMINATION, a.in_out_pending, a);
    return;
  }
  const bool used = IS_PARAMETER_USED_IN_FUNCTION(p, a.f, true);
  if (!IS_PARAMETER_MODIFIED_IN_FUNCTION(p, a.f))
    report_at_parameter(used ? MSG_IN_OUT_NEVER_MODIFIED : MSG_IN_OUT_NEVER_USED, p);
  else if (!is_member(p, a.live))
    report_at_parameter(used ? MSG_IN_OUT_SHOULD_BE_OUT_VAR : MSG_IN_OUT_SHOULD_BE_OUT, p);
}

void report_unused_parameter(VARIABLE p, const char *kind) {
  report(MSG_NEVER_USED, p->NAME.LOCATION, kind, text_of(p->NAME));
}

void advise(VARIABLE p, ADVICE &a) {
  switch (p->BINDING->MODE) {
  case MODE_IN:
    if (IS_PARAMETER_MODIFIED_IN_FUNCTION(p, a.f))
      report_at_parameter(IS_PARAMETER_USED_BEFORE_MODIFIED_IN_FUNCTION(p, a.f) ? MSG_IN_MODIFIED : MSG_IN_SHOULD_BE_LOCAL, p);
    else if (!IS_PARAMETER_USED_IN_FUNCTION(p, a.f, true))
      report_unused_parameter(p, "\"in\" parameter");
    return;
  case MODE_IN_VAR:
    if (!IS_PARAMETER_MODIFIED_IN_FUNCTION(p, a.f)) {
      if (!IS_PARAMETER_USED_IN_FUNCTION(p, a.f, true)) report_unused_parameter(p, "\"in var\" parameter");
      else report_at_parameter(MSG_IN_VAR_NEVER_MODIFIED, p);
    } else if (!is_member(p, a.live)) {
      report_at_parameter(MSG_IN_VAR_SHOULD_BE_LOCAL, p);
    }
    return;
  case MODE_OUT: advise_out(p, a, false); return;
  case MODE_OUT_VAR: advise_out(p, a, true); return;
  case MODE_IN_OUT: advise_in_out(p, a); return;
  case MODE_VAR: FLOW_IMPOSSIBLE();
  }
  FLOW_IMPOSSIBLE();
}

// 121 when the body may fall through its end, 157 when it can only break
// or raise (and holds no reachable "return").
void check_result(FUNCTION f, CONTINUATION c) {
  if (f->BINDING->RESULT_TYPE.TAG != TAG_PRESENT) return;
  if (IS_EMPTY_CONTINUATION(c)) {
    report(MSG_MAY_TERMINATE_WITHOUT_VALUE, f->NAME.LOCATION, text_of(f->NAME));
  } else if (!c.RETURN && (c.BREAK || c.RAISE) && !HAS_RETURN_IN_INSTRUCTION(f->BINDING->BODY, xEVENT_LIST_NIL())) {
    report(MSG_RESULT_WITHOUT_TERMINATION, f->NAME.LOCATION);
  }
}

void check_function_flow(FUNCTION f) {
  FUNCTION_BINDING b = f->BINDING;
  VARIABLE_LIST initialized, live;
  SPLIT_PARAMETERS_BY_MODE(b->PARAMETERS, initialized, live);
  CHECK_GUARANTEE_LIST_INITIALIZATION(b->REQUIRE, initialized, xVARIABLE_LIST_NIL());
  CHECK_GUARANTEE_LIST_INITIALIZATION(b->ENSURE, b->PARAMETERS, xVARIABLE_LIST_NIL());

  VARIABLE_LIST assigned = xVARIABLE_LIST_NIL();
  CHECK_INSTRUCTION_INITIALIZATION(b->BODY, xEVENT_LIST_NIL(), initialized, assigned, f, true);

  LIVE_GUARANTEES(b->ENSURE, live);
  LIVE_INSTRUCTION(b->BODY, ROUTINE_LIVENESS(xVARIABLE_LIST_NIL(), live), live);
  LIVE_GUARANTEES(b->REQUIRE, live);

  const CONTINUATION c = COMPUTE_INSTRUCTION_CONTINUATION(b->BODY, xEVENT_LIST_NIL(), false);
  CHECK_INSTRUCTION_DEAD_CODE(b->BODY, xEVENT_LIST_NIL());

  if (b->ASSIGNED_AT_RETURN != nullptr)
    assigned = IS_EMPTY_CONTINUATION(c) ? intersection(assigned, b->ASSIGNED_AT_RETURN) : b->ASSIGNED_AT_RETURN;
  if (b->EXTERNAL) return;

  ADVICE advice{f, c, live, assigned};
  for (VARIABLE_LIST l = b->PARAMETERS; is_cons(l); l = l->TAIL) advise(l->HEAD, advice);
  check_result(f, c);
  if (!IS_TERMINATING_CONTINUATION(c) && is_cons(b->ENSURE))
    report(MSG_DEAD_CODE, LOCATION_OF_GUARANTEE_LIST(b->ENSURE), "\"ensure\"", CONTINUATION_PHRASE(c));
  for (EVENT_LIST l = b->EVENTS; is_cons(l); l = l->TAIL)
    if (!IS_EVENT_USED_IN_FUNCTION(l->HEAD, f))
      report(MSG_NEVER_ACCESSED, l->HEAD->NAME.LOCATION, "event parameter", text_of(l->HEAD->NAME));
}

// ------------------------------------------------------------------ entry

void CHECK_FLOW_FUNCTIONS(FUNCTION_LIST l, bool generated_only) {
  for (; is_cons(l); l = l->TAIL) {
    FUNCTION_BINDING b = l->HEAD->BINDING;
    if (generated_only && (b->ORIGIN != ORIGIN_GENERATED || IS_NULL_INSTRUCTION(b->BODY))) continue;
    check_function_flow(l->HEAD);
  }
}

void CHECK_FLOW_PROCESSES(PROCESS_LIST l) {
  for (; is_cons(l); l = l->TAIL) CHECK_PROCESS_FLOW(l->HEAD);
}

void CHECK_FLOW_TYPES(TYPE_LIST l) {
  for (; is_cons(l); l = l->TAIL) CHECK_FLOW_FUNCTIONS(l->HEAD->BINDING->WITH_FUNCTIONS, true);
}

void CHECK_FLOW_MODULES(MODULE_LIST l) {
  for (; is_cons(l); l = l->TAIL) {
    MODULE_BINDING m = l->HEAD->BINDING;
    CHECK_FLOW_FUNCTIONS(m->FUNCTIONS, false);
    CHECK_FLOW_PROCESSES(m->PROCESSES);
    CHECK_FLOW_TYPES(m->TYPES);
  }
}

} // namespace

void CHECK_FUNCTION_FLOW(FUNCTION f) {
  CONTINUATION_CACHE cache;
  check_function_flow(f);
}

void CHECK_FLOW(uint32_t identifier_count) {
  CONTINUATION_CACHE cache;
  MARK_TABLE_ALLOCATE(identifier_count);
  CHECK_FLOW_MODULES(PROGRAM_MODULE_LIST);
  MARK_TABLE_FREE();
}
