// Queries over the tree: sets of declarations kept as lists, and accessors
// that read across the constructors of a variant.  None changes a list or
// a node it is given.  Included by tree/tree.h.
//
// An impossible input (an untyped value where a type is asked for, an empty
// sequence or list where an element is needed, a comparison mode that is
// neither of the two) raises the compiler's UNEXPECTED event.
#pragma once

#include <cstdint>

// ------------------------------------------------ declarations as sets
// Two occurrences are the same under COMPARISON_SPELLING when their
// NAME.UPPER are equal (letter case ignored), under COMPARISON_BINDING when
// their BINDING addresses are equal (two unbound occurrences are the same).

bool SAME_CHANNEL(CHANNEL x1, CHANNEL x2, COMPARISON c);
bool SAME_EVENT(EVENT x1, EVENT x2, COMPARISON c);
bool SAME_FUNCTION(FUNCTION x1, FUNCTION x2, COMPARISON c);
bool SAME_LOOP(LOOP x1, LOOP x2, COMPARISON c);
bool SAME_PROCESS(PROCESS x1, PROCESS x2, COMPARISON c);
bool SAME_TYPE(TYPE x1, TYPE x2, COMPARISON c);
bool SAME_VARIABLE(VARIABLE x1, VARIABLE x2, COMPARISON c);

// Some element of L is the same as X.
bool EVENT_LIST_MEMBER(EVENT x, EVENT_LIST l, COMPARISON c);
bool FUNCTION_LIST_MEMBER(FUNCTION x, FUNCTION_LIST l, COMPARISON c);
bool TYPE_LIST_MEMBER(TYPE x, TYPE_LIST l, COMPARISON c);
bool VARIABLE_LIST_MEMBER(VARIABLE x, VARIABLE_LIST l, COMPARISON c);

// Every element of L1 is a member of L2.
bool VARIABLE_LIST_INCLUDED(VARIABLE_LIST l1, VARIABLE_LIST l2, COMPARISON c);

// Some function of L has as NAME.UPPER the NAME_TABLE index of TEXT, which
// is entered there when missing; TEXT is given in upper case.
bool FUNCTION_LIST_HAS_NAME(const char *text, FUNCTION_LIST l);

// L itself when X is a member, else a new cell of X in front of L.
EVENT_LIST EVENT_LIST_INSERT(EVENT x, EVENT_LIST l, COMPARISON c);
FUNCTION_LIST FUNCTION_LIST_INSERT(FUNCTION x, FUNCTION_LIST l, COMPARISON c);
TYPE_LIST TYPE_LIST_INSERT(TYPE x, TYPE_LIST l, COMPARISON c);
VARIABLE_LIST VARIABLE_LIST_INSERT(VARIABLE x, VARIABLE_LIST l, COMPARISON c);

// L2 (shared) preceded by the elements of L1 that are new, each inserted in
// L1's order, so that they come out in reverse: ((a b a c), (c d)) gives
// (b a c d).
EVENT_LIST EVENT_LIST_UNION(EVENT_LIST l1, EVENT_LIST l2, COMPARISON c);
FUNCTION_LIST FUNCTION_LIST_UNION(FUNCTION_LIST l1, FUNCTION_LIST l2, COMPARISON c);
TYPE_LIST TYPE_LIST_UNION(TYPE_LIST l1, TYPE_LIST l2, COMPARISON c);
VARIABLE_LIST VARIABLE_LIST_UNION(VARIABLE_LIST l1, VARIABLE_LIST l2, COMPARISON c);

// New lists of the elements of L1 (L) that are members of L2 / are not / are
// not the same as X, in the reverse of their order, repetitions kept.
VARIABLE_LIST VARIABLE_LIST_INTERSECTION(VARIABLE_LIST l1, VARIABLE_LIST l2, COMPARISON c);
VARIABLE_LIST VARIABLE_LIST_DIFFERENCE(VARIABLE_LIST l1, VARIABLE_LIST l2, COMPARISON c);
VARIABLE_LIST VARIABLE_LIST_REMOVE(VARIABLE x, VARIABLE_LIST l, COMPARISON c);

// L without its first element that is the same as X, the others in order
// (new cells up to it, shared after it; a new copy when none matches).
FUNCTION_LIST FUNCTION_LIST_REMOVE(FUNCTION x, FUNCTION_LIST l, COMPARISON c);

// L is not empty and its first element has a FORMAL (named association).
bool IS_NAMED_ARGUMENT_LIST(ARGUMENT_LIST l);
bool IS_NAMED_JUNCTION_LIST(JUNCTION_LIST l);
// GET_ARGUMENT_FORMAL (A), the FORMAL that every argument has, is the
// generated selector.

// ------------------------------------------------------------ accessors

TYPE_SET TYPES_OF_VALUE(VALUE v);
TYPE_SET TYPES_OF_PATTERN(PATTERN p);
// A_RESULT and A_VALUE_RESULT: SOME_TYPES of their variable's type.
TYPE_SET TYPES_OF_ARGUMENT(ARGUMENT a);
// The first type of a non-empty SOME_TYPES.
TYPE TYPE_OF_VALUE(VALUE v);
TYPE TYPE_OF_PATTERN(PATTERN p);

// The node's location; a sequence gives that of its first element.
SOURCE_LOCATION LOCATION_OF_VALUE(VALUE v);
SOURCE_LOCATION LOCATION_OF_PATTERN(PATTERN p);
SOURCE_LOCATION LOCATION_OF_BEHAVIOUR(BEHAVIOUR b);
SOURCE_LOCATION LOCATION_OF_INSTRUCTION(INSTRUCTION i);
// The location of the first element (down to the first pattern).
SOURCE_LOCATION LOCATION_OF_BEHAVIOUR_LIST(BEHAVIOUR_LIST l);
SOURCE_LOCATION LOCATION_OF_INSTRUCTION_LIST(INSTRUCTION_LIST l);
SOURCE_LOCATION LOCATION_OF_PATTERN_LIST(PATTERN_LIST l);
SOURCE_LOCATION LOCATION_OF_PATTERN_LIST_LIST(PATTERN_LIST_LIST l);
SOURCE_LOCATION LOCATION_OF_PATTERN_LIST_LIST_LIST(PATTERN_LIST_LIST_LIST l);
SOURCE_LOCATION LOCATION_OF_GUARANTEE_LIST(GUARANTEE_LIST l);

// An "if" has an "else" when it has one branch more than conditions (and
// an "only if" always); equal lengths: no else; other lengths: UNEXPECTED.
bool HAS_ELSE_BEHAVIOUR(bool only, VALUE_LIST conditions, BEHAVIOUR_LIST branches);
bool HAS_ELSE_INSTRUCTION(VALUE_LIST conditions, INSTRUCTION_LIST branches);

// Literal shapes of the IDENTIFIER_TABLE text of S: a natural ("42",
// "1_000", "0x1F", "0B101") and a real written as digits, "E" or "e" and
// digits ("1E5", "1e").
bool IS_DIGIT_IN_BASE(unsigned char c, uint32_t base);
bool IS_NATURAL_LITERAL(uint64_t s);
bool IS_REAL_LITERAL(uint64_t s);

// Values of literal constants.  A natural or integer literal too large for
// NAT or INT is message 18, which ends the run.  INTEGER_CONSTANT_VALUE
// converts the digits alone and negates them (-2147483648 is too large);
// SIGNED_CONSTANT_VALUE converts the sign and the digits together, so that
// every INT is a literal, -2147483648 included.  REAL_CONSTANT_VALUE is
// message 18 for a real literal that overflows or is rounded to zero.
uint32_t NATURAL_CONSTANT_VALUE(CONSTANT k);
int32_t INTEGER_CONSTANT_VALUE(CONSTANT k);
int32_t SIGNED_CONSTANT_VALUE(CONSTANT k);
double REAL_CONSTANT_VALUE(CONSTANT k);
unsigned char CHARACTER_CONSTANT_VALUE(CONSTANT k);

bool IS_ANY_CHANNEL(CHANNEL c);
bool IS_EXCEPTION_CHANNEL(CHANNEL c);
bool IS_CONS_FUNCTION(FUNCTION f);
bool IS_TRUE_VALUE(VALUE e);
bool IS_IN_MODE(MODE m);
bool IS_OUT_MODE(MODE m);
bool VARIABLES_HAVE_SAME_MODE(VARIABLE_LIST l);
bool VARIABLES_HAVE_SAME_TYPE(VARIABLE_LIST l);
bool IS_ENUMERATED_TYPE(TYPE t);
bool IS_RANGE_TYPE(TYPE t);
bool IS_NULL_INSTRUCTION(INSTRUCTION i);

// X (compared by binding) occurs with qualifier Q in E, in some element of
// L (the conditions of guarantees; the values of A_VALUE arguments).
bool OCCURS_QUALIFIED_IN_VALUE(VARIABLE x, QUALIFIER q, VALUE e);
bool OCCURS_QUALIFIED_IN_VALUE_LIST(VARIABLE x, QUALIFIER q, VALUE_LIST l);
bool OCCURS_QUALIFIED_IN_ARGUMENT_LIST(VARIABLE x, QUALIFIER q, ARGUMENT_LIST l);
bool OCCURS_QUALIFIED_IN_GUARANTEE_LIST(VARIABLE x, QUALIFIER q, GUARANTEE_LIST l);

// Numbers of "!implementedby" pragmas with a "LOTOS:" name.
uint32_t COUNT_LOTOS_IMPLEMENTEDBY(PRAGMA_LIST l);
uint32_t COUNT_LOTOS_IMPLEMENTEDBY_LISTS(PRAGMA_LIST_LIST l);
uint32_t COUNT_LOTOS_IMPLEMENTEDBY_FUNCTIONS(FUNCTION_LIST l);
uint32_t COUNT_LOTOS_IMPLEMENTEDBY_PROCESSES(PROCESS_LIST l);
uint32_t COUNT_LOTOS_IMPLEMENTEDBY_TYPES(TYPE_LIST l);
uint32_t COUNT_LOTOS_IMPLEMENTEDBY_MODULES(MODULE_LIST l);
