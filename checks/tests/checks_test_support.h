// Hand-built typed trees for the unit tests of the static checks: types
// with constructors, typed values and patterns, and the text of the
// sub-domains a case leaves unmatched.  Locations are lines of m.kdr.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tree/tests/tree_test_support.h"

namespace checks_test {

inline SOURCE_LOCATION line(uint32_t n) { return MAKE_LOCATION(3, n); }

inline TYPE_SET one_type(TYPE t) { return SOME_TYPES(xTYPE_LIST_CONS(t, xTYPE_LIST_NIL())); }

inline FUNCTION_BINDING function_binding(VARIABLE_LIST parameters, TYPE_OPTION result, bool constructor) {
  return xFUNCTION_BINDING(parameters, result, xEVENT_LIST_NIL(), xGUARANTEE_LIST_NIL(), xGUARANTEE_LIST_NIL(),
                           xI_NULL(0), constructor, ORIGIN_USER_DEFINED, xPRAGMA_LIST_NIL(), false, "", 0, 0,
                           nullptr);
}

// A constructor NAME of OWNER with these fields, added after the others.
inline void add_constructor(TYPE owner, const char *name, const std::vector<std::pair<const char *, TYPE>> &fields) {
  std::vector<VARIABLE> parameters;
  for (const auto &[field, type] : fields)
    parameters.push_back(xVARIABLE(NAMED(field, line(1)), xVARIABLE_BINDING(MODE_IN, type, false, 0)));
  // The result type is the owner itself, which ties the constructor to the type it builds.
  const FUNCTION c = xFUNCTION(NAMED(name, line(1)), function_binding(variables(parameters), PRESENT_TYPE(owner), true));
  // LAST points at the link to be filled, not at a node, so an owner without constructors needs no
  // case of its own. Constructors thus stand in the order they were added.
  FUNCTION_LIST *last = &owner->BINDING->CONSTRUCTORS;
  while ((*last)->TAG == TAG_CONS) last = &(*last)->TAIL;
  *last = xFUNCTION_LIST_CONS(c, xFUNCTION_LIST_NIL());
}

// A user type defined by constructors, first the constant ones named.
inline TYPE type(const char *name, const std::vector<const char *> &constants) {
  // The constructor list starts empty and is filled once the type exists. A recursive type needs
  // this order: make the type with its constant NIL, then call add_constructor for CONS with a
  // field of that same type.
  const TYPE_BINDING b = xTYPE_BINDING(SCHEME_GENERAL(), xFUNCTION_LIST_NIL(), xFUNCTION_LIST_NIL(),
                                       xFUNCTION_LIST_NIL(), xPRAGMA_LIST_LIST_NIL(), false, false,
                                       ORIGIN_USER_DEFINED, xPRAGMA_LIST_NIL(), false, "", "", "", "", "", false,
                                       REPRESENTATION_DEFAULT(), xTYPE_LIST_NIL(), 0, 0, 0, false, false, false,
                                       false, KIND_ORDINARY);
  const TYPE t = xTYPE(NAMED(name, line(1)), b);
  for (const char *c : constants) add_constructor(t, c, {});
  return t;
}

// Compares upper-case numbers, so letter case is ignored. ADD_FAILURE records the failure without
// ending the test, hence the null result; the pattern builders below read the BINDING of the
// result at once, so they must be given the name of an existing constructor.
inline FUNCTION constructor_of(TYPE owner, const char *name) {
  const uint64_t upper = NAMED(name).UPPER;
  for (FUNCTION_LIST c = owner->BINDING->CONSTRUCTORS; c->TAG == TAG_CONS; c = c->TAIL) {
    if (c->HEAD->NAME.UPPER == upper) return c->HEAD;
  }
  ADD_FAILURE() << "no constructor " << name;
  return nullptr;
}

// A use of the constructor NAME of OWNER, applied to ARGUMENTS.
inline PATTERN constructor_pattern(TYPE owner, const char *name, const std::vector<PATTERN> &arguments,
                                   uint32_t at = 1) {
  // The use is a new FUNCTION with its own location that shares the BINDING of the declared
  // constructor. Code that compares uses with declarations must therefore go by the binding or the
  // name, not by the FUNCTION node.
  const FUNCTION use = xFUNCTION(NAMED(name, line(at)), constructor_of(owner, name)->BINDING);
  ARGUMENT_LIST l = xARGUMENT_LIST_NIL();
  // The absent formal makes each argument positional, so ARGUMENTS must follow the order of the
  // constructor's fields.
  for (auto a = arguments.rbegin(); a != arguments.rend(); ++a) l = xARGUMENT_LIST_CONS(A_PATTERN(ABSENT_VARIABLE(), *a), l);
  return xD_CALL(use, l, false, false, false, false, one_type(owner), line(at));
}

// LIST must have constructors named CONS and NIL. The elements stay in one flat D_LIST node beside
// uses of both constructors: {a, b} is a single node with two elements, not CONS (a, CONS (b,
// NIL)), and no elements give a node with an empty list.
inline PATTERN list_pattern(TYPE list, const std::vector<PATTERN> &elements, uint32_t at = 1) {
  PATTERN_LIST l = xPATTERN_LIST_NIL();
  for (auto e = elements.rbegin(); e != elements.rend(); ++e) l = xPATTERN_LIST_CONS(*e, l);
  const FUNCTION cons = xFUNCTION(NAMED("CONS", line(at)), constructor_of(list, "CONS")->BINDING);
  const FUNCTION nil = xFUNCTION(NAMED("NIL", line(at)), constructor_of(list, "NIL")->BINDING);
  return xD_LIST(l, cons, nil, one_type(list), line(at));
}

inline PATTERN any_pattern(uint32_t at = 1) { return xD_ANY(ABSENT_TYPE(), ANY_TYPE(), line(at)); }

// The variable has a name and a location but a null binding, so it suits code that does not look
// into the binding.
inline PATTERN variable_pattern(const char *name, uint32_t at = 1) {
  return xD_VARIABLE(xVARIABLE(NAMED(name, line(at)), nullptr), ANY_TYPE(), line(at));
}

// DIGITS is kept as a name, not turned into a number. In the strict pass such a pattern matches
// nothing, in the other one it may match.
inline PATTERN constant_pattern(const char *digits, uint32_t at = 1) {
  return xD_CONSTANT(K_NATURAL(NAMED(digits, line(at))), ANY_TYPE(), line(at));
}

// A function F of no parameter and result type RESULT, called in a pattern.
inline PATTERN non_constructor_call(const char *name, TYPE result, uint32_t at = 1) {
  // The false flag is what makes this a non-constructor pattern, although it is a D_CALL node just
  // as constructor_pattern builds.
  const FUNCTION f = xFUNCTION(NAMED(name, line(at)), function_binding(xVARIABLE_LIST_NIL(), PRESENT_TYPE(result), false));
  return xD_CALL(f, xARGUMENT_LIST_NIL(), false, false, false, false, one_type(result), line(at));
}

// P where TRUE, or P where C (a variable).
inline PATTERN condition_pattern(PATTERN p, bool true_condition, uint32_t at = 1) {
  // Both conditions lack a binding, so TRUE can be known here by its name and by being a call,
  // while C is a plain variable whose value stays open.
  const VALUE condition =
      true_condition ? xV_CALL(xFUNCTION(NAMED("TRUE", line(at)), nullptr), xJUNCTION_LIST_NIL(),
                               xARGUMENT_LIST_NIL(), false, false, false, false, true, ANY_TYPE(), line(at))
                     : xV_VARIABLE(xVARIABLE(NAMED("C", line(at)), nullptr), QUALIFIER_NONE, ANY_TYPE(), line(at));
  return xD_CONDITION(p, condition, ANY_TYPE(), line(at));
}

inline VALUE typed_value(TYPE t) {
  return xV_VARIABLE(xVARIABLE(NAMED("V", line(1)), nullptr), QUALIFIER_NONE, one_type(t), line(1));
}

inline VALUE_LIST value_list(const std::vector<VALUE> &values) {
  VALUE_LIST l = xVALUE_LIST_NIL();
  for (auto v = values.rbegin(); v != values.rend(); ++v) l = xVALUE_LIST_CONS(*v, l);
  return l;
}

// Branches of alternatives of patterns, in order.
inline PATTERN_LIST_LIST_LIST branches(const std::vector<std::vector<std::vector<PATTERN>>> &b) {
  // The nesting runs branch, alternative, then one pattern per value. {{{a}, {b}}, {{c}}} is a
  // first branch "a | b" and a second branch "c", for a case on one value. Each level is built
  // back to front to keep its order.
  PATTERN_LIST_LIST_LIST result = xPATTERN_LIST_LIST_LIST_NIL();
  for (auto branch = b.rbegin(); branch != b.rend(); ++branch) {
    PATTERN_LIST_LIST alternatives = xPATTERN_LIST_LIST_NIL();
    for (auto a = branch->rbegin(); a != branch->rend(); ++a) {
      PATTERN_LIST l = xPATTERN_LIST_NIL();
      for (auto p = a->rbegin(); p != a->rend(); ++p) l = xPATTERN_LIST_CONS(*p, l);
      alternatives = xPATTERN_LIST_LIST_CONS(l, alternatives);
    }
    result = xPATTERN_LIST_LIST_LIST_CONS(alternatives, result);
  }
  return result;
}

// "(B, any) (A, CONS (any, NIL))": the sub-domains separated by blanks, a
// tuple between parentheses, a constructor with its arguments.
inline std::string sub_domain_text(SUB_DOMAIN d);

// SEPARATOR holds for this level alone; nested lists are joined with ", ". An empty list gives
// empty text, which is how a case with nothing left unmatched shows.
inline std::string sub_domains_text(SUB_DOMAIN_LIST l, const char *separator = " ") {
  std::string text;
  for (; l->TAG == TAG_CONS; l = l->TAIL) text += (text.empty() ? "" : separator) + sub_domain_text(l->HEAD);
  return text;
}

inline std::string sub_domain_text(SUB_DOMAIN d) {
  switch (d.TAG) {
  case TAG_SUB_DOMAIN_ANY: return "any";
  case TAG_SUB_DOMAIN_F: {
    const std::string name = IDENTIFIER_TABLE.entries[d.SUB_DOMAIN_F.CONSTRUCTOR->NAME.TEXT].text;
    // A constructor without arguments prints as its bare name, without "()".
    if (d.SUB_DOMAIN_F.SUB_DOMAINS->TAG != TAG_CONS) return name;
    return name + " (" + sub_domains_text(d.SUB_DOMAIN_F.SUB_DOMAINS, ", ") + ")";
  }
  case TAG_SUB_DOMAIN_ANONYMOUS: return "(" + sub_domains_text(d.SUB_DOMAIN_ANONYMOUS.SUB_DOMAINS, ", ") + ")";
  }
  return "?";
}

} // namespace checks_test
