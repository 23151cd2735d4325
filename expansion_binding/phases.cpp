// Expansion phases.  Not built yet: each entry is empty, so a
// program passes these phases unchanged.
#include "expansion_binding/expansion_binding.h"

void CHECK_CONTEXT() {}
void EXPAND_MODULES() {}
void CHECK_UPDATE() {}
