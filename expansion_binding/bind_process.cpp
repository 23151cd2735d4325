// Process binding: every process call is bound to its process.
//
// All modules share one name space: every process is declared before any
// call is resolved.  The calls include those that event binding made out of
// actions on undeclared gates.  Since an action and a call of a process
// without gate parameters can look alike, an action whose gate is also the
// name of such a process draws a warning.
#include "expansion_binding/bind_support.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/bind_walk.h"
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
  for (ARGUMENT a : call.ARGUMENTS) may_be_action &= a.TAG != TAG_A_VALUE_RESULT;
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
  for (ARGUMENT a : action.OFFERS) {
    if (a.TAG == TAG_A_PATTERN && a.A_PATTERN.PATTERN->TAG != TAG_D_VARIABLE) return;
  }
  REPORT(MSG_INTERPRETED_AS_EVENT, action.LOCATION, SPELLING_TEXT(action.GATE->NAME));
}

void bind_processes_in(OCCURRENCES<PROCESS_OCCURRENCE> occurrences) {
  for (const auto &o : occurrences) {
    switch (o.KIND) {
    case PROCESS_OCCURRENCE::ACTION:
      // Event binding made a process call of an action on an undeclared gate.
      if (o.behaviour()->TAG == TAG_B_PROCESS) process_call(o.behaviour());
      else action(o.behaviour());
      break;
    case PROCESS_OCCURRENCE::CALL: process_call(o.behaviour()); break;
    }
  }
}

} // namespace

void BIND_PROCESSES() {
  BIND_TABLE_RESET_PROCESSES();
  for (MODULE m : PROGRAM_MODULE_LIST)
    for (PROCESS p : m->BINDING->PROCESSES) declare_process(p);
  for (MODULE m : PROGRAM_MODULE_LIST)
    for (uint32_t p : WALKED_PROCESSES(m->BINDING)) bind_processes_in(OCCURRENCES_AT<PROCESS_OCCURRENCE>(p));
}
