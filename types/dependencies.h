// Type dependencies and their order.
//
// A type depends on the types of its constructors' parameters.  The types of
// the program are grouped into strongly connected components (types that
// use one another), the components are numbered so that a type's
// dependencies have smaller numbers, and each module's type list is
// re-sorted on these numbers.  Three phases run the sort: the type kinds
// (at the end of type binding), the constructor checks (with the predefined
// types' dependencies left out) and the generator's pointer representation
// (on the reverse relation, users before the types they use).
//
// The marks of a search (INDEX, LOWLINK, COMPONENT, ON_STACK) live in the
// TYPE_BINDING records and are reset by every sort, so that a sort depends
// only on the current DEPENDENCIES lists and module type orders.
#pragma once

#include "tree/tree.h"

// Sets the DEPENDENCIES of every type of every module of MODULES: the types
// of the parameters of its constructors, constructors and parameters in
// declaration order, one entry per parameter (duplicates and the type itself
// kept), but one for all the parameters not made yet of an array's
// constructor (tree/array_constructor.h), which are of one type: the
// searches below give the same results with a type listed once or more.
// With ALL_TYPES false the predefined types get an empty list.
void COMPUTE_TYPE_DEPENDENCIES(MODULE_LIST modules, bool all_types);

// Computes INDEX, LOWLINK, COMPONENT and ON_STACK of every type of MODULES
// (Tarjan's algorithm in module and list order, then the components
// numbered from 1, each after the components its types depend on), and
// replaces each module's TYPES by a new list sorted on COMPONENT.
void SORT_TYPES_BY_DEPENDENCY(MODULE_LIST modules);

// Sorts TYPES in place, ascending on COMPONENT, by exchanging the elements
// of its cells: for each cell C, every later cell D whose COMPONENT is
// smaller than C's exchanges its type with C's.  Equal numbers never
// exchange directly, so the order within a component is that of this
// exchange sort (A (2), B (2), C (1) becomes C, B, A).
void SORT_TYPES_BY_COMPONENT(TYPE_LIST types);

// Replaces the DEPENDENCIES of every type of MODULES by its users: the
// types of PROGRAM_MODULE_LIST that have a constructor parameter of the
// type, each once, in the reverse of the order in which they are met; a
// predefined type gets none.
void COMPUTE_REVERSE_DEPENDENCIES(MODULE_LIST modules);

// Some constructor of CONSTRUCTORS (some parameter of PARAMETERS) has type T
// (the same TYPE_BINDING).
bool HAS_CONSTRUCTOR_PARAMETER_OF_TYPE(FUNCTION_LIST constructors, TYPE t);
bool HAS_PARAMETER_OF_TYPE(VARIABLE_LIST parameters, TYPE t);
