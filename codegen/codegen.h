// C code generator: what the driver calls.
//
//   COMPUTE_KINDS               right after type binding (kinds.h)
//   COMPUTE_TYPE_DEPENDENCIES,  right before the constructor checks, with
//   SORT_TYPES_BY_DEPENDENCY    PROGRAM_MODULE_LIST and false (dependencies.h)
//   GENERATE_PRAGMAS, GENERATE_TYPES, GENERATE_FUNCTIONS
//                               in this order, while C_FILE is open
#pragma once

#include "codegen/dependencies.h"
#include "codegen/kinds.h"

void GENERATE_PRAGMAS();
void GENERATE_TYPES();
void GENERATE_FUNCTIONS();
