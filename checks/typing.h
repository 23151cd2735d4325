// Type checking: the operations that the typing files share, and those that
// the later checks use (argument checking matches offers and arguments with
// them).
//
// Typing runs in two directions over every value and pattern.  COMPUTE_...
// goes bottom-up: it stores in the node (TYPES) the set of types that the
// node could have, given the overloads of functions, constructors and
// literals, and reports what cannot be typed.  RESOLVE_... goes top-down:
// once the enclosing construct has chosen one type among the candidates, it
// stores that type and fixes whatever depended on the choice below (the
// overload of each call, brace-list functions, numerals that stand for
// calls, ".in"/".out" in "ensure" clauses, implicit exceptions of field
// accesses).  The set SOME_TYPES of no type (EMPTY_TYPE_SET) marks a node
// whose error was already reported: every check tests for it first and
// stays silent, so that an error is reported once, at the innermost place.
//
// Types are compared by upper-case name inside type sets (so letter case is
// ignored) and by declaration where a predefined type is tested.
//
// Files: typing_definitions.cpp (the phase, type definitions, routines,
// event channels), typing_statements.cpp (behaviours and instructions),
// typing_values.cpp, typing_patterns.cpp, typing_calls.cpp (overload
// resolution, channel profiles), typing_numerals.cpp (literals),
// typing_queries.cpp (coercions, brace lists, arrays, fields).
#pragma once

#include <cstdint>
#include <memory>

#include "checks/remaining_formals.h"
#include "tree/tree.h"

namespace typing {
struct TYPING_CONTEXT;
}

// One run of type checking: while it lives, the context that the typing
// services share (typing_support.h), which it makes and drops.  CHECK_TYPES
// makes one for its walk; outside a run the services compute the same
// results without their caches.
class TYPING_RUN {
public:
  TYPING_RUN();
  ~TYPING_RUN();
  TYPING_RUN(const TYPING_RUN &) = delete;
  TYPING_RUN &operator=(const TYPING_RUN &) = delete;

private:
  std::unique_ptr<typing::TYPING_CONTEXT> context_;
  typing::TYPING_CONTEXT *outer_;
};

// ------------------------------------------------------------- type sets

// SOME_TYPES of no type: the mark of a reported error.
TYPE_SET EMPTY_TYPE_SET();
bool IS_EMPTY_TYPE_SET(TYPE_SET s);
// False for VOID_TYPE, true for ANY_TYPE, membership by name otherwise.
bool TYPE_SET_CONTAINS(TYPE t, TYPE_SET s);
// VOID and VOID: VOID; ANY and B: B; A and ANY: A; two lists: the types of
// the first found in the second, in the first's order; otherwise empty.
TYPE_SET TYPE_SET_INTERSECTION(TYPE_SET a, TYPE_SET b);
// The one type of SOME_TYPES of exactly one type, else null.
TYPE SINGLE_TYPE(TYPE_SET s);

// ---------------------------------------------- definitions and channels

// The phase entry (called by the driver) is CHECK_TYPES, in checks.h.

// Message 133 when E's channel is the exception channel EXIT and should not
// be, or is not and should; true when no message was issued.  DECLARATION
// tells whether E is declared there (exception parameters, handled and
// hidden events) rather than used.
bool CHECK_EVENT_CHANNEL(EVENT e, bool exception_expected, bool declaration);
void CHECK_EVENT_LIST_CHANNELS(EVENT_LIST l, bool exception_expected);
void CHECK_OPTIONAL_EXCEPTION(EVENT_OPTION e);
// The actual events of a call are all exceptions; false at the first that
// is not (after its message), the rest unchecked.
bool ARE_EXCEPTION_JUNCTIONS(JUNCTION_LIST l);

// ------------------------------------------------ values and statements

void COMPUTE_VALUE_TYPES(VALUE v);
// FO: the infix operator of which V is an operand, else ABSENT_FUNCTION.
void RESOLVE_VALUE_TYPE(VALUE v, TYPE t, FUNCTION_OPTION fo);
// Computes V's candidates and resolves V to T when T is among them.  False
// when T is missing from a non-empty set: the caller reports its message.
bool CHECK_VALUE_AGAINST(VALUE v, TYPE t);

// The condition of "assert", "require" or "ensure" (KEYWORD) against BOOL,
// located at L; E is its exception.
void CHECK_CONDITION_TYPE(VALUE v, EVENT_OPTION e, SOURCE_LOCATION l, const char *keyword);
// "X [I] := V" at L, CONTEXT "instruction" or "behaviour".
void CHECK_ARRAY_ASSIGNMENT_TYPES(const char *context, VARIABLE x, VALUE i, VALUE v,
                                  SOURCE_LOCATION l);

// Types every value and pattern of A; true when none got the empty set.
bool COMPUTE_ARGUMENT_TYPES(ARGUMENT_LIST a);
// Resolves each argument with the type of the formal it stands for (named
// or by position) among FORMALS.
void RESOLVE_ARGUMENT_TYPES(ARGUMENT_LIST a, VARIABLE_LIST formals, FUNCTION_OPTION fo);
void RESOLVE_ARGUMENT_TYPE(TYPE t, FUNCTION_OPTION fo, ARGUMENT a);

void CHECK_BEHAVIOUR_TYPES(BEHAVIOUR b);
void CHECK_INSTRUCTION_TYPES(INSTRUCTION i);
// The profiles of a channel that the offers match, the last declared first.
VARIABLE_LIST_LIST MATCHING_CHANNEL_PROFILES(VARIABLE_LIST_LIST profiles, ARGUMENT_LIST offers,
                                             bool ellipsis);

// --------------------------------------------------------------- patterns

void COMPUTE_PATTERN_TYPES(PATTERN p);
void RESOLVE_PATTERN_TYPE(PATTERN p, TYPE t, FUNCTION_OPTION fo);
// The patterns of every branch of a "case" against its values, which were
// typed (and resolved when they had one type) before.
void CHECK_CASE_PATTERN_TYPES(PATTERN_LIST_LIST_LIST patterns, VALUE_LIST values);

// ------------------------------------------------------------------ calls

// A call as typing sees it: a value, pattern, instruction or behaviour
// call, with the word naming where it stands ("value", "pattern",
// "instruction", "behaviour") and the variable receiving its result.
struct CALL_SITE {
  FUNCTION function;
  JUNCTION_LIST junctions;
  ARGUMENT_LIST arguments;
  bool infix, parenthesised, junction_ellipsis, argument_ellipsis;
  const char *context;
  VARIABLE_OPTION result;
};
CALL_SITE CALL_OF_VALUE(VALUE v);
CALL_SITE CALL_OF_PATTERN(PATTERN p);

// Types the actual parameters, then the result types of every overload of
// the called name that they fit and whose result EXPECTED admits; message
// 137 (or 122 inside the functions of a type) when none fits.
TYPE_SET COMPUTE_CALL_TYPES(const CALL_SITE &call, TYPE_SET expected);
// A call's events, typed: noted in the run's survey (TYPING_SURVEY, which
// CHECK_TYPES returns).
void NOTE_CALL_JUNCTIONS(JUNCTION_LIST junctions, bool ellipsis);
// Binds the call to the one overload that fits EXPECTED (message 86 when
// there are none or several) and resolves its actual parameters.
// ENCLOSING: the infix call of which this call is an operand.
void RESOLVE_CALL(const CALL_SITE &call, FUNCTION_OPTION enclosing, TYPE_SET expected);

// The declarations of CANDIDATES that the events and arguments fit and
// whose result EXPECTED admits, the last candidate first; TYPES receives
// their result types (VOID_TYPE for procedures, EMPTY_TYPE_SET when none).
FUNCTION_LIST SELECT_FUNCTIONS_BY_PROFILE(FUNCTION_LIST candidates, JUNCTION_LIST j,
                                          ARGUMENT_LIST a, bool junction_ellipsis,
                                          bool argument_ellipsis, TYPE_SET &types,
                                          TYPE_SET expected, bool non_predefined_only);
bool MATCH_JUNCTIONS(JUNCTION_LIST j, bool ellipsis, EVENT_LIST formals);
bool MATCH_ARGUMENTS(ARGUMENT_LIST a, bool ellipsis, VARIABLE_LIST formals);
// MATCH_ARGUMENTS against D's parameters, those that an array's constructor
// will have matched without being made (tree/array_constructor.h).
bool MATCH_PROFILE(FUNCTION_BINDING d, ARGUMENT_LIST a, bool ellipsis);
// The formal that A stands for, taken out of FORMALS; null when there is
// none or its mode does not admit A.
VARIABLE MATCH_ARGUMENT_FORMAL(REMAINING_VARIABLES &formals, const ARGUMENT &a);
bool IS_MODE_COMPATIBLE(MODE m, ARGUMENT a);
// L when a type of T's name is in it, else T in front of L.
TYPE_LIST INSERT_TYPE_BY_SPELLING(TYPE t, TYPE_LIST l);
// The offers fit PROFILE (by name or position, each type among the offer's
// candidates); with ELLIPSIS, parameters may be left over.
bool MATCHES_CHANNEL_PROFILE(VARIABLE_LIST profile, ARGUMENT_LIST offers, bool ellipsis);

// --------------------------------------------------------------- literals

TYPE_SET COMPUTE_CONSTANT_TYPES(CONSTANT k);
// Rewrites the numeral V (or P), resolved to T, into the call of the
// constant or sign function that it stands for, unless T is one of its own
// predefined types.
void RESOLVE_CONSTANT_VALUE(VALUE v, TYPE t);
void RESOLVE_CONSTANT_PATTERN(PATTERN p, TYPE t);

// ---------------------------------------------------------------- queries

// "V of T": a typed coercion of V, or a call of the conversion functions of
// range and predicate types leading from one of V's types to T; TYPES gets
// EMPTY_TYPE_SET (and RESULT V) when there is none.
void COERCE_VALUE(VALUE v, TYPE t, SOURCE_LOCATION location, TYPE_SET &types, VALUE &result);
void COERCE_PATTERN(PATTERN p, TYPE t, SOURCE_LOCATION location, TYPE_SET &types, PATTERN &result);
FUNCTION_OPTION FIND_CONVERSION_FUNCTION(TYPE t);
// The types that a brace list of elements of ELEMENT_TYPES can have, built
// with the functions of identifier number NAME (INSERT or CONS) from a NIL;
// NIL_FOUND tells whether some constant NIL exists.
TYPE_SET COMPUTE_BRACE_LIST_TYPES(TYPE_SET element_types, bool empty, uint64_t name,
                                  bool &nil_found);
// The array types of TYPES whose element type is in ELEMENT_TYPES, with
// those element types in ELEMENTS.
TYPE_LIST SELECT_ARRAY_TYPES(TYPE_LIST types, TYPE_SET element_types, TYPE_LIST &elements);
// The types of TYPES that have a field X of a type in FIELD_TYPES, with the
// field's types in FIELDS.
TYPE_LIST SELECT_TYPES_WITH_FIELD(TYPE_LIST types, VARIABLE x, TYPE_SET field_types,
                                  TYPE_LIST &fields);
// The first constructor with a field X decides: its type in FIELD_TYPE, and
// whether that type is in FIELD_TYPES.
bool FIND_FIELD_TYPE(FUNCTION_LIST constructors, VARIABLE x, TYPE_SET field_types,
                     TYPE_OPTION &field_type);
TYPE_LIST SELECT_UPDATABLE_TYPES(TYPE_LIST types, ARGUMENT_LIST arguments);
bool HAS_MATCHING_CONSTRUCTOR(FUNCTION_LIST constructors, ARGUMENT_LIST arguments);
bool ALL_CONSTRUCTORS_HAVE_FIELDS(FUNCTION_LIST constructors, VARIABLE_LIST fields);
VARIABLE_LIST FIELDS_MISSING_IN_SOME_CONSTRUCTOR(VARIABLE_LIST fields, FUNCTION_LIST constructors);
// The formals named by the arguments, up to the first positional one.
VARIABLE_LIST LEADING_NAMED_FORMALS(ARGUMENT_LIST arguments);
// The functions of L with no function of the same profile in M, in the
// reverse of L's order.
FUNCTION_LIST FUNCTIONS_WITHOUT_PROFILE_IN(FUNCTION_LIST l, FUNCTION_LIST m);
bool HAS_SAME_PROFILE_FUNCTION(FUNCTION_LIST m, FUNCTION g);
void RESOLVE_VALUE_LIST_TYPES(VALUE_LIST values, TYPE t);
void RESOLVE_PATTERN_LIST_TYPES(PATTERN_LIST patterns, TYPE t);
TYPE_LIST INTERSECT_TYPE_LISTS(TYPE_LIST l1, TYPE_LIST l2);
