// Pattern checking, over the patterns of "case" alternatives and the
// reception offers ?P of actions:
//   153  a variable bound twice in one alternative or one action;
//   152  a variable, "any", "where" or "as" inside the arguments of a call
//        of a function that is not a constructor;
//   168  a "where" before which no variable is bound;
//   183  a "?" before an offer pattern that binds nothing;
// then, for every case that binds no variable twice, the exhaustiveness
// and redundancy analysis, whose positive answer sets the case's
// EXHAUSTIVE flag (read by the C generator).
//
// Marks (per identifier number): 0 not seen, 1 seen once, 2 reported; the
// marks of an alternative's or an action's variables are cleared just
// before it is checked.
#include <string>

#include "expansion_binding/bind_table.h"
#include "checks/check_support.h"
#include "checks/checks.h"
#include "checks/exhaustiveness.h"
#include "notation/explanations.h"

namespace {

// What a pattern holds.
struct FACTS {
  bool variable = false;
  bool any = false;
  bool where = false;
  bool as = false;

  void add(const FACTS &f) {
    variable |= f.variable;
    any |= f.any;
    where |= f.where;
    as |= f.as;
  }
  bool none() const { return !variable && !any && !where && !as; }
};

// Where a pattern stands: WHAT names the top-level item ("offer" or
// "pattern"), POSITION its place in its list from 1 (0 at the top of a
// list), LAST whether it ends its list; IN_NON_CONSTRUCTOR inside the
// arguments of a non-constructor call; VARIABLE_BEFORE once a variable or
// an "as" was bound before, in an earlier item or around.
struct CONTEXT {
  const char *what;
  uint32_t position;
  bool last;
  bool in_non_constructor;
  bool variable_before;
};

// "" for the only item of its list, else "2nd " and the like.
std::string item_prefix(uint32_t position, bool last) {
  if (position == 1 && last) return "";
  return ORDINAL_STRING(position) + " ";
}

void clear_pattern_marks(PATTERN p);

void clear_argument_marks(ARGUMENT_LIST l) {
  for (; l->TAG == TAG_CONS; l = l->TAIL) {
    if (l->HEAD.TAG == TAG_A_PATTERN) clear_pattern_marks(l->HEAD.A_PATTERN.PATTERN);
  }
}

void clear_pattern_list_marks(PATTERN_LIST l) {
  for (; l->TAG == TAG_CONS; l = l->TAIL) clear_pattern_marks(l->HEAD);
}

void clear_pattern_marks(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY: case TAG_D_CONSTANT: return;
  case TAG_D_VARIABLE: return SET_VARIABLE_MARK(p->D_VARIABLE.VARIABLE, 0);
  case TAG_D_AS:
    SET_VARIABLE_MARK(p->D_AS.VARIABLE, 0);
    return clear_pattern_marks(p->D_AS.PATTERN);
  case TAG_D_COERCION: return clear_pattern_marks(p->D_COERCION.PATTERN);
  case TAG_D_CONDITION: return clear_pattern_marks(p->D_CONDITION.PATTERN);
  case TAG_D_CALL: return clear_argument_marks(p->D_CALL.ARGUMENTS);
  case TAG_D_LIST: return clear_pattern_list_marks(p->D_LIST.ELEMENTS);
  }
}

// The walk visits statements only: a case is checked before its branches,
// so the messages about an outer case come before those of the cases
// nested in it.
class PATTERN_CHECK {
public:
  explicit PATTERN_CHECK(CASE_STORE &cases) : cases(cases) {}

  bool operator()(INSTRUCTION i) {
    if (i->TAG == TAG_I_CASE && check_case(i->I_CASE.VALUES, i->I_CASE.PATTERNS, i->I_CASE.LOCATION))
      SET_I_CASE_COMPLETE(i);
    return true;
  }

  bool operator()(BEHAVIOUR b) {
    if (b->TAG == TAG_B_CASE && check_case(b->B_CASE.VALUES, b->B_CASE.PATTERNS, b->B_CASE.LOCATION))
      SET_B_CASE_COMPLETE(b);
    if (b->TAG != TAG_B_ACTION) return true;
    clear_argument_marks(b->B_ACTION.OFFERS);
    check_argument_patterns(b->B_ACTION.OFFERS, CONTEXT{"offer", 0, false, false, false});
    return false;
  }

  template <typename T> bool operator()(T &) { return false; }

private:
  CASE_STORE &cases;         // the phase's, lent to each case's analysis
  bool no_duplicate = true; // of the case being checked

  // The patterns of every alternative, then, when no variable pattern
  // repeats a variable, the exhaustiveness of the case.
  bool check_case(VALUE_LIST values, PATTERN_LIST_LIST_LIST branches, SOURCE_LOCATION location) {
    no_duplicate = true;
    for (PATTERN_LIST_LIST branch : branches) {
      for (PATTERN_LIST alternative : branch) {
        clear_pattern_list_marks(alternative);
        check_pattern_list(alternative, CONTEXT{"pattern", 0, false, false, false});
      }
    }
    return no_duplicate && CHECK_CASE_EXHAUSTIVENESS(cases, values, branches, location);
  }

  // The context of the element COUNTER of a list checked in context C,
  // with the list's current VARIABLE_BEFORE; an element at the top of its
  // list takes its own position.
  static CONTEXT element_context(const CONTEXT &c, uint32_t counter, bool last, bool variable_before) {
    if (c.position != 0) return CONTEXT{c.what, c.position, c.last, c.in_non_constructor, variable_before};
    return CONTEXT{c.what, counter, last, c.in_non_constructor, variable_before};
  }

  FACTS check_pattern_list(PATTERN_LIST l, const CONTEXT &c) {
    FACTS facts;
    bool variable_before = c.variable_before;
    uint32_t counter = 1;
    for (; l->TAG == TAG_CONS; l = l->TAIL, ++counter) {
      facts.add(check_pattern(l->HEAD, element_context(c, counter, l->TAIL->TAG != TAG_CONS, variable_before)));
      variable_before = variable_before || facts.variable || facts.as;
    }
    return facts;
  }

  // As a pattern list, with message 183 for an offer at the top that holds
  // nothing; arguments that are no patterns are counted only.
  FACTS check_argument_patterns(ARGUMENT_LIST l, const CONTEXT &c) {
    FACTS facts;
    bool variable_before = c.variable_before;
    uint32_t counter = 1;
    for (; l->TAG == TAG_CONS; l = l->TAIL, ++counter) {
      if (l->HEAD.TAG != TAG_A_PATTERN) continue;
      const PATTERN p = l->HEAD.A_PATTERN.PATTERN;
      const bool last = l->TAIL->TAG != TAG_CONS;
      const FACTS element = check_pattern(p, element_context(c, counter, last, variable_before));
      if (c.position == 0 && element.none())
        REPORT(MSG_USELESS_QUESTION_MARK, GET_PATTERN_LOCATION(p), item_prefix(counter, last).c_str());
      facts.add(element);
      variable_before = variable_before || facts.variable || facts.as;
    }
    return facts;
  }

  FACTS check_pattern(PATTERN p, const CONTEXT &c) {
    FACTS facts;
    switch (p->TAG) {
    case TAG_D_ANY: facts.any = true; return facts;
    case TAG_D_CONSTANT: return facts;
    case TAG_D_VARIABLE:
      if (!mark_variable(p->D_VARIABLE.VARIABLE, p)) no_duplicate = false;
      facts.variable = true;
      return facts;
    case TAG_D_AS:
      mark_variable(p->D_AS.VARIABLE, p);
      facts = check_pattern(p->D_AS.PATTERN, c);
      facts.as = true;
      return facts;
    case TAG_D_COERCION: return check_pattern(p->D_COERCION.PATTERN, c);
    case TAG_D_CONDITION:
      facts = check_pattern(p->D_CONDITION.PATTERN, c);
      if (!c.in_non_constructor && !c.variable_before && !facts.variable && !facts.as)
        REPORT(MSG_UNEXPECTED_WHERE, p->D_CONDITION.LOCATION, item_prefix(c.position, c.last).c_str(), c.what);
      facts.where = true;
      return facts;
    case TAG_D_CALL: return check_call(p, c);
    case TAG_D_LIST: return check_list(p, c);
    }
    return facts;
  }

  FACTS check_call(PATTERN p, const CONTEXT &c) {
    const FUNCTION f = p->D_CALL.FUNCTION;
    const bool constructor = f->BINDING->CONSTRUCTOR;
    CONTEXT inner = c;
    inner.in_non_constructor = c.in_non_constructor || !constructor;
    const FACTS facts = check_argument_patterns(p->D_CALL.ARGUMENTS, inner);
    if (!constructor) check_non_constructor_call(f, facts);
    return facts;
  }

  FACTS check_list(PATTERN p, const CONTEXT &c) {
    const bool non_constructor =
        p->D_LIST.ELEMENTS->TAG == TAG_CONS && !p->D_LIST.CONS->BINDING->CONSTRUCTOR;
    CONTEXT inner = c;
    inner.in_non_constructor = c.in_non_constructor || non_constructor;
    const FACTS facts = check_pattern_list(p->D_LIST.ELEMENTS, inner);
    if (non_constructor && check_non_constructor_call(p->D_LIST.CONS, facts)) EXPLAIN_PATTERN_EXPANSION(p);
    return facts;
  }

  // Message 152 when the arguments of a call of F, not a constructor, hold
  // a variable, "any", "where" or "as" (the first that applies is named).
  static bool check_non_constructor_call(FUNCTION f, const FACTS &arguments) {
    const char *word = arguments.variable ? "variable"
                       : arguments.any    ? "\"any\""
                       : arguments.where  ? "\"where\""
                       : arguments.as     ? "\"as\""
                                          : nullptr;
    if (word == nullptr) return false;
    REPORT(MSG_PATTERN_IN_NON_CONSTRUCTOR, f->NAME.LOCATION, word, SPELLING_TEXT(f->NAME));
    return true;
  }

  // The mark test of X bound at Q: message 153 at its second binding;
  // false then, when Q is a variable pattern.
  static bool mark_variable(VARIABLE x, PATTERN q) {
    switch (GET_VARIABLE_MARK(x)) {
    case 0: SET_VARIABLE_MARK(x, 1); return true;
    case 1:
      REPORT(MSG_REPEATED_PATTERN_VARIABLE, GET_PATTERN_LOCATION(q), SPELLING_TEXT(x->NAME));
      SET_VARIABLE_MARK(x, 2);
      return q->TAG != TAG_D_VARIABLE;
    default: return true;
    }
  }
};

} // namespace

void CHECK_PATTERNS(uint32_t identifier_count) {
  MARK_TABLE_ALLOCATE(identifier_count);
  CASE_STORE cases;
  INSPECT_ROUTINE_BODIES(PATTERN_CHECK(cases));
  MARK_TABLE_FREE();
}
