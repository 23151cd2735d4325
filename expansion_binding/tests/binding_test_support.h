// Shared set-up of the binding tests.
//
// The string tables and the exception runtime are opened once for the whole
// test program (binding_test_support.cpp).  bind_program parses a small
// program in a child process exactly as the driver does, runs the binding
// phases on it as the driver does (stopping after a phase that reported an
// error), and hands back the messages printed and the text that the case's
// SUMMARY made of the bound tree.
#pragma once

#include <string>

#include "front_end/tests/program_harness.h"
#include "tree/tree.h"

namespace keldar_test {

struct BoundProgram {
  int status = -1;     // as for a parse; 1 after a binding error
  std::string output;  // the messages printed
  std::string summary; // SUMMARY's text, after binding
};

BoundProgram bind_program(const SourceFiles &files, std::string (*summary)());

// A predefined library with the channels of "i" and UNEXPECTED and, after
// them, DECLARATIONS.
std::pair<std::string, std::string> predefined_library(const std::string &declarations = "");

// The main module's functions, processes and types by position.
FUNCTION main_function(int position);
PROCESS main_process(int position);
TYPE main_type(int position);

} // namespace keldar_test
