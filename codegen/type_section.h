// The type section of the C file: four passes over every type, and the
// emitters that the writers of the seven kinds share.
//
//   PHASE_T0  the C name of every type: the whole C type of the scalar
//             kinds, the representation macros and struct typedef of the
//             ordinary and tuple kinds
//   (the external-types block: the user's file of external types)
//   PHASE_T1  struct bodies of the ordinary and tuple kinds
//   PHASE_T2  macros and forward declarations of every operation
//   PHASE_T3  the operations that are C functions
//
// Modules come in the order of PROGRAM_MODULE_LIST, types in the order of
// each module's type list (after the boxing of boxing.h, every type comes
// after the types it embeds), but for a type that embeds one of a later
// module.  Predefined, generated and external types get
// no text.  The function section (issue of functions) calls the kinds'
// function writers below for the bodiless "with" functions of each type.
//
// The kind writers, one file each: ordinary.cpp (with
// ordinary_operations.cpp), singleton.cpp, enumeration.cpp, cascade.cpp,
// numeral.cpp, tuple.cpp, isomorphic.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "codegen/generator.h"
#include "tree/tree.h"

enum PHASE_TYPE { PHASE_T0, PHASE_T1, PHASE_T2, PHASE_T3 };
enum PHASE_FUNCTION { PHASE_F0, PHASE_F1 };

// The whole type section: the boxing of types, then the passes, each over
// the modules' type lists one after the other, except that a type whose C
// needs another type's first (a struct embedding an unboxed struct, an
// isomorphic type naming its base) follows it even when that type belongs
// to a later module.
void GENERATE_TYPES(GENERATOR &g);
// Message 76 for an array, range or predicate type; nothing for a
// predefined, generated or external type; the promotion of an unboxed
// one-constructor ordinary type to isomorphic (in PHASE_T0); the kind's
// writer.
void GENERATE_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass);

// ------------------------------------------------------------ kind writers

void GENERATE_ORDINARY_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass);
void GENERATE_SINGLETON_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass);
void GENERATE_ENUMERATION_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass);
void GENERATE_CASCADE_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass);
void GENERATE_NUMERAL_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass);
void GENERATE_TUPLE_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass);
void GENERATE_ISOMORPHIC_TYPE(GENERATOR &g, TYPE t, TYPE base, PHASE_TYPE pass);

// The C text of a bodiless, non-external "with" function F of type T, in
// the function section's passes (forward declarations and macros, then
// definitions).
void GENERATE_ORDINARY_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass);
void GENERATE_SINGLETON_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass);
void GENERATE_ENUMERATION_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass);
void GENERATE_CASCADE_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass);
void GENERATE_NUMERAL_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass);
void GENERATE_TUPLE_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass);
void GENERATE_ISOMORPHIC_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass);

// K is the recursive constructor of a numeral type, the only constructor
// whose C may raise: UNEXPECTED, where the value would pass ADT_INT_MAX.
bool IS_NUMERAL_RECURSIVE_CONSTRUCTOR(FUNCTION k);

// The writer of PASS among a kind's four, with T; a null writer writes
// nothing in its pass.
void WRITE_PASS(GENERATOR &g, PHASE_TYPE pass, TYPE t, void (*t0)(GENERATOR &, TYPE), void (*t1)(GENERATOR &, TYPE),
                void (*t2)(GENERATOR &, TYPE), void (*t3)(GENERATOR &, TYPE));

// ------------------------------------------------------------ counts

// "unsigned char" up to 256 values, "unsigned short" up to 65536, else
// "unsigned int".
void WRITE_UNSIGNED_TYPE_FOR_COUNT(GENERATOR &g, uint64_t n);
uint32_t MAX_CONSTRUCTOR_ARITY(FUNCTION_LIST constructors);
// Parameters from the first on whose type is of KIND_SINGLETON.
uint32_t COUNT_LEADING_SINGLETON_PARAMETERS(VARIABLE_LIST parameters);
bool HAS_CONSTRUCTOR_WITH_PARAMETERS(TYPE t);
bool IS_SINGLETON_TYPED(VARIABLE x);
// !bits or !card.
bool IS_HASHED_TYPE(TYPE t);
// The number of buckets of a hashed type: 2 to the power n for "!bits n",
// n for "!card n", kept between 1 and HASH_TABLE_SIZE_MAX so that the
// table's size is never 0 (a division by zero in the generated program) nor
// beyond what a bucket index (an int) reaches.
constexpr uint32_t HASH_TABLE_SIZE_MAX = 1u << 30;
uint32_t HASH_TABLE_SIZE(TYPE t);

// ------------------------------------------------------------ prototypes

// "R NAME (parameters, events)" with "void" for no parameter at all, then
// ";\n", or "\n" when DEFINITION; "static " first for a static routine
// (IS_STATIC_ROUTINE).
void WRITE_FUNCTION_PROTOTYPE(GENERATOR &g, FUNCTION f, bool definition);
void WRITE_FUNCTION_FORWARD_DECLARATION(GENERATOR &g, FUNCTION f); // "\n/* forward */ " and the prototype
// The forward declaration of T's function named NAME, if T has one.
void WRITE_TYPE_FUNCTION_FORWARD(GENERATOR &g, TYPE t, const char *name);
// Forward declarations in PHASE_T2, definition heads in PHASE_T3, nothing
// in the other passes.
void WRITE_SELECTOR_PROTOTYPE(GENERATOR &g, TYPE t, VARIABLE field, PHASE_TYPE pass);
void WRITE_UPDATER_PROTOTYPE(GENERATOR &g, TYPE t, VARIABLE field, PHASE_TYPE pass);
// "\n" and the forward declaration of the set function of every field name.
void WRITE_SET_FORWARDS(GENERATOR &g, TYPE t);
void WRITE_PRINT_PROTOTYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass);
void WRITE_STRING_PROTOTYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass);

// A separator, the forward declarations of the printing and to-string
// functions, a separator.
void WRITE_OUTPUT_FORWARDS(GENERATOR &g, TYPE t);
// The iterators of a type whose values are the numbers 0 to LARGEST, unless
// the user gave them.
void WRITE_COUNTING_ITERATORS(GENERATOR &g, TYPE t, uint32_t largest);

// ------------------------------------------------------------ comparisons

// "\n#define OP_NAME(MOLVEN_1,MOLVEN_2) ((MOLVEN_1) op (MOLVEN_2))\n", with
// "==" for "=" and "!=" for "<>".
void WRITE_COMPARISON_MACRO(GENERATOR &g, TYPE t, const char *op);
void WRITE_COMPARISON_FORWARD(GENERATOR &g, TYPE t, const char *op);
// T has a C function or macro for the comparison operator OP: T is
// predefined, or has a function of that name (its own or a "with" one).
bool HAS_COMPARISON_OPERATOR(TYPE t, const char *op);
// The test "A op B" on values of T: its operator's C name applied to A and
// B; an equality or a difference that T does not define is written with
// T's comparison function (which every type has).
void WRITE_VALUE_COMPARISON(GENERATOR &g, TYPE t, const char *op, const std::function<void(GENERATOR &)> &a,
                            const std::function<void(GENERATOR &)> &b);

// The bodiless "with" functions of the kinds whose values are numbers
// (enumeration, cascade, numeral): the comparison operators as C
// comparisons, HASH and ORD the value itself, PRED and SUCC stopping at the
// first and the last value (MOLVEN_MAX_C, or ADT_INT_MAX for a numeral),
// FIRST and LAST.  Nothing for any other function.
void GENERATE_NUMBER_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, bool numeral);

// ------------------------------------------------------------ C text pieces

// The raise of the event variable named EVENT (a C expression).
void WRITE_EVENT_RAISE(GENERATOR &g, const char *event);
// The raise that ends a function of a scalar result, then a return that
// is never reached, for the compilers that do not know that a raise does
// not return.
void WRITE_FINAL_RAISE(GENERATOR &g, const char *event);
// Default iterator macros of a type without iteration: reaching one stops
// the program; the first one is an expression of the type.
void WRITE_ITERATOR_STUBS(GENERATOR &g, TYPE t);
// The tests of T's constructors that have a field named like FIELD, each
// applied to ARGUMENT, joined by " || ".
void WRITE_FIELD_MATCH_DISJUNCTION(GENERATOR &g, const char *argument, TYPE t, VARIABLE field);
// The one value of a singleton type T.
void WRITE_SINGLETON_CONSTRUCTOR_CALL(GENERATOR &g, TYPE t);
// PHASE_T0 of the ordinary and tuple kinds: MOLVEN_POINTER_ or MOLVEN_HASH_,
// MOLVEN_STAR_, MOLVEN_SCALAR_ and the typedef of the struct.
void WRITE_POINTER_MACROS(GENERATOR &g, TYPE t);
// PHASE_T0 of those kinds: a separator and the macros.
void WRITE_STRUCT_TYPEDEF(GENERATOR &g, TYPE t);
// PHASE_T1 of those kinds: "typedef struct MOLVEN_STRUCT_C {" and, for a
// type held by value, MOLVEN_WHOLE_REGISTERS (keldar_predefined.h), which
// makes the size of a body that C functions return a multiple of 8 bytes
// under tcc.
void WRITE_STRUCT_OPENING(GENERATOR &g, TYPE t);
// The members of K's record: one per field (WRITE_STRUCT_FIELD), a bit
// field of unsigned int when the field's type defines a bit width
// (MOLVEN_BITS_).
void WRITE_STRUCT_FIELDS(GENERATOR &g, FUNCTION k);
void WRITE_STRUCT_FIELD(GENERATOR &g, VARIABLE x);
void WRITE_NUMBERED_PARAMETERS(GENERATOR &g, FUNCTION k); // MOLVEN_0, MOLVEN_1, ...
// "molven_use (MOLVEN_i), " for each parameter i of K but KEPT (none by
// default): in a constructor's macro, the arguments that carry nothing are
// evaluated all the same, so that a call passed there runs (it may raise an
// event) and a variable passed only there counts as used.
void WRITE_UNUSED_NUMBERED_ARGUMENTS(GENERATOR &g, FUNCTION k, uint32_t kept = UINT32_MAX);
// The declarations of a function's parameters, or "void" for none.
void WRITE_PARAMETER_DECLARATIONS_OR_VOID(GENERATOR &g, VARIABLE_LIST parameters);

// ------------------------------------------------------------ to-string
// Every generated to-string function returns a new string, which its
// caller owns: the strings of fields are freed once copied, except those
// of types whose to-string function is the user's (a type's own STRING
// function, an external type's), which may return a string the caller does
// not own.

void WRITE_TMP_DECLARATIONS(GENERATOR &g, uint32_t n, const char *c_type);
// The opening of T's to-string function: a separator, its head, "{", the
// result MOLVEN_RESULT and N string temporaries MOLVEN_TMP_i.
void WRITE_STRING_FUNCTION_OPENING(GENERATOR &g, TYPE t, uint32_t n);
// MOLVEN_TMP_i = <string of parameter i's singleton value>, i from 1.
void WRITE_TMP_SINGLETON_STRINGS(GENERATOR &g, FUNCTION k);
// MOLVEN_TMP_i = <string of parameter i>, i from FIRST: the singleton value
// or K's selector applied to MOLVEN_0.
void WRITE_TMP_FIELD_STRINGS(GENERATOR &g, FUNCTION k, uint32_t first);
void WRITE_TMP_STRLEN_SUM(GENERATOR &g, uint32_t n);
void WRITE_PERCENT_S_LIST(GENERATOR &g, uint32_t n);
void WRITE_TMP_LIST(GENERATOR &g, uint32_t n);
// free (MOLVEN_TMP_i) for each owned string of K's fields, numbered in
// order, the field SKIPPED (none by default) having no temporary.
void WRITE_TMP_FREES(GENERATOR &g, FUNCTION k, VARIABLE skipped = nullptr);
// The string function of T returns a string its caller owns.
bool STRING_IS_OWNED(TYPE t);
// T has no STRING function of its own: the type's writer defines one.
bool STRING_IS_GENERATED(TYPE t);
// MOLVEN_RESULT := K's upper-case name, then, with N temporaries, " (" and
// the temporaries separated by ", " and ")": a block of exactly the right
// size, and the text written with a constant format.
void WRITE_CONSTRUCTOR_STRING(GENERATOR &g, TYPE t, FUNCTION k, uint32_t n);

// ------------------------------------------------------------ printing

// The print functions of the parameters of K, each of its type's singleton
// value, separated by ", ".
void WRITE_SINGLETON_FIELD_PRINTS(GENERATOR &g, VARIABLE_LIST parameters);

// ------------------------------------------------------------ hash-consing

// A hashed type's bucket of a value: the static function
// MOLVEN_HASHVAL_<C> (value), which hashes the value's tag and fields so
// that equal values (by the field types' comparison functions) hash alike:
// a scalar field by its bytes, a string by its characters, a field of a
// hashed type by its address (one value, one address), any other field
// not at all.
void WRITE_HASH_FUNCTION_FORWARD(GENERATOR &g, TYPE t);
// A NAT for the value MOLVEN_0 of TYPE that equal values share: the value
// itself for a number, a character, a boolean or the code of a scalar kind;
// the hash of keldar_hash.h for a real, a string or a value of a hashed
// type; 0 for any other value.  HASH and ORD of an isomorphic type whose
// base type has no such function.
void WRITE_VALUE_CODE(GENERATOR &g, TYPE type);
void WRITE_HASH_FUNCTION(GENERATOR &g, TYPE t);
// TARGET := a new body of T, built by constructor K, which assigns its tag
// and every field (MOLVEN_ALLOC_BODY: not zero-filled).
void WRITE_BODY_ALLOCATION(GENERATOR &g, TYPE t, FUNCTION k, const char *target);
// The table of a hashed type allocated at the first construction; a
// failure ends the program ("... of ordinary type", of KIND_WORD type).
void WRITE_HASH_TABLE_ALLOCATION(GENERATOR &g, TYPE t, const char *kind_word);
