// Type kinds: the C representation chosen for every type.
//
//   KIND_ORDINARY     a tagged struct (the general case)
//   KIND_SINGLETON    one value: an unsigned char that is always 0
//   KIND_ENUMERATION  constructors without information: a small number
//   KIND_CASCADE      constructors over enumerations: a mixed-radix number
//                     (unless it has more values than an unsigned int holds)
//   KIND_NUMERAL      a zero and a successor: an integer
//   KIND_TUPLE        one constructor with several fields: a plain struct
//   KIND_ISOMORPHIC   one field that carries information: that field's type
//
// Type binding (BIND_TYPES) calls COMPUTE_KINDS at its end, so kinds exist
// also under "-analysis"; the generator's type section may later turn a
// one-constructor ordinary type into an isomorphic one, and nothing else
// changes a kind.
#pragma once

#include "tree/tree.h"

// The phase: the dependency lists of all types, the module type lists
// sorted, then every type's kind in module and list order, with message 115
// for each representation pragma that the kind forbids.
void COMPUTE_KINDS();

// The kind of T; ALONE tells that no other type (of T's module, nor of any
// other) shares its dependency component.  Parameter types count with the
// kind they hold now.
KIND COMPUTE_TYPE_KIND(TYPE t, bool alone);

// The codes of a cascade: a constructor whose parameters are of singleton
// and enumeration types has as many values as the product of its
// parameters' counts (1 for a singleton type, the number of constructors of
// an enumeration type), a type as many as its constructors together.  A
// cascade's codes are unsigned ints, so a type with more than CASCADE_CODES
// values takes the general representation instead; counts beyond it come
// out as CASCADE_CODES + 1.
inline constexpr uint64_t CASCADE_CODES = uint64_t{1} << 32;
uint64_t COUNT_CONSTRUCTOR_VALUES(FUNCTION k);
uint64_t COUNT_CASCADE_VALUES(TYPE t);

// Message 115 for every pragma of T that its kind forbids.
void CHECK_KIND_PRAGMAS(TYPE t);

// The type of the first parameter of T's only constructor whose type is not
// a singleton type; T without exactly one constructor, or without such a
// parameter, is impossible.
TYPE GET_ISOMORPHIC_BASE_TYPE(TYPE t);
