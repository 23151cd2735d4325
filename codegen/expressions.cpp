// Expressions, raises, assignments, "if" chains and traps (see
// function_section.h); the operands that a statement computes first, in
// order, are operand_order.cpp's.
//
//   f (a, b)             MOLVEN_FUNCTION_F_3 (MOLVEN_VAR_A, 2)
//   v.x, v.[E] x         MOLVEN_GET_C__X (v, MOLVEN_EVENT_UNEXPECTED_0 or E)
//   v.{x -> 1, y -> 2}   MOLVEN_UPDATE_C__X (MOLVEN_UPDATE_C__Y (v, 2, E), 1, E)
//   {a, b}               INSERT (a, INSERT (b, NIL ()))
//   f (?y, !?z) [E]      f (&MOLVEN_VAR_Y, &MOLVEN_VAR_Z, MOLVEN_EVENT_E_4)
//
// A trap:
//
//   {
//   jmp_buf MOLVEN_EVENT_CONTEXT;
//   int MOLVEN_EVENT_INDEX;
//   MOLVEN_CLOBBERED MOLVEN_LIB_EVENT MOLVEN_EVENT_E_4;
//   MOLVEN_LIB_TRAP_ENTERING ();
//   if (setjmp (MOLVEN_EVENT_CONTEXT) == 0)
//   MOLVEN_EVENT_INDEX = 0;
//   else
//   MOLVEN_EVENT_INDEX = MOLVEN_LIB_EXCEPTION_NUMBER ();
//   if (MOLVEN_EVENT_INDEX != 0) {
//   void *MOLVEN_EVENT_RETURNED_DATA = MOLVEN_LIB_EXCEPTION_DATA ();
//   MOLVEN_LIB_EVENT_DELETE (MOLVEN_EVENT_E_4);
//   MOLVEN_LIB_TRAP_LEAVE ();
//   if (MOLVEN_EVENT_INDEX == 1) {
//   <free the data>
//   <handler>
//   } else {
//   /* NOTREACHED */
//   MOLVEN_LIB_UNREACHEABLE ();
//   }
//   } else {
//   MOLVEN_EVENT_E_4 = MOLVEN_LIB_EVENT_CREATE (MOLVEN_EVENT_CONTEXT);
//   <body>
//   MOLVEN_LIB_EVENT_DELETE (MOLVEN_EVENT_E_4);
//   MOLVEN_LIB_TRAP_LEAVE ();
//   }
//   }
//
// setjmp stands alone in the controlling expression of an "if", as C
// requires; the index comes from the exception runtime.  A body that ends
// normally closes the trap's frame itself, so that a trap in a loop does
// not pile up frames until the routine returns.
#include <unordered_map>
#include <vector>

#include "base/messages.h"
#include "codegen/declarations.h"
#include "codegen/function_section.h"
#include "codegen/pieces.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"
#include "expansion_binding/bind.h"

namespace {

void write_variable_value(GENERATOR &g, VALUE v, VARIABLE_LIST bound, CASE_NAME at) {
  VARIABLE x = v->V_VARIABLE.VARIABLE;
  if (VARIABLE_LIST_MEMBER(x, bound, COMPARISON_BINDING)) {
    WRITE_CASE_BOUND_VARIABLE_NAME(g, at, x);
  } else if (v->V_VARIABLE.QUALIFIER == QUALIFIER_IN) {
    WRITE_IN_PARAMETER_NAME(g, x);
  } else {
    WRITE_VARIABLE_ACCESS(g, x); // also X.out
  }
}

} // namespace

// Its INSERT function when it is bound, else CONS.
FUNCTION LIST_FUNCTION(VALUE v) {
  const FUNCTION f = v->V_LIST.INSERT->BINDING != nullptr ? v->V_LIST.INSERT : v->V_LIST.CONS;
  if (f->BINDING == nullptr) GENERATOR_IMPOSSIBLE();
  return f;
}

namespace {

// {V1, ..., Vn}: F (V1, F (V2, ... NIL ())), F the list function.
void write_list_value(GENERATOR &g, VALUE v, VARIABLE_LIST bound, CASE_NAME at) {
  uint32_t open = 0;
  for (VALUE element : v->V_LIST.ELEMENTS) {
    WRITE(g, FUNCTION_C_NAME(LIST_FUNCTION(v)), " (");
    GENERATE_VALUE(g, element, bound, at);
    WRITE_STRING(g, ", ");
    ++open;
  }
  WRITE(g, FUNCTION_C_NAME(v->V_LIST.NIL), "()");
  for (; open > 0; --open) WRITE_STRING(g, ")");
}

void write_sign(GENERATOR &g, SPELLING sign) {
  if (sign.TEXT == SYMBOL_MINUS()) WRITE_STRING(g, "-");
}

// "?X" or "!?X": the address of X.  An "out", "out var" or "in out"
// parameter already holds one; a volatile variable is passed through its
// copy (see the call instruction).
void write_result_argument(GENERATOR &g, VARIABLE x) {
  if (IS_DECLARED_CLOBBERED(x)) {
    WRITE(g, "&MOLVEN_COPY_", FIELD_NAME(x));
  } else if (x->BINDING->MODE == MODE_VAR || IS_IN_MODE(x->BINDING->MODE)) {
    WRITE(g, "&", VARIABLE_C_NAME(x));
  } else {
    WRITE_VARIABLE_C_NAME(g, x);
  }
}

void write_actual_parameter(GENERATOR &g, const ARGUMENT &a, VARIABLE_LIST bound, CASE_NAME at) {
  switch (a.TAG) {
  case TAG_A_VALUE: GENERATE_VALUE(g, a.A_VALUE.VALUE, bound, at); return;
  case TAG_A_RESULT: write_result_argument(g, a.A_RESULT.VARIABLE); return;
  case TAG_A_VALUE_RESULT: write_result_argument(g, a.A_VALUE_RESULT.VARIABLE); return;
  case TAG_A_PATTERN: GENERATOR_IMPOSSIBLE();
  }
}

// The variables of "?X" and "!?X" arguments that are volatile.
std::vector<std::pair<VARIABLE, bool>> volatile_results(ARGUMENT_LIST arguments) {
  std::vector<std::pair<VARIABLE, bool>> copies;
  for (const ARGUMENT &a : arguments) {
    if (a.TAG == TAG_A_RESULT && IS_DECLARED_CLOBBERED(a.A_RESULT.VARIABLE)) {
      copies.emplace_back(a.A_RESULT.VARIABLE, false);
    } else if (a.TAG == TAG_A_VALUE_RESULT && IS_DECLARED_CLOBBERED(a.A_VALUE_RESULT.VARIABLE)) {
      copies.emplace_back(a.A_VALUE_RESULT.VARIABLE, true);
    }
  }
  return copies;
}

} // namespace

// ---------------------------------------------------------------- values

void GENERATE_VALUE(GENERATOR &g, VALUE v, VARIABLE_LIST bound, CASE_NAME at) {
  if (!g.TEMPORARIES.computed.empty()) {
    std::unordered_map<VALUE, uint32_t> &computed = g.TEMPORARIES.computed;
    const auto found = computed.find(v);
    if (found != computed.end()) {
      WRITE(g, "MOLVEN_OPERAND_", found->second);
      computed.erase(found);
      return;
    }
  }
  switch (v->TAG) {
  case TAG_V_CONSTANT: GENERATE_CONSTANT(g, v->V_CONSTANT.CONSTANT); return;
  case TAG_V_RESULT: WRITE_STRING(g, "MOLVEN_RESULT"); return;
  case TAG_V_VARIABLE: write_variable_value(g, v, bound, at); return;
  case TAG_V_ARRAY: REPORT(MSG_VALUES_NOT_IMPLEMENTED, at.LOCATION); return;
  case TAG_V_FIELD:
    WRITE(g, GET_NAME(TYPE_OF_VALUE(v->V_FIELD.VALUE), v->V_FIELD.VARIABLE), " (");
    GENERATE_VALUE(g, v->V_FIELD.VALUE, bound, at);
    WRITE_STRING(g, ", ");
    GENERATE_EVENT_OPTION(g, v->V_FIELD.EXCEPTION);
    WRITE_STRING(g, ")");
    return;
  case TAG_V_UPDATE:
    GENERATE_UPDATE(g, v->V_UPDATE.VALUE, v->V_UPDATE.EXCEPTION, v->V_UPDATE.ARGUMENTS, bound, at);
    return;
  case TAG_V_COERCION: GENERATE_VALUE(g, v->V_COERCION.VALUE, bound, at); return;
  case TAG_V_CALL:
    if (IS_DEFERRAL_ROUTINE(g, v->V_CALL.FUNCTION)) {
      GENERATE_DEFERRAL_CALL(g, v->V_CALL.FUNCTION, v->V_CALL.ARGUMENTS, bound, at);
      return;
    }
    WRITE_FUNCTION_C_NAME(g, v->V_CALL.FUNCTION);
    GENERATE_ACTUAL_PARAMETERS(g, v->V_CALL.ARGUMENTS, v->V_CALL.JUNCTIONS, bound, at);
    return;
  case TAG_V_LIST: write_list_value(g, v, bound, at); return;
  }
}

void GENERATE_CONSTANT(GENERATOR &g, CONSTANT k) {
  switch (k.TAG) {
  case TAG_K_NATURAL: WRITE_INTEGER_NUMERAL(g, SPELLING_TEXT(k.K_NATURAL.DIGITS)); return;
  case TAG_K_INTEGER:
    // The C constant 2147483648 is no int, and its negation no int either.
    if (k.K_INTEGER.SIGN.TEXT == SYMBOL_MINUS() && SIGNED_CONSTANT_VALUE(k) == INT32_MIN) {
      WRITE_STRING(g, "(-2147483647 - 1)");
      return;
    }
    write_sign(g, k.K_INTEGER.SIGN);
    WRITE_INTEGER_NUMERAL(g, SPELLING_TEXT(k.K_INTEGER.DIGITS));
    return;
  case TAG_K_REAL:
    if (k.K_REAL.SIGN.TAG == TAG_PRESENT) write_sign(g, k.K_REAL.SIGN.SPELLING);
    WRITE_REAL_NUMERAL(g, SPELLING_TEXT(k.K_REAL.DIGITS));
    return;
  case TAG_K_CHARACTER: WRITE_C_CHARACTER_LITERAL(g, k.K_CHARACTER.TEXT); return;
  case TAG_K_STRING: WRITE_C_STRING_LITERAL(g, k.K_STRING.TEXT); return;
  }
}

// V.{X1 -> W1, ..., Xn -> Wn}: the first field's updater outermost, so that
// the last field is updated first; each updater is the operand's type's.
void GENERATE_UPDATE(GENERATOR &g, VALUE v, EVENT_OPTION exception, ARGUMENT_LIST fields, VARIABLE_LIST bound,
                     CASE_NAME at) {
  if (fields->TAG != TAG_CONS) {
    GENERATE_VALUE(g, v, bound, at);
    return;
  }
  const ARGUMENT &first = fields->HEAD;
  if (first.TAG != TAG_A_VALUE || first.A_VALUE.FORMAL.TAG != TAG_PRESENT) GENERATOR_IMPOSSIBLE();
  WRITE(g, UPDATE_NAME(TYPE_OF_VALUE(v), first.A_VALUE.FORMAL.VARIABLE), " (");
  GENERATE_UPDATE(g, v, exception, fields->TAIL, bound, at);
  WRITE_STRING(g, ", ");
  GENERATE_VALUE(g, first.A_VALUE.VALUE, bound, at);
  WRITE_STRING(g, ", ");
  GENERATE_EVENT_OPTION(g, exception);
  WRITE_STRING(g, ")");
}

// " (", the arguments in list order (the formals' names play no part), the
// actual events, ")".
void GENERATE_ACTUAL_PARAMETERS(GENERATOR &g, ARGUMENT_LIST arguments, JUNCTION_LIST junctions, VARIABLE_LIST bound,
                                CASE_NAME at) {
  WRITE_STRING(g, " (");
  for (ARGUMENT_LIST l = arguments; l->TAG == TAG_CONS; l = l->TAIL) {
    write_actual_parameter(g, l->HEAD, bound, at);
    if (l->TAIL->TAG == TAG_CONS || junctions->TAG == TAG_CONS) WRITE_STRING(g, ", ");
  }
  GENERATE_ACTUAL_EVENTS(g, junctions);
  WRITE_STRING(g, ")");
}

void GENERATE_ACTUAL_EVENTS(GENERATOR &g, JUNCTION_LIST junctions) {
  for (JUNCTION_LIST l = junctions; l->TAG == TAG_CONS; l = l->TAIL) {
    WRITE_EVENT_C_NAME(g, l->HEAD.ACTUAL);
    if (l->TAIL->TAG == TAG_CONS) WRITE_STRING(g, ", ");
  }
}

void GENERATE_EVENT_OPTION(GENERATOR &g, EVENT_OPTION e) {
  if (e.TAG == TAG_PRESENT) {
    WRITE_EVENT_C_NAME(g, e.EVENT);
  } else {
    WRITE_EVENT_C_NAME(g, GET_UNEXPECTED_EVENT());
  }
}

// ---------------------------------------------------------- statements

const char *EXCEPTION_KIND_C_NAME(EXCEPTION_KIND kind) {
  switch (kind) {
  case KIND_RAISE: return "MOLVEN_LIB_KIND_RAISE";
  case KIND_ASSERT: return "MOLVEN_LIB_KIND_ASSERT";
  case KIND_REQUIRE: return "MOLVEN_LIB_KIND_REQUIRE";
  case KIND_ENSURE: return "MOLVEN_LIB_KIND_ENSURE";
  }
  GENERATOR_IMPOSSIBLE();
}

// The raise of E with fresh data, from the place of E's name.
void GENERATE_RAISE(GENERATOR &g, EVENT e, EXCEPTION_KIND kind) { GENERATE_RAISE_AT(g, e, e->NAME.LOCATION, kind); }

void GENERATE_RAISE_AT(GENERATOR &g, EVENT e, SOURCE_LOCATION at, EXCEPTION_KIND kind) {
  WRITE(g, "{\n", "void *MOLVEN_EVENT_DATA = malloc (sizeof (ADT_NONE));\n", "if (MOLVEN_EVENT_DATA == NULL) {\n",
        "fprintf (stdout, \"memory shortage while creating exception\\n\");\n", SIGNAL_STOP, "}\n",
        "*(ADT_NONE *) MOLVEN_EVENT_DATA = (ADT_NONE) 0;\n",
        "/* LINTED (to avoid \"constant in conditional context\") */\n", "MOLVEN_LIB_EVENT_RAISE (");
  WRITE_EVENT_C_NAME(g, e);
  WRITE_STRING(g, ", MOLVEN_EVENT_DATA, \"");
  WRITE_LOCATION_FILE(g, at);
  WRITE_STRING(g, "\", ");
  WRITE_LOCATION_LINE(g, at);
  WRITE(g, ", ", EXCEPTION_KIND_C_NAME(kind), ");\n", "}\n");
}

namespace {

// A volatile variable given as "?X" or "!?X" goes through a copy, whose
// address the callee may take, and receives its value back when the call
// returns: the copies of ARGUMENTS, declared in a block of their own.
std::vector<std::pair<VARIABLE, bool>> open_result_copies(GENERATOR &g, ARGUMENT_LIST arguments) {
  auto copies = volatile_results(arguments);
  if (!copies.empty()) WRITE_STRING(g, "{\n");
  for (const auto &[x, in] : copies) {
    WRITE(g, C_NAME(x->BINDING->TYPE), " MOLVEN_COPY_", FIELD_NAME(x));
    if (in) WRITE(g, " = ", VARIABLE_C_NAME(x));
    WRITE_STRING(g, ";\n");
  }
  return copies;
}

void close_result_copies(GENERATOR &g, const std::vector<std::pair<VARIABLE, bool>> &copies) {
  for (const auto &copy : copies) WRITE(g, VARIABLE_C_NAME(copy.first), " = MOLVEN_COPY_", FIELD_NAME(copy.first),
                                        ";\n");
  if (!copies.empty()) WRITE_STRING(g, "}\n");
}

} // namespace

// X := V; a call given "?Y" or "!?Y" can only be the whole of V.  "X := X"
// changes nothing and is written as a use of X: C compilers warn about a
// variable assigned to itself.
void GENERATE_ASSIGNMENT(GENERATOR &g, VARIABLE x, VALUE v, SOURCE_LOCATION at) {
  if (v->TAG == TAG_V_VARIABLE && v->V_VARIABLE.QUALIFIER == QUALIFIER_NONE &&
      v->V_VARIABLE.VARIABLE->BINDING == x->BINDING) {
    WRITE_STRING(g, "(void) ");
    WRITE_VARIABLE_ACCESS(g, x);
    WRITE_STRING(g, ";\n");
    return;
  }
  const bool block = OPEN_OPERAND_BLOCK(g, v, at);
  const auto copies =
      v->TAG == TAG_V_CALL ? open_result_copies(g, v->V_CALL.ARGUMENTS) : std::vector<std::pair<VARIABLE, bool>>();
  WRITE_VARIABLE_ACCESS(g, x);
  WRITE_STRING(g, " = ");
  GENERATE_VALUE(g, v, xVARIABLE_LIST_NIL(), at);
  WRITE_STRING(g, ";\n");
  close_result_copies(g, copies);
  CLOSE_OPERAND_BLOCK(g, block);
}

// The call instruction: "X = " for a result, the call, ";\n", with the
// copies of volatile result variables.
void GENERATE_CALL(GENERATOR &g, VARIABLE_OPTION result, FUNCTION f, JUNCTION_LIST junctions, ARGUMENT_LIST arguments,
                   SOURCE_LOCATION at) {
  const bool block = OPEN_ARGUMENT_BLOCK(g, f, arguments, at);
  const auto copies = open_result_copies(g, arguments);
  if (result.TAG == TAG_PRESENT) {
    WRITE_VARIABLE_ACCESS(g, result.VARIABLE);
    WRITE_STRING(g, " = ");
  }
  WRITE_FUNCTION_C_NAME(g, f);
  GENERATE_ACTUAL_PARAMETERS(g, arguments, junctions, xVARIABLE_LIST_NIL(), at);
  WRITE_STRING(g, ";\n");
  close_result_copies(g, copies);
  CLOSE_OPERAND_BLOCK(g, block);
}

// if C1 then S1 elsif C2 then S2 else S3 end if: nested C "if"s.  A
// condition whose operands are computed first has its block around its
// "if".
void GENERATE_IF(GENERATOR &g, VALUE_LIST conditions, INSTRUCTION_LIST branches, SOURCE_LOCATION at, bool tail,
                 BODY_STATE &state) {
  INSTRUCTION_LIST branch = branches;
  std::vector<bool> blocks;
  for (VALUE condition : conditions) {
    if (branch->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
    blocks.push_back(OPEN_OPERAND_BLOCK(g, condition, at));
    WRITE_STRING(g, "if (");
    GENERATE_VALUE(g, condition, xVARIABLE_LIST_NIL(), at);
    WRITE_STRING(g, " == ADT_TRUE ()) {\n");
    GENERATE_INSTRUCTION(g, branch->HEAD, tail, state);
    branch = branch->TAIL;
    if (branch->TAG == TAG_CONS) WRITE_STRING(g, "} else {\n");
  }
  if (branch->TAG == TAG_CONS) GENERATE_INSTRUCTION(g, branch->HEAD, tail, state);
  for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
    WRITE_STRING(g, "}\n");
    CLOSE_OPERAND_BLOCK(g, *block);
  }
}

// ----------------------------------------------------------------- traps

void WRITE_TRAP_ENTRY(GENERATOR &g) {
  WRITE_STRING(g, "MOLVEN_LIB_TRAP_ENTERING ();\n"
               "if (setjmp (MOLVEN_EVENT_CONTEXT) == 0)\n"
               "MOLVEN_EVENT_INDEX = 0;\n"
               "else\n"
               "MOLVEN_EVENT_INDEX = MOLVEN_LIB_EXCEPTION_NUMBER ();\n");
}

void GENERATE_EVENT_DELETIONS(GENERATOR &g, EVENT_LIST events) {
  for (EVENT e : events) {
    WRITE_STRING(g, "MOLVEN_LIB_EVENT_DELETE (");
    WRITE_EVENT_C_NAME(g, e);
    WRITE_STRING(g, ");\n");
  }
}

void GENERATE_EVENT_CREATIONS(GENERATOR &g, EVENT_LIST events) {
  for (EVENT e : events) {
    WRITE_EVENT_C_NAME(g, e);
    WRITE_STRING(g, " = MOLVEN_LIB_EVENT_CREATE (MOLVEN_EVENT_CONTEXT);\n");
  }
}

namespace {

// The i-th handler after a raise of the i-th event, once the data are freed.
void generate_trap_handlers(GENERATOR &g, EVENT_LIST events, INSTRUCTION_LIST handlers, bool tail, BODY_STATE &state) {
  INSTRUCTION_LIST handler = handlers;
  uint32_t i = 1;
  for (EVENT_LIST e = events; e->TAG == TAG_CONS; e = e->TAIL, handler = handler->TAIL, ++i) {
    if (handler->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
    WRITE(g, "if (MOLVEN_EVENT_INDEX == ", i, ") {\n", "if (MOLVEN_EVENT_RETURNED_DATA != MOLVEN_LIB_NO_DATA)\n",
          "free (MOLVEN_EVENT_RETURNED_DATA);\n");
    if (!IS_NULL_INSTRUCTION(handler->HEAD)) GENERATE_INSTRUCTION(g, handler->HEAD, tail, state);
    WRITE_STRING(g, "}");
    if (e->TAIL->TAG == TAG_CONS) WRITE_STRING(g, " else\n");
  }
}

} // namespace

void GENERATE_TRAP(GENERATOR &g, EVENT_LIST events, INSTRUCTION_LIST handlers, INSTRUCTION body, bool tail,
                   BODY_STATE &state) {
  WRITE(g, "{\n", "jmp_buf MOLVEN_EVENT_CONTEXT;\n", "int MOLVEN_EVENT_INDEX;\n");
  WRITE_EVENT_DECLARATIONS(g, events, ";\n", true);
  WRITE_TRAP_ENTRY(g);
  WRITE(g, "if (MOLVEN_EVENT_INDEX != 0) {\n", "void *MOLVEN_EVENT_RETURNED_DATA = MOLVEN_LIB_EXCEPTION_DATA ();\n");
  GENERATE_EVENT_DELETIONS(g, events);
  WRITE_STRING(g, "MOLVEN_LIB_TRAP_LEAVE ();\n");
  generate_trap_handlers(g, events, handlers, tail, state);
  WRITE(g, " else {\n", "/* NOTREACHED */\n", "MOLVEN_LIB_UNREACHEABLE ();\n", "}\n", "} else {\n");
  GENERATE_EVENT_CREATIONS(g, events);
  state.OPEN_TRAPS.push_back(events);
  GENERATE_INSTRUCTION(g, body, tail, state);
  state.OPEN_TRAPS.pop_back();
  GENERATE_EVENT_DELETIONS(g, events);
  WRITE(g, "MOLVEN_LIB_TRAP_LEAVE ();\n", "}\n}\n");
}

void WRITE_OUTERMOST_TRAP(GENERATOR &g, const std::function<void(GENERATOR &)> &write_body) {
  WRITE(g, "{\n", "static jmp_buf MOLVEN_EVENT_CONTEXT;\n", "int MOLVEN_EVENT_INDEX;\n");
  WRITE_TRAP_ENTRY(g);
  WRITE(g, "if (MOLVEN_EVENT_INDEX != 0) {\n", "if (MOLVEN_EVENT_INDEX == 1) {\n", "MOLVEN_LIB_TRAP_DUMP (\"",
        [](GENERATOR &g) { WRITE_SPELLING_UPPER_TEXT(g, GET_UNEXPECTED_EVENT()->NAME); },
        "\", MOLVEN_LIB_ROUTINE_DIAGNOSTICS);\n",
        "MOLVEN_LIB_TRAP_LEAVE ();\n", "}", " else {\n", "/* NOTREACHED */\n", "MOLVEN_LIB_UNREACHEABLE ();\n", "}\n",
        SIGNAL_STOP, "} else {\n",
        UNEXPECTED_EVENT, " = MOLVEN_LIB_EVENT_CREATE (MOLVEN_EVENT_CONTEXT);\n");
  write_body(g);
  WRITE_STRING(g, "}\n}\n");
}
