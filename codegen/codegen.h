// C code generator: what the driver calls.
//
//   GENERATOR g (file, flow)    the state of the run (generator.h), on the
//                               C file's stream, open for writing, and the
//                               memo that flow checking returned
//   GENERATE_PRAGMAS (g), GENERATE_TYPES (g), GENERATE_FUNCTIONS (g)
//                               in this order
//
// The type kinds and the dependency sort that the generator reads are
// computed in types/ (kinds.h, dependencies.h), which binding and the
// constructor checks call.
#pragma once

#include "codegen/generator.h"

void GENERATE_PRAGMAS(GENERATOR &g);
void GENERATE_TYPES(GENERATOR &g);
void GENERATE_FUNCTIONS(GENERATOR &g);
