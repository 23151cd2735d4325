// Test support: runs the front half of the compiler and the expansion phase
// on a small program, as the driver does, in a child process, and hands
// back what was printed, the exit status and a description of the result.
//
// The program is the module m (file m.kdr) written into a fresh directory,
// with the predefined and scheme libraries of the source tree under lib/;
// a case may replace or add library files.  After expansion the child
// calls DESCRIBE and hands its text back.
#pragma once

#include <map>
#include <string>

#include "tree/tree.h"

namespace expansion_test {

struct ExpansionRun {
  int status = -1;    // 0 after a clean expansion, else the child's status
  std::string output; // what the run printed
  std::string description;
};

// Library files (name under lib/, text) that replace or add to the source
// tree's.
using Libraries = std::map<std::string, std::string>;

ExpansionRun expand_program(const std::string &module_text, std::string (*describe)(),
                            const Libraries &libraries = {});

// The main module (the last of the program).
MODULE_BINDING main_module();

// The type of the main module named NAME (as written), or null.
TYPE main_type(const char *name);

// Each type of the main module: its constructors and "with" functions, one
// per line, with their profiles, flags and C names (see the .cpp).
std::string describe_types();

} // namespace expansion_test
