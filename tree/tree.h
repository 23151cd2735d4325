// The abstract syntax tree.
//
// Every tree type is declared once in tree/tree.def, from which treegen
// writes tree_types.h (included below): plain structs, tag enumerations
// TAG_<CONSTRUCTOR>, and the operations of each shape:
//   x<CTOR>(fields...)            new heap node (record or variant)
//   x<LIST>_NIL(), x<LIST>_CONS(head, tail)
//   <CTOR>(fields...)             value variant or option (no allocation);
//                                 a value record is built by its C++
//                                 constructor, SPELLING(text, upper, location)
//   GET_<TYPE>_<FIELD>(x, event)  checked selector: raises EVENT on a null
//                                 node or list, an empty list, an absent
//                                 option or a constructor without the field;
//                                 list heads and tails, and fields of every
//                                 constructor, also have a form without
//                                 event that raises UNEXPECTED
//   SET_<RECORD>_<FIELD>(v, r)    copy of value record R with FIELD := V
//   <T>_EQ(a, b), <T>_NE(a, b)   comparisons, and list operations
//   <LIST>_LENGTH, _HEAD, _HEAD_RAISING, _PREPEND, _REVERSE, for the types
//                                 that tree.def's "operations" lines name
//   for (VALUE v : list)          iteration over any list
//   VISIT_CHILDREN(x, f)          F on each child of X (below: INSPECT)
//   TWIN_OF, TWIN_FIELDS, TWINS   one walk for both statement families
// Fields are also read and written directly: node->V_CALL.FUNCTION,
// binding->KIND, list->HEAD.  Heap nodes and cells come from an arena and
// are never freed, and are held by 32-bit references that read like
// pointers (tree/tree_ref.h); a node of a variant has room for its largest
// constructor, so that the updates below can rewrite it in place.
//
// Nodes are plain values in an arena that is never freed: nothing here has
// a destructor.  A failed selection ends the run where it is raised
// (base/outermost_trap.h), so a walk may hold standard containers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <new>

#include "base/location.h"
#include "base/outermost_trap.h"
#include "base/string_tables.h"

#include "tree/tree_types.h"

// ---------------------------------------------------------------- walking
// Range-for over lists, VISIT_CHILDREN and the twins are generated with the
// types (tree_types.h); see tree/README.md, "Walking the tree".

// VISITOR {lambdas...}: one callable made of several lambdas, each taking
// the node type it handles; a catch-all "[](auto &) { return true; }"
// takes the rest.
template <typename... F> struct VISITOR : F... {
  using F::operator()...;
};
template <typename... F> VISITOR(F...) -> VISITOR<F...>;

// Calls VISIT (X); when it returns true, INSPECTs each child of X in field
// order (VISIT_CHILDREN), so depth first.  VISIT must take every type it
// may meet: X's own, and all types of the nodes and values below it.
template <typename T, typename V> void INSPECT(T &&x, V &&visit) {
  if (visit(x)) VISIT_CHILDREN(x, [&visit](auto &child) { INSPECT(child, visit); });
}

// Raises EVENT for a failed selection, with no data, at FILE:LINE.
[[noreturn]] void TREE_SELECTION_FAILED(MOLVEN_LIB_EVENT event, const char *file, int line);

// ------------------------------------------------------------------ texts

// A copy of the LENGTH bytes of TEXT, ended by a NUL, that lives as long as
// the tree: the texts that nodes hold (pragma operands, C names) are taken
// from the tree's arena with the nodes, never from the heap.
const char *TREE_TEXT(const char *text, size_t length);

// ------------------------------------------------------------- spellings

// NAME_TABLE index of TEXT in upper case (letters a-z only).
uint64_t SAVE_UPPER_CASE_NAME(const char *text);

// TEXT interned as written and in upper case, at LOCATION.
SPELLING MAKE_SPELLING(const char *text, SOURCE_LOCATION location);

// The text of S as written.
inline const char *SPELLING_TEXT(SPELLING s) { return IDENTIFIER_TEXT(s.TEXT); }

// ------------------------------------------------------ name constants
// Each returns the index of its text in its table, entered on the first
// request and served from a cache afterwards.  SYMBOL_ constants compare
// with SPELLING.TEXT (as written), NAME_ constants with SPELLING.UPPER.

#define TREE_NAME_CONSTANTS(X)                         \
  X(SYMBOL_AND, "and", IDENTIFIER)                     \
  X(SYMBOL_AND_THEN, "and then", IDENTIFIER)           \
  X(SYMBOL_ZERO, "0", IDENTIFIER)                      \
  X(SYMBOL_LESS_GREATER, "<>", IDENTIFIER)             \
  X(SYMBOL_DIV, "div", IDENTIFIER)                     \
  X(SYMBOL_MOD, "mod", IDENTIFIER)                     \
  X(SYMBOL_OR, "or", IDENTIFIER)                       \
  X(SYMBOL_OR_ELSE, "or else", IDENTIFIER)             \
  X(SYMBOL_REM, "rem", IDENTIFIER)                     \
  X(SYMBOL_XOR, "xor", IDENTIFIER)                     \
  X(SYMBOL_SLASH, "/", IDENTIFIER)                     \
  X(SYMBOL_EQUAL_EQUAL, "==", IDENTIFIER)              \
  X(SYMBOL_LESS_EQUAL_GREATER, "<=>", IDENTIFIER)      \
  X(SYMBOL_GREATER_EQUAL, ">=", IDENTIFIER)            \
  X(SYMBOL_GREATER, ">", IDENTIFIER)                   \
  X(SYMBOL_EQUAL, "=", IDENTIFIER)                     \
  X(SYMBOL_EQUAL_GREATER, "=>", IDENTIFIER)            \
  X(SYMBOL_LESS_EQUAL, "<=", IDENTIFIER)               \
  X(SYMBOL_LESS, "<", IDENTIFIER)                      \
  X(SYMBOL_MINUS, "-", IDENTIFIER)                     \
  X(SYMBOL_STAR, "*", IDENTIFIER)                      \
  X(SYMBOL_BANG_EQUAL, "!=", IDENTIFIER)               \
  X(SYMBOL_PLUS, "+", IDENTIFIER)                      \
  X(SYMBOL_STAR_STAR, "**", IDENTIFIER)                \
  X(NAME_KDR_AND_THEN, "KDR_AND_THEN", NAME)           \
  X(NAME_KDR_OR_ELSE, "KDR_OR_ELSE", NAME)             \
  X(NAME_AND, "AND", NAME)                             \
  X(NAME_DIV, "DIV", NAME)                             \
  X(NAME_ANY, "ANY", NAME)                             \
  X(NAME_CONS, "CONS", NAME)                           \
  X(NAME_EXIT, "EXIT", NAME)                           \
  X(NAME_FALSE, "FALSE", NAME)                         \
  X(NAME_FIRST, "FIRST", NAME)                         \
  X(NAME_GET, "GET", NAME)                             \
  X(NAME_HASH, "HASH", NAME)                           \
  X(NAME_HEAD, "HEAD", NAME)                           \
  X(NAME_INSERT, "INSERT", NAME)                       \
  X(NAME_LAST, "LAST", NAME)                           \
  X(NAME_KDR_REVAPPEND, "KDR_REVAPPEND", NAME)         \
  X(NAME_MOD, "MOD", NAME)                             \
  X(NAME_NIL, "NIL", NAME)                             \
  X(NAME_OR, "OR", NAME)                               \
  X(NAME_ORD, "ORD", NAME)                             \
  X(NAME_PRED, "PRED", NAME)                           \
  X(NAME_REM, "REM", NAME)                             \
  X(NAME_SET, "SET", NAME)                             \
  X(NAME_STRING, "STRING", NAME)                       \
  X(NAME_SUCC, "SUCC", NAME)                           \
  X(NAME_TAIL, "TAIL", NAME)                           \
  X(NAME_TRUE, "TRUE", NAME)                           \
  X(NAME_XOR, "XOR", NAME)

#define TREE_DECLARE_NAME_CONSTANT(name, text, table) uint64_t name();
TREE_NAME_CONSTANTS(TREE_DECLARE_NAME_CONSTANT)
#undef TREE_DECLARE_NAME_CONSTANT
// The name constants are interned again at their next use: for a process
// that opens its string tables anew (a test harness's parse).
void FORGET_NAME_CONSTANTS();

// ---------------------------------------------------- in-place updates
// The node keeps its address, so every holder sees the change.

// A new FUNCTION with F's name and F's binding record (shared).
FUNCTION COPY_FUNCTION(FUNCTION f);

// The unbound name record X, to which nothing else refers, made in place a
// record of another kind (VARIABLE_NODE, EVENT_NODE, ...) with the same
// spelling and no binding: the front end reads a word as a FUNCTION before it
// knows what the word names, and so needs no second record.  Every kind of
// name record has the same layout: a spelling and a binding.
template <typename TO_NODE, typename FROM_NODE> TREE_REF<TO_NODE> RENAME_AS(TREE_REF<FROM_NODE> x) {
  static_assert(sizeof(TO_NODE) == sizeof(FROM_NODE) && alignof(TO_NODE) == alignof(FROM_NODE));
  const SPELLING name = x->NAME;
  return TREE_REF<TO_NODE>::TO(new (static_cast<void *>(x)) TO_NODE{name, nullptr});
}

// A new LOOP with L's name; bound to a fresh LOOP_BINDING (0, null, null)
// when L is bound, unbound otherwise.
LOOP COPY_LOOP(LOOP l);

// P becomes D_CALL of a new unbound FUNCTION named S, without arguments,
// FROM_IDENTIFIER set, ANY_TYPE, at L; V likewise becomes such a V_CALL.
void SET_D_CONSTANT_CALL(PATTERN p, SOURCE_LOCATION l, SPELLING s);
void SET_V_CONSTANT_CALL(VALUE v, SOURCE_LOCATION l, SPELLING s);

// The node becomes a call of F with these arguments, types and location,
// no junctions and every flag false.
void SET_D_CALL(PATTERN p, FUNCTION f, ARGUMENT_LIST a, TYPE_SET t, SOURCE_LOCATION l);
void SET_V_CALL(VALUE v, FUNCTION f, ARGUMENT_LIST a, TYPE_SET t, SOURCE_LOCATION l);

// B becomes B_PROCESS of a new unbound PROCESS named S.
void SET_B_PROCESS(BEHAVIOUR b, JUNCTION_LIST j, ARGUMENT_LIST a, bool junction_ellipsis,
                   bool argument_ellipsis, SOURCE_LOCATION l, SPELLING s);

// Replaces the element of the first cell of the non-empty list L.
void SET_ARGUMENT_LIST_HEAD(ARGUMENT_LIST l, ARGUMENT a);

// Store the candidate types of any value or pattern.
void SET_PATTERN_TYPES(PATTERN p, TYPE_SET t);
void SET_VALUE_TYPES(VALUE v, TYPE_SET t);

// The qualifier of a V_VARIABLE; other values are left alone.
void SET_V_VARIABLE_QUALIFIER(VALUE v, QUALIFIER q);

// Marks an I_CASE (B_CASE) exhaustive; other nodes are left alone.
void SET_I_CASE_COMPLETE(INSTRUCTION i);
void SET_B_CASE_COMPLETE(BEHAVIOUR b);

// Marks a D_CALL (V_CALL) parenthesised; returns the node in every case.
PATTERN SET_D_CALL_PARENTHESISED(PATTERN p);
VALUE SET_V_CALL_PARENTHESISED(VALUE v);

// Folds the sign written before a literal into its constant: K_NATURAL (D)
// becomes K_INTEGER (SIGN, D), K_REAL (absent, D) K_REAL (present SIGN, D);
// any other constant is message 39.  Returns the node.
PATTERN SET_D_CONSTANT_SIGN(PATTERN p, SPELLING sign);
VALUE SET_V_CONSTANT_SIGN(VALUE v, SPELLING sign);

// ---------------------------------------------- queries and accessors
#include "tree/query_tree.h"
