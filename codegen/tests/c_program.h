// Test support: the C text that the generator writes for the program of
// PROGRAM_MODULE_LIST, compiled with a C compiler and run.
#pragma once

#include <string>
#include <vector>

namespace codegen_test {

// The header, the type section, and the forward declarations and
// definitions of the types' bodiless "with" functions (the part of the
// function section that the type kinds write), as the generator writes
// them with MODULE_NAME "m" in DIRECTORY.  Messages go to standard output.
std::string generated_types(const std::string &directory);

struct C_RUN {
  int status = -1;     // the program's exit status, -1 when it did not build
  std::string output;  // what it printed, or the compiler's diagnostics
};

// C_TEXT compiled in DIRECTORY by COMPILER with FLAGS against the runtime
// headers and the exception runtime, then run with standard output
// captured (leak detection on under the sanitizers).
C_RUN compile_and_run(const std::string &directory, const std::string &c_text, const std::string &compiler,
                      const std::string &flags);

// The C compilers found at configuration: gcc, clang, tcc (those present).
std::vector<std::string> c_compilers();

// The text of a file, "" when it cannot be read.
std::string read_file(const std::string &path);

// A new empty directory under the system's temporary directory.
std::string scratch_directory();

} // namespace codegen_test
