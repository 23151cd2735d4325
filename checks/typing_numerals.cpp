// Literals: their candidate types, and the numerals that stand for calls.
//
// A natural numeral is a NAT or an INT, a real numeral a REAL, a character
// a CHAR and a string a STRING.  A user may also declare constant functions
// named by a numeral ("function 12 : T") and sign functions ("function -
// (X : NAT) : T"): the numeral 12 may then be a T, and the signed numeral
// -3 the call "-" (3).  Upward, COMPUTE_CONSTANT_TYPES adds those types to
// the literal's own; downward, a numeral resolved to a type that is not its
// own becomes in place the call it stands for, which later phases see as an
// ordinary call.  Only user sign functions count: the negation of INT and
// REAL in the predefined library never makes a signed numeral ambiguous.
// A literal that stays one must lie in the range of its type (message 18).
#include <cstring>
#include <type_traits>

#include "checks/typing_support.h"

using namespace typing;

namespace {

// The run's candidate lists of literals (NUMERAL_LISTS, typing_support.h),
// made on first use; without a run, made anew.
NUMERAL_LISTS numeral_lists() {
  TYPING_CONTEXT *run = context();
  NUMERAL_LISTS made;
  NUMERAL_LISTS &lists = run != nullptr ? run->numerals : made;
  if (lists.nat != nat_type()) {
    lists.nat = nat_type();
    lists.nat_int = xTYPE_LIST_CONS(nat_type(), xTYPE_LIST_CONS(int_type(), xTYPE_LIST_NIL()));
    lists.real = xTYPE_LIST_CONS(real_type(), xTYPE_LIST_NIL());
    lists.character = xTYPE_LIST_CONS(char_type(), xTYPE_LIST_NIL());
    lists.string = xTYPE_LIST_CONS(string_type(), xTYPE_LIST_NIL());
  }
  return lists;
}

TYPE_LIST naturals_of(TYPE p) {
  return same_declaration(p, real_type()) ? numeral_lists().real : numeral_lists().nat_int;
}

// The result types of the constant functions named by the numeral DIGITS
// whose result EXPECTED admits, and the functions themselves.
FUNCTION_LIST constant_functions(SPELLING digits, TYPE_SET expected, TYPE_SET &types) {
  return SELECT_FUNCTIONS_BY_PROFILE(overloads_of_number(digits.UPPER), xJUNCTION_LIST_NIL(),
                                     xARGUMENT_LIST_NIL(), false, false, types, expected, false);
}

// The numeral DIGITS (P: NAT for a natural one, REAL for a real one): its
// own types, then those of its constant functions.
TYPE_SET numeral_types(TYPE p, SPELLING digits) {
  TYPE_SET functions;
  constant_functions(digits, ANY_TYPE(), functions);
  const TYPE_LIST naturals = naturals_of(p);
  if (IS_EMPTY_TYPE_SET(functions)) return SOME_TYPES(naturals);
  return SOME_TYPES(TYPE_LIST_UNION(naturals, types_of(functions), COMPARISON_BINDING));
}

// The literal written after the sign: K_NATURAL or unsigned K_REAL.
CONSTANT unsigned_constant(TYPE p, SPELLING digits) {
  return same_declaration(p, real_type()) ? K_REAL(ABSENT_SPELLING(), digits) : K_NATURAL(digits);
}

// The sign functions of SIGN that a user declared (or generated), that take
// ARGUMENTS and whose result EXPECTED admits.
FUNCTION_LIST sign_functions(SPELLING sign, ARGUMENT_LIST arguments, TYPE_SET expected,
                             TYPE_SET &types) {
  return SELECT_FUNCTIONS_BY_PROFILE(overloads_of_number(sign.UPPER), xJUNCTION_LIST_NIL(),
                                     arguments, false, false, types, expected, true);
}

bool has_user_sign_function(SPELLING sign) {
  for (FUNCTION f : overloads_of_number(sign.UPPER))
    if (f->BINDING->ORIGIN != ORIGIN_PREDEFINED) return true;
  return false;
}

ARGUMENT_LIST one_argument(ARGUMENT a) { return xARGUMENT_LIST_CONS(a, xARGUMENT_LIST_NIL()); }

// SIGN DIGITS (P: INT or REAL): a constant of P, or the call of a user sign
// function on the unsigned numeral; message 84 when it can be both of P.
TYPE_SET signed_numeral_types(TYPE p, SPELLING sign, SPELLING digits) {
  const TYPE_SET own = single_type_set(p);
  if (!has_user_sign_function(sign)) return own;
  const TYPE unsigned_type = same_declaration(p, real_type()) ? real_type() : nat_type();
  const VALUE operand = xV_CONSTANT(unsigned_constant(p, digits),
                                    numeral_types(unsigned_type, digits), digits.LOCATION);
  const ARGUMENT_LIST arguments = one_argument(A_VALUE(ABSENT_VARIABLE(), operand));
  TYPE_SET calls;
  sign_functions(sign, arguments, ANY_TYPE(), calls);
  if (IS_EMPTY_TYPE_SET(calls)) return own;
  if (TYPE_SET_CONTAINS(p, calls)) {
    TYPE_SET ignored;
    const FUNCTION_LIST ambiguous = sign_functions(sign, arguments, own, ignored);
    REPORT(MSG_AMBIGUOUS_FUNCTION_OR_CONSTANT, sign.LOCATION);
    EXPLAIN_AMBIGUOUS_CONSTANT_OR_CALL(ambiguous, p, sign, digits);
    return EMPTY_TYPE_SET();
  }
  return SOME_TYPES(xTYPE_LIST_CONS(p, types_of(calls)));
}

// ------------------------------------------------------------- rewriting
// The rewriters are written once for values and patterns; NODES gives the
// constructors of one kind.

struct VALUE_NODES {
  typedef VALUE NODE;
  static constexpr const char *CONTEXT = "value";
  static NODE constant(CONSTANT k, TYPE_SET ts, SOURCE_LOCATION l) { return xV_CONSTANT(k, ts, l); }
  static bool is_constant(NODE n) { return n->TAG == TAG_V_CONSTANT; }
  static NODE call(FUNCTION f, TYPE_SET ts, SOURCE_LOCATION l) {
    return xV_CALL(f, xJUNCTION_LIST_NIL(), xARGUMENT_LIST_NIL(), false, false, false, false, false,
                   ts, l);
  }
  static ARGUMENT argument(NODE n) { return A_VALUE(ABSENT_VARIABLE(), n); }
  static void rewrite(NODE n, FUNCTION f, ARGUMENT_LIST a, TYPE_SET ts, SOURCE_LOCATION l) {
    SET_V_CALL(n, f, a, ts, l);
  }
};

struct PATTERN_NODES {
  typedef PATTERN NODE;
  static constexpr const char *CONTEXT = "pattern";
  static NODE constant(CONSTANT k, TYPE_SET ts, SOURCE_LOCATION l) { return xD_CONSTANT(k, ts, l); }
  static bool is_constant(NODE n) { return n->TAG == TAG_D_CONSTANT; }
  static NODE call(FUNCTION f, TYPE_SET ts, SOURCE_LOCATION l) {
    return xD_CALL(f, xARGUMENT_LIST_NIL(), false, false, false, false, ts, l);
  }
  static ARGUMENT argument(NODE n) { return A_PATTERN(ABSENT_VARIABLE(), n); }
  static void rewrite(NODE n, FUNCTION f, ARGUMENT_LIST a, TYPE_SET ts, SOURCE_LOCATION l) {
    SET_D_CALL(n, f, a, ts, l);
  }
};

bool is_one_of(TYPE t, TYPE_LIST l) { return TYPE_LIST_MEMBER(t, l, COMPARISON_BINDING); }

// The literal K, which stays a literal of T: message 18 when its value lies
// outside T's range (NAT, INT, or REAL's finite and non-zero values).
// Nothing out of range reaches the C compiler, where it would wrap.
// Most literals are short: the conversion is left to the others.  Nine
// characters or fewer make a natural of at most 999999999 (0xFFFFFFF in
// hexadecimal), in NAT and INT with either sign; a real of fewer than 100
// characters whose exponent has at most two digits lies between 1E-200
// and 1E200.
bool surely_fits(SPELLING digits, bool real) {
  const char *text = SPELLING_TEXT(digits);
  if (!real) return strnlen(text, 10) <= 9;
  if (strnlen(text, 100) == 100) return false;
  const char *exponent = strpbrk(text, "Ee");
  if (exponent == nullptr) return true;
  size_t exponent_digits = 0;
  for (const char *c = exponent + 1; *c != '\0'; ++c) {
    if (*c >= '0' && *c <= '9') ++exponent_digits;
  }
  return exponent_digits <= 2;
}

void check_literal_range(CONSTANT k, TYPE t) {
  switch (k.TAG) {
  case TAG_K_NATURAL:
  case TAG_K_INTEGER:
    if (surely_fits(k.TAG == TAG_K_NATURAL ? k.K_NATURAL.DIGITS : k.K_INTEGER.DIGITS, false)) return;
    if (same_declaration(t, nat_type())) NATURAL_CONSTANT_VALUE(k);
    else if (same_declaration(t, int_type())) SIGNED_CONSTANT_VALUE(k);
    return;
  case TAG_K_REAL:
    if (surely_fits(k.K_REAL.DIGITS, true)) return;
    if (same_declaration(t, real_type())) REAL_CONSTANT_VALUE(k);
    return;
  case TAG_K_CHARACTER:
  case TAG_K_STRING: return;
  }
  MOLVEN_LIB_UNREACHEABLE();
}

// A new occurrence of the name S bound to F's declaration.
FUNCTION occurrence(SPELLING s, FUNCTION f) { return xFUNCTION(s, f->BINDING); }

// The numeral DIGITS resolved to T: unless T is one of its own types (or,
// for a pattern 0 of type NAT, even then: ALWAYS), the call of its first
// constant function of result T.
template <typename NODES>
void resolve_numeral(typename NODES::NODE n, TYPE t, TYPE_LIST naturals, SPELLING digits,
                     bool always) {
  if (is_one_of(t, naturals) && !always) return;
  TYPE_SET ignored;
  const FUNCTION_LIST functions = constant_functions(digits, single_type_set(t), ignored);
  if (functions->TAG == TAG_NIL) impossible("typing_numerals.cpp", __LINE__);
  NODES::rewrite(n, occurrence(digits, functions->HEAD), xARGUMENT_LIST_NIL(), single_type_set(t),
                 digits.LOCATION);
}

// SIGN DIGITS resolved to T, which is not P (INT or REAL): the call of the
// one user sign function of result T, on the constant function of the
// numeral that yields its parameter's type when there is one, else on the
// literal.  Message 86 when several sign functions fit.
template <typename NODES>
void resolve_signed_numeral(typename NODES::NODE n, TYPE t, TYPE p, SPELLING sign,
                            SPELLING digits) {
  if (same_declaration(t, p)) return;
  // The numeral's own types united into those of its constant functions,
  // even when it has none: INT, NAT for a natural numeral.
  TYPE_SET functions;
  constant_functions(digits, ANY_TYPE(), functions);
  const TYPE_LIST candidates =
      TYPE_LIST_UNION(naturals_of(p), types_of(functions), COMPARISON_BINDING);
  const CONSTANT k = unsigned_constant(p, digits);
  const ARGUMENT_LIST arguments =
      one_argument(NODES::argument(NODES::constant(k, SOME_TYPES(candidates), digits.LOCATION)));
  TYPE_SET ignored;
  const FUNCTION_LIST matches = sign_functions(sign, arguments, single_type_set(t), ignored);
  if (matches->TAG == TAG_NIL) impossible("typing_numerals.cpp", __LINE__);
  const FUNCTION g = matches->HEAD;
  if (matches->TAIL->TAG == TAG_CONS) {
    REPORT(MSG_AMBIGUOUS_CALL, sign.LOCATION, SPELLING_TEXT(sign));
    EXPLAIN_AMBIGUOUS_FUNCTION_CALL(NODES::CONTEXT, ABSENT_VARIABLE(), g, xJUNCTION_LIST_NIL(),
                                    arguments, false, false, false, matches, single_type_set(t));
    return;
  }
  const VARIABLE_LIST parameters = g->BINDING->PARAMETERS;
  if (parameters->TAG == TAG_NIL) impossible("typing_numerals.cpp", __LINE__);
  const TYPE pt = type_of(parameters->HEAD);
  const FUNCTION_LIST constants = constant_functions(digits, single_type_set(pt), ignored);
  if (constants->TAG == TAG_NIL) check_literal_range(k, pt);
  const typename NODES::NODE operand =
      constants->TAG == TAG_NIL
          ? NODES::constant(k, single_type_set(pt), digits.LOCATION)
          : NODES::call(occurrence(digits, constants->HEAD), single_type_set(pt), digits.LOCATION);
  NODES::rewrite(n, occurrence(sign, g), one_argument(NODES::argument(operand)), single_type_set(t),
                 sign.LOCATION);
}

template <typename NODES> void resolve_literal(typename NODES::NODE n, CONSTANT k, TYPE t) {
  const bool pattern = std::is_same_v<NODES, PATTERN_NODES>;
  switch (k.TAG) {
  case TAG_K_NATURAL: {
    const SPELLING digits = k.K_NATURAL.DIGITS;
    const bool zero_pattern =
        pattern && same_declaration(t, nat_type()) && digits.TEXT == SYMBOL_ZERO();
    resolve_numeral<NODES>(n, t, numeral_lists().nat_int, digits, zero_pattern);
    return;
  }
  case TAG_K_INTEGER:
    resolve_signed_numeral<NODES>(n, t, int_type(), k.K_INTEGER.SIGN, k.K_INTEGER.DIGITS);
    return;
  case TAG_K_REAL:
    if (k.K_REAL.SIGN.TAG == TAG_ABSENT) {
      resolve_numeral<NODES>(n, t, numeral_lists().real, k.K_REAL.DIGITS, false);
    } else {
      resolve_signed_numeral<NODES>(n, t, real_type(), k.K_REAL.SIGN.SPELLING, k.K_REAL.DIGITS);
    }
    return;
  case TAG_K_CHARACTER:
  case TAG_K_STRING: return;
  }
  MOLVEN_LIB_UNREACHEABLE();
}

// The literal K of the node N resolved to T: N may become a call; a literal
// that stays one is checked against the range of T.
template <typename NODES> void resolve_constant(typename NODES::NODE n, CONSTANT k, TYPE t) {
  resolve_literal<NODES>(n, k, t);
  if (NODES::is_constant(n)) check_literal_range(k, t);
}

} // namespace

TYPE_SET COMPUTE_CONSTANT_TYPES(CONSTANT k) {
  switch (k.TAG) {
  case TAG_K_NATURAL: return numeral_types(nat_type(), k.K_NATURAL.DIGITS);
  case TAG_K_INTEGER: return signed_numeral_types(int_type(), k.K_INTEGER.SIGN, k.K_INTEGER.DIGITS);
  case TAG_K_REAL:
    if (k.K_REAL.SIGN.TAG == TAG_ABSENT) return numeral_types(real_type(), k.K_REAL.DIGITS);
    return signed_numeral_types(real_type(), k.K_REAL.SIGN.SPELLING, k.K_REAL.DIGITS);
  case TAG_K_CHARACTER: return SOME_TYPES(numeral_lists().character);
  case TAG_K_STRING: return SOME_TYPES(numeral_lists().string);
  }
  MOLVEN_LIB_UNREACHEABLE();
}

void RESOLVE_CONSTANT_VALUE(VALUE v, TYPE t) {
  resolve_constant<VALUE_NODES>(v, v->V_CONSTANT.CONSTANT, t);
}

void RESOLVE_CONSTANT_PATTERN(PATTERN p, TYPE t) {
  resolve_constant<PATTERN_NODES>(p, p->D_CONSTANT.CONSTANT, t);
}
