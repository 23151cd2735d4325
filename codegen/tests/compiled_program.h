// Test support: a KELDAR module compiled by the built molven (every phase,
// as a user runs it), and the C file it wrote, built and run.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace codegen_test {

struct COMPILATION {
  int status = -1;    // molven's exit status
  std::string output; // what molven printed
  std::string c_text; // the C file it wrote ("" when none)
  std::string directory;
};

using FILES = std::vector<std::pair<std::string, std::string>>; // name, text

// MODULE_TEXT, the module NAME, compiled by molven -silent -noindent in a
// scratch directory holding the libraries of the source tree and FILES.
COMPILATION compile_module(const std::string &name, const std::string &module_text, const FILES &files = {});

struct PROGRAM_RUN {
  int status = -1;         // the exit status, 128 + the signal when one ended it
  std::string output;      // standard output and error, or the C compiler's complaint
  std::string diagnostics; // what the C compiler said of a build that succeeded
};

// The C file of a successful compilation built by COMPILER (a command with
// its flags) against the runtime of the source tree, and run, its standard
// output and error to a file; LIMITS, shell commands run before it in its
// subshell (ulimit).
PROGRAM_RUN build_and_run(const COMPILATION &compiled, const std::string &limits = "",
                          const std::string &compiler = "cc -Wall -Wextra");

} // namespace codegen_test
