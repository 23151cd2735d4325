// Test support: parses a small KELDAR program exactly as the driver does and
// returns what the parse printed, its status and a dump of the tree.
//
// The files are written into a fresh directory; a predefined library that
// holds only its end marker is added unless the case gives one.  A child
// process parses there (the predefined library, then the last file, pushed
// by the scanner actions at the library's end marker, with its imports), so
// that a fatal message ends only the child.  After a clean parse the child
// calls DUMP and hands its text back.  Locations in dumps read "@file:line":
// file 0 is the predefined library, 1 the main module.
#ifndef MOLVEN_FRONT_END_TESTS_PROGRAM_HARNESS_H
#define MOLVEN_FRONT_END_TESTS_PROGRAM_HARNESS_H

#include <string>
#include <utility>
#include <vector>

#include "tree/tree.h"

namespace keldar_test {

struct ProgramRun {
  int status = -1;    // 0, or 1 when the parse reported errors or warnings
  std::string output; // the messages printed
  std::string dump;   // DUMP's text after a clean parse
  double parse_seconds = -1; // the parse alone, without opening and closing
  double parse_cpu_seconds = -1; // the processor time of the parse
};

using SourceFiles = std::vector<std::pair<std::string, std::string>>; // name, text

ProgramRun parse_program(const SourceFiles &files, std::string (*dump)());

// The last module of PROGRAM_MODULE_LIST (the main one), and its binding.
MODULE main_module();
MODULE_BINDING main_module_binding();

std::string read_file(const std::string &path); // "" when unreadable
void write_file(const std::string &path, const std::string &text);

// A main module M holding one function F (or one process P) whose body is
// BODY, starting on line 3 of M.kdr; and the dump of that body.
SourceFiles function_program(const std::string &body);
SourceFiles process_program(const std::string &body);
std::string dump_function_body();
std::string dump_process_body();

// Checks every case of a table: the program made of the case's body parses
// without message and the body's dump matches the expected tree
// PREFIX_<name>.txt.
struct BodyCase {
  const char *name;
  const char *body;
};
void expect_body_trees(const char *prefix, const std::vector<BodyCase> &cases, bool process);

// Parses FILES cleanly, printing OUTPUT (the messages expected), and checks
// DUMP's text against the expected tree NAME.
void expect_program_tree(const SourceFiles &files, std::string (*dump)(), const std::string &output,
                         const std::string &name);

// The check of a dump against the expected tree NAME (a file of the
// expected-tree folder); on a difference the actual dump is written to
// actual_tree_path (NAME), in the temporary folder.
bool matches_expected_tree(const std::string &name, const std::string &dump);
std::string actual_tree_path(const std::string &name);

} // namespace keldar_test

#endif
