// C code generator: the function section, not yet written (GENERATE_PRAGMAS
// is in writers.cpp, GENERATE_TYPES in type_section.cpp).
#include "codegen/codegen.h"

void GENERATE_FUNCTIONS() {}
