// C code generator: what the driver calls.
//
//   GENERATE_PRAGMAS, GENERATE_TYPES, GENERATE_FUNCTIONS
//                               in this order, while C_FILE is open
//
// The type kinds and the dependency sort that the generator reads are
// computed in types/ (kinds.h, dependencies.h), which binding and the
// constructor checks call.
#pragma once

void GENERATE_PRAGMAS();
void GENERATE_TYPES();
void GENERATE_FUNCTIONS();
