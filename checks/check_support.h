// What every static check uses beside the tree: the typed reports of
// messages, the walk over routine bodies, and the raise of the compiler's
// UNEXPECTED event.
#pragma once

#include "base/messages.h"
#include "base/outermost_trap.h"
#include "front_end/semantic_frame.h"
#include "tree/tree.h"

// INSPECTs with VISIT the body of every function, then of every process,
// of each module of the program in order: the order of the messages.
template <typename V> void INSPECT_ROUTINE_BODIES(V &&visit) {
  for (MODULE m : PROGRAM_MODULE_LIST) {
    for (FUNCTION f : m->BINDING->FUNCTIONS) INSPECT(f->BINDING->BODY, visit);
    for (PROCESS p : m->BINDING->PROCESSES) INSPECT(p->BINDING->BODY, visit);
  }
}

// Raises the compiler's UNEXPECTED event at this line: an impossible case.
#define RAISE_UNEXPECTED() \
  MOLVEN_LIB_EVENT_RAISING(MOLVEN_EVENT_UNEXPECTED_0, MOLVEN_LIB_NO_DATA, __FILE__, __LINE__, \
                           MOLVEN_LIB_KIND_RAISE)
