// Expansion phase.  Not built yet: its entry is empty, so a program passes
// it unchanged.
#include "expansion_binding/expansion_binding.h"

void EXPAND_MODULES() {}
