// Clobbered variables (see clobbered.h): a walk of every function body that
// counts the traps around each place.  What a statement writes is the
// tree's query (tree/written_variables.h); the walk itself only stamps the
// variables a "var" or "case" declares and counts the traps.
#include "codegen/clobbered.h"

#include "codegen/walk.h"
#include "front_end/semantic_frame.h"
#include "tree/written_variables.h"

namespace {

void stamp(VARIABLE_LIST variables, uint32_t depth) {
  for (VARIABLE x : variables) x->BINDING->TRAP_DEPTH = depth;
}

// A variable written at DEPTH, deeper than its declaration, is clobbered:
// also a "?X" or "!?X" of the call that forms an assignment's right-hand
// side, which C changes between the trap's setjmp and a longjmp as well.
bool mark(VARIABLE x, uint32_t depth) {
  if (x->BINDING->TRAP_DEPTH < depth) x->BINDING->CLOBBERED = true;
  return false;
}

// I at DEPTH: its declarations stamped before the writes of its own
// patterns, then the instructions inside it, a trap's handlers and body
// one level deeper.
void walk_instruction(INSTRUCTION i, uint32_t depth) {
  if (i->TAG == TAG_I_VAR) stamp(i->I_VAR.VARIABLES, depth);
  if (i->TAG == TAG_I_CASE) stamp(i->I_CASE.VARIABLES, depth);
  SOME_VARIABLE_WRITTEN_HERE(i, [depth](VARIABLE x, WRITE) { return mark(x, depth); });
  const uint32_t inner = i->TAG == TAG_I_TRAP ? depth + 1 : depth;
  VISIT_CHILDREN(i, VISITOR{[inner](INSTRUCTION child) { walk_instruction(child, inner); }, [](auto &&) {}});
}

void walk_function(FUNCTION f) {
  stamp(f->BINDING->PARAMETERS, 0);
  walk_instruction(f->BINDING->BODY, 0);
}

} // namespace

void COMPUTE_CLOBBERED_VARIABLES() {
  for (MODULE module : PROGRAM_MODULE_LIST) {
    for (TYPE t : module->BINDING->TYPES) {
      for (FUNCTION f : t->BINDING->WITH_FUNCTIONS) walk_function(f);
    }
    for (FUNCTION f : module->BINDING->FUNCTIONS) walk_function(f);
  }
}
