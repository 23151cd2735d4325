// The KELDAR notation printer.
//
// Each printer switches on the constructor of its node and writes the
// pieces in source order through SHOW_STRING.  The depth budget is
// decreased once per nesting level of values and patterns: by the value or
// pattern printer for its own operands and elements, by SHOW_CALL for the
// arguments of a call (so a call passes its own budget on undecreased).
// Parentheses depend on the kind of the operand only, never on the
// PARENTHESISED flags of the tree nor on the budget, so a cut-off operand
// that needs them prints "(...)".  The printers keep no state.
#include "notation/notation_printer.h"

#include "tree/array_constructor.h"
#include "tree/tree.h"

// Turns tree nodes into source-like text on one global stream. Two families of printers share the
// name printers and the list helpers. The first writes what the source says: SHOW_VALUE and
// SHOW_PATTERN recurse through SHOW_CALL, SHOW_ARGUMENT_LIST and SHOW_ARGUMENT back to themselves,
// handing the depth budget down as a parameter. The second writes profiles, that is names, modes,
// channels and types taken from bindings and type sets, and needs no budget because it does not
// print nested operands. When a switch that lists its tags in full matches none, control reaches
// impossible, which does not return.
FILE *SHOW_STREAM = nullptr;

void SHOW_TO_STDOUT() { SHOW_STREAM = stdout; }

// The fixed "%s" format matters: TEXT may be a string constant from the source, and a percent sign
// in it would be read as a conversion if TEXT were the format itself.
void SHOW_STRING(const char *text) { fprintf(SHOW_STREAM, "%s", text); }

namespace {

// A case the tree never holds: the compiler's internal failure.
[[noreturn]] void impossible(int line) {
  // LINE is the caller's __LINE__, so the event points at the switch or check that failed. Being
  // noreturn, the function also lets a bool function such as simple_value end without a return
  // after its switch.
  MOLVEN_LIB_EVENT_RAISING(MOLVEN_EVENT_UNEXPECTED_0, MOLVEN_LIB_NO_DATA, "notation_printer.cpp",
                           line, MOLVEN_LIB_KIND_RAISE);
}

// Writes the elements of a list with SEPARATOR between two of them.
template <typename LIST, typename SHOW>
void show_separated(LIST l, SHOW show, const char *separator = ", ") {
  // The separator is written before every element but the first, so an empty list writes nothing
  // and three elements get two separators.
  bool first = true;
  for (auto &element : l) {
    if (!first) SHOW_STRING(separator);
    show(element);
    first = false;
  }
}

// "..." when ELLIPSIS, after ", " when elements were written before it.
void show_ellipsis(bool ellipsis, bool after_elements) {
  if (ellipsis) SHOW_STRING(after_elements ? ", ..." : "...");
}

// The elements with ", " between them, then the ellipsis.
template <typename LIST, typename SHOW> void show_with_ellipsis(LIST l, bool ellipsis, SHOW show) {
  show_separated(l, show);
  // A TAG_CONS list has at least one element. With the ellipsis, an empty list gives "..." and a
  // list holding only 1 gives "1, ...".
  show_ellipsis(ellipsis, l->TAG == TAG_CONS);
}

// NODE as SHOW writes it, between parentheses unless SIMPLE.
template <typename NODE>
void show_operand(bool simple, NODE node, uint32_t level, void (*show)(NODE, uint32_t)) {
  if (!simple) SHOW_STRING("(");
  // LEVEL goes through unchanged: parentheses cost no depth, and the caller has already taken off
  // the level of the operand.
  show(node, level);
  if (!simple) SHOW_STRING(")");
}

// Decides whether a value can stand next to a postfix or an operator without parentheses: as
// operands, A stays A while A + B becomes (A + B). A new value constructor needs a case here as
// well as in SHOW_VALUE.
bool simple_value(VALUE v) {
  switch (v->TAG) {
  case TAG_V_CONSTANT:
  case TAG_V_RESULT:
  case TAG_V_VARIABLE:
  case TAG_V_FIELD:
  case TAG_V_LIST: return true;
  // "F (1)" stands bare, while "F [G] (1)" is parenthesised. JUNCTION_ELLIPSIS is not consulted,
  // which agrees with SHOW_ACTUAL_PARAMETERS: it opens no brackets for an ellipsis alone.
  case TAG_V_CALL: return !v->V_CALL.INFIX && v->V_CALL.JUNCTIONS->TAG == TAG_NIL;
  case TAG_V_ARRAY:
  case TAG_V_UPDATE:
  case TAG_V_COERCION: return false;
  }
  impossible(__LINE__);
}

bool simple_pattern(PATTERN p) {
  switch (p->TAG) {
  // "any" is one word and stays bare; with a type it becomes "(any NAT)", as in "Y as (any INT)".
  case TAG_D_ANY: return p->D_ANY.OPTIONAL_TYPE.TAG == TAG_ABSENT;
  case TAG_D_CONSTANT:
  case TAG_D_VARIABLE:
  case TAG_D_LIST: return true;
  case TAG_D_CALL: return !p->D_CALL.INFIX;
  case TAG_D_AS:
  case TAG_D_COERCION:
  case TAG_D_CONDITION: return false;
  }
  impossible(__LINE__);
}

void show_qualifier(QUALIFIER q) {
  switch (q) {
  case QUALIFIER_NONE: return;
  case QUALIFIER_IN: SHOW_STRING(".in"); return;
  case QUALIFIER_OUT: SHOW_STRING(".out"); return;
  }
  impossible(__LINE__);
}

// The formal name and the type part of one argument in a call profile.
void show_argument_type(const ARGUMENT &a) {
  SHOW_OPTIONAL_VARIABLE(GET_ARGUMENT_FORMAL(a), " : ");
  // Values and patterns carry a set of candidate types, which may print as "NAT|INT". The two
  // result forms name a variable, so they have the single type of its binding.
  switch (a.TAG) {
  case TAG_A_VALUE: SHOW_TYPES(TYPES_OF_VALUE(a.A_VALUE.VALUE)); return;
  case TAG_A_PATTERN: SHOW_TYPES(TYPES_OF_PATTERN(a.A_PATTERN.PATTERN)); return;
  case TAG_A_RESULT: SHOW_TYPE(a.A_RESULT.VARIABLE->BINDING->TYPE); return;
  case TAG_A_VALUE_RESULT: SHOW_TYPE(a.A_VALUE_RESULT.VARIABLE->BINDING->TYPE); return;
  }
  impossible(__LINE__);
}

// The "?X" and "!?X" forms, shared by arguments and infix operands; false
// for the other constructors.
bool show_result_argument(const ARGUMENT &a) {
  // The caller has to stop when this returns true, since the argument is then fully written. On
  // false nothing has been written, and the caller still has a value or a pattern to print.
  switch (a.TAG) {
  case TAG_A_RESULT:
    SHOW_STRING("?");
    SHOW_VARIABLE(a.A_RESULT.VARIABLE);
    return true;
  case TAG_A_VALUE_RESULT:
    SHOW_STRING("!?");
    SHOW_VARIABLE(a.A_VALUE_RESULT.VARIABLE);
    return true;
  default: return false;
  }
}

} // namespace

uint32_t DECREMENT_DEPTH(uint32_t level) {
  // Tested first so that the unlimited budget stays the same at any depth; subtracting one would
  // turn it into a very large finite budget.
  if (level == UNLIMITED_DEPTH) return UNLIMITED_DEPTH;
  // Without this check 0 - 1 would wrap to 0xFFFFFFFF, which is UNLIMITED_DEPTH, and an exhausted
  // budget would become an endless one. SHOW_VALUE and SHOW_PATTERN return early on 0, so their
  // own decreases do not get here.
  if (level == 0) impossible(__LINE__);
  return level - 1;
}

// ---------------------------------------------------------------- names

void SHOW_SPELLING(SPELLING s) { SHOW_STRING(SPELLING_TEXT(s)); }
void SHOW_IDENTIFIER(SPELLING s) { SHOW_SPELLING(s); }
void SHOW_VARIABLE(VARIABLE x) { SHOW_SPELLING(x->NAME); }
void SHOW_EVENT(EVENT e) { SHOW_SPELLING(e->NAME); }
void SHOW_CHANNEL(CHANNEL c) { SHOW_SPELLING(c->NAME); }
void SHOW_FUNCTION(FUNCTION f) { SHOW_SPELLING(f->NAME); }
void SHOW_PROCESS(PROCESS p) { SHOW_SPELLING(p->NAME); }
void SHOW_TYPE(TYPE t) { SHOW_SPELLING(t->NAME); }
void SHOW_NO_RESULT() { SHOW_STRING("no-result"); }

// ---------------------------------------------------------------- values

void SHOW_VALUE(VALUE v, uint32_t level) {
  // Must come before the switch, whose cases decrease LEVEL. For F (G (1)), a budget of 2 gives "F
  // (G (...))" and a budget of 1 gives "F (...)".
  if (level == 0) {
    SHOW_STRING("...");
    return;
  }
  switch (v->TAG) {
  case TAG_V_CONSTANT: SHOW_CONSTANT(v->V_CONSTANT.CONSTANT); return;
  case TAG_V_RESULT: SHOW_STRING("result"); return;
  case TAG_V_VARIABLE:
    SHOW_VARIABLE(v->V_VARIABLE.VARIABLE);
    show_qualifier(v->V_VARIABLE.QUALIFIER);
    return;
  case TAG_V_ARRAY:
    // The array is an operand and may need parentheses, but the index is already enclosed by the
    // brackets and goes through SHOW_VALUE: "(A + B) [I + J]".
    SHOW_VALUE_OPERAND(v->V_ARRAY.VALUE, DECREMENT_DEPTH(level));
    SHOW_STRING(" [");
    SHOW_VALUE(v->V_ARRAY.INDEX, DECREMENT_DEPTH(level));
    SHOW_STRING("]");
    return;
  case TAG_V_FIELD:
    SHOW_VALUE_OPERAND(v->V_FIELD.VALUE, DECREMENT_DEPTH(level));
    SHOW_FIELD_DOT(v->V_FIELD.EXCEPTION);
    SHOW_VARIABLE(v->V_FIELD.VARIABLE);
    return;
  case TAG_V_UPDATE:
    SHOW_VALUE_OPERAND(v->V_UPDATE.VALUE, DECREMENT_DEPTH(level));
    SHOW_FIELD_DOT(v->V_UPDATE.EXCEPTION);
    SHOW_STRING("{");
    SHOW_ARGUMENT_LIST(v->V_UPDATE.ARGUMENTS, v->V_UPDATE.ARGUMENT_ELLIPSIS, false,
                       DECREMENT_DEPTH(level));
    SHOW_STRING("}");
    return;
  case TAG_V_COERCION:
    SHOW_VALUE_OPERAND(v->V_COERCION.VALUE, DECREMENT_DEPTH(level));
    SHOW_STRING(" of ");
    SHOW_TYPE(v->V_COERCION.TYPE);
    return;
  case TAG_V_CALL:
    // LEVEL must stay undecreased here. With a budget of 1, decreasing it first would hand 0 to
    // SHOW_CALL, whose own decrease would then raise the internal failure.
    SHOW_CALL(v->V_CALL.FUNCTION, v->V_CALL.JUNCTIONS, v->V_CALL.ARGUMENTS, v->V_CALL.INFIX,
              v->V_CALL.JUNCTION_ELLIPSIS, v->V_CALL.ARGUMENT_ELLIPSIS, level);
    return;
  case TAG_V_LIST:
    SHOW_STRING("{");
    SHOW_VALUE_LIST(v->V_LIST.ELEMENTS, DECREMENT_DEPTH(level));
    SHOW_STRING("}");
    return;
  }
  impossible(__LINE__);
}

void SHOW_VALUE_OPERAND(VALUE v, uint32_t level) {
  show_operand(simple_value(v), v, level, SHOW_VALUE);
}

void SHOW_VALUE_LIST(VALUE_LIST l, uint32_t level) {
  show_separated(l, [level](VALUE v) { SHOW_VALUE(v, level); });
}

// -------------------------------------------------------------- patterns

void SHOW_PATTERN(PATTERN p, uint32_t level) {
  if (level == 0) {
    SHOW_STRING("...");
    return;
  }
  switch (p->TAG) {
  case TAG_D_ANY:
    SHOW_STRING("any");
    if (p->D_ANY.OPTIONAL_TYPE.TAG == TAG_PRESENT) {
      SHOW_STRING(" ");
      SHOW_TYPE(p->D_ANY.OPTIONAL_TYPE.TYPE);
    }
    return;
  case TAG_D_CONSTANT: SHOW_CONSTANT(p->D_CONSTANT.CONSTANT); return;
  case TAG_D_VARIABLE: SHOW_VARIABLE(p->D_VARIABLE.VARIABLE); return;
  case TAG_D_AS:
    SHOW_VARIABLE(p->D_AS.VARIABLE);
    SHOW_STRING(" as ");
    SHOW_PATTERN_OPERAND(p->D_AS.PATTERN, DECREMENT_DEPTH(level));
    return;
  case TAG_D_COERCION:
    SHOW_PATTERN_OPERAND(p->D_COERCION.PATTERN, DECREMENT_DEPTH(level));
    SHOW_STRING(" of ");
    SHOW_TYPE(p->D_COERCION.TYPE);
    return;
  case TAG_D_CONDITION:
    // Both sides of "where" are written without added parentheses, unlike the operands of "as" and
    // "of": "any where A + B".
    SHOW_PATTERN(p->D_CONDITION.PATTERN, DECREMENT_DEPTH(level));
    SHOW_STRING(" where ");
    SHOW_VALUE(p->D_CONDITION.CONDITION, DECREMENT_DEPTH(level));
    return;
  case TAG_D_CALL:
    // Pattern calls have no event junctions, so an empty list and a false ellipsis stand in for
    // them and the bracket part of SHOW_CALL is skipped.
    SHOW_CALL(p->D_CALL.FUNCTION, xJUNCTION_LIST_NIL(), p->D_CALL.ARGUMENTS, p->D_CALL.INFIX,
              false, p->D_CALL.ARGUMENT_ELLIPSIS, level);
    return;
  case TAG_D_LIST:
    SHOW_STRING("{");
    SHOW_PATTERN_LIST(p->D_LIST.ELEMENTS, DECREMENT_DEPTH(level));
    SHOW_STRING("}");
    return;
  }
  impossible(__LINE__);
}

void SHOW_PATTERN_OPERAND(PATTERN p, uint32_t level) {
  show_operand(simple_pattern(p), p, level, SHOW_PATTERN);
}

void SHOW_PATTERN_LIST(PATTERN_LIST l, uint32_t level) {
  show_separated(l, [level](PATTERN p) { SHOW_PATTERN(p, level); });
}

void SHOW_CONSTANT(CONSTANT k) {
  switch (k.TAG) {
  case TAG_K_NATURAL: SHOW_SPELLING(k.K_NATURAL.DIGITS); return;
  case TAG_K_INTEGER:
    // Sign and digits are separate spellings written with nothing between them, giving "-3". An
    // integer has its sign unconditionally, whereas the sign of a real is optional.
    SHOW_SPELLING(k.K_INTEGER.SIGN);
    SHOW_SPELLING(k.K_INTEGER.DIGITS);
    return;
  case TAG_K_REAL:
    if (k.K_REAL.SIGN.TAG == TAG_PRESENT) SHOW_SPELLING(k.K_REAL.SIGN.SPELLING);
    SHOW_SPELLING(k.K_REAL.DIGITS);
    return;
  case TAG_K_CHARACTER: SHOW_STRING(k.K_CHARACTER.TEXT); return;
  case TAG_K_STRING: SHOW_STRING(k.K_STRING.TEXT); return;
  }
  impossible(__LINE__);
}

// ------------------------------------------------- calls and arguments

void SHOW_CALL(FUNCTION f, JUNCTION_LIST j, ARGUMENT_LIST a, bool infix, bool junction_ellipsis,
               bool argument_ellipsis, uint32_t level) {
  if (infix) {
    // The order of the two tests matters: TAIL is read only once the list is known not to be
    // empty. Both operands are taken from the list below without further checks.
    if (a->TAG == TAG_NIL || a->TAIL->TAG == TAG_NIL) impossible(__LINE__);
    SHOW_INFIX_ARGUMENT(DECREMENT_DEPTH(level), a->HEAD);
    SHOW_STRING(" ");
    SHOW_FUNCTION(f);
    if (j->TAG == TAG_CONS) {
      SHOW_STRING("[");
      SHOW_JUNCTION_LIST(j, junction_ellipsis);
      SHOW_STRING("]");
    }
    SHOW_STRING(" ");
    SHOW_INFIX_ARGUMENT(DECREMENT_DEPTH(level), a->TAIL->HEAD);
    return;
  }
  SHOW_FUNCTION(f);
  // The decrease happens even when there are no arguments, so a prefix call needs a budget of at
  // least 1; SHOW_VALUE and SHOW_PATTERN ensure that by cutting off at 0.
  SHOW_ACTUAL_PARAMETERS(j, a, junction_ellipsis, argument_ellipsis, DECREMENT_DEPTH(level));
}

void SHOW_ACTUAL_PARAMETERS(JUNCTION_LIST j, ARGUMENT_LIST a, bool junction_ellipsis,
                            bool argument_ellipsis, uint32_t level) {
  // An ellipsis alone opens no brackets here, whereas SHOW_ACTUAL_PARAMETER_TYPES writes "[...]"
  // for it. The same call can therefore read "P (1)" and have the profile "P [...] (NAT)".
  if (j->TAG == TAG_CONS) {
    SHOW_STRING(" [");
    SHOW_JUNCTION_LIST(j, junction_ellipsis);
    SHOW_STRING("]");
  }
  // A call with neither arguments nor an ellipsis prints as a bare name such as NIL; with the
  // ellipsis alone it prints "F (...)".
  if (a->TAG == TAG_CONS || argument_ellipsis) {
    SHOW_STRING(" (");
    SHOW_ARGUMENT_LIST(a, argument_ellipsis, false, level);
    SHOW_STRING(")");
  }
}

void SHOW_ARGUMENT(bool reception, uint32_t level, ARGUMENT a) {
  SHOW_OPTIONAL_VARIABLE(GET_ARGUMENT_FORMAL(a), " -> ");
  if (show_result_argument(a)) return;
  if (a.TAG == TAG_A_VALUE) {
    SHOW_VALUE(a.A_VALUE.VALUE, level);
  } else {
    // RECEPTION affects patterns only: the pattern y prints as "?y" in an offer and as "y" in a
    // call, while a value prints alike in both.
    if (reception) SHOW_STRING("?");
    SHOW_PATTERN(a.A_PATTERN.PATTERN, level);
  }
}

void SHOW_INFIX_ARGUMENT(uint32_t level, ARGUMENT a) {
  SHOW_OPTIONAL_VARIABLE(GET_ARGUMENT_FORMAL(a), " -> ");
  if (show_result_argument(a)) return;
  // Differs from SHOW_ARGUMENT by using the operand printers, so a nested infix call keeps its
  // grouping: "(A + B) * C".
  if (a.TAG == TAG_A_VALUE) {
    SHOW_VALUE_OPERAND(a.A_VALUE.VALUE, level);
  } else {
    SHOW_PATTERN_OPERAND(a.A_PATTERN.PATTERN, level);
  }
}

void SHOW_ARGUMENT_LIST(ARGUMENT_LIST l, bool ellipsis, bool reception, uint32_t level) {
  show_with_ellipsis(l, ellipsis,
                     [reception, level](const ARGUMENT &a) { SHOW_ARGUMENT(reception, level, a); });
}

void SHOW_FIELD_DOT(EVENT_OPTION exception) {
  if (exception.TAG == TAG_ABSENT) {
    SHOW_STRING(".");
    return;
  }
  SHOW_STRING(" .[");
  SHOW_EVENT(exception.EVENT);
  SHOW_STRING("] ");
}

void SHOW_JUNCTION(JUNCTION j) {
  if (j.FORMAL.TAG == TAG_PRESENT) {
    SHOW_EVENT(j.FORMAL.EVENT);
    SHOW_STRING(" -> ");
  }
  SHOW_EVENT(j.ACTUAL);
}

void SHOW_JUNCTION_LIST(JUNCTION_LIST l, bool ellipsis) {
  show_with_ellipsis(l, ellipsis, [](const JUNCTION &j) { SHOW_JUNCTION(j); });
}

// ------------------------------------------------- variables and types

void SHOW_OPTIONAL_VARIABLE(VARIABLE_OPTION x, const char *suffix) {
  if (x.TAG == TAG_ABSENT) return;
  SHOW_VARIABLE(x.VARIABLE);
  SHOW_STRING(suffix);
}

void SHOW_MODE(MODE m, bool declaration) {
  // The modes "var" and "in" write nothing. Outside a declaration the word "var" is dropped too,
  // so "in var" vanishes and "out var" shrinks to "out".
  switch (m) {
  case MODE_VAR:
  case MODE_IN: return;
  case MODE_IN_VAR:
    if (declaration) SHOW_STRING("in var ");
    return;
  case MODE_OUT: SHOW_STRING("out "); return;
  case MODE_OUT_VAR: SHOW_STRING(declaration ? "out var " : "out "); return;
  case MODE_IN_OUT: SHOW_STRING("in out "); return;
  }
  impossible(__LINE__);
}

void SHOW_VARIABLE_DECLARATION(VARIABLE x, bool with_mode, bool with_type) {
  if (with_mode) SHOW_MODE(x->BINDING->MODE, true);
  SHOW_VARIABLE(x);
  if (with_type) {
    SHOW_STRING(": ");
    SHOW_TYPE(x->BINDING->TYPE);
  }
}

void SHOW_VARIABLE_LIST(VARIABLE_LIST l, bool with_types) {
  if (!with_types) {
    show_separated(l, SHOW_VARIABLE);
    return;
  }
  // Mode and type must both be common, because the shared form writes each of them once for the
  // whole list.
  if (!VARIABLES_HAVE_SAME_MODE(l) || !VARIABLES_HAVE_SAME_TYPE(l)) {
    show_separated(l, [](VARIABLE x) { SHOW_VARIABLE_DECLARATION(x, true, true); });
    return;
  }
  // One declaration: the mode before the first name, the type after the last.
  for (VARIABLE_LIST rest = l; rest->TAG == TAG_CONS; rest = rest->TAIL) {
    const bool last = rest->TAIL->TAG == TAG_NIL;
    // The first cell is recognised by comparing pointers with the head, the last by its empty
    // tail. For X and Y, both "in var" of type NAT, the steps write "in var X", ", " and "Y: NAT";
    // a single variable is first and last at once.
    SHOW_VARIABLE_DECLARATION(rest->HEAD, rest == l, last);
    if (!last) SHOW_STRING(", ");
  }
}

void SHOW_TYPE_LIST(TYPE_LIST l, const char *separator) { show_separated(l, SHOW_TYPE, separator); }

void SHOW_TYPES(TYPE_SET ts) {
  switch (ts.TAG) {
  case TAG_VOID_TYPE: SHOW_NO_RESULT(); return;
  case TAG_ANY_TYPE: SHOW_STRING("any"); return;
  case TAG_SOME_TYPES: SHOW_TYPE_LIST(ts.SOME_TYPES.TYPES, "|"); return;
  }
  impossible(__LINE__);
}

// ------------------------------------------------------------- profiles

void SHOW_FUNCTION_HEADER(FUNCTION f, bool with_names) {
  const FUNCTION_BINDING b = f->BINDING;
  SHOW_FUNCTION(f);
  // WITH_NAMES reaches both events and parameters: "F [G : C] (X : NAT)" with names, "F [C] (NAT)"
  // without.
  SHOW_FORMAL_PARAMETERS(b->EVENTS, PARAMETERS_OF(b), with_names);
  SHOW_STRING(" : ");
  if (b->RESULT_TYPE.TAG == TAG_PRESENT) {
    SHOW_TYPE(b->RESULT_TYPE.TYPE);
  } else {
    SHOW_NO_RESULT();
  }
}

void SHOW_FORMAL_PARAMETERS(EVENT_LIST events, VARIABLE_LIST parameters, bool with_names) {
  if (events->TAG == TAG_CONS) {
    SHOW_STRING(" [");
    SHOW_EVENT_PARAMETERS(events, with_names);
    SHOW_STRING("]");
  }
  if (parameters->TAG == TAG_CONS) {
    SHOW_STRING(" (");
    SHOW_VALUE_PARAMETERS(parameters, with_names);
    SHOW_STRING(")");
  }
}

void SHOW_EVENT_PARAMETERS(EVENT_LIST l, bool with_names) {
  show_separated(l, [with_names](EVENT e) {
    if (with_names) {
      SHOW_EVENT(e);
      SHOW_STRING(" : ");
    }
    SHOW_CHANNEL(e->BINDING->CHANNEL);
  });
}

void SHOW_VALUE_PARAMETERS(VARIABLE_LIST l, bool with_names) {
  show_separated(l, [with_names](VARIABLE x) {
    // Passing false selects the profile wording, so an "in" parameter shows only its type while an
    // "out" one reads "out BOOL".
    SHOW_MODE(x->BINDING->MODE, false);
    if (with_names) {
      SHOW_VARIABLE(x);
      SHOW_STRING(" : ");
    }
    SHOW_TYPE(x->BINDING->TYPE);
  });
}

void SHOW_FUNCTION_LOCATIONS(FUNCTION_LIST l, bool with_names) {
  show_separated(
      l,
      [with_names](FUNCTION f) {
        SHOW_STRING("\t");
        SHOW_FUNCTION_HEADER(f, with_names);
        SHOW_STRING(" at ");
        // The location is printed straight onto SHOW_STREAM instead of through SHOW_STRING, so
        // both must use the same stream for the line to come out in order.
        SOURCE_LOCATION_PRINT(SHOW_STREAM, f->NAME.LOCATION);
      },
      "\n");
}

void SHOW_CALL_PROFILE(FUNCTION f, JUNCTION_LIST j, ARGUMENT_LIST a, bool junction_ellipsis,
                       bool argument_ellipsis, TYPE_SET ts) {
  SHOW_FUNCTION(f);
  SHOW_ACTUAL_PARAMETER_TYPES(j, a, junction_ellipsis, argument_ellipsis);
  SHOW_STRING(" : ");
  SHOW_TYPES(ts);
}

void SHOW_ACTUAL_PARAMETER_TYPES(JUNCTION_LIST j, ARGUMENT_LIST a, bool junction_ellipsis,
                                 bool argument_ellipsis) {
  if (j->TAG == TAG_CONS || junction_ellipsis) {
    SHOW_STRING(" [");
    SHOW_JUNCTION_CHANNELS(j);
    // SHOW_JUNCTION_CHANNELS knows nothing of the ellipsis, so it is added here: "[C, ...]" after
    // a channel, "[...]" when the list is empty.
    show_ellipsis(junction_ellipsis, j->TAG == TAG_CONS);
    SHOW_STRING("]");
  }
  if (a->TAG == TAG_CONS || argument_ellipsis) {
    SHOW_STRING(" (");
    SHOW_ARGUMENT_TYPES(a);
    show_ellipsis(argument_ellipsis, a->TAG == TAG_CONS);
    SHOW_STRING(")");
  }
}

void SHOW_JUNCTION_CHANNELS(JUNCTION_LIST l) {
  show_separated(l, [](const JUNCTION &j) {
    if (j.FORMAL.TAG == TAG_PRESENT) {
      SHOW_EVENT(j.FORMAL.EVENT);
      SHOW_STRING(" : ");
    }
    // The channel is that of the actual event even when the label is the formal one: "G -> H",
    // with H on channel D, shows as "G : D".
    SHOW_CHANNEL(j.ACTUAL->BINDING->CHANNEL);
  });
}

void SHOW_ARGUMENT_TYPES(ARGUMENT_LIST l) {
  show_separated(l, [](const ARGUMENT &a) {
    // The direction word has to precede show_argument_type, which starts with the formal name:
    // "out X : NAT". Values and patterns get no word, as "in" parameters do in a declared profile.
    if (a.TAG == TAG_A_RESULT) SHOW_STRING("out ");
    if (a.TAG == TAG_A_VALUE_RESULT) SHOW_STRING("in out ");
    show_argument_type(a);
  });
}
