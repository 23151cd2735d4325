// Expansion of a program in a child process (see the header).
#include "expansion_binding/tests/expansion_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/file.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/outermost_trap.h"
#include "base/string_tables.h"
#include "expansion_binding/expand.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/parse.h"
#include "front_end/semantic_frame.h"
#include "tree/array_constructor.h"

namespace expansion_test {

namespace {

namespace fs = std::filesystem;

// A small program is parsed and expanded in a forked child, which keeps global compiler state and
// early exits out of the test process. expand_program fills a fresh directory, forks, and hands
// the describing function over in DESCRIBE, because the routine given to MOLVEN_INIT takes no
// arguments. The child leaves output.txt and description.txt; the parent waits, reads both and
// removes the directory. Exit codes 100 to 103 tell where a run failed: set-up, opening the
// library, parsing, or delayed errors.
std::string (*DESCRIBE)() = nullptr;

// A file that cannot be opened reads as empty, so a child that stopped early yields an empty
// description.
std::string read_file(const fs::path &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream is closed at the end of the statement, so the text is on file even when
// _exit follows.
void write_file(const fs::path &path, const std::string &text) { std::ofstream(path) << text; }

// The driver's syntax analysis of m.kdr after the predefined library.
void parse() {
  const char *predefined = PREDEFINED_LIBRARY_PATH();
  FILE *library = fopen(predefined, "r");
  if (library == nullptr) _exit(101);
  PARSE_PROGRAM(library, predefined);
  // _exit does not flush stdio, so without this the messages behind status 102 would be lost.
  fflush(stdout);
  if (HAS_PARSE_ERRORS() || HAS_PARSE_WARNINGS()) _exit(102);
}

void expand_in_child() {
  parse();
  CHECK_CONTEXT();
  EXPAND_MODULES();
  END_PARSING();
  fflush(stdout);
  write_file("description.txt", DESCRIBE());
  // The description is written before the error count is looked at, so status 103 still comes with
  // a text.
  _exit(DELAYED_ERROR_COUNT == 0 ? 0 : 103);
}

} // namespace

ExpansionRun expand_program(const std::string &module_text, std::string (*describe)(),
                            const Libraries &libraries) {
  // The process id separates test programs running at once and serial separates calls within one:
  // the second call in process 4711 uses molven_expansion_4711_2.
  static int serial = 0;
  const fs::path dir =
      fs::temp_directory_path() / ("molven_expansion_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
  fs::remove_all(dir);
  fs::create_directories(dir / "lib");
  for (const auto &entry : fs::directory_iterator(MOLVEN_LIBRARY_DIR)) {
    if (entry.path().extension() == ".kdr") fs::copy_file(entry.path(), dir / "lib" / entry.path().filename());
  }
  // Written after the copying, so an entry with the name of a copied library replaces it.
  for (const auto &[name, text] : libraries) write_file(dir / "lib" / name, text);
  write_file(dir / "m.kdr", module_text);
  // Text still buffered at the fork would exist in both processes and could be printed twice.
  fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0 || freopen("output.txt", "w", stdout) == nullptr) _exit(100);
    setenv("KDRDIR", dir.c_str(), 1);
    snprintf(SOURCE_FILE_NAME, FILE_NAME_SIZE, "m.kdr");
    VERBOSE_FLAG = false;
    DESCRIBE = describe;
    INIT_ERRORS();
    MOLVEN_INIT(expand_in_child);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ExpansionRun run;
  // Death by a signal becomes a negative number, such as -11 for signal 11, which no exit status
  // can equal.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  run.output = read_file(dir / "output.txt");
  run.description = read_file(dir / "description.txt");
  fs::remove_all(dir);
  return run;
}

// The loop looks one cell ahead to stop at the last module, so the list must not be empty.
MODULE_BINDING main_module() {
  MODULE_LIST l = PROGRAM_MODULE_LIST;
  while (l->TAIL->TAG == TAG_CONS) l = l->TAIL;
  return l->HEAD->BINDING;
}

TYPE main_type(const char *name) {
  for (TYPE t : main_module()->TYPES) {
    if (strcmp(SPELLING_TEXT(t->NAME), name) == 0) return t;
  }
  return nullptr;
}

namespace {

// Each word ends in a space so that it can stand directly before a name; a plain "in" parameter
// prints with no word at all.
const char *mode_word(MODE mode) {
  switch (mode) {
  case MODE_VAR: return "var ";
  case MODE_IN: return "";
  case MODE_IN_VAR: return "in var ";
  case MODE_OUT: return "out ";
  case MODE_OUT_VAR: return "out var ";
  case MODE_IN_OUT: return "in out ";
  }
  return "?";
}

// NAME (X : T, in out Y : U) : R, and " = C_NAME" when implemented by a
// name; "(unbound)" for an entry that no library function bound.
std::string profile(FUNCTION f) {
  std::string text = SPELLING_TEXT(f->NAME);
  FUNCTION_BINDING b = f->BINDING;
  if (b == nullptr) return text + " (unbound)";
  const VARIABLE_LIST parameters = PARAMETERS_OF(b);
  if (parameters->TAG == TAG_CONS) {
    text += " (";
    const char *separator = "";
    for (VARIABLE x : parameters) {
      text += separator;
      text += mode_word(x->BINDING->MODE);
      text += SPELLING_TEXT(x->NAME);
      text += " : ";
      text += SPELLING_TEXT(x->BINDING->TYPE->NAME);
      separator = ", ";
    }
    text += ")";
  }
  if (b->RESULT_TYPE.TAG == TAG_PRESENT) text += std::string(" : ") + SPELLING_TEXT(b->RESULT_TYPE.TYPE->NAME);
  if (b->EXTERNAL) text += " external";
  if (b->IMPLEMENTED_BY[0] != '\0') text += std::string(" = ") + b->IMPLEMENTED_BY;
  return text;
}

} // namespace

std::string describe_types() {
  std::string text;
  for (TYPE t : main_module()->TYPES) {
    TYPE_BINDING b = t->BINDING;
    text += std::string("type ") + SPELLING_TEXT(t->NAME);
    if (b->WITH_GET) text += " get";
    if (b->WITH_SET) text += " set";
    text += "\n";
    for (FUNCTION c : b->CONSTRUCTORS) text += "  constructor " + profile(c) + "\n";
    for (FUNCTION w : b->WITH_FUNCTIONS) text += "  with " + profile(w) + "\n";
  }
  return text;
}

} // namespace expansion_test
