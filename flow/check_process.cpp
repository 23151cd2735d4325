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
#include "flow/parameter_advice.h"
#include "flow/walks.h"

using namespace flow;

namespace {

bool IS_PARAMETER_MODIFIED_IN_PROCESS(VARIABLE x, PROCESS p) {
  return IS_VARIABLE_MODIFIED_IN_BEHAVIOUR(x, p->BINDING->BODY);
}

bool IS_PARAMETER_USED_IN_PROCESS(VARIABLE x, PROCESS p, bool any_occurrence) {
  PROCESS_BINDING b = p->BINDING;
  return IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, b->REQUIRE) ||
         IS_VARIABLE_USED_IN_BEHAVIOUR(x, b->BODY, any_occurrence) ||
         IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, b->ENSURE);
}

} // namespace

void CHECK_PROCESS_FLOW(PROCESS p, CONTINUATION_MEMO &memo) {
  CONTINUATION_CACHE cache(memo);
  PROCESS_BINDING b = p->BINDING;
  RECORD_ROUTINE_BODY(b->BODY);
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

  PARAMETER_ADVICE advice{
      .kind = "process",
      .routine = p->NAME,
      .ending = cont,
      .assigned = assigned,
      .live = live,
      .modified = [p](VARIABLE x) { return IS_PARAMETER_MODIFIED_IN_PROCESS(x, p); },
      .used = [p](VARIABLE x,
                  bool any_occurrence) { return IS_PARAMETER_USED_IN_PROCESS(x, p, any_occurrence); },
      .incoming_value_used = [live](VARIABLE x) { return is_member(x, live); },
      .infinite_loop_is_error = true,
  };
  for (VARIABLE x : b->PARAMETERS)
    if (!is_member(x, conflicts)) ADVISE_ON_PARAMETER(x, advice);
  if (!IS_TERMINATING_CONTINUATION(cont) && is_cons(b->ENSURE))
    REPORT(MSG_DEAD_CODE, LOCATION_OF_GUARANTEE_LIST(b->ENSURE), "\"ensure\"", CONTINUATION_PHRASE(cont));
  const std::vector<bool> used = EVENTS_USED_IN_ROUTINE(b->EVENTS, b->REQUIRE, b->BODY, b->ENSURE);
  size_t position = 0;
  for (EVENT e : b->EVENTS)
    if (!used[position++])
      REPORT(MSG_NEVER_ACCESSED, e->NAME.LOCATION, "event parameter", SPELLING_TEXT(e->NAME));
}
