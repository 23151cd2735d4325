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
#include "flow/parameter_advice.h"
#include "flow/walks.h"
#include "front_end/semantic_frame.h"

using namespace flow;

void SPLIT_PARAMETERS_BY_MODE(VARIABLE_LIST parameters, VARIABLE_LIST &initialized, VARIABLE_LIST &live) {
  initialized = xVARIABLE_LIST_NIL();
  live = xVARIABLE_LIST_NIL();
  for (VARIABLE p : parameters) {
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
  return IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, f->REQUIRE) ||
         IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION(x, f->BODY) ||
         (!IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, f->BODY, true) &&
          IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, f->ENSURE));
}

bool IS_PARAMETER_USED_IN_FUNCTION(VARIABLE x, FUNCTION function, bool any_occurrence) {
  FUNCTION_BINDING f = function->BINDING;
  return IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, f->REQUIRE) ||
         IS_VARIABLE_USED_IN_INSTRUCTION(x, f->BODY, any_occurrence) ||
         IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, f->ENSURE);
}

// 121 when the body may fall through its end, 157 when it can only break
// or raise (and holds no reachable "return").
void check_result(FUNCTION f, CONTINUATION c) {
  if (f->BINDING->RESULT_TYPE.TAG != TAG_PRESENT) return;
  if (IS_EMPTY_CONTINUATION(c)) {
    REPORT(MSG_MAY_NOT_RETURN_VALUE, f->NAME.LOCATION, SPELLING_TEXT(f->NAME));
  } else if (!c.RETURN && (c.BREAK || c.RAISE) &&
             !HAS_RETURN_IN_INSTRUCTION(f->BINDING->BODY, xEVENT_LIST_NIL())) {
    REPORT(MSG_RESULT_NO_TERMINATION, f->NAME.LOCATION);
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
    assigned =
        IS_EMPTY_CONTINUATION(c) ? intersection(assigned, b->ASSIGNED_AT_RETURN) : b->ASSIGNED_AT_RETURN;
  if (b->EXTERNAL) return;

  PARAMETER_ADVICE advice{
      .kind = "function",
      .routine = f->NAME,
      .ending = c,
      .assigned = assigned,
      .live = live,
      .modified = [f](VARIABLE x) { return IS_PARAMETER_MODIFIED_IN_FUNCTION(x, f); },
      .used = [f](VARIABLE x,
                  bool any_occurrence) { return IS_PARAMETER_USED_IN_FUNCTION(x, f, any_occurrence); },
      .incoming_value_used = [f](VARIABLE x) { return IS_PARAMETER_USED_BEFORE_MODIFIED_IN_FUNCTION(x, f); },
      .infinite_loop_is_error = false,
  };
  for (VARIABLE p : b->PARAMETERS) ADVISE_ON_PARAMETER(p, advice);
  check_result(f, c);
  if (!IS_TERMINATING_CONTINUATION(c) && is_cons(b->ENSURE))
    REPORT(MSG_DEAD_CODE, LOCATION_OF_GUARANTEE_LIST(b->ENSURE), "\"ensure\"", CONTINUATION_PHRASE(c));
  const std::vector<bool> used = EVENTS_USED_IN_ROUTINE(b->EVENTS, b->REQUIRE, b->BODY, b->ENSURE);
  size_t position = 0;
  for (EVENT e : b->EVENTS)
    if (!used[position++])
      REPORT(MSG_NEVER_ACCESSED, e->NAME.LOCATION, "event parameter", SPELLING_TEXT(e->NAME));
}

// ------------------------------------------------------------------ entry

void CHECK_FLOW_FUNCTIONS(FUNCTION_LIST l, bool generated_only, CONTINUATION_MEMO &memo) {
  for (FUNCTION f : l) {
    FUNCTION_BINDING b = f->BINDING;
    if (generated_only && (b->ORIGIN != ORIGIN_GENERATED || IS_NULL_INSTRUCTION(b->BODY))) continue;
    CHECK_FUNCTION_FLOW(f, memo);
  }
}

void CHECK_FLOW_PROCESSES(PROCESS_LIST l, CONTINUATION_MEMO &memo) {
  for (PROCESS p : l) CHECK_PROCESS_FLOW(p, memo);
}

void CHECK_FLOW_TYPES(TYPE_LIST l, CONTINUATION_MEMO &memo) {
  for (TYPE t : l) CHECK_FLOW_FUNCTIONS(t->BINDING->WITH_FUNCTIONS, true, memo);
}

} // namespace

void CHECK_FUNCTION_FLOW(FUNCTION f, CONTINUATION_MEMO &memo) {
  CONTINUATION_CACHE cache(memo);
  RECORD_ROUTINE_BODY(f->BINDING->BODY);
  check_function_flow(f);
}

CONTINUATION_MEMO CHECK_FLOW(uint32_t identifier_count) {
  MARK_TABLE_ALLOCATE(identifier_count);
  CONTINUATION_MEMO memo; // lent to the cache of each routine in turn
  CHECK_FLOW_MODULES(PROGRAM_MODULE_LIST, memo);
  MARK_TABLE_FREE();
  return memo;
}

void CHECK_FLOW_MODULES(MODULE_LIST modules, CONTINUATION_MEMO &memo) {
  for (MODULE module : modules) {
    MODULE_BINDING m = module->BINDING;
    CHECK_FLOW_FUNCTIONS(m->FUNCTIONS, false, memo);
    CHECK_FLOW_PROCESSES(m->PROCESSES, memo);
    CHECK_FLOW_TYPES(m->TYPES, memo);
  }
}
