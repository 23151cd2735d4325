// Generated C compiled and run (see c_program.h).
#include "codegen/tests/c_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/options.h"
#include "codegen/codegen.h"
#include "codegen/function_section.h"
#include "codegen/tests/program_builder.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"
#include "front_end/semantic_frame.h"

namespace codegen_test {

namespace {

namespace fs = std::filesystem;

// The scratch directories made by this test program, removed at its end.
class SCRATCH_DIRECTORIES : public ::testing::Environment {
public:
  std::vector<fs::path> made;
  // The error_code overload keeps a failed removal from throwing, so the remaining directories are
  // still tried.
  void TearDown() override {
    std::error_code ignored;
    for (const fs::path &dir : made) fs::remove_all(dir, ignored);
  }
};

// Runs during static initialization, since an environment must be registered before RUN_ALL_TESTS.
// GoogleTest takes ownership of the object, so it is not deleted here.
SCRATCH_DIRECTORIES *const scratch_directories = [] {
  auto *environment = new SCRATCH_DIRECTORIES;
  ::testing::AddGlobalTestEnvironment(environment);
  return environment;
}();

// Skips the first module of the list and every external type.
void generate_with_functions(GENERATOR &g, PHASE_FUNCTION pass) {
  for (MODULE m : PROGRAM_MODULE_LIST->TAIL) {
    for (TYPE t : m->BINDING->TYPES) {
      if (t->BINDING->EXTERNAL) continue;
      for (FUNCTION f : t->BINDING->WITH_FUNCTIONS) GENERATE_KIND_FUNCTION(g, f, t, pass);
    }
  }
}

} // namespace

std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Changes the process-wide current directory and MODULE_NAME; the directory is put back
// afterwards, the name stays "m".
std::string generated_types(const std::string &directory) {
  const fs::path here = fs::current_path();
  fs::current_path(directory);
  snprintf(MODULE_NAME, sizeof MODULE_NAME, "m");
  std::string text = c_text([](GENERATOR &g) {
    GENERATE_PRAGMAS(g);
    GENERATE_TYPES(g);
    // PHASE_F0 covers all types before PHASE_F1 starts, so a definition may use what was declared
    // for a later type.
    generate_with_functions(g, PHASE_F0);
    generate_with_functions(g, PHASE_F1);
  });
  fs::current_path(here);
  return text;
}

C_RUN compile_and_run(const std::string &directory, const std::string &c_text, const std::string &compiler,
                      const std::string &flags) {
  const fs::path dir = directory;
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // compiler starts.
  std::ofstream(dir / "m.c") << c_text;
  const std::string runtime = MOLVEN_SOURCE_DIR "/runtime";
  // DIRECTORY stands in single quotes and so must contain none; FLAGS is unquoted and may hold
  // several options.
  const std::string build = "cd '" + directory + "' && " + compiler + " " + flags + " -I'" + runtime +
                            "/predefined' -o m m.c '" + runtime + "/exceptions/keldar_exceptions.c' '" +
                            runtime + "/exceptions/keldar_overflow_report.c' -lm > compiler.txt 2>&1";
  C_RUN run;
  if (std::system(build.c_str()) != 0) {
    // The status keeps its initial -1, which tells a failed build from a program that ran.
    run.output = read_file(dir / "compiler.txt");
    return run;
  }
  const std::string execute = "cd '" + directory + "' && ASAN_OPTIONS=detect_leaks=1 ./m > output.txt 2>&1";
  const int status = std::system(execute.c_str());
  // A death by signal gives 128 plus its number, as shells report it: SIGTERM, 15, gives 143
  // whether the shell reports it or is itself ended by it.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = read_file(dir / "output.txt");
  return run;
}

std::vector<std::string> c_compilers() {
  std::vector<std::string> found;
  for (const char *compiler : {MOLVEN_C_COMPILERS}) {
    // An empty entry in the configured list is skipped.
    if (compiler[0] != '\0') found.push_back(compiler);
  }
  return found;
}

// Numbered by the directories made before it.
std::string scratch_directory() {
  const size_t number = scratch_directories->made.size() + 1;
  const fs::path dir =
      fs::temp_directory_path() / ("molven_codegen_" + std::to_string(getpid()) + "_" + std::to_string(number));
  // A process id can recur, so leftovers of an earlier run under the same name are cleared first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Recording the directory schedules its removal and advances the next number.
  scratch_directories->made.push_back(dir);
  return dir.string();
}

} // namespace codegen_test
