// Test support: a KELDAR module checked in a child process as the driver
// checks it (binding, type checking, then the static checks up to a given
// one), after which a summary of the tree is taken there and handed back.
#pragma once

#include <string>

#include "front_end/tests/program_harness.h"

namespace checks_test {

// The checks after type checking, in the driver's order.
enum class LAST_CHECK { TYPES, ARGUMENTS, PATTERNS };

// MODULE (named M) with the predefined library of the source tree, checked
// up to LAST; SUMMARY runs after a run without errors.
keldar_test::ProgramRun check_program(const std::string &module, LAST_CHECK last, std::string (*summary)());

} // namespace checks_test
