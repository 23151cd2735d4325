// Static checks: entry points called by the driver, in this order.
#pragma once
#include <cstdint>

void CHECK_CASES();
void CHECK_VARIABLES(uint32_t identifier_count);
void CHECK_CONSTRUCTORS();
void CHECK_FUNCTIONS();
void CHECK_CHANNELS();
void CHECK_TYPES();
void CHECK_EXPRESSIONS();
void CHECK_JUNCTIONS();
void CHECK_ARGUMENTS(uint32_t identifier_count);
// CHECK_JUNCTIONS, then CHECK_ARGUMENTS, with the same messages in the same
// order, in one walk of the program when type checking has shown that
// junction checking has nothing to report.
void CHECK_JUNCTIONS_AND_ARGUMENTS(uint32_t identifier_count);
void CHECK_PATTERNS(uint32_t identifier_count);
