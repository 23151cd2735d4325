// Flow analysis.  Not built yet: the entry is empty.
#include "flow/flow.h"

void CHECK_FLOW(uint32_t) {}
