// Expected trees of the action tests: files under the expected-tree folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "front_end/tests/program_harness.h"

namespace keldar_test {

// Creates the folder on demand, so a path can be asked for before anything is written; a folder
// that already exists is no error.
std::string actual_tree_path(const std::string &name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "molven_actual_trees";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

// The match is exact, down to the last newline. Only a mismatch writes the dump out, and the
// expected file itself is left alone.
bool matches_expected_tree(const std::string &name, const std::string &dump) {
  if (dump == read_file(std::string(KELDAR_TREES_DIR) + "/" + name)) return true;
  write_file(actual_tree_path(name), dump);
  return false;
}

void expect_program_tree(const SourceFiles &files, std::string (*dump)(), const std::string &output,
                         const std::string &name) {
  const ProgramRun run = parse_program(files, dump);
  // Ends this routine only: a body that fails to parse has no tree to compare, but
  // expect_body_trees still goes on to its next case.
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, output);
  EXPECT_TRUE(matches_expected_tree(name, run.dump)) << "actual dump in " << actual_tree_path(name);
}

void expect_body_trees(const char *prefix, const std::vector<BodyCase> &cases, bool process) {
  for (const BodyCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(prefix) + "_" + c.name + ".txt";
    if (process) expect_program_tree(process_program(c.body), dump_process_body, "", name);
    else expect_program_tree(function_program(c.body), dump_function_body, "", name);
  }
}

} // namespace keldar_test
