// Test support of the generator: the bound programs of types/tests'
// program builder (PROGRAM, type_names, pragmas), and the C text that a
// writer writes.
#pragma once

#include <functional>
#include <string>

#include "types/tests/program_builder.h"

namespace codegen_test {

using namespace types_test;

// What WRITE runs writes on C_FILE.
std::string c_text(const std::function<void()> &write);

} // namespace codegen_test
