// Function definitions and instructions (see function_section.h for the
// shape of a definition).
//
//   return V          MOLVEN_RESULT = V; [goto MOLVEN_RETURN;]  (no jump
//                     when it is the last instruction executed); "return V;"
//                     before the end where nothing runs at the return label
//   break L           <close the traps opened inside L> goto MOLVEN_BREAK_L_n;
//   X := V            MOLVEN_VAR_X = V;  (*MOLVEN_VAR_X for out, in out)
//   var X : T in I    { T MOLVEN_VAR_X; I }
//   loop L in I       { for (;;) { I } MOLVEN_BREAK_L_n: /* empty */; }
//   while V loop I    while (V == ADT_TRUE ()) { I }
//   for I1 while V by I2 loop I3   I1 while (V == ADT_TRUE ()) { I3 I2 }
//   assert V raise E  if (V == ADT_FALSE ()) <raise E, as an assertion>
//   assert V          <the same raise of UNEXPECTED, from the assertion's line>
//   eval X := F (A)   MOLVEN_VAR_X = F (A);
#include <cstring>

#include "base/messages.h"
#include "codegen/declarations.h"
#include "codegen/function_section.h"
#include "codegen/pieces.h"
#include "codegen/routine_cells.h"
#include "codegen/walk.h"
#include "expansion_binding/bind.h"
#include "flow/continuation.h"
#include "flow/occurrences.h"

namespace {

// ------------------------------------------------------- entry copies

bool may_have_entry_copy(VARIABLE x) { return IS_IN_MODE(x->BINDING->MODE) || x->BINDING->MODE == MODE_IN_OUT; }

void write_in_copy_declarations(GENERATOR &g, VARIABLE_LIST copied) {
  for (VARIABLE x : copied) WRITE(g, C_NAME(x->BINDING->TYPE), " ",
                                  [x](GENERATOR &g) { WRITE_IN_PARAMETER_NAME(g, x); }, ";\n");
}

void write_in_copy_assignments(GENERATOR &g, VARIABLE_LIST copied) {
  for (VARIABLE x : copied) {
    WRITE_IN_PARAMETER_NAME(g, x);
    WRITE_STRING(g, " = ");
    WRITE_VARIABLE_ACCESS(g, x);
    WRITE_STRING(g, ";\n");
  }
}

// Occurrences in V of variables that are not in COPIED lose their
// qualifier; the values of arguments are searched, patterns are not.
void clear_qualifiers(VALUE v, VARIABLE_LIST copied) {
  INSPECT(v, VISITOR{[&](VALUE w) {
                       if (w->TAG == TAG_V_VARIABLE &&
                           !VARIABLE_LIST_MEMBER(w->V_VARIABLE.VARIABLE, copied, COMPARISON_BINDING)) {
                         SET_V_VARIABLE_QUALIFIER(w, QUALIFIER_NONE);
                       }
                       return true;
                     },
                     [](ARGUMENT &a) { return a.TAG == TAG_A_VALUE; }, [](auto &) { return false; }});
}

// ------------------------------------------------------- definitions

// The body of the checking wrapper of an external function: a call of its
// C implementation with the same parameters (addresses handed on as they
// are) and the same events.
void write_external_call(GENERATOR &g, FUNCTION f) {
  FUNCTION_BINDING b = f->BINDING;
  if (b->RESULT_TYPE.TAG == TAG_PRESENT) WRITE_STRING(g, "MOLVEN_RESULT = ");
  WRITE(g, b->IMPLEMENTED_BY, " (");
  WRITE_PARAMETER_NAMES(g, b->PARAMETERS);
  if (b->PARAMETERS->TAG == TAG_CONS && b->EVENTS->TAG == TAG_CONS) WRITE_STRING(g, ", ");
  for (EVENT_LIST l = b->EVENTS; l->TAG == TAG_CONS; l = l->TAIL) {
    WRITE_EVENT_C_NAME(g, l->HEAD);
    if (l->TAIL->TAG == TAG_CONS) WRITE_STRING(g, ", ");
  }
  WRITE_STRING(g, ");\n");
}

// The instruction of a body made of one instruction, or null.
INSTRUCTION single_instruction(INSTRUCTION body) {
  if (body->TAG != TAG_I_SEQUENCE) return body;
  const INSTRUCTION_LIST l = body->I_SEQUENCE.INSTRUCTIONS;
  return l->TAG == TAG_CONS && l->TAIL->TAG != TAG_CONS ? l->HEAD : nullptr;
}

// A function whose body is "return G (X, ...)", G an operation of the
// predefined library implemented in C (which enters no routine) applied to
// parameters: it needs its routine cell only when G raises, so it defers
// the cell to the raise instead of entering and leaving one on every call
// (the checked arithmetic of the predefined library: "div", "mod", ...).
bool defers_routine_cell(FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  if (b->REQUIRE->TAG == TAG_CONS || b->ENSURE->TAG == TAG_CONS || IS_EXTERNAL_WITH_GUARANTEES(f)) return false;
  const INSTRUCTION i = single_instruction(b->BODY);
  if (i == nullptr || i->TAG != TAG_I_RESULT || i->I_RESULT.VALUE->TAG != TAG_V_CALL) return false;
  const VALUE call = i->I_RESULT.VALUE;
  const FUNCTION_BINDING g = call->V_CALL.FUNCTION->BINDING;
  if (g->ORIGIN != ORIGIN_PREDEFINED || !g->EXTERNAL || IS_EXTERNAL_WITH_GUARANTEES(call->V_CALL.FUNCTION)) {
    return false;
  }
  for (const ARGUMENT &a : call->V_CALL.ARGUMENTS) {
    if (a.TAG != TAG_A_VALUE || a.A_VALUE.VALUE->TAG != TAG_V_VARIABLE) return false;
  }
  return true;
}

// Whether TEST holds for I or an instruction nested in it, outside the
// bodies of traps (their handlers, which run after the trap, included).
template <class TEST> class INSTRUCTION_SEARCH {
public:
  explicit INSTRUCTION_SEARCH(const TEST &test) : test_(test) {}

  bool operator()(INSTRUCTION i) {
    if (found_) return false;
    if (test_(i)) {
      found_ = true;
      return false;
    }
    if (i->TAG != TAG_I_TRAP) return true;
    for (INSTRUCTION handler : i->I_TRAP.BRANCHES) INSPECT(handler, *this);
    return false;
  }
  // The values, patterns and declarations of instructions hold none.
  template <class OTHER> bool operator()(OTHER &) { return false; }

  bool found() const { return found_; }

private:
  const TEST &test_;
  bool found_ = false;
};

template <class TEST> bool some_instruction(INSTRUCTION i, const TEST &test) {
  INSTRUCTION_SEARCH<TEST> search(test);
  INSPECT(i, search);
  return search.found();
}

// Whether some "return" of BODY, outside its traps, is a tail call of F.
bool has_self_tail_call(INSTRUCTION body, FUNCTION f) {
  return some_instruction(
      body, [f](INSTRUCTION i) { return i->TAG == TAG_I_RESULT && IS_SELF_TAIL_CALL(i->I_RESULT.VALUE, f); });
}

bool opens_traps(INSTRUCTION body) {
  return some_instruction(body, [](INSTRUCTION i) { return i->TAG == TAG_I_TRAP; });
}

// How a routine keeps its cell, which the trap dump lists: not at all
// when it cannot be active at a raise (NEEDS_ROUTINE_CELL), deferred to a
// raise in its one predefined operation (by a static deferral passed for
// the operation's event where that is UNEXPECTED, a global; else by the
// deferred name set around the call), or taken at entry.
enum class ROUTINE_CELL { NONE, DEFERRAL, DEFERRED, ENTERED };

// The call "G (X, ...)" that a deferring function returns.
VALUE deferred_call(FUNCTION f) { return single_instruction(f->BINDING->BODY)->I_RESULT.VALUE; }

// The body "return G (X, ...)" of a deferring function passes UNEXPECTED
// alone to G, and its parameters, all passed by value, in their order,
// each once.
bool passes_unexpected_alone(FUNCTION f) {
  const VALUE call = deferred_call(f);
  const JUNCTION_LIST junctions = call->V_CALL.JUNCTIONS;
  if (junctions->TAG != TAG_CONS || junctions->TAIL->TAG == TAG_CONS ||
      junctions->HEAD.ACTUAL->BINDING != GET_UNEXPECTED_EVENT()->BINDING) {
    return false;
  }
  ARGUMENT_LIST argument = call->V_CALL.ARGUMENTS;
  for (VARIABLE x : f->BINDING->PARAMETERS) {
    if (argument->TAG != TAG_CONS || !IS_IN_MODE(x->BINDING->MODE) ||
        argument->HEAD.A_VALUE.VALUE->V_VARIABLE.VARIABLE->BINDING != x->BINDING) {
      return false;
    }
    argument = argument->TAIL;
  }
  return argument->TAG != TAG_CONS;
}

ROUTINE_CELL routine_cell(GENERATOR &g, FUNCTION f) {
  if (!NEEDS_ROUTINE_CELL(g, f)) return ROUTINE_CELL::NONE;
  if (!defers_routine_cell(f)) return ROUTINE_CELL::ENTERED;
  return passes_unexpected_alone(f) ? ROUTINE_CELL::DEFERRAL : ROUTINE_CELL::DEFERRED;
}

void write_deferral_name(GENERATOR &g, FUNCTION f) { WRITE(g, "MOLVEN_DEFERRAL_", FUNCTION_C_NAME(f)); }

void write_routine_name(GENERATOR &g, FUNCTION f) {
  WRITE(g, "MOLVEN_LIB_ROUTINE_NAME (\"", [f](GENERATOR &g) { WRITE_SPELLING_WITH_LOCATION(g, f->NAME); }, "\")");
}

void write_routine_entry(GENERATOR &g, FUNCTION f, ROUTINE_CELL cell) {
  switch (cell) {
  case ROUTINE_CELL::NONE: return;
  case ROUTINE_CELL::DEFERRAL:
  case ROUTINE_CELL::DEFERRED:
    WRITE(g, "MOLVEN_LIB_ROUTINE_DEFERRED (", [f](GENERATOR &g) { write_routine_name(g, f); }, ");\n");
    return;
  case ROUTINE_CELL::ENTERED:
    WRITE(g, "MOLVEN_LIB_CELL MOLVEN_CALLER = MOLVEN_LIB_ROUTINE_ENTER (",
          [f](GENERATOR &g) { write_routine_name(g, f); }, ");\n");
    return;
  }
  GENERATOR_IMPOSSIBLE();
}

// The leave restores the caller's cell, closing first the traps still open
// where the routine opens some; a routine that runs its tail calls as
// jumps clears the count of its calls.
void write_routine_leave(GENERATOR &g, FUNCTION f, ROUTINE_CELL cell, bool looping) {
  switch (cell) {
  case ROUTINE_CELL::NONE:
  case ROUTINE_CELL::DEFERRAL: return;
  case ROUTINE_CELL::DEFERRED: WRITE_STRING(g, "MOLVEN_LIB_ROUTINE_DEFERRED_END ();\n"); return;
  case ROUTINE_CELL::ENTERED:
    WRITE_STRING(g, opens_traps(f->BINDING->BODY) ? "MOLVEN_LIB_ROUTINE_RETURN_OVER_TRAPS (MOLVEN_CALLER);\n"
                 : looping                     ? "MOLVEN_LIB_ROUTINE_RETURN_REPEATED (MOLVEN_CALLER);\n"
                                               : "MOLVEN_LIB_ROUTINE_RETURN (MOLVEN_CALLER);\n");
    return;
  }
  GENERATOR_IMPOSSIBLE();
}

// ------------------------------------------------------- tail calls

// The tail call: the new values of the parameters that change, computed in
// order before any is assigned, then the call counted in the routine's
// cell, if it takes one, and the jump.
void write_tail_call(GENERATOR &g, VALUE call, FUNCTION f, SOURCE_LOCATION at) {
  std::vector<std::pair<VARIABLE, VALUE>> changed;
  ARGUMENT_LIST argument = call->V_CALL.ARGUMENTS;
  for (VARIABLE x : f->BINDING->PARAMETERS) {
    if (argument->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
    const VALUE v = argument->HEAD.A_VALUE.VALUE;
    argument = argument->TAIL;
    const bool same = v->TAG == TAG_V_VARIABLE && v->V_VARIABLE.QUALIFIER == QUALIFIER_NONE &&
                      v->V_VARIABLE.VARIABLE->BINDING == x->BINDING;
    if (!same) changed.emplace_back(x, v);
  }
  if (!changed.empty()) {
    WRITE_STRING(g, "{\n");
    for (const auto &[x, v] : changed) WRITE(g, C_NAME(x->BINDING->TYPE), " MOLVEN_NEXT_", FIELD_NAME(x), ";\n");
    for (const auto &[x, v] : changed) {
      const bool block = OPEN_OPERAND_BLOCK(g, v, at);
      WRITE(g, "MOLVEN_NEXT_", FIELD_NAME(x), " = ");
      GENERATE_VALUE(g, v, xVARIABLE_LIST_NIL(), at);
      WRITE_STRING(g, ";\n");
      CLOSE_OPERAND_BLOCK(g, block);
    }
    for (const auto &[x, v] : changed) WRITE(g, VARIABLE_C_NAME(x), " = MOLVEN_NEXT_", FIELD_NAME(x), ";\n");
    WRITE_STRING(g, "}\n");
  }
  if (NEEDS_ROUTINE_CELL(g, f)) WRITE_STRING(g, "MOLVEN_LIB_ROUTINE_REPEAT ();\n");
  WRITE_STRING(g, "goto MOLVEN_TAIL_CALL;\n");
}

// The parameters and events that the function never reads are marked used,
// for the C compiler's sake: a parameter passed by address that the body
// assigns is used through its address.  In a routine that runs its tail
// calls as jumps, a parameter that they pass on unchanged is not assigned
// there, and the jump names none of its events: every parameter and every
// event is marked, since it may be read by them alone.
void write_unread_parameter_marks(GENERATOR &g, FUNCTION_BINDING b, bool looping) {
  for (VARIABLE x : b->PARAMETERS) {
    if (!looping && (IS_VARIABLE_USED_IN_INSTRUCTION(x, b->BODY, true) ||
                     IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, b->REQUIRE) ||
                     IS_VARIABLE_USED_IN_GUARANTEE_LIST(x, b->ENSURE))) {
      continue;
    }
    const bool by_address = IS_OUT_MODE(x->BINDING->MODE) || x->BINDING->MODE == MODE_IN_OUT;
    if (by_address && IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, b->BODY, false)) continue;
    WRITE(g, "molven_use (", VARIABLE_C_NAME(x), ");\n");
  }
  // a routine whose tail calls jump marks every event (they may be named
  // only in those calls), so its body is not searched
  std::vector<bool> used;
  if (!looping) used = EVENTS_USED_IN_ROUTINE(b->EVENTS, b->REQUIRE, b->BODY, b->ENSURE);
  size_t position = 0;
  for (EVENT e : b->EVENTS) {
    if (!looping && used[position++]) continue;
    WRITE(g, "molven_use (", [e](GENERATOR &g) { WRITE_EVENT_C_NAME(g, e); }, ");\n");
  }
}

void write_definition(GENERATOR &g, FUNCTION f) {
  // The termination summaries that the case compiler asks for are computed
  // once per construct of the body, in the generator's flow memo.
  CONTINUATION_CACHE cache(g.FLOW);
  FUNCTION_BINDING b = f->BINDING;
  RECORD_ROUTINE_BODY(b->BODY);
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  const ROUTINE_CELL cell = routine_cell(g, f);
  if (cell == ROUTINE_CELL::DEFERRAL) {
    WRITE(g, "static struct MOLVEN_LIB_EVENT_RECORD ", [f](GENERATOR &g) { write_deferral_name(g, f); }, " =\n",
          "MOLVEN_LIB_DEFERRAL (",
          [f](GENERATOR &g) { write_routine_name(g, f); }, ", &",
          [](GENERATOR &g) { WRITE_EVENT_C_NAME(g, GET_UNEXPECTED_EVENT()); }, ");\n\n");
  }
  WRITE_FUNCTION_PROTOTYPE(g, f, true);
  WRITE_STRING(g, "{\n");
  if (b->RESULT_TYPE.TAG == TAG_PRESENT) WRITE(g, C_NAME(b->RESULT_TYPE.TYPE), " MOLVEN_RESULT;\n");
  WRITE_CLOBBERED_PARAMETER_COPIES(g, b->PARAMETERS);
  const VARIABLE_LIST copied = b->ENSURE->TAG == TAG_CONS
                                   ? IN_COPIED_PARAMETERS(b->PARAMETERS, b->BODY, b->ENSURE, IS_EXTERNAL_WITH_GUARANTEES(f))
                                   : xVARIABLE_LIST_NIL();
  write_in_copy_declarations(g, copied);
  const bool looping = !IS_EXTERNAL_WITH_GUARANTEES(f) && has_self_tail_call(b->BODY, f);
  write_routine_entry(g, f, cell);
  write_in_copy_assignments(g, copied);
  if (!IS_EXTERNAL_WITH_GUARANTEES(f)) write_unread_parameter_marks(g, b, looping);
  if (looping) WRITE_STRING(g, "MOLVEN_TAIL_CALL:\n");
  GENERATE_GUARANTEES(g, b->REQUIRE, KIND_REQUIRE);
  BODY_STATE state;
  if (looping) state.LOOPING_ROUTINE = f;
  state.RETURNS_DIRECTLY = cell == ROUTINE_CELL::NONE && b->ENSURE->TAG != TAG_CONS && !opens_traps(b->BODY);
  if (IS_EXTERNAL_WITH_GUARANTEES(f)) {
    write_external_call(g, f);
  } else if (cell == ROUTINE_CELL::DEFERRAL) {
    WRITE_STRING(g, "MOLVEN_RESULT = ");
    GENERATE_DEFERRAL_CALL(g, f, deferred_call(f)->V_CALL.ARGUMENTS, xVARIABLE_LIST_NIL(),
                           single_instruction(b->BODY)->I_RESULT.LOCATION);
    WRITE_STRING(g, ";\n");
  } else {
    GENERATE_INSTRUCTION(g, b->BODY, true, state);
  }
  if (state.RETURN_LABEL_USED) {
    WRITE(g, [](GENERATOR &g) { WRITE_RESULT_NAME(g); }, ":\n");
    // C99 wants a statement after a label: a routine without a result,
    // cell or "ensure" has none after it.
    if (cell == ROUTINE_CELL::NONE && b->RESULT_TYPE.TAG != TAG_PRESENT && b->ENSURE->TAG != TAG_CONS) {
      WRITE_STRING(g, "/* empty */;\n");
    }
  }
  CLEAR_QUALIFIERS_IN_GUARANTEES(b->ENSURE, copied);
  GENERATE_GUARANTEES(g, b->ENSURE, KIND_ENSURE);
  write_routine_leave(g, f, cell, looping);
  if (b->RESULT_TYPE.TAG == TAG_PRESENT) WRITE_STRING(g, "return MOLVEN_RESULT;\n");
  WRITE_STRING(g, "}\n");
}

// ------------------------------------------------------- instructions

void write_jump_to_return(GENERATOR &g, BODY_STATE &state) {
  state.RETURN_LABEL_USED = true;
  WRITE(g, "goto ", [](GENERATOR &g) { WRITE_RESULT_NAME(g); }, ";\n");
}

// A labelled loop gets a block of its own that ends with its break label.
// The traps open where the loop begins are those a "break" of it keeps.
template <class WRITE_LOOP>
void write_loop(GENERATOR &g, LOOP_OPTION label, BODY_STATE &state, const WRITE_LOOP &write_loop_text) {
  if (label.TAG != TAG_PRESENT) {
    write_loop_text();
    return;
  }
  state.TRAPS_AT_LOOP[label.LOOP->BINDING] = state.OPEN_TRAPS.size();
  WRITE_STRING(g, "{\n");
  write_loop_text();
  if (state.BROKEN_LOOPS.count(label.LOOP->BINDING) != 0) {
    WRITE(g, [label](GENERATOR &g) { WRITE_BREAK_LABEL(g, label.LOOP); }, ":\n", "/* empty */;\n");
  }
  WRITE_STRING(g, "}\n");
}

// A "break" leaves the traps opened inside its loop: their frames are
// closed, innermost first, before the jump.
void write_break(GENERATOR &g, LOOP l, BODY_STATE &state) {
  const auto found = state.TRAPS_AT_LOOP.find(l->BINDING);
  if (found == state.TRAPS_AT_LOOP.end()) GENERATOR_IMPOSSIBLE();
  for (size_t open = state.OPEN_TRAPS.size(); open > found->second; --open) {
    GENERATE_EVENT_DELETIONS(g, state.OPEN_TRAPS[open - 1]);
    WRITE_STRING(g, "MOLVEN_LIB_TRAP_LEAVE ();\n");
  }
  state.BROKEN_LOOPS.insert(l->BINDING);
  WRITE(g, "goto ", [l](GENERATOR &g) { WRITE_BREAK_LABEL(g, l); }, ";\n");
}

// A condition whose operands are computed first is tested at the top of
// the body:  for (;;) { { <operands> if (V != ADT_TRUE ()) break; } I }
void write_while(GENERATOR &g, VALUE condition, INSTRUCTION body, SOURCE_LOCATION at, BODY_STATE &state) {
  if (NEEDS_OPERAND_BLOCK(g, condition)) {
    WRITE_STRING(g, "for (;;) {\n");
    WRITE_OPERAND_BLOCK(g, condition, at);
    WRITE_STRING(g, "if (");
    GENERATE_VALUE(g, condition, xVARIABLE_LIST_NIL(), at);
    WRITE_STRING(g, " != ADT_TRUE ()) break;\n");
    CLOSE_OPERAND_BLOCK(g, true);
  } else {
    WRITE_STRING(g, "while (");
    GENERATE_VALUE(g, condition, xVARIABLE_LIST_NIL(), at);
    WRITE_STRING(g, " == ADT_TRUE ()) {\n");
  }
  GENERATE_INSTRUCTION(g, body, false, state);
}

} // namespace

// ------------------------------------------------------- definitions

void GENERATE_FUNCTION(GENERATOR &g, FUNCTION f, PHASE_FUNCTION pass) {
  FUNCTION_BINDING b = f->BINDING;
  if (pass == PHASE_F0) {
    if (IS_EXTERNAL_WITH_GUARANTEES(f) && b->IMPLEMENTED_BY[0] == '\0') {
      REPORT(MSG_MISSING_IMPLEMENTEDBY_WITH_GUARANTEES, f->NAME.LOCATION, SPELLING_TEXT(f->NAME));
    }
    if (b->ORIGIN == ORIGIN_USER_DEFINED || b->ORIGIN == ORIGIN_GENERATED) WRITE_FUNCTION_FORWARD_DECLARATION(g, f);
    if (IS_DEFERRAL_ROUTINE(g, f)) WRITE(g, "static struct MOLVEN_LIB_EVENT_RECORD ",
                                      [f](GENERATOR &g) { write_deferral_name(g, f); }, ";\n");
    return;
  }
  write_definition(g, f);
}

bool IS_DEFERRAL_ROUTINE(GENERATOR &g, FUNCTION f) {
  return !IS_EXTERNAL_WITH_GUARANTEES(f) && !f->BINDING->EXTERNAL && routine_cell(g, f) == ROUTINE_CELL::DEFERRAL;
}

void GENERATE_DEFERRAL_CALL(GENERATOR &g, FUNCTION f, ARGUMENT_LIST arguments, VARIABLE_LIST bound, CASE_NAME at) {
  WRITE_FUNCTION_C_NAME(g, deferred_call(f)->V_CALL.FUNCTION);
  WRITE_STRING(g, " (");
  for (const ARGUMENT &a : arguments) {
    GENERATE_VALUE(g, a.A_VALUE.VALUE, bound, at);
    WRITE_STRING(g, ", ");
  }
  WRITE(g, "&", [f](GENERATOR &g) { write_deferral_name(g, f); }, ")");
}

bool IS_SELF_TAIL_CALL(VALUE v, FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  if (v->TAG != TAG_V_CALL || v->V_CALL.FUNCTION->BINDING != b || b->ENSURE->TAG == TAG_CONS) return false;
  for (VARIABLE x : b->PARAMETERS) {
    if (!IS_IN_MODE(x->BINDING->MODE)) return false;
  }
  for (const ARGUMENT &a : v->V_CALL.ARGUMENTS) {
    if (a.TAG != TAG_A_VALUE) return false;
  }
  EVENT_LIST own = b->EVENTS;
  for (const JUNCTION &j : v->V_CALL.JUNCTIONS) {
    if (own->TAG != TAG_CONS || j.ACTUAL->BINDING != own->HEAD->BINDING) return false;
    own = own->TAIL;
  }
  return own->TAG != TAG_CONS;
}

VARIABLE_LIST IN_COPIED_PARAMETERS(VARIABLE_LIST parameters, INSTRUCTION body, GUARANTEE_LIST ensure,
                                   bool external) {
  std::vector<VARIABLE> kept;
  for (VARIABLE x : parameters) {
    const bool may_change = external ? x->BINDING->MODE == MODE_IN_OUT : IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, body, false);
    if (may_have_entry_copy(x) && OCCURS_QUALIFIED_IN_GUARANTEE_LIST(x, QUALIFIER_IN, ensure) && may_change) {
      kept.push_back(x);
    }
  }
  VARIABLE_LIST copied = xVARIABLE_LIST_NIL();
  for (auto x = kept.rbegin(); x != kept.rend(); ++x) copied = xVARIABLE_LIST_CONS(*x, copied);
  return copied;
}

void GENERATE_GUARANTEES(GENERATOR &g, GUARANTEE_LIST clauses, EXCEPTION_KIND kind) {
  for (const GUARANTEE &clause : clauses) {
    GENERATE_GUARANTEE_CHECK(g, clause.CONDITION, clause.EXCEPTION, clause.LOCATION, kind);
  }
}

void GENERATE_GUARANTEE_CHECK(GENERATOR &g, VALUE condition, EVENT_OPTION exception, SOURCE_LOCATION at,
                              EXCEPTION_KIND kind) {
  const bool block = OPEN_OPERAND_BLOCK(g, condition, at);
  WRITE_STRING(g, "if (");
  GENERATE_VALUE(g, condition, xVARIABLE_LIST_NIL(), at);
  WRITE_STRING(g, " == ADT_FALSE ()) ");
  if (exception.TAG == TAG_PRESENT) {
    GENERATE_RAISE(g, exception.EVENT, kind);
  } else {
    GENERATE_RAISE_AT(g, GET_UNEXPECTED_EVENT(), at, kind);
  }
  CLOSE_OPERAND_BLOCK(g, block);
}

void CLEAR_QUALIFIERS_IN_GUARANTEES(GUARANTEE_LIST clauses, VARIABLE_LIST copied) {
  for (const GUARANTEE &g : clauses) clear_qualifiers(g.CONDITION, copied);
}

// ------------------------------------------------------- instructions

void GENERATE_INSTRUCTION(GENERATOR &g, INSTRUCTION i, bool tail, BODY_STATE &state) {
  switch (i->TAG) {
  case TAG_I_NULL: WRITE_STRING(g, "/* empty */\n"); return;
  case TAG_I_RETURN:
    if (tail) return;
    if (state.RETURNS_DIRECTLY) {
      WRITE_STRING(g, "return;\n");
    } else {
      write_jump_to_return(g, state);
    }
    return;
  case TAG_I_RESULT: {
    if (state.LOOPING_ROUTINE != nullptr && state.OPEN_TRAPS.empty() &&
        IS_SELF_TAIL_CALL(i->I_RESULT.VALUE, state.LOOPING_ROUTINE)) {
      write_tail_call(g, i->I_RESULT.VALUE, state.LOOPING_ROUTINE, i->I_RESULT.LOCATION);
      return;
    }
    const bool direct = !tail && state.RETURNS_DIRECTLY;
    const bool block = OPEN_OPERAND_BLOCK(g, i->I_RESULT.VALUE, i->I_RESULT.LOCATION);
    WRITE_STRING(g, direct ? "return " : "MOLVEN_RESULT = ");
    GENERATE_VALUE(g, i->I_RESULT.VALUE, xVARIABLE_LIST_NIL(), i->I_RESULT.LOCATION);
    WRITE_STRING(g, ";\n");
    CLOSE_OPERAND_BLOCK(g, block);
    if (!tail && !direct) write_jump_to_return(g, state);
    return;
  }
  case TAG_I_BREAK: write_break(g, i->I_BREAK.LOOP, state); return;
  case TAG_I_RAISE: GENERATE_RAISE(g, i->I_RAISE.EVENT, KIND_RAISE); return;
  case TAG_I_ASSERT:
    GENERATE_GUARANTEE_CHECK(g, i->I_ASSERT.VALUE, i->I_ASSERT.EXCEPTION, i->I_ASSERT.LOCATION, KIND_ASSERT);
    return;
  case TAG_I_USE:
    for (VARIABLE x : i->I_USE.VARIABLES) {
      WRITE_STRING(g, "(void) ");
      WRITE_VARIABLE_ACCESS(g, x);
      WRITE_STRING(g, ";\n");
    }
    return;
  case TAG_I_ACCESS:
    for (EVENT e : i->I_ACCESS.EVENTS) {
      WRITE_STRING(g, "(void) ");
      WRITE_EVENT_C_NAME(g, e);
      WRITE_STRING(g, ";\n");
    }
    return;
  case TAG_I_ASSIGN: GENERATE_ASSIGNMENT(g, i->I_ASSIGN.VARIABLE, i->I_ASSIGN.VALUE, i->I_ASSIGN.LOCATION); return;
  case TAG_I_ARRAY_ASSIGN: REPORT(MSG_FUNCTIONS_NOT_IMPLEMENTED, i->I_ARRAY_ASSIGN.LOCATION); return;
  case TAG_I_VAR:
    WRITE_STRING(g, "{\n");
    WRITE_PARAMETER_DECLARATIONS(g, i->I_VAR.VARIABLES, ";\n");
    {
      const std::vector<bool> read = VARIABLES_USED_IN_INSTRUCTION(i->I_VAR.VARIABLES, i->I_VAR.BODY);
      size_t position = 0;
      for (VARIABLE x : i->I_VAR.VARIABLES)
        if (!read[position++]) WRITE_UNREAD_VARIABLE_MARK(g, x);
    }
    GENERATE_INSTRUCTION(g, i->I_VAR.BODY, tail, state);
    WRITE_STRING(g, "}\n");
    return;
  case TAG_I_SEQUENCE: GENERATE_INSTRUCTION_SEQUENCE(g, i->I_SEQUENCE.INSTRUCTIONS, tail, state); return;
  case TAG_I_IF: GENERATE_IF(g, i->I_IF.CONDITIONS, i->I_IF.BRANCHES, i->I_IF.LOCATION, tail, state); return;
  case TAG_I_CASE: GENERATE_CASE(g, i, state); return;
  case TAG_I_TRAP: GENERATE_TRAP(g, i->I_TRAP.EVENTS, i->I_TRAP.BRANCHES, i->I_TRAP.BODY, tail, state); return;
  case TAG_I_LOOP:
    write_loop(g, i->I_LOOP.LABEL, state, [&] {
      WRITE_STRING(g, "for (;;) {\n");
      GENERATE_INSTRUCTION(g, i->I_LOOP.BODY, false, state);
      WRITE_STRING(g, "}\n");
    });
    return;
  case TAG_I_WHILE:
    write_loop(g, i->I_WHILE.LABEL, state, [&] {
      write_while(g, i->I_WHILE.CONDITION, i->I_WHILE.BODY, i->I_WHILE.LOCATION, state);
      WRITE_STRING(g, "}\n");
    });
    return;
  case TAG_I_FOR:
    write_loop(g, i->I_FOR.LABEL, state, [&] {
      GENERATE_INSTRUCTION(g, i->I_FOR.INIT, false, state);
      write_while(g, i->I_FOR.CONDITION, i->I_FOR.BODY, i->I_FOR.LOCATION, state);
      GENERATE_INSTRUCTION(g, i->I_FOR.STEP, false, state);
      WRITE_STRING(g, "}\n");
    });
    return;
  case TAG_I_CALL:
    GENERATE_CALL(g, i->I_CALL.RESULT, i->I_CALL.FUNCTION, i->I_CALL.JUNCTIONS, i->I_CALL.ARGUMENTS,
                  i->I_CALL.LOCATION);
    return;
  }
}

bool IS_DIRECT_RETURN(INSTRUCTION branch, const BODY_STATE &state) {
  const INSTRUCTION i = single_instruction(branch);
  if (!state.RETURNS_DIRECTLY || i == nullptr) return false;
  if (i->TAG == TAG_I_RETURN) return true;
  return i->TAG == TAG_I_RESULT && IS_CONSTANT_VALUE(i->I_RESULT.VALUE);
}

VALUE DIRECTLY_RETURNED_VALUE(INSTRUCTION branch, const BODY_STATE &state) {
  const INSTRUCTION i = single_instruction(branch);
  if (!state.RETURNS_DIRECTLY || i == nullptr || i->TAG != TAG_I_RESULT) return nullptr;
  return i->I_RESULT.VALUE;
}

bool IS_CONSTANT_VALUE(VALUE v) {
  switch (v->TAG) {
  case TAG_V_CONSTANT: return true;
  case TAG_V_COERCION: return IS_CONSTANT_VALUE(v->V_COERCION.VALUE);
  case TAG_V_CALL:
    return v->V_CALL.FUNCTION->BINDING->CONSTRUCTOR && v->V_CALL.ARGUMENTS->TAG != TAG_CONS &&
           v->V_CALL.JUNCTIONS->TAG != TAG_CONS;
  case TAG_V_RESULT:
  case TAG_V_VARIABLE:
  case TAG_V_ARRAY:
  case TAG_V_FIELD:
  case TAG_V_UPDATE:
  case TAG_V_LIST: return false;
  }
  GENERATOR_IMPOSSIBLE();
}

// The elements other than "null", the last element of the list with TAIL.
void GENERATE_INSTRUCTION_SEQUENCE(GENERATOR &g, INSTRUCTION_LIST instructions, bool tail, BODY_STATE &state) {
  for (INSTRUCTION_LIST l = instructions; l->TAG == TAG_CONS; l = l->TAIL) {
    if (l->HEAD->TAG == TAG_I_NULL) continue;
    GENERATE_INSTRUCTION(g, l->HEAD, tail && l->TAIL->TAG != TAG_CONS, state);
  }
}

void WRITE_CASE_VARIABLE_DECLARATIONS(GENERATOR &g, VARIABLE_LIST variables, INSTRUCTION_LIST branches) {
  const std::vector<bool> reads = VARIABLES_USED_IN_INSTRUCTION_LIST(variables, branches);
  const std::vector<bool> modifies = VARIABLES_MODIFIED_IN_INSTRUCTION_LIST(variables, branches);
  size_t position = 0;
  for (VARIABLE x : variables) {
    const bool read = reads[position], modified = modifies[position];
    position++;
    if (read || modified) {
      WRITE_VARIABLE_DECLARATION(g, x, ";\n");
      if (!read) WRITE_UNREAD_VARIABLE_MARK(g, x);
    }
  }
}

void WRITE_UNREAD_VARIABLE_MARK(GENERATOR &g, VARIABLE x) { WRITE(g, "(void) sizeof (", VARIABLE_C_NAME(x), ");\n"); }

// ------------------------------------------------------- pattern predicates

void WHOLE_VALUE_VARIABLES(PATTERN p, std::vector<VARIABLE> &bound) {
  switch (p->TAG) {
  case TAG_D_VARIABLE: bound.push_back(p->D_VARIABLE.VARIABLE); return;
  case TAG_D_AS:
    bound.push_back(p->D_AS.VARIABLE);
    WHOLE_VALUE_VARIABLES(p->D_AS.PATTERN, bound);
    return;
  case TAG_D_COERCION: WHOLE_VALUE_VARIABLES(p->D_COERCION.PATTERN, bound); return;
  case TAG_D_CONDITION: WHOLE_VALUE_VARIABLES(p->D_CONDITION.PATTERN, bound); return;
  case TAG_D_ANY:
  case TAG_D_CONSTANT:
  case TAG_D_CALL:
  case TAG_D_LIST: return;
  }
}

bool IS_IRREFUTABLE_PATTERN(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_VARIABLE: return true;
  case TAG_D_AS: return IS_IRREFUTABLE_PATTERN(p->D_AS.PATTERN);
  case TAG_D_COERCION: return IS_IRREFUTABLE_PATTERN(p->D_COERCION.PATTERN);
  case TAG_D_CONDITION: return IS_IRREFUTABLE_PATTERN(p->D_CONDITION.PATTERN);
  case TAG_D_CONSTANT:
  case TAG_D_CALL:
  case TAG_D_LIST: return false;
  }
  GENERATOR_IMPOSSIBLE();
}

bool IS_ANY_PATTERN(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY: return true;
  case TAG_D_COERCION: return IS_ANY_PATTERN(p->D_COERCION.PATTERN);
  case TAG_D_CONSTANT:
  case TAG_D_VARIABLE:
  case TAG_D_AS:
  case TAG_D_CONDITION:
  case TAG_D_CALL:
  case TAG_D_LIST: return false;
  }
  GENERATOR_IMPOSSIBLE();
}

bool HAS_CONDITION_IN_PATTERN(PATTERN p) {
  bool found = false;
  INSPECT(p, VISITOR{[&](PATTERN q) {
                       found = found || (q->TAG == TAG_D_CONDITION && !IS_TRUE_VALUE(q->D_CONDITION.CONDITION));
                       return !found;
                     },
                     [](ARGUMENT &a) {
                       if (a.TAG != TAG_A_PATTERN) GENERATOR_IMPOSSIBLE();
                       return true;
                     },
                     [](auto &) { return false; }});
  return found;
}

bool HAS_CONDITION_IN_PATTERN_LIST(PATTERN_LIST l) {
  for (PATTERN p : l) {
    if (HAS_CONDITION_IN_PATTERN(p)) return true;
  }
  return false;
}

bool ARE_IRREFUTABLE_PATTERNS(PATTERN_LIST l) {
  for (PATTERN p : l) {
    if (!IS_IRREFUTABLE_PATTERN(p)) return false;
  }
  return true;
}
