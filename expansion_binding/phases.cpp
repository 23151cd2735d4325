// Expansion and binding phases.  Not built yet: each entry is empty, so a
// program passes these phases unchanged.
#include "expansion_binding/expansion_binding.h"

void CHECK_CONTEXT() {}
void EXPAND_MODULES() {}
void CHECK_UPDATE() {}
void BIND_TYPES() {}
void BIND_CHANNELS() {}
void BIND_VARIABLES() {}
void BIND_EVENTS() {}
void BIND_LOOPS() {}
void BIND_PROCESSES() {}
void BIND_FUNCTIONS() {}
