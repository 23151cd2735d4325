// C code generator: the entries that the driver calls.
#include "codegen/codegen.h"

void GENERATE_PRAGMAS() {}
void GENERATE_TYPES() {}
void GENERATE_FUNCTIONS() {}
