// Static checks.  Not built yet: each entry is empty.
#include "checks/checks.h"

void CHECK_CASES() {}
void CHECK_VARIABLES(uint32_t) {}
void CHECK_CONSTRUCTORS() {}
void CHECK_FUNCTIONS() {}
void CHECK_CHANNELS() {}
void CHECK_EXPRESSIONS() {}
void CHECK_JUNCTIONS() {}
void CHECK_ARGUMENTS(uint32_t) {}
void CHECK_PATTERNS(uint32_t) {}
