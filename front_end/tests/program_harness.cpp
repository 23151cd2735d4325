// Parse of a program in a child process (see the header).
#include "front_end/tests/program_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/options.h"
#include "base/string_tables.h"
#include "front_end/front_end.h"
#include "front_end/semantic_frame.h"
#include "parser_runtime/varnok.h"
#include "tree/tree_dump.h"

namespace keldar_test {

namespace {

namespace fs = std::filesystem;

// A relative name: it is opened in the child's working directory, where parse_program has put
// either the caller's library or a minimal one.
const char *const PREDEFINED_LIBRARY = "keldar_predefined.kdr";

// The nanosecond part may be negative and still adds up: from 1.9 s to 2.1 s gives 1 + (-0.8) =
// 0.2.
double seconds_between(const timespec &start, const timespec &end) {
  return static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
}

// The driver's syntax analysis, on SOURCE after the predefined library.
[[noreturn]] void parse_in_child(const std::string &source, std::string (*dump)()) {
  // From here on, what the parser prints to stdout ends up in ParseRun's output file. The codes
  // from 100 up mark failures of the setup, apart from the 0 and 1 that report the parse.
  if (freopen("output.txt", "w", stdout) == nullptr) _exit(100);
  snprintf(SOURCE_FILE_NAME, FILE_NAME_SIZE, "%s", source.c_str());
  FILE *library = fopen(PREDEFINED_LIBRARY, "r");
  if (library == nullptr) _exit(101);
  // Messages counted by earlier parses of this process are not this one's.
  qzerr_mngr(QZ_ERR_CLEAR_COUNTS);
  varnok(QZ_VARNOK_OPEN, &GRAMMAR_TABLES, 1);
  qzstr_mngr(QZ_STR_INIT, &NAME_TABLE);
  // Constants the parent interned into its own table are not in this one.
  FORGET_NAME_CONSTANTS();
  varnok(QZ_VARNOK_START_SOURCE, &GRAMMAR_TABLES, library, PREDEFINED_LIBRARY);
  qzstr_mngr(QZ_STR_INIT, &INCLUDED_FILE_TABLE);
  qzincl_mngr(QZ_INCL_SEPARATE, &INCLUDED_FILE_TABLE, PREDEFINED_LIBRARY);
  qzerr_mngr(QZ_ERR_HEADER_MODE, QZ_HEADER_FILE_AND_LINE, "%s:%lu: ");
  timespec start{}, end{}, cpu_start{}, cpu_end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_start);
  varnok(QZ_VARNOK_PARSE, &GRAMMAR_TABLES);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_end);
  clock_gettime(CLOCK_MONOTONIC, &end);
  // Written before the exit for errors and warnings, so that a parse with messages has its times
  // too.
  write_file("parse_seconds.txt", std::to_string(seconds_between(start, end)) + " " +
                                      std::to_string(seconds_between(cpu_start, cpu_end)));
  fclose(library);
  qzsrc_mngr(QZ_SRC_RELEASE);
  qzerr_mngr(QZ_ERR_CLOSE);
  varnok(QZ_VARNOK_CLOSE, &GRAMMAR_TABLES);
  // _exit does not flush stdio buffers, so messages still held there would be lost without this
  // call.
  fflush(stdout);
  // Any error or warning gives status 1 and no dump, so the dump read by the parent is then empty.
  if (HAS_PARSE_ERRORS() || HAS_PARSE_WARNINGS()) _exit(1);
  write_file("dump.txt", dump());
  _exit(0);
}

} // namespace

// A file that can't be opened gives an empty string, which is how a child that stopped early shows
// up.
std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream is closed at the end of the statement, so the text is written out before a
// following _exit.
void write_file(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

ProgramRun parse_program(const SourceFiles &files, std::string (*dump)()) {
  // Together with the process number this gives each call a directory of its own, also when test
  // processes run side by side.
  static int serial = 0;
  const fs::path dir = fs::temp_directory_path() / ("molven_program_" + std::to_string(getpid()) + "_" +
                                                    std::to_string(++serial));
  fs::create_directories(dir);
  bool has_library = false;
  for (const auto &[name, text] : files) {
    write_file(dir / name, text);
    has_library |= name == PREDEFINED_LIBRARY;
  }
  if (!has_library) write_file(dir / PREDEFINED_LIBRARY, "#end-of-predefined-library\n");
  // Text still buffered at the fork would be copied into the child and could be printed twice.
  fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(102);
    // The last file is the one parsed, so files must not be empty; the others are there to be
    // found by name.
    parse_in_child(files.back().first, dump);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ProgramRun run;
  // A child killed by a signal gives 128 plus its number: signal 11 becomes 139.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = read_file(dir / "output.txt");
  run.dump = read_file(dir / "dump.txt");
  std::istringstream seconds(read_file(dir / "parse_seconds.txt"));
  // Without a complete pair of times, both become -1.
  if (!(seconds >> run.parse_seconds >> run.parse_cpu_seconds)) run.parse_seconds = run.parse_cpu_seconds = -1;
  fs::remove_all(dir);
  return run;
}

SourceFiles function_program(const std::string &body) {
  return {{"M.kdr", "module M is\n  function F is\n" + body + "\n  end function\nend module\n"}};
}

SourceFiles process_program(const std::string &body) {
  return {{"M.kdr", "module M is\n  process P is\n" + body + "\n  end process\nend module\n"}};
}

// Takes the last module of the list, which must not be empty.
MODULE main_module() {
  MODULE_LIST l = PROGRAM_MODULE_LIST;
  while (l->TAIL->TAG == TAG_CONS) l = l->TAIL;
  return l->HEAD;
}

MODULE_BINDING main_module_binding() { return main_module()->BINDING; }

// Takes the first function of the main module. As the dump argument of parse_program it runs in
// the child, where the tree exists.
std::string dump_function_body() { return TREE_DUMP(main_module_binding()->FUNCTIONS->HEAD->BINDING->BODY); }
std::string dump_process_body() { return TREE_DUMP(main_module_binding()->PROCESSES->HEAD->BINDING->BODY); }

} // namespace keldar_test
