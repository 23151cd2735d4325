// The main program: the one process of the module named on the command
// line, run once, every action printed on a line of standard output.
//
//   #define MOLVEN_OUTPUT stdout
//   int main (void)
//   {
//   MOLVEN_INIT ();
//   /* body of process MAIN */
//   <the outermost trap, which creates MOLVEN_EVENT_UNEXPECTED_0:
//     <a trap for the gates and exceptions of the process, dumping any of
//      them that is raised:
//       <"require" checks> <body> <"ensure" checks>>>
//   }
//
// An action G (V1, V2) prints "G !V1 !V2" (quotes included), each value by
// its type's print function.  Only stop, null, raise, assert, assignments,
// var, sequences and actions offering plain values can be written yet; any
// other behaviour is message 75.
#include "base/messages.h"
#include "codegen/declarations.h"
#include "codegen/function_section.h"
#include "codegen/pieces.h"
#include "codegen/walk.h"
#include "flow/occurrences.h"

namespace {

void write_main_trap_dumps(GENERATOR &g, EVENT_LIST events) {
  uint32_t n = 1;
  for (EVENT_LIST l = events; l->TAG == TAG_CONS; l = l->TAIL, ++n) {
    EVENT e = l->HEAD;
    WRITE(g, "if (MOLVEN_EVENT_INDEX == ", n, ") {\n", "MOLVEN_LIB_TRAP_DUMP (\"",
          [e](GENERATOR &g) { WRITE_SPELLING_UPPER_TEXT(g, e->NAME); }, "\", MOLVEN_LIB_ROUTINE_DIAGNOSTICS);\n",
          "if (MOLVEN_EVENT_RETURNED_DATA != MOLVEN_LIB_NO_DATA)\n", "free (MOLVEN_EVENT_RETURNED_DATA);\n", "}");
    if (l->TAIL->TAG == TAG_CONS) WRITE_STRING(g, " else\n");
  }
}

// "MOLVEN_TMP", or "MOLVEN_TMP_" and I when the action has several offers.
void write_offer_name(GENERATOR &g, uint32_t i, uint32_t count) {
  WRITE_STRING(g, "MOLVEN_TMP");
  if (count > 1) WRITE(g, "_", i);
}

void write_gate_text(GENERATOR &g, EVENT gate) {
  WRITE(g, "fprintf (MOLVEN_OUTPUT, \"\\\"", [gate](GENERATOR &g) { WRITE_SPELLING_UPPER_TEXT(g, gate->NAME); });
}

void generate_action(GENERATOR &g, BEHAVIOUR b) {
  const SOURCE_LOCATION at = b->B_ACTION.LOCATION;
  std::vector<VALUE> offers;
  for (const ARGUMENT &a : b->B_ACTION.OFFERS) {
    if (a.TAG != TAG_A_VALUE || a.A_VALUE.FORMAL.TAG == TAG_PRESENT) REPORT(MSG_PROCESSES_NOT_IMPLEMENTED, at);
    offers.push_back(a.A_VALUE.VALUE);
  }
  const uint32_t k = static_cast<uint32_t>(offers.size());
  if (k > 0) WRITE_STRING(g, "{\n");
  for (uint32_t i = 0; i < k; ++i) {
    WRITE(g, C_NAME(TYPE_OF_VALUE(offers[i])), " ");
    write_offer_name(g, i, k);
    WRITE_STRING(g, ";\n");
  }
  for (uint32_t i = 0; i < k; ++i) {
    const bool block = OPEN_OPERAND_BLOCK(g, offers[i], LOCATION_OF_VALUE(offers[i]));
    write_offer_name(g, i, k);
    WRITE_STRING(g, " = ");
    GENERATE_VALUE(g, offers[i], xVARIABLE_LIST_NIL(), LOCATION_OF_VALUE(offers[i]));
    WRITE_STRING(g, ";\n");
    CLOSE_OPERAND_BLOCK(g, block);
  }
  EVENT gate = b->B_ACTION.GATE;
  if (k == 0) {
    write_gate_text(g, gate);
    WRITE_STRING(g, "\\\"\\n\");\n");
  } else if (k == 1) {
    write_gate_text(g, gate);
    WRITE(g, " !\");\n", PRINT_NAME(TYPE_OF_VALUE(offers[0])), " (MOLVEN_OUTPUT, MOLVEN_TMP);\n");
    WRITE_STRING(g, "fprintf (MOLVEN_OUTPUT, \"\\\"\\n\");\n");
  } else {
    write_gate_text(g, gate);
    WRITE_STRING(g, "\");\n");
    for (uint32_t i = 0; i < k; ++i) {
      WRITE(g, "fprintf (MOLVEN_OUTPUT, \" !\");\n", PRINT_NAME(TYPE_OF_VALUE(offers[i])), " (MOLVEN_OUTPUT, ");
      write_offer_name(g, i, k);
      WRITE_STRING(g, ");\n");
    }
    WRITE_STRING(g, "fprintf (MOLVEN_OUTPUT, \"\\\"\\n\");\n");
  }
  if (k > 0) WRITE_STRING(g, "}\n");
  if (b->B_ACTION.ARGUMENT_ELLIPSIS) REPORT(MSG_PROCESSES_NOT_IMPLEMENTED, at);
  if (b->B_ACTION.WHERE.TAG == TAG_PRESENT) REPORT(MSG_PROCESSES_NOT_IMPLEMENTED, at);
}

void generate_process_behaviour(GENERATOR &g, BEHAVIOUR b) {
  switch (b->TAG) {
  case TAG_B_STOP: WRITE_STRING(g, "return 0;\n"); return;
  case TAG_B_NULL: return;
  case TAG_B_RAISE: GENERATE_RAISE(g, b->B_RAISE.EVENT, KIND_RAISE); return;
  case TAG_B_ASSERT:
    GENERATE_GUARANTEE_CHECK(g, b->B_ASSERT.VALUE, b->B_ASSERT.EXCEPTION, b->B_ASSERT.LOCATION, KIND_ASSERT);
    return;
  case TAG_B_ASSIGN: GENERATE_ASSIGNMENT(g, b->B_ASSIGN.VARIABLE, b->B_ASSIGN.VALUE, b->B_ASSIGN.LOCATION); return;
  case TAG_B_VAR:
    WRITE_STRING(g, "{\n");
    WRITE_PARAMETER_DECLARATIONS(g, b->B_VAR.VARIABLES, ";\n");
    for (VARIABLE x : b->B_VAR.VARIABLES) {
      if (!IS_VARIABLE_USED_IN_BEHAVIOUR(x, b->B_VAR.BODY, true)) WRITE_UNREAD_VARIABLE_MARK(g, x);
    }
    generate_process_behaviour(g, b->B_VAR.BODY);
    WRITE_STRING(g, "}\n");
    return;
  case TAG_B_SEQUENCE:
    for (BEHAVIOUR element : b->B_SEQUENCE.BEHAVIOURS) generate_process_behaviour(g, element);
    return;
  case TAG_B_ACTION: generate_action(g, b); return;
  case TAG_B_BREAK:
  case TAG_B_USE:
  case TAG_B_ACCESS:
  case TAG_B_ARRAY_ASSIGN:
  case TAG_B_ANY:
  case TAG_B_IF:
  case TAG_B_ALT:
  case TAG_B_CASE:
  case TAG_B_TRAP:
  case TAG_B_LOOP:
  case TAG_B_WHILE:
  case TAG_B_FOR:
  case TAG_B_CALL:
  case TAG_B_HIDE:
  case TAG_B_DISRUPT:
  case TAG_B_PAR:
  case TAG_B_PROCESS: REPORT(MSG_PROCESSES_NOT_IMPLEMENTED, LOCATION_OF_BEHAVIOUR(b)); return;
  }
}

// The trap of the process's gates and exceptions (when it has any), whose
// handlers dump the raised event and stop the program; the checks and the
// body inside.
void generate_main_body(GENERATOR &g, PROCESS p) {
  PROCESS_BINDING b = p->BINDING;
  const bool trapped = b->EVENTS->TAG == TAG_CONS;
  if (trapped) {
    WRITE(g, "{\n", "jmp_buf MOLVEN_EVENT_CONTEXT;\n", "int MOLVEN_EVENT_INDEX;\n");
    WRITE_EVENT_DECLARATIONS(g, b->EVENTS, ";\n", true);
    WRITE_TRAP_ENTRY(g);
    WRITE(g, "if (MOLVEN_EVENT_INDEX != 0) {\n", "void *MOLVEN_EVENT_RETURNED_DATA = MOLVEN_LIB_EXCEPTION_DATA ();\n");
    write_main_trap_dumps(g, b->EVENTS);
    WRITE(g, " else {\n", "/* NOTREACHED */\n", "MOLVEN_LIB_UNREACHEABLE ();\n", "}\n");
    GENERATE_EVENT_DELETIONS(g, b->EVENTS);
    WRITE(g, "MOLVEN_LIB_TRAP_LEAVE ();\n", SIGNAL_STOP, "} else {\n");
    GENERATE_EVENT_CREATIONS(g, b->EVENTS);
  }
  GENERATE_GUARANTEES(g, b->REQUIRE, KIND_REQUIRE);
  generate_process_behaviour(g, b->BODY);
  GENERATE_GUARANTEES(g, b->ENSURE, KIND_ENSURE);
  if (trapped) WRITE_STRING(g, "/* NOTREACHED */\n}\n}\n");
}

} // namespace

void GENERATE_MAIN(GENERATOR &g, PROCESS_LIST processes) {
  if (processes->TAG != TAG_CONS) return;
  if (processes->TAIL->TAG == TAG_CONS) REPORT(MSG_PROCESSES_NOT_IMPLEMENTED, processes->TAIL->HEAD->NAME.LOCATION);
  PROCESS p = processes->HEAD;
  if (p->BINDING->PARAMETERS->TAG == TAG_CONS) REPORT(MSG_PROCESSES_NOT_IMPLEMENTED, p->NAME.LOCATION);
  WRITE(g, "\n", "#define MOLVEN_OUTPUT stdout", "\n");
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\n", "int main (void)\n", "{\n", "MOLVEN_INIT ();\n", "/* body of process ",
        [p](GENERATOR &g) { WRITE_SPELLING_UPPER_TEXT(g, p->NAME); }, " */\n");
  CLEAR_QUALIFIERS_IN_GUARANTEES(p->BINDING->ENSURE, xVARIABLE_LIST_NIL());
  WRITE_OUTERMOST_TRAP(g, [p](GENERATOR &g) { generate_main_body(g, p); });
  WRITE_STRING(g, "}\n");
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
}
