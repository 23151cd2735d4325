// Test support of the generator: the bound programs of types/tests'
// program builder (PROGRAM, type_names, pragmas), and the C text that a
// writer writes.
#pragma once

#include <functional>
#include <string>

#include "codegen/generator.h"
#include "types/tests/program_builder.h"

namespace codegen_test {

using namespace types_test;

// What WRITE writes through a generator of its own.
std::string c_text(const std::function<void(GENERATOR &)> &write);

} // namespace codegen_test
