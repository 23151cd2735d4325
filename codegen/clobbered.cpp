// Clobbered variables (see clobbered.h): a walk of every function body that
// counts the traps around each place.
#include "codegen/clobbered.h"

#include "codegen/walk.h"
#include "front_end/semantic_frame.h"

namespace {

void stamp(VARIABLE x, uint32_t depth) { x->BINDING->TRAP_DEPTH = depth; }

void mark(VARIABLE x, uint32_t depth) {
  if (x->BINDING->TRAP_DEPTH < depth) x->BINDING->CLOBBERED = true;
}

void walk_instruction(INSTRUCTION i, uint32_t depth);
void walk_pattern(PATTERN p, uint32_t depth);

void walk_arguments(ARGUMENT_LIST arguments, uint32_t depth) {
  for (const ARGUMENT &a : arguments) {
    switch (a.TAG) {
    case TAG_A_VALUE: break; // values assign nothing
    case TAG_A_RESULT: mark(a.A_RESULT.VARIABLE, depth); break;
    case TAG_A_VALUE_RESULT: mark(a.A_VALUE_RESULT.VARIABLE, depth); break;
    case TAG_A_PATTERN: walk_pattern(a.A_PATTERN.PATTERN, depth); break;
    }
  }
}

void walk_pattern(PATTERN p, uint32_t depth) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_CONSTANT: break;
  case TAG_D_VARIABLE: mark(p->D_VARIABLE.VARIABLE, depth); break;
  case TAG_D_AS:
    mark(p->D_AS.VARIABLE, depth);
    walk_pattern(p->D_AS.PATTERN, depth);
    break;
  case TAG_D_COERCION: walk_pattern(p->D_COERCION.PATTERN, depth); break;
  case TAG_D_CONDITION: walk_pattern(p->D_CONDITION.PATTERN, depth); break;
  case TAG_D_CALL: walk_arguments(p->D_CALL.ARGUMENTS, depth); break;
  case TAG_D_LIST:
    for (PATTERN element : p->D_LIST.ELEMENTS) walk_pattern(element, depth);
    break;
  }
}

void walk_case(INSTRUCTION i, uint32_t depth) {
  for (VARIABLE x : i->I_CASE.VARIABLES) stamp(x, depth);
  for (PATTERN_LIST_LIST branch : i->I_CASE.PATTERNS) {
    for (PATTERN_LIST alternative : branch) {
      for (PATTERN p : alternative) walk_pattern(p, depth);
    }
  }
  for (INSTRUCTION branch : i->I_CASE.BRANCHES) walk_instruction(branch, depth);
}

void walk_instruction(INSTRUCTION i, uint32_t depth) {
  switch (i->TAG) {
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_RESULT:
  case TAG_I_BREAK:
  case TAG_I_RAISE:
  case TAG_I_ASSERT:
  case TAG_I_USE:
  case TAG_I_ACCESS: break;
  case TAG_I_ASSIGN: mark(i->I_ASSIGN.VARIABLE, depth); break;
  case TAG_I_ARRAY_ASSIGN: mark(i->I_ARRAY_ASSIGN.VARIABLE, depth); break;
  case TAG_I_VAR:
    for (VARIABLE x : i->I_VAR.VARIABLES) stamp(x, depth);
    walk_instruction(i->I_VAR.BODY, depth);
    break;
  case TAG_I_SEQUENCE:
    for (INSTRUCTION element : i->I_SEQUENCE.INSTRUCTIONS) walk_instruction(element, depth);
    break;
  case TAG_I_IF:
    for (INSTRUCTION branch : i->I_IF.BRANCHES) walk_instruction(branch, depth);
    break;
  case TAG_I_CASE: walk_case(i, depth); break;
  case TAG_I_TRAP:
    for (INSTRUCTION handler : i->I_TRAP.BRANCHES) walk_instruction(handler, depth + 1);
    walk_instruction(i->I_TRAP.BODY, depth + 1);
    break;
  case TAG_I_LOOP: walk_instruction(i->I_LOOP.BODY, depth); break;
  case TAG_I_WHILE: walk_instruction(i->I_WHILE.BODY, depth); break;
  case TAG_I_FOR:
    walk_instruction(i->I_FOR.INIT, depth);
    walk_instruction(i->I_FOR.STEP, depth);
    walk_instruction(i->I_FOR.BODY, depth);
    break;
  case TAG_I_CALL:
    if (i->I_CALL.RESULT.TAG == TAG_PRESENT) mark(i->I_CALL.RESULT.VARIABLE, depth);
    walk_arguments(i->I_CALL.ARGUMENTS, depth);
    break;
  }
}

void walk_function(FUNCTION f) {
  for (VARIABLE x : f->BINDING->PARAMETERS) stamp(x, 0);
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
