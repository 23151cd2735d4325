// KELDAR modules compiled by molven, and their programs run (see
// compiled_program.h).
#include "codegen/tests/compiled_program.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "codegen/tests/c_program.h"

namespace codegen_test {

namespace {

namespace fs = std::filesystem;

// The status of a command that std::system ran.
int status_of(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

} // namespace

// NAME and the names in FILES go into the command and paths as they are, NAME unquoted, so it must
// be a plain shell word.
COMPILATION compile_module(const std::string &name, const std::string &module_text, const FILES &files) {
  COMPILATION c;
  c.directory = scratch_directory();
  const fs::path dir = c.directory;
  fs::create_directory_symlink(MOLVEN_SOURCE_DIR "/lib", dir / "lib");
  // The temporary stream closes at the end of the statement, so the text is on disk before molven
  // starts.
  std::ofstream(dir / (name + ".kdr")) << module_text;
  for (const auto &[file, text] : files) std::ofstream(dir / file) << text;
  // The three variables are unset so that the caller's environment cannot change the result.
  const std::string command = "cd '" + c.directory + "' && env -u KDRDIR -u VESK -u KDR_UPDATE '" MOLVEN_BINARY
                              "' -silent -noindent " + name + ".kdr > molven.txt 2>&1";
  c.status = status_of(std::system(command.c_str()));
  c.output = read_file(dir / "molven.txt");
  if (fs::exists(dir / (name + ".c"))) c.c_text = read_file(dir / (name + ".c"));
  // From here on this is no directory but the C file's path without ".c"; build_and_run splits
  // "<scratch>/traps" into "<scratch>" and "traps".
  c.directory = dir / name;
  return c;
}

PROGRAM_RUN build_and_run(const COMPILATION &compiled, const std::string &limits, const std::string &compiler) {
  const fs::path base = compiled.directory;
  const std::string dir = base.parent_path().string(), name = base.filename().string();
  const std::string runtime = MOLVEN_SOURCE_DIR "/runtime";
  const std::string build = "cd '" + dir + "' && " + compiler + " -I'" + runtime + "/predefined' -I'" + runtime +
                            "/exceptions' -o program " + name + ".c '" + runtime +
                            "/exceptions/keldar_exceptions.c' '" + runtime +
                            "/exceptions/keldar_overflow_report.c' -lm > cc.txt 2>&1";
  PROGRAM_RUN run;
  // On a failed build the status stays -1, which no finished program gives.
  if (std::system(build.c_str()) != 0) {
    run.output = read_file(fs::path(dir) / "cc.txt");
    return run;
  }
  run.diagnostics = read_file(fs::path(dir) / "cc.txt");
  // LIMITS stands right before the program, so it must end with its own separator, as in "ulimit
  // -s 1024;". Signal 15 gives 143 whether the shell reports it or dies of it.
  run.status = status_of(std::system(("cd '" + dir + "' && (" + limits + " ./program > output.txt 2>&1)").c_str()));
  run.output = read_file(fs::path(dir) / "output.txt");
  return run;
}

} // namespace codegen_test
