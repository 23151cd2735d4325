// Context check: result arguments only where they cannot give a value a
// side effect.
//
// A result argument "?X" or a value-result argument "!?X" may stand only
// among the actual parameters of a statement-level call (an instruction
// call, a process call, an action's offers) or of the call that is the whole
// right-hand side of an assignment.  Everywhere else, inside expressions,
// conditions, indexes, guarantees, "where" clauses, patterns and the
// predicate of a predicate type, it is message 104, located at the
// argument's variable.  The walk (body_walk.h) tells where an argument
// stands; it reads the tree and changes nothing.
#include "base/messages.h"
#include "expansion_binding/body_walk.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/semantic_frame.h"

namespace {

struct CONTEXT_CHECK {
  void call(FUNCTION, ARGUMENT_LIST, bool, bool, bool) {}

  void result_argument(const char *prefix, VARIABLE x, bool allowed) {
    if (!allowed) REPORT(MSG_SIDE_EFFECT_ARGUMENT, x->NAME.LOCATION, prefix, SPELLING_TEXT(x->NAME));
  }
};

} // namespace

void CHECK_CONTEXT() {
  CONTEXT_CHECK check;
  BODY_WALK<CONTEXT_CHECK> walk(check);
  for (MODULE m : PROGRAM_MODULE_LIST) walk.module(m->BINDING, true);
}
