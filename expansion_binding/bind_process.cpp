// Process binding: every process call is bound to its process.
//
// All modules share one name space: every process is declared before any
// call is resolved.  The calls include those that event binding made out of
// actions on undeclared gates.  Since an action and a call of a process
// without gate parameters can look alike, an action whose gate is also the
// name of such a process draws a warning.
#include "expansion_binding/bind_support.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/semantic_frame.h"

using namespace binding;

namespace {

void declare_process(PROCESS p) {
  PROCESS earlier;
  uint32_t level;
  if (BIND_TABLE_LOOKUP_PROCESS(p->NAME.UPPER, earlier, level)) {
    const SOURCE_LOCATION at = earlier->NAME.LOCATION;
    REPORT(MSG_ALREADY_DEFINED, p->NAME.LOCATION, "process", SPELLING_TEXT(p->NAME), "", file_of(at), line_of(at));
  }
  BIND_TABLE_PUSH_PROCESS(p->NAME.UPPER, p, 0);
}

// A call P [J] (A) is bound to the process P; when there is none, it is
// named "event or process" if it could have been an action (no gate
// arguments, no "!?" argument).
void process_call(BEHAVIOUR b) {
  const auto &call = b->B_PROCESS;
  PROCESS declaration;
  uint32_t level;
  if (BIND_TABLE_LOOKUP_PROCESS(call.PROCESS->NAME.UPPER, declaration, level)) {
    call.PROCESS->BINDING = declaration->BINDING;
    return;
  }
  bool may_be_action = call.JUNCTIONS->TAG == TAG_NIL;
  for (ARGUMENT a : each(call.ARGUMENTS)) may_be_action &= a.TAG != TAG_A_VALUE_RESULT;
  REPORT(MSG_NOT_DEFINED, call.PROCESS->NAME.LOCATION, may_be_action ? "event or process" : "process",
         SPELLING_TEXT(call.PROCESS->NAME));
}

// Warning 69 for an action on a gate G that could be read as a call of a
// process G without gate parameters: no "where" condition, and every
// reception names a variable.
void action(BEHAVIOUR b) {
  const auto &action = b->B_ACTION;
  PROCESS process;
  uint32_t level;
  if (!BIND_TABLE_LOOKUP_PROCESS(action.GATE->NAME.UPPER, process, level)) return;
  if (action.WHERE.TAG == TAG_PRESENT || process->BINDING->EVENTS->TAG == TAG_CONS) return;
  for (ARGUMENT a : each(action.OFFERS)) {
    if (a.TAG == TAG_A_PATTERN && a.A_PATTERN.PATTERN->TAG != TAG_D_VARIABLE) return;
  }
  REPORT(MSG_INTERPRETED_AS_EVENT, action.LOCATION, SPELLING_TEXT(action.GATE->NAME));
}

void walk(BEHAVIOUR b);

template <typename List> void walk_each(List l) {
  for (auto x : each(l)) walk(x);
}

void walk(BEHAVIOUR b) {
  switch (b->TAG) {
  case TAG_B_ACTION: action(b); return;
  case TAG_B_PROCESS: process_call(b); return;
  case TAG_B_VAR: walk(b->B_VAR.BODY); return;
  case TAG_B_SEQUENCE: walk_each(b->B_SEQUENCE.BEHAVIOURS); return;
  case TAG_B_ALT: walk_each(b->B_ALT.BRANCHES); return;
  case TAG_B_IF: walk_each(b->B_IF.BRANCHES); return;
  case TAG_B_CASE: walk_each(b->B_CASE.BRANCHES); return;
  case TAG_B_TRAP: walk_each(b->B_TRAP.BRANCHES); walk(b->B_TRAP.BODY); return;
  case TAG_B_LOOP: walk(b->B_LOOP.BODY); return;
  case TAG_B_WHILE: walk(b->B_WHILE.BODY); return;
  case TAG_B_FOR: walk(b->B_FOR.INIT); walk(b->B_FOR.STEP); walk(b->B_FOR.BODY); return;
  case TAG_B_HIDE: walk(b->B_HIDE.BODY); return;
  case TAG_B_DISRUPT: walk(b->B_DISRUPT.BODY); walk(b->B_DISRUPT.DISRUPTING); return;
  case TAG_B_PAR: walk_each(b->B_PAR.BRANCHES); return;
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_BREAK:
  case TAG_B_RAISE:
  case TAG_B_ASSERT:
  case TAG_B_USE:
  case TAG_B_ACCESS:
  case TAG_B_ASSIGN:
  case TAG_B_ARRAY_ASSIGN:
  case TAG_B_ANY:
  case TAG_B_CALL: return;
  }
}

} // namespace

void BIND_PROCESSES() {
  BIND_TABLE_RESET_PROCESSES();
  for (MODULE m : each(PROGRAM_MODULE_LIST))
    for (PROCESS p : each(m->BINDING->PROCESSES)) declare_process(p);
  for (MODULE m : each(PROGRAM_MODULE_LIST))
    for (PROCESS p : each(m->BINDING->PROCESSES)) walk(p->BINDING->BODY);
}
