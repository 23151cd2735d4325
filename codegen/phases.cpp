// C code generator.  Not built yet: each entry is empty.
#include "codegen/codegen.h"

void COMPUTE_KINDS() {}
void GENERATE_PRAGMAS() {}
void GENERATE_TYPES() {}
void GENERATE_FUNCTIONS() {}
