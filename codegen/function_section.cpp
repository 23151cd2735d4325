// The function section and the initialisation function (see
// function_section.h).
#include "codegen/function_section.h"

#include "codegen/clobbered.h"
#include "codegen/codegen.h"
#include "codegen/external.h"
#include "codegen/pieces.h"
#include "codegen/routine_cells.h"
#include "codegen/walk.h"
#include "flow/continuation.h"
#include "front_end/semantic_frame.h"


void GENERATE_KIND_FUNCTION(FUNCTION f, TYPE t, PHASE_FUNCTION pass) {
  switch (t->BINDING->KIND) {
  case KIND_ORDINARY: GENERATE_ORDINARY_FUNCTION(f, t, pass); return;
  case KIND_SINGLETON: GENERATE_SINGLETON_FUNCTION(f, t, pass); return;
  case KIND_ENUMERATION: GENERATE_ENUMERATION_FUNCTION(f, t, pass); return;
  case KIND_CASCADE: GENERATE_CASCADE_FUNCTION(f, t, pass); return;
  case KIND_NUMERAL: GENERATE_NUMERAL_FUNCTION(f, t, pass); return;
  case KIND_TUPLE: GENERATE_TUPLE_FUNCTION(f, t, pass); return;
  case KIND_ISOMORPHIC: GENERATE_ISOMORPHIC_FUNCTION(f, t, pass); return;
  }
  GENERATOR_IMPOSSIBLE();
}

void GENERATE_FUNCTIONS() {
  const CONTINUATION_MEMO memo; // the flow queries' memo, for every routine written
  const ROUTINE_CELLS cells;    // which routines take a cell
  GENERATE_EXTERNAL_FUNCTIONS_BLOCK(PROGRAM_MODULE_LIST);
  GENERATE_FUNCTIONS_PASS(PROGRAM_MODULE_LIST, PHASE_F0);
  if (HAS_USER_FUNCTIONS()) WRITE_EQUAL_SEPARATOR();
  COMPUTE_CLOBBERED_VARIABLES();
  OPERAND_TEMPORARIES temporaries;
  WRITE("\nMOLVEN_LIB_EVENT ", UNEXPECTED_EVENT, ";\n");
  GENERATE_FUNCTIONS_PASS(PROGRAM_MODULE_LIST, PHASE_F1);
  GENERATE_INIT_FUNCTION();
  GENERATE_MAIN_PROGRAMS(PROGRAM_MODULE_LIST);
  FLUSH_C_FILE();
}

void GENERATE_FUNCTIONS_PASS(MODULE_LIST modules, PHASE_FUNCTION pass) {
  if (pass == PHASE_F0) WRITE_EQUAL_SEPARATOR();
  for (MODULE m : modules) {
    GENERATE_TYPES_WITH_FUNCTIONS(m->BINDING->TYPES, pass);
    GENERATE_FUNCTION_LIST(m->BINDING->FUNCTIONS, pass);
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

void GENERATE_TYPES_WITH_FUNCTIONS(TYPE_LIST types, PHASE_FUNCTION pass) {
  for (TYPE t : types) {
    if (t->BINDING->ORIGIN == ORIGIN_PREDEFINED && t->BINDING->WITH_FUNCTIONS->TAG == TAG_CONS) {
      GENERATOR_IMPOSSIBLE();
    }
    GENERATE_WITH_FUNCTIONS(t->BINDING->WITH_FUNCTIONS, t, pass);
  }
}

// External "with" functions are the user's; bodiless ones the kind's; those
// that scheme expansion gave a body are written like user functions.
void GENERATE_WITH_FUNCTIONS(FUNCTION_LIST functions, TYPE t, PHASE_FUNCTION pass) {
  for (FUNCTION f : functions) {
    if (f->BINDING->ORIGIN != ORIGIN_GENERATED) GENERATOR_IMPOSSIBLE();
    if (f->BINDING->EXTERNAL) continue;
    if (IS_NULL_INSTRUCTION(f->BINDING->BODY)) {
      GENERATE_KIND_FUNCTION(f, t, pass);
    } else {
      GENERATE_FUNCTION(f, pass);
    }
  }
}

// An external function gets a definition only to check its clauses around
// the call of its C implementation.
void GENERATE_FUNCTION_LIST(FUNCTION_LIST functions, PHASE_FUNCTION pass) {
  for (FUNCTION f : functions) {
    if (!f->BINDING->EXTERNAL || IS_EXTERNAL_WITH_GUARANTEES(f)) GENERATE_FUNCTION(f, pass);
  }
}

namespace {

// The static routines, which the program may never call, are marked used
// for the C compiler's sake.
void write_static_routine_uses(FUNCTION_LIST functions) {
  for (FUNCTION f : functions) {
    if (IS_STATIC_ROUTINE(f)) WRITE("molven_use (", FUNCTION_C_NAME(f), ");\n");
  }
}

} // namespace

// The runtime's set-up, with the report of a stack overflow.  The
// program's outermost trap, which catches UNEXPECTED, stands in main, whose
// frame outlives every raise.
void GENERATE_INIT_FUNCTION() {
  WRITE_DASH_SEPARATOR();
  WRITE("\n", "void MOLVEN_INIT (void) ", "{\n", "MOLVEN_LIB_EVENT_INIT ();\n",
        "MOLVEN_LIB_GUARD_STACK (MOLVEN_LIB_ROUTINE_DIAGNOSTICS);\n");
  for (MODULE m : PROGRAM_MODULE_LIST) {
    for (TYPE t : m->BINDING->TYPES) write_static_routine_uses(t->BINDING->WITH_FUNCTIONS);
    write_static_routine_uses(m->BINDING->FUNCTIONS);
  }
  WRITE_STRING("}\n");
  WRITE_DASH_SEPARATOR();
}

void GENERATE_MAIN_PROGRAMS(MODULE_LIST modules) {
  MODULE main_module = nullptr;
  for (MODULE m : modules) main_module = m;
  if (main_module != nullptr) GENERATE_MAIN(main_module->BINDING->PROCESSES);
}
