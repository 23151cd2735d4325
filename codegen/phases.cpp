// C code generator: the entries that the driver calls and that are not yet
// written (GENERATE_PRAGMAS is in writers.cpp).
#include "codegen/codegen.h"

void GENERATE_TYPES() {}
void GENERATE_FUNCTIONS() {}
