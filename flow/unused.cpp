// Local variables that their scope neither reads nor assigns (message 181
// with "variable"): those of a "var" block and those declared by a "case",
// which its patterns may bind.  A read in a pattern's "where" condition
// counts, and so does any assignment (useless ones are the liveness walk's
// concern).
#include "flow/flow_internal.h"
#include "flow/occurrences.h"
#include "flow/walks.h"

using namespace flow;

namespace {

template <typename Used> void report_unused(VARIABLE_LIST variables, Used used) {
  for (VARIABLE x : variables) {
    if (!used(x)) REPORT(MSG_NEVER_USED, x->NAME.LOCATION, "variable", SPELLING_TEXT(x->NAME));
  }
}

} // namespace

void CHECK_UNUSED_BEHAVIOUR_VARIABLES(VARIABLE_LIST variables, BEHAVIOUR body) {
  report_unused(variables, [&](VARIABLE x) {
    return IS_VARIABLE_USED_IN_BEHAVIOUR(x, body, true) || IS_VARIABLE_MODIFIED_IN_BEHAVIOUR(x, body);
  });
}

void CHECK_UNUSED_INSTRUCTION_VARIABLES(VARIABLE_LIST variables, INSTRUCTION body) {
  report_unused(variables, [&](VARIABLE x) {
    return IS_VARIABLE_USED_IN_INSTRUCTION(x, body, true) ||
           IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, body, false);
  });
}

void CHECK_UNUSED_BEHAVIOUR_CASE_VARIABLES(VARIABLE_LIST variables, PATTERN_LIST_LIST_LIST patterns,
                                           BEHAVIOUR_LIST branches) {
  report_unused(variables, [&](VARIABLE x) {
    return IS_VARIABLE_USED_IN_BEHAVIOUR_LIST(x, branches, true) ||
           IS_VARIABLE_USED_IN_PATTERN_LIST_LIST_LIST(x, patterns, true) ||
           IS_VARIABLE_MODIFIED_IN_BEHAVIOUR_LIST(x, branches) ||
           IS_VARIABLE_BOUND_IN_PATTERN_LIST_LIST_LIST(x, patterns);
  });
}

void CHECK_UNUSED_INSTRUCTION_CASE_VARIABLES(VARIABLE_LIST variables, PATTERN_LIST_LIST_LIST patterns,
                                             INSTRUCTION_LIST branches) {
  report_unused(variables, [&](VARIABLE x) {
    return IS_VARIABLE_USED_IN_INSTRUCTION_LIST(x, branches, true) ||
           IS_VARIABLE_USED_IN_PATTERN_LIST_LIST_LIST(x, patterns, true) ||
           IS_VARIABLE_MODIFIED_IN_INSTRUCTION_LIST(x, branches, false) ||
           IS_VARIABLE_BOUND_IN_PATTERN_LIST_LIST_LIST(x, patterns);
  });
}
