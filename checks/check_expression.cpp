// Operator-priority checking: warns (message 119) where two different infix
// operators are chained without parentheses and the reading depends on
// priorities: two logical operators, a logical operator and a comparison
// over operands all of the result's type, or two operators outside the
// logical, comparison and arithmetic families.  Operators are classified
// by their text as written.
#include <initializer_list>

#include "checks/check_support.h"
#include "checks/checks.h"
#include "checks/operator_classes.h"

namespace {

bool text_is_one_of(FUNCTION f, std::initializer_list<uint64_t> symbols) {
  for (uint64_t s : symbols) {
    if (f->NAME.TEXT == s) return true;
  }
  return false;
}

} // namespace

bool IS_LOGICAL_OPERATOR(FUNCTION f) {
  return text_is_one_of(f, {SYMBOL_AND(), SYMBOL_AND_THEN(), SYMBOL_OR(), SYMBOL_OR_ELSE(), SYMBOL_XOR(),
                            SYMBOL_EQUAL_GREATER(), SYMBOL_LESS_EQUAL_GREATER()});
}

bool IS_COMPARISON_OPERATOR(FUNCTION f) {
  return text_is_one_of(f, {SYMBOL_EQUAL_EQUAL(), SYMBOL_EQUAL(), SYMBOL_BANG_EQUAL(), SYMBOL_LESS_GREATER(),
                            SYMBOL_LESS(), SYMBOL_LESS_EQUAL(), SYMBOL_GREATER(), SYMBOL_GREATER_EQUAL()});
}

bool IS_ARITHMETIC_OPERATOR(FUNCTION f) {
  return text_is_one_of(f, {SYMBOL_PLUS(), SYMBOL_MINUS(), SYMBOL_STAR(), SYMBOL_SLASH(), SYMBOL_DIV(),
                            SYMBOL_MOD(), SYMBOL_REM(), SYMBOL_STAR_STAR()});
}

bool IS_OTHER_OPERATOR(FUNCTION f) {
  return !IS_LOGICAL_OPERATOR(f) && !IS_COMPARISON_OPERATOR(f) && !IS_ARITHMETIC_OPERATOR(f);
}

namespace {

// Values and patterns seen alike: an infix call, its operator and its two
// operands (the payloads of its first two arguments, when both are of the
// node's own kind), and a node's type.
struct VALUE_KIND {
  using NODE = VALUE;
  static bool payload(ARGUMENT a, VALUE &v) {
    if (a.TAG != TAG_A_VALUE) return false;
    v = a.A_VALUE.VALUE;
    return true;
  }
  static bool is_infix(VALUE v) { return v->TAG == TAG_V_CALL && v->V_CALL.INFIX; }
  static bool is_parenthesised(VALUE v) { return v->V_CALL.PARENTHESISED; }
  static FUNCTION op(VALUE v) { return v->V_CALL.FUNCTION; }
  static ARGUMENT_LIST arguments(VALUE v) { return v->V_CALL.ARGUMENTS; }
  static TYPE type(VALUE v) { return TYPE_OF_VALUE(v); }
};

struct PATTERN_KIND {
  using NODE = PATTERN;
  static bool payload(ARGUMENT a, PATTERN &p) {
    if (a.TAG != TAG_A_PATTERN) return false;
    p = a.A_PATTERN.PATTERN;
    return true;
  }
  static bool is_infix(PATTERN p) { return p->TAG == TAG_D_CALL && p->D_CALL.INFIX; }
  static bool is_parenthesised(PATTERN p) { return p->D_CALL.PARENTHESISED; }
  static FUNCTION op(PATTERN p) { return p->D_CALL.FUNCTION; }
  static ARGUMENT_LIST arguments(PATTERN p) { return p->D_CALL.ARGUMENTS; }
  static TYPE type(PATTERN p) { return TYPE_OF_PATTERN(p); }
};

// The two operands of an infix call whose first two arguments are of the
// payload kind.
template <typename KIND>
bool operands(typename KIND::NODE call, typename KIND::NODE &x, typename KIND::NODE &y) {
  const ARGUMENT_LIST l = KIND::arguments(call);
  return l->TAG == TAG_CONS && l->TAIL->TAG == TAG_CONS && KIND::payload(l->HEAD, x) &&
         KIND::payload(l->TAIL->HEAD, y);
}

// An operand that is an infix call written without parentheses.
template <typename KIND> bool is_bare_infix(typename KIND::NODE n) {
  return KIND::is_infix(n) && !KIND::is_parenthesised(n);
}

template <typename KIND> bool is_bare_comparison(typename KIND::NODE n) {
  return is_bare_infix<KIND>(n) && IS_COMPARISON_OPERATOR(KIND::op(n));
}

template <typename KIND> bool same_type(typename KIND::NODE a, TYPE t) {
  return SAME_TYPE(KIND::type(a), t, COMPARISON_BINDING);
}

// P written before Q, joining operands A, B and C into a result R (types
// read only where the rule needs them).
template <typename KIND>
void check_operator_pair(FUNCTION p, FUNCTION q, typename KIND::NODE a, typename KIND::NODE b,
                         typename KIND::NODE c, typename KIND::NODE r, bool mixed_allowed) {
  if (p->NAME.TEXT == q->NAME.TEXT) return;
  bool report = IS_LOGICAL_OPERATOR(p) && IS_LOGICAL_OPERATOR(q);
  if (!report && mixed_allowed &&
      ((IS_LOGICAL_OPERATOR(p) && IS_COMPARISON_OPERATOR(q)) ||
       (IS_COMPARISON_OPERATOR(p) && IS_LOGICAL_OPERATOR(q)))) {
    const TYPE result = KIND::type(r);
    report = same_type<KIND>(a, result) && same_type<KIND>(b, result) && same_type<KIND>(c, result);
  }
  if (!report) report = IS_OTHER_OPERATOR(p) && IS_OTHER_OPERATOR(q);
  if (report) REPORT(MSG_MISSING_PARENTHESES, p->NAME.LOCATION, SPELLING_TEXT(p->NAME), SPELLING_TEXT(q->NAME));
}

// The pair joined at an infix call C with its left operand, then the pair
// with its right operand.
template <typename KIND> void check_infix_call(typename KIND::NODE c) {
  typename KIND::NODE x, y, a, b;
  if (!KIND::is_infix(c) || !operands<KIND>(c, x, y)) return;
  if (is_bare_infix<KIND>(x) && operands<KIND>(x, a, b))
    check_operator_pair<KIND>(KIND::op(x), KIND::op(c), a, b, y, c, !is_bare_comparison<KIND>(y));
  if (is_bare_infix<KIND>(y) && operands<KIND>(y, a, b))
    check_operator_pair<KIND>(KIND::op(c), KIND::op(y), x, a, b, c, !is_bare_comparison<KIND>(x));
}

} // namespace

// Every value and pattern of the predicate types, then of every routine's
// clauses and body; at an infix call, its pairs are checked before its
// operands are walked.
void CHECK_EXPRESSIONS() {
  const auto check = VISITOR{[](VALUE v) {
                               check_infix_call<VALUE_KIND>(v);
                               return true;
                             },
                             [](PATTERN p) {
                               check_infix_call<PATTERN_KIND>(p);
                               return true;
                             },
                             [](auto &) { return true; }};
  for (MODULE m : PROGRAM_MODULE_LIST) {
    for (TYPE t : m->BINDING->TYPES) {
      const SCHEME s = t->BINDING->SCHEME;
      if (s.TAG == TAG_SCHEME_PREDICATE) INSPECT(s.SCHEME_PREDICATE.CONDITION, check);
    }
    for (FUNCTION f : m->BINDING->FUNCTIONS) {
      INSPECT(f->BINDING->REQUIRE, check);
      INSPECT(f->BINDING->ENSURE, check);
      INSPECT(f->BINDING->BODY, check);
    }
    for (PROCESS p : m->BINDING->PROCESSES) {
      INSPECT(p->BINDING->REQUIRE, check);
      INSPECT(p->BINDING->ENSURE, check);
      INSPECT(p->BINDING->BODY, check);
    }
  }
}
