// The function section and the initialisation function (see
// function_section.h).
#include "codegen/function_section.h"

#include "codegen/clobbered.h"
#include "codegen/codegen.h"
#include "codegen/external.h"
#include "codegen/pieces.h"
#include "codegen/routine_cells.h"
#include "codegen/walk.h"
#include "front_end/semantic_frame.h"


void GENERATE_KIND_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass) {
  switch (t->BINDING->KIND) {
  case KIND_ORDINARY: GENERATE_ORDINARY_FUNCTION(g, f, t, pass); return;
  case KIND_SINGLETON: GENERATE_SINGLETON_FUNCTION(g, f, t, pass); return;
  case KIND_ENUMERATION: GENERATE_ENUMERATION_FUNCTION(g, f, t, pass); return;
  case KIND_CASCADE: GENERATE_CASCADE_FUNCTION(g, f, t, pass); return;
  case KIND_NUMERAL: GENERATE_NUMERAL_FUNCTION(g, f, t, pass); return;
  case KIND_TUPLE: GENERATE_TUPLE_FUNCTION(g, f, t, pass); return;
  case KIND_ISOMORPHIC: GENERATE_ISOMORPHIC_FUNCTION(g, f, t, pass); return;
  }
  GENERATOR_IMPOSSIBLE();
}

void GENERATE_FUNCTIONS(GENERATOR &g) {
  GENERATE_EXTERNAL_FUNCTIONS_BLOCK(g, PROGRAM_MODULE_LIST);
  GENERATE_FUNCTIONS_PASS(g, PROGRAM_MODULE_LIST, PHASE_F0);
  if (HAS_USER_FUNCTIONS()) WRITE_EQUAL_SEPARATOR(g);
  COMPUTE_CLOBBERED_VARIABLES();
  WRITE(g, "\nMOLVEN_LIB_EVENT ", UNEXPECTED_EVENT, ";\n");
  GENERATE_FUNCTIONS_PASS(g, PROGRAM_MODULE_LIST, PHASE_F1);
  GENERATE_INIT_FUNCTION(g);
  GENERATE_MAIN_PROGRAMS(g, PROGRAM_MODULE_LIST);
  FLUSH_C_FILE(g);
}

void GENERATE_FUNCTIONS_PASS(GENERATOR &g, MODULE_LIST modules, PHASE_FUNCTION pass) {
  if (pass == PHASE_F0) WRITE_EQUAL_SEPARATOR(g);
  for (MODULE m : modules) {
    GENERATE_TYPES_WITH_FUNCTIONS(g, m->BINDING->TYPES, pass);
    GENERATE_FUNCTION_LIST(g, m->BINDING->FUNCTIONS, pass);
  }
}

bool HAS_USER_FUNCTIONS() {
  if (PROGRAM_MODULE_LIST->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
  for (MODULE m : PROGRAM_MODULE_LIST->TAIL) {
    if (m->BINDING->FUNCTIONS->TAG == TAG_CONS) return true;
    for (TYPE t : m->BINDING->TYPES) {
      if (t->BINDING->WITH_FUNCTIONS->TAG == TAG_CONS) return true;
    }
  }
  return false;
}

void GENERATE_TYPES_WITH_FUNCTIONS(GENERATOR &g, TYPE_LIST types, PHASE_FUNCTION pass) {
  for (TYPE t : types) {
    if (t->BINDING->ORIGIN == ORIGIN_PREDEFINED && t->BINDING->WITH_FUNCTIONS->TAG == TAG_CONS) {
      GENERATOR_IMPOSSIBLE();
    }
    GENERATE_WITH_FUNCTIONS(g, t->BINDING->WITH_FUNCTIONS, t, pass);
  }
}

// External "with" functions are the user's; bodiless ones the kind's; those
// that scheme expansion gave a body are written like user functions.
void GENERATE_WITH_FUNCTIONS(GENERATOR &g, FUNCTION_LIST functions, TYPE t, PHASE_FUNCTION pass) {
  for (FUNCTION f : functions) {
    if (f->BINDING->ORIGIN != ORIGIN_GENERATED) GENERATOR_IMPOSSIBLE();
    if (f->BINDING->EXTERNAL) continue;
    if (IS_NULL_INSTRUCTION(f->BINDING->BODY)) {
      GENERATE_KIND_FUNCTION(g, f, t, pass);
    } else {
      GENERATE_FUNCTION(g, f, pass);
    }
  }
}

// An external function gets a definition only to check its clauses around
// the call of its C implementation.
void GENERATE_FUNCTION_LIST(GENERATOR &g, FUNCTION_LIST functions, PHASE_FUNCTION pass) {
  for (FUNCTION f : functions) {
    if (!f->BINDING->EXTERNAL || IS_EXTERNAL_WITH_GUARANTEES(f)) GENERATE_FUNCTION(g, f, pass);
  }
}

namespace {

// The static routines, which the program may never call, are marked used
// for the C compiler's sake.
void write_static_routine_uses(GENERATOR &g, FUNCTION_LIST functions) {
  for (FUNCTION f : functions) {
    if (IS_STATIC_ROUTINE(f)) WRITE(g, "molven_use (", FUNCTION_C_NAME(f), ");\n");
  }
}

} // namespace

// The runtime's set-up, with the report of a stack overflow and the check
// of standard output at the program's end.  The program's outermost trap,
// which catches UNEXPECTED, stands in main, whose frame outlives every
// raise.
void GENERATE_INIT_FUNCTION(GENERATOR &g) {
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\n", "void MOLVEN_INIT (void) ", "{\n", "MOLVEN_LIB_EVENT_INIT ();\n",
        "MOLVEN_LIB_GUARD_STACK (MOLVEN_LIB_ROUTINE_DIAGNOSTICS);\n");
  for (MODULE m : PROGRAM_MODULE_LIST) {
    for (TYPE t : m->BINDING->TYPES) write_static_routine_uses(g, t->BINDING->WITH_FUNCTIONS);
    write_static_routine_uses(g, m->BINDING->FUNCTIONS);
  }
  WRITE_STRING(g, "}\n");
  WRITE_DASH_SEPARATOR(g);
}

void GENERATE_MAIN_PROGRAMS(GENERATOR &g, MODULE_LIST modules) {
  MODULE main_module = nullptr;
  for (MODULE m : modules) main_module = m;
  if (main_module != nullptr) GENERATE_MAIN(g, main_module->BINDING->PROCESSES);
}
