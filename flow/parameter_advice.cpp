// The advice on parameter modes: an "in" parameter that is modified, an
// "in var" one never modified or modified before use, an "in out" one never
// modified or modified before use, an "out" one read after it was set, an
// "out var" one never read; "out" parameters left unassigned (171), and
// output parameters of a routine that cannot end normally.
#include "flow/parameter_advice.h"

#include "flow/flow_internal.h"

using namespace flow;

namespace {

template <MESSAGE M> void report_at(VARIABLE x) { REPORT(M, x->NAME.LOCATION, SPELLING_TEXT(x->NAME)); }

void report_unused(VARIABLE x, const char *kind) {
  REPORT(MSG_NEVER_USED, x->NAME.LOCATION, kind, SPELLING_TEXT(x->NAME));
}

// Once per routine, at the first output parameter that calls for it.
template <MESSAGE LOOPING, MESSAGE NO_TERMINATION>
void report_no_termination(bool &pending, const PARAMETER_ADVICE &a) {
  if (!pending) return;
  pending = false;
  if (!IS_INFINITE_LOOP_CONTINUATION(a.ending))
    REPORT(NO_TERMINATION, a.routine.LOCATION, a.kind);
  else if (a.infinite_loop_is_error)
    REPORT(LOOPING, a.routine.LOCATION);
}

void advise_in(VARIABLE x, PARAMETER_ADVICE &a) {
  if (!a.modified(x)) {
    if (!a.used(x, true)) report_unused(x, "\"in\" parameter");
  } else if (a.incoming_value_used(x)) {
    report_at<MSG_IN_SHOULD_BE_IN_VAR>(x);
  } else {
    report_at<MSG_IN_SHOULD_BE_LOCAL>(x);
  }
}

void advise_in_var(VARIABLE x, PARAMETER_ADVICE &a) {
  if (!a.modified(x)) {
    if (!a.used(x, true))
      report_unused(x, "\"in var\" parameter");
    else
      report_at<MSG_IN_VAR_SHOULD_BE_IN>(x);
  } else if (!is_member(x, a.live)) {
    report_at<MSG_IN_VAR_SHOULD_BE_LOCAL>(x);
  }
}

void advise_out(VARIABLE x, PARAMETER_ADVICE &a, bool out_var) {
  if (!IS_TERMINATING_CONTINUATION(a.ending)) {
    report_no_termination<MSG_PROCESS_OUT_LOOPING, MSG_OUT_NO_TERMINATION>(a.out_pending, a);
  } else if (!is_member(x, a.assigned)) {
    REPORT(MSG_MAY_NOT_ASSIGN_PARAMETER, a.routine.LOCATION, a.kind, SPELLING_TEXT(a.routine),
           SPELLING_TEXT(x->NAME));
  } else if (!out_var && a.used(x, false)) {
    report_at<MSG_OUT_SHOULD_BE_OUT_VAR>(x);
  } else if (out_var && !a.used(x, true)) {
    report_at<MSG_OUT_VAR_SHOULD_BE_OUT>(x);
  }
}

void advise_in_out(VARIABLE x, PARAMETER_ADVICE &a) {
  if (!IS_TERMINATING_CONTINUATION(a.ending)) {
    report_no_termination<MSG_PROCESS_IN_OUT_LOOPING, MSG_IN_OUT_NO_TERMINATION>(a.in_out_pending, a);
    return;
  }
  const bool used = a.used(x, true);
  if (!a.modified(x)) {
    if (used)
      report_at<MSG_IN_OUT_SHOULD_BE_IN>(x);
    else
      report_at<MSG_IN_OUT_NEVER_USED>(x);
  } else if (!is_member(x, a.live)) {
    if (used)
      report_at<MSG_IN_OUT_SHOULD_BE_OUT_VAR>(x);
    else
      report_at<MSG_IN_OUT_SHOULD_BE_OUT>(x);
  }
}

} // namespace

void ADVISE_ON_PARAMETER(VARIABLE x, PARAMETER_ADVICE &a) {
  switch (x->BINDING->MODE) {
  case MODE_IN: advise_in(x, a); return;
  case MODE_IN_VAR: advise_in_var(x, a); return;
  case MODE_OUT: advise_out(x, a, false); return;
  case MODE_OUT_VAR: advise_out(x, a, true); return;
  case MODE_IN_OUT: advise_in_out(x, a); return;
  case MODE_VAR: FLOW_IMPOSSIBLE();
  }
  FLOW_IMPOSSIBLE();
}
