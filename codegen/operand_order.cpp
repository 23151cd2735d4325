// The order of evaluation of operands in the values of statements (see
// function_section.h); its questions about calls and brace lists also
// serve the patterns that a case compares as a whole
// (case_operand_order.cpp).
//
// C leaves the order in which the arguments of a call are evaluated to the
// compiler, and KELDAR evaluates operands from left to right.  The order
// shows when two operands of one C call may raise an event or run forever:
// those operands are then computed first, in order, into temporaries of a
// block around the statement, and the call reads the temporaries:
//
//   X := F [E1] (Y) + F [E2] (Y + 2)
//
//   {
//   ADT_NAT MOLVEN_OPERAND_1 = MOLVEN_FUNCTION_F_7 (MOLVEN_VAR_Y, MOLVEN_EVENT_E1_3);
//   ADT_NAT MOLVEN_OPERAND_2 = MOLVEN_FUNCTION_F_7 (ADT_PLUS_NAT (MOLVEN_VAR_Y, 2), MOLVEN_EVENT_E2_4);
//   MOLVEN_VAR_X = ADT_PLUS_NAT (MOLVEN_OPERAND_1, MOLVEN_OPERAND_2);
//   }
//
// Every other expression is written in place.  The second operand of "and
// then" and "or else" is evaluated only when the first leaves the result
// open, so nothing is taken out of it before the test; where its own
// operands must be computed first, the first operand is computed into a
// temporary and the second, with its temporaries, in a block run when the
// first leaves the result open:
//
//   X := B and then (F [E1] (Y) == F [E2] (Y))
//
//   {
//   ADT_BOOL MOLVEN_OPERAND_1 = MOLVEN_VAR_B;
//   ADT_BOOL MOLVEN_OPERAND_2 = ADT_FALSE ();
//   if (ADT_AND_THEN_BOOL (MOLVEN_OPERAND_1, ADT_TRUE ()) == ADT_TRUE ()) {
//   {
//   ADT_NAT MOLVEN_OPERAND_3 = MOLVEN_FUNCTION_F_7 (MOLVEN_VAR_Y, MOLVEN_EVENT_E1_3);
//   ADT_NAT MOLVEN_OPERAND_4 = MOLVEN_FUNCTION_F_7 (MOLVEN_VAR_Y, MOLVEN_EVENT_E2_4);
//   MOLVEN_OPERAND_2 = ADT_EQ_NAT (MOLVEN_OPERAND_3, MOLVEN_OPERAND_4);
//   }
//   }
//   MOLVEN_VAR_X = ADT_AND_THEN_BOOL (MOLVEN_OPERAND_1, MOLVEN_OPERAND_2);
//   }
//
// (the test is the operator's own, applied to the value that lets the
// first operand decide, so that it reads a BOOL as the operator does).
#include <cstring>
#include <unordered_map>
#include <vector>

#include "codegen/function_section.h"
#include "codegen/operand_order.h"
#include "codegen/pieces.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"

namespace {

bool is_implemented_by(FUNCTION f, const char *name) {
  const FUNCTION_BINDING b = f->BINDING;
  return b->EXTERNAL && strcmp(b->IMPLEMENTED_BY, name) == 0;
}

bool is_and_then(FUNCTION f) { return is_implemented_by(f, "ADT_AND_THEN_BOOL"); }

// "and then" or "or else", whose second operand is evaluated only when the
// first leaves the result open.
bool is_short_circuit(FUNCTION f) { return is_and_then(f) || is_implemented_by(f, "ADT_OR_ELSE_BOOL"); }

// The operand of a call of "and then" or "or else" at POSITION (0 or 1).
VALUE short_circuit_operand(VALUE v, uint32_t position) {
  ARGUMENT_LIST arguments = v->V_CALL.ARGUMENTS;
  for (uint32_t i = 0; i < position && arguments->TAG == TAG_CONS; ++i) arguments = arguments->TAIL;
  if (arguments->TAG != TAG_CONS || arguments->HEAD.TAG != TAG_A_VALUE) GENERATOR_IMPOSSIBLE();
  return arguments->HEAD.A_VALUE.VALUE;
}

VALUE second_operand(VALUE v) { return short_circuit_operand(v, 1); }

bool is_short_circuit_call(VALUE v) { return v->TAG == TAG_V_CALL && is_short_circuit(v->V_CALL.FUNCTION); }

} // namespace

// It passes events, runs the KELDAR code of a body or of clauses, or is
// the recursive constructor of a numeral (UNEXPECTED past ADT_INT_MAX).
// The other constructors and the C operations of types and of the
// predefined library do neither.
bool CALL_MAY_ESCAPE(FUNCTION f, JUNCTION_LIST junctions) {
  const FUNCTION_BINDING b = f->BINDING;
  if (junctions->TAG == TAG_CONS || IS_NUMERAL_RECURSIVE_CONSTRUCTOR(f)) return true;
  if (b->EXTERNAL) return IS_EXTERNAL_WITH_GUARANTEES(f);
  return !IS_NULL_INSTRUCTION(b->BODY) || b->REQUIRE->TAG == TAG_CONS || b->ENSURE->TAG == TAG_CONS;
}

namespace {

// A function that builds brace lists: CONS and NIL, a user's INSERT, or the
// INSERT that a sorted list or a set takes from its library, generated
// with the type.  That one ends (it walks the list, its cases matching its
// constructors NIL and CONS) and raises only where something it calls may
// (the comparisons of the elements, which may be the user's), so its body
// is looked into; the others are calls like any other.
bool list_call_may_escape(FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  if (b->ORIGIN != ORIGIN_GENERATED || b->EXTERNAL || b->REQUIRE->TAG == TAG_CONS || b->ENSURE->TAG == TAG_CONS) {
    return CALL_MAY_ESCAPE(f, xJUNCTION_LIST_NIL());
  }
  bool escapes = false;
  INSPECT(b->BODY, VISITOR{[&](INSTRUCTION i) {
                             escapes = escapes || i->TAG == TAG_I_RAISE || i->TAG == TAG_I_ASSERT ||
                                       (i->TAG == TAG_I_CALL && CALL_MAY_ESCAPE(i->I_CALL.FUNCTION, i->I_CALL.JUNCTIONS));
                             return !escapes;
                           },
                           [&](VALUE v) {
                             escapes = escapes || v->TAG == TAG_V_FIELD || v->TAG == TAG_V_UPDATE ||
                                       (v->TAG == TAG_V_CALL && CALL_MAY_ESCAPE(v->V_CALL.FUNCTION, v->V_CALL.JUNCTIONS));
                             return !escapes;
                           },
                           [&](auto &) { return !escapes; }});
  return escapes;
}

} // namespace

bool LIST_CALLS_MAY_ESCAPE(FUNCTION cons, FUNCTION nil) {
  return (cons != nullptr && list_call_may_escape(cons)) || list_call_may_escape(nil);
}

// The calls of CONS (or INSERT) and NIL that build {V1, ..., Vn} are
// nested, the last element's innermost and NIL's within it, so C may run
// the call on Vj, or NIL's, before an earlier element Vi.
bool LIST_CALL_AFTER_ELEMENT(FUNCTION cons, FUNCTION nil, const std::vector<bool> &escaped) {
  size_t first = 0; // the first element that may raise or run forever
  while (first < escaped.size() && !escaped[first]) ++first;
  if (first == escaped.size()) return false;
  return list_call_may_escape(nil) || (first + 1 < escaped.size() && list_call_may_escape(cons));
}

namespace {

// A selection or update of these fields of a value of T raises when the
// value's constructor lacks one of them.
bool field_access_may_fail(GENERATOR &g, TYPE t, VARIABLE field) {
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    if (!HAS_FIELD_NAMED(g, k, field)) return true;
  }
  return false;
}

bool update_may_fail(GENERATOR &g, VALUE v) {
  const TYPE t = TYPE_OF_VALUE(v->V_UPDATE.VALUE);
  for (const ARGUMENT &a : v->V_UPDATE.ARGUMENTS) {
    if (a.TAG == TAG_A_VALUE && a.A_VALUE.FORMAL.TAG == TAG_PRESENT &&
        field_access_may_fail(g, t, a.A_VALUE.FORMAL.VARIABLE)) {
      return true;
    }
  }
  return false;
}

// The updaters of V.{X1 -> W1, ..., Xn -> Wn} are nested, the last field's
// innermost, so C may run the update of a field Xj before a value Wi of an
// earlier field.  Whether a field that may fail follows a value that may
// raise or run forever: ESCAPED holds, in order, whether each of V's
// operands (the record, then W1 .. Wn) may.
bool update_fails_after_value(GENERATOR &g, VALUE v, const std::vector<bool> &escaped) {
  const TYPE t = TYPE_OF_VALUE(v->V_UPDATE.VALUE);
  size_t position = 1;
  bool after_value = false;
  for (const ARGUMENT &a : v->V_UPDATE.ARGUMENTS) {
    if (a.TAG != TAG_A_VALUE) continue;
    if (after_value && a.A_VALUE.FORMAL.TAG == TAG_PRESENT && field_access_may_fail(g, t, a.A_VALUE.FORMAL.VARIABLE)) {
      return true;
    }
    if (escaped[position++]) after_value = true;
  }
  return false;
}

// The C of V runs a part that may raise or run forever after one of its
// operands that may, which C may evaluate after that part (ESCAPED: those
// operands, in order), so that the operand is computed first even alone.
bool escapes_after_operand(GENERATOR &g, VALUE v, const std::vector<bool> &escaped) {
  switch (v->TAG) {
  case TAG_V_UPDATE: return update_fails_after_value(g, v, escaped);
  case TAG_V_LIST:
    return !escaped.empty() && LIST_CALL_AFTER_ELEMENT(LIST_FUNCTION(v), v->V_LIST.NIL, escaped);
  case TAG_V_CONSTANT:
  case TAG_V_RESULT:
  case TAG_V_VARIABLE:
  case TAG_V_ARRAY:
  case TAG_V_FIELD:
  case TAG_V_COERCION:
  case TAG_V_CALL: return false;
  }
  return false;
}

// The value computations that C evaluates as arguments of one call, in
// KELDAR's order; the second operand of a short-circuit operator is left
// out.  VISIT (operand) for each.
template <class VISIT> void for_each_argument_operand(FUNCTION f, ARGUMENT_LIST arguments, const VISIT &visit) {
  const bool first_only = is_short_circuit(f);
  for (const ARGUMENT &a : arguments) {
    if (a.TAG == TAG_A_VALUE) visit(a.A_VALUE.VALUE);
    if (first_only) return;
  }
}

// Values, for the order of evaluation (operand_order.h).  A C call in the
// second operand of a short-circuit operator counts among those of the
// value, though the operand itself is no argument that C evaluates with
// the first.
class VALUE_NODES {
public:
  using NODE = VALUE;

  explicit VALUE_NODES(GENERATOR &g) : g_(g) {}

  template <class VISIT> static void for_each_operand(VALUE v, const VISIT &visit) {
    switch (v->TAG) {
    case TAG_V_CONSTANT:
    case TAG_V_RESULT:
    case TAG_V_VARIABLE:
    case TAG_V_ARRAY: return;
    case TAG_V_FIELD: visit(v->V_FIELD.VALUE); return;
    case TAG_V_UPDATE:
      visit(v->V_UPDATE.VALUE);
      for (const ARGUMENT &a : v->V_UPDATE.ARGUMENTS) {
        if (a.TAG == TAG_A_VALUE) visit(a.A_VALUE.VALUE);
      }
      return;
    case TAG_V_COERCION: visit(v->V_COERCION.VALUE); return;
    case TAG_V_CALL: for_each_argument_operand(v->V_CALL.FUNCTION, v->V_CALL.ARGUMENTS, visit); return;
    case TAG_V_LIST:
      for (VALUE element : v->V_LIST.ELEMENTS) visit(element);
      return;
    }
  }

  static bool keeps_escapes(VALUE v) { return v->TAG == TAG_V_UPDATE || v->TAG == TAG_V_LIST; }

  bool runs_after_operand(VALUE v, const std::vector<bool> &escaped) const {
    return escapes_after_operand(g_, v, escaped);
  }

  template <class WALK> void add_own(VALUE v, ORDER &order, WALK &walk) const {
    switch (v->TAG) {
    case TAG_V_CONSTANT:
    case TAG_V_RESULT:
    case TAG_V_VARIABLE:
    case TAG_V_ARRAY:
    case TAG_V_COERCION: return;
    case TAG_V_LIST:
      order.ESCAPES = order.ESCAPES || LIST_CALLS_MAY_ESCAPE(
                                           v->V_LIST.ELEMENTS->TAG == TAG_CONS ? LIST_FUNCTION(v) : nullptr, v->V_LIST.NIL);
      return;
    case TAG_V_FIELD:
      order.ESCAPES =
          order.ESCAPES || field_access_may_fail(g_, TYPE_OF_VALUE(v->V_FIELD.VALUE), v->V_FIELD.VARIABLE);
      return;
    case TAG_V_UPDATE: order.ESCAPES = order.ESCAPES || update_may_fail(g_, v); return;
    case TAG_V_CALL: {
      const FUNCTION f = v->V_CALL.FUNCTION;
      if (is_short_circuit(f)) {
        const ORDER of_second = walk(second_operand(v));
        order.ESCAPES = order.ESCAPES || of_second.ESCAPES;
        order.CONFLICT = order.CONFLICT || of_second.CONFLICT;
      }
      order.ESCAPES = order.ESCAPES || CALL_MAY_ESCAPE(f, v->V_CALL.JUNCTIONS);
      return;
    }
    }
  }

private:
  GENERATOR &g_;
};

using ORDER_CHECK = ORDER_WALK<VALUE_NODES>;

// The walk of values; with MEMO, each node walked once.
ORDER_CHECK value_order(GENERATOR &g, std::unordered_map<VALUE, ORDER> *memo = nullptr) {
  return ORDER_CHECK(VALUE_NODES(g), memo);
}

std::vector<VALUE> operands_of(VALUE v) {
  std::vector<VALUE> operands;
  VALUE_NODES::for_each_operand(v, [&](VALUE operand) { operands.push_back(operand); });
  return operands;
}

std::vector<VALUE> argument_operands(FUNCTION f, ARGUMENT_LIST arguments) {
  std::vector<VALUE> operands;
  for_each_argument_operand(f, arguments, [&](VALUE operand) { operands.push_back(operand); });
  return operands;
}

// Writes "{\n" and, in order, the temporaries of the operands that must be
// computed first: OPERANDS are those of one call; each of them that may
// raise or run forever gets what its own operands need first, then its
// temporary when another one of OPERANDS may raise or run forever too.
// The values are read as GENERATE_VALUE reads them with BOUND and AT.
class OPERAND_WRITER {
public:
  OPERAND_WRITER(GENERATOR &g, CASE_NAME at, VARIABLE_LIST bound)
      : at_(at), bound_(bound), check_(value_order(g, &orders_)) {}

  // The block of what the value V needs first.
  void write_value_block(GENERATOR &g, VALUE v) {
    WRITE_STRING(g, "{\n");
    write_value_operands(g, v);
  }

  // The block of what the operands of a call need first (OPERANDS are
  // those of the value OWNER, or arguments when OWNER is null).
  void write_block(GENERATOR &g, const std::vector<VALUE> &operands, VALUE owner) {
    WRITE_STRING(g, "{\n");
    write_operands(g, operands, owner);
  }

private:
  void write_value_operands(GENERATOR &g, VALUE v) {
    if (is_short_circuit_call(v) && check_(second_operand(v)).CONFLICT) {
      write_short_circuit(g, v);
    } else {
      write_operands(g, operands_of(v), v);
    }
  }

  // An update whose field may fail, or a list whose INSERT may raise or
  // run forever, after an operand that may, computes that operand first,
  // as if two operands could.
  void write_operands(GENERATOR &g, const std::vector<VALUE> &operands, VALUE owner) {
    check_.for_each_computed_first(operands, owner, [&](VALUE operand, bool temporary) {
      write_value_operands(g, operand);
      if (temporary) write_temporary(g, operand);
    });
  }

  // "T MOLVEN_OPERAND_<n> = V;", which V's writer reads from then on.
  void write_temporary(GENERATOR &g, VALUE v) {
    const uint32_t n = ++g.TEMPORARIES.count;
    WRITE(g, C_NAME(TYPE_OF_VALUE(v)), " MOLVEN_OPERAND_", n, " = ");
    GENERATE_VALUE(g, v, bound_, at_);
    WRITE_STRING(g, ";\n");
    g.TEMPORARIES.computed[v] = n;
  }

  // "A and then B" or "A or else B" whose B has operands to compute
  // first: A's temporary, then B's, set in a block of its own where A
  // leaves the result open.
  void write_short_circuit(GENERATOR &g, VALUE v) {
    const FUNCTION f = v->V_CALL.FUNCTION;
    const VALUE first = short_circuit_operand(v, 0), second = second_operand(v);
    if (check_(first).ESCAPES) write_value_operands(g, first);
    write_temporary(g, first);
    const uint32_t left = g.TEMPORARIES.computed[first];
    const uint32_t right = ++g.TEMPORARIES.count;
    const char *const open = is_and_then(f) ? "ADT_TRUE ()" : "ADT_FALSE ()";
    WRITE(g, C_NAME(TYPE_OF_VALUE(second)), " MOLVEN_OPERAND_", right, " = ADT_FALSE ();\n", "if (",
          FUNCTION_C_NAME(f), " (MOLVEN_OPERAND_", left, ", ", open, ") == ", open, ") {\n");
    write_value_block(g, second);
    WRITE(g, "MOLVEN_OPERAND_", right, " = ");
    GENERATE_VALUE(g, second, bound_, at_);
    WRITE_STRING(g, ";\n}\n}\n");
    g.TEMPORARIES.computed[second] = right;
  }

  CASE_NAME at_;
  VARIABLE_LIST bound_;
  std::unordered_map<VALUE, ORDER> orders_;
  ORDER_CHECK check_;
};

} // namespace

bool NEEDS_OPERAND_BLOCK(GENERATOR &g, VALUE v) { return value_order(g)(v).CONFLICT; }

void WRITE_OPERAND_BLOCK(GENERATOR &g, VALUE v, CASE_NAME at, VARIABLE_LIST bound) {
  g.TEMPORARIES.computed.clear();
  OPERAND_WRITER(g, at, bound).write_value_block(g, v);
}

bool OPEN_OPERAND_BLOCK(GENERATOR &g, VALUE v, CASE_NAME at, VARIABLE_LIST bound) {
  if (!NEEDS_OPERAND_BLOCK(g, v)) return false;
  WRITE_OPERAND_BLOCK(g, v, at, bound);
  return true;
}

bool OPEN_ARGUMENT_BLOCK(GENERATOR &g, FUNCTION f, ARGUMENT_LIST arguments, SOURCE_LOCATION at) {
  const std::vector<VALUE> operands = argument_operands(f, arguments);
  ORDER_CHECK check = value_order(g);
  uint32_t escaping = 0;
  bool conflict = false;
  for (VALUE operand : operands) {
    const ORDER order = check(operand);
    if (order.ESCAPES) ++escaping;
    conflict = conflict || order.CONFLICT;
  }
  if (!conflict && escaping < 2) return false;
  g.TEMPORARIES.computed.clear();
  OPERAND_WRITER(g, at, xVARIABLE_LIST_NIL()).write_block(g, operands, nullptr);
  return true;
}

void CLOSE_OPERAND_BLOCK(GENERATOR &g, bool opened) {
  if (opened) WRITE_STRING(g, "}\n");
}
