// Static checks: entry points called by the driver, in this order.
#pragma once
#include <cstdint>

void CHECK_CASES();
void CHECK_VARIABLES(uint32_t identifier_count);
void CHECK_CONSTRUCTORS();
void CHECK_FUNCTIONS();
void CHECK_CHANNELS();
// What type checking hands to the checks after it: whether every call of a
// function or process that it typed passes its events by position, without
// "...", so that junction checking has nothing to report (typing matched
// each call's events with its callee's one for one).
struct TYPING_SURVEY {
  bool JUNCTIONS_ALL_POSITIONAL = false;
};
TYPING_SURVEY CHECK_TYPES();
void CHECK_EXPRESSIONS();
void CHECK_JUNCTIONS();
void CHECK_ARGUMENTS(uint32_t identifier_count);
// CHECK_JUNCTIONS, then CHECK_ARGUMENTS, with the same messages in the same
// order, in one walk of the program when TYPING, the survey of the run's
// type checking, shows that junction checking has nothing to report.
void CHECK_JUNCTIONS_AND_ARGUMENTS(uint32_t identifier_count, TYPING_SURVEY typing);
void CHECK_PATTERNS(uint32_t identifier_count);
