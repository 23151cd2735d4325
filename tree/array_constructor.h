// The constructor of an array type, whose parameters are made when asked.
//
// "array [K1 .. K2] of E" has one constructor named like the type,
// T (X_K1 : E, ..., X_K2 : E) : T, with a parameter per element: up to
// 2^32 of them, which a type declared and never used would cost in time
// and memory if they were made with it.  So expansion makes the
// constructor without them (its PARAMETERS is the empty list, which an
// array's constructor never has once made, and its result type is bound to
// the array type at once), and they are made the first time a phase asks
// for them through PARAMETERS_OF.  Only the phases that need the
// parameters themselves ask: the typing of a call or pattern of the
// constructor that may take them, the argument lists expanded against it,
// and the messages that show its profile.  The analyses that look at every
// constructor (type kinds, dependencies, productivity, profiles compared
// when functions are declared) and the overload filter and field lookups
// of typing read PENDING_PARAMETERS instead: that many parameters of mode
// "in", of type E, named X_K for each index K.
#pragma once

#include <cstdint>

#include "tree/tree.h"

// The array type whose constructor B is while B's parameters are not made,
// else null.  Asked for every call typed and every constructor looked at,
// so in line; what only such a constructor needs is out of line.
inline TYPE_BINDING PENDING_ARRAY_OF(FUNCTION_BINDING b) {
  if (!b->CONSTRUCTOR || b->PARAMETERS->TAG == TAG_CONS || b->RESULT_TYPE.TAG != TAG_PRESENT) return nullptr;
  const TYPE_BINDING t = b->RESULT_TYPE.TYPE->BINDING;
  return t != nullptr && t->SCHEME.TAG == TAG_SCHEME_ARRAY ? t : nullptr;
}

namespace array_constructor {
uint64_t pending_parameters(TYPE_BINDING array, TYPE &element);
VARIABLE_LIST made_parameters(FUNCTION_BINDING b, TYPE_BINDING array);
} // namespace array_constructor

// The number of parameters that B will have when B is an array's
// constructor whose parameters are not made, with ELEMENT the record of
// their type (the one written after "of"); 0, ELEMENT untouched, otherwise.
inline uint64_t PENDING_PARAMETERS(FUNCTION_BINDING b, TYPE &element) {
  const TYPE_BINDING array = PENDING_ARRAY_OF(b);
  return array != nullptr ? array_constructor::pending_parameters(array, element) : 0;
}

// Whether NAME (an upper-case name) is that of a parameter that B, an
// array's constructor whose parameters are not made, will have (X_K for an
// index K in decimal, without leading zeros, as they are named), with
// POSITION its place among them, from 0.
bool PENDING_PARAMETER_NAMED(FUNCTION_BINDING b, uint64_t name, uint64_t &position);

// B's parameters, which are made first when B is an array's constructor
// whose parameters are not made: one per index, in increasing order, at the
// array type's location, of mode "in" and of a type named like the element
// type there, bound to it as type binding binds it.
inline VARIABLE_LIST PARAMETERS_OF(FUNCTION_BINDING b) {
  const TYPE_BINDING array = PENDING_ARRAY_OF(b);
  return array != nullptr ? array_constructor::made_parameters(b, array) : b->PARAMETERS;
}
