// The checks of one process, the counterpart of those of a function: the
// initialisation walk of its body (with the checks of "par"), the liveness
// walk, the dead-code walk, then the advice on parameter modes, "out"
// parameters that may be left unassigned, processes with output parameters
// that cannot end normally, "ensure" clauses that cannot be reached and
// event parameters never used.  A parameter reported in a conflict between
// parallel branches gets no advice and no "useless assignment".
#include "flow/continuation.h"
#include "flow/flow.h"
#include "flow/flow_internal.h"
#include "flow/occurrences.h"
#include "flow/walks.h"

using namespace flow;

namespace {

bool IS_PARAMETER_MODIFIED_IN_PROCESS(VARIABLE x, PROCESS p) {
  return IS_VARIABLE_MODIFIED_IN_BEHAVIOUR(x, p->BINDING->BODY);
}

bool IS_PARAMETER_USED_IN_PROCESS(VARIABLE x, PROCESS p, bool any_occurrence) {
  PROCESS_BINDING b = p->BINDING;
  return IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, b->REQUIRE) || IS_VARIABLE_USED_IN_BEHAVIOUR(x, b->BODY, any_occurrence) ||
         IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, b->ENSURE);
}

bool IS_EVENT_USED_IN_PROCESS(EVENT e, PROCESS p) {
  PROCESS_BINDING b = p->BINDING;
  return IS_EVENT_USED_IN_GUARANTEE_LIST(e, b->REQUIRE) || IS_EVENT_USED_IN_BEHAVIOUR(e, b->BODY) ||
         IS_EVENT_USED_IN_GUARANTEE_LIST(e, b->ENSURE);
}

// What the advice on one process's parameters reads.
struct ADVICE {
  PROCESS p;
  CONTINUATION cont;             // how the body may end, must mode
  VARIABLE_LIST live;            // parameters whose incoming value may be read
  VARIABLE_LIST assigned;        // parameters assigned on every path to the end
  bool out_reported = false;     // 154 or 155 issued
  bool in_out_reported = false;  // 113 or 114 issued
};

void report_at_parameter(FLOW_MESSAGE m, VARIABLE x) { report(m, x->NAME.LOCATION, text_of(x->NAME)); }

// One of LOOPING and WITHOUT_TERMINATION once per process, at the first
// parameter that calls for it.
void report_no_termination(FLOW_MESSAGE looping, FLOW_MESSAGE without_termination, bool &reported, const ADVICE &a) {
  if (reported) return;
  if (IS_INFINITE_LOOP_CONTINUATION(a.cont)) report(looping, a.p->NAME.LOCATION);
  else report(without_termination, a.p->NAME.LOCATION, "process");
  reported = true;
}

void advise_out(VARIABLE x, ADVICE &a, bool out_var) {
  if (!IS_TERMINATING_CONTINUATION(a.cont)) {
    report_no_termination(MSG_PROCESS_OUT_LOOPING, MSG_OUT_WITHOUT_TERMINATION, a.out_reported, a);
  } else if (!is_member(x, a.assigned)) {
    report(MSG_MAY_RETURN_WITHOUT_ASSIGNING, a.p->NAME.LOCATION, "process", text_of(a.p->NAME), text_of(x->NAME));
  } else if (!out_var && IS_PARAMETER_USED_IN_PROCESS(x, a.p, false)) {
    report_at_parameter(MSG_OUT_USED_AND_MODIFIED, x);
  } else if (out_var && !IS_PARAMETER_USED_IN_PROCESS(x, a.p, true)) {
    report_at_parameter(MSG_OUT_VAR_NEVER_USED, x);
  }
}

void advise_in_out(VARIABLE x, ADVICE &a) {
  if (!IS_TERMINATING_CONTINUATION(a.cont)) {
    report_no_termination(MSG_PROCESS_IN_OUT_LOOPING, MSG_IN_OUT_WITHOUT_TERMINATION, a.in_out_reported, a);
    return;
  }
  const bool used = IS_PARAMETER_USED_IN_PROCESS(x, a.p, true);
  if (!IS_PARAMETER_MODIFIED_IN_PROCESS(x, a.p))
    report_at_parameter(used ? MSG_IN_OUT_NEVER_MODIFIED : MSG_IN_OUT_NEVER_USED, x);
  else if (!is_member(x, a.live))
    report_at_parameter(used ? MSG_IN_OUT_SHOULD_BE_OUT_VAR : MSG_IN_OUT_SHOULD_BE_OUT, x);
}

void advise(VARIABLE x, ADVICE &a) {
  switch (x->BINDING->MODE) {
  case MODE_IN:
    if (IS_PARAMETER_MODIFIED_IN_PROCESS(x, a.p))
      report_at_parameter(is_member(x, a.live) ? MSG_IN_MODIFIED : MSG_IN_SHOULD_BE_LOCAL, x);
    else if (!IS_PARAMETER_USED_IN_PROCESS(x, a.p, true))
      report(MSG_NEVER_USED, x->NAME.LOCATION, "\"in\" parameter", text_of(x->NAME));
    return;
  case MODE_IN_VAR:
    if (IS_PARAMETER_MODIFIED_IN_PROCESS(x, a.p)) {
      if (!is_member(x, a.live)) report_at_parameter(MSG_IN_VAR_SHOULD_BE_LOCAL, x);
    } else if (!IS_PARAMETER_USED_IN_PROCESS(x, a.p, true)) {
      report(MSG_NEVER_USED, x->NAME.LOCATION, "\"in var\" parameter", text_of(x->NAME));
    } else {
      report_at_parameter(MSG_IN_VAR_NEVER_MODIFIED, x);
    }
    return;
  case MODE_OUT: advise_out(x, a, false); return;
  case MODE_OUT_VAR: advise_out(x, a, true); return;
  case MODE_IN_OUT: advise_in_out(x, a); return;
  case MODE_VAR: FLOW_IMPOSSIBLE();
  }
  FLOW_IMPOSSIBLE();
}

} // namespace

void CHECK_PROCESS_FLOW(PROCESS p) {
  CONTINUATION_CACHE cache;
  PROCESS_BINDING b = p->BINDING;
  VARIABLE_LIST initialized, live;
  SPLIT_PARAMETERS_BY_MODE(b->PARAMETERS, initialized, live);
  CHECK_GUARANTEE_LIST_INITIALIZATION(b->REQUIRE, initialized, xVARIABLE_LIST_NIL());
  CHECK_GUARANTEE_LIST_INITIALIZATION(b->ENSURE, b->PARAMETERS, xVARIABLE_LIST_NIL());

  VARIABLE_LIST assigned = xVARIABLE_LIST_NIL(), conflicts = xVARIABLE_LIST_NIL();
  CHECK_BEHAVIOUR_INITIALIZATION(b->BODY, xEVENT_LIST_NIL(), initialized, assigned, conflicts, true);

  LIVE_GUARANTEES(b->ENSURE, live);
  LIVE_BEHAVIOUR(b->BODY, ROUTINE_LIVENESS(conflicts, xVARIABLE_LIST_NIL()), live);
  LIVE_GUARANTEES(b->REQUIRE, live);

  const CONTINUATION cont = COMPUTE_BEHAVIOUR_CONTINUATION(b->BODY, xEVENT_LIST_NIL(), false);
  CHECK_BEHAVIOUR_DEAD_CODE(b->BODY, xEVENT_LIST_NIL());

  ADVICE advice{p, cont, live, assigned};
  for (VARIABLE_LIST l = b->PARAMETERS; is_cons(l); l = l->TAIL)
    if (!is_member(l->HEAD, conflicts)) advise(l->HEAD, advice);
  if (!IS_TERMINATING_CONTINUATION(cont) && is_cons(b->ENSURE))
    report(MSG_DEAD_CODE, LOCATION_OF_GUARANTEE_LIST(b->ENSURE), "\"ensure\"", CONTINUATION_PHRASE(cont));
  for (EVENT_LIST l = b->EVENTS; is_cons(l); l = l->TAIL)
    if (!IS_EVENT_USED_IN_PROCESS(l->HEAD, p))
      report(MSG_NEVER_ACCESSED, l->HEAD->NAME.LOCATION, "event parameter", text_of(l->HEAD->NAME));
}
