// Pointer representation: which types are held through a pointer.
//
// A C struct cannot embed itself, nor a struct that embeds it, so every
// cycle of types that use each other through constructor parameters needs
// a boxed type (a pointer to a heap struct).  A type is boxed by its
// pragma (!pointer, !bits, !card), because it uses itself, or to cut a
// cycle (the type of the cycle with the most users); !nopointer forbids
// it (messages 185 and 184).  Cycles are cut module by module, then those
// that run through several modules (a type may use a type of a module that
// imports it).  At the end every module's type list holds each type after
// the types of that module that it embeds.
#pragma once

#include "tree/tree.h"

// Runs once, at the start of the type section.
void COMPUTE_BOXED_TYPES();

// T is boxed; its users no longer need its struct first.
void BOX_TYPE(TYPE t);

// The type of TYPES in component COMPONENT with the most users (more than
// FEWEST), the first of equals; only a type without !nopointer, not
// isomorphic and not boxed yet is chosen (CHOOSE_ANY_TYPE_TO_BOX admits the
// isomorphic ones too).
TYPE_OPTION CHOOSE_TYPE_TO_BOX(TYPE_LIST types, uint32_t component, uint32_t fewest);
TYPE_OPTION CHOOSE_ANY_TYPE_TO_BOX(TYPE_LIST types, uint32_t component, uint32_t fewest);
