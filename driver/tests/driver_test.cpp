// The driver's module name and the C file's replacement; the command line
// and the order of the phases are covered end to end (tests/e2e).
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/messages.h"
#include "base/options.h"
#include "base/tests/temporary_directory.h"
#include "driver/c_file_output.h"
#include "driver/driver.h"

namespace {

TEST(SetModuleName, LongestNameIs254) {
  char dest[FILE_NAME_SIZE];
  std::string name254(254, 'm');
  SET_MODULE_NAME(("dir/" + name254 + ".KDR").c_str(), dest);
  EXPECT_EQ(std::string(dest), name254);
  std::string name255(255, 'm');
  EXPECT_EXIT(
      {
        dup2(2, 1);
        SET_MODULE_NAME((name255 + ".kdr").c_str(), dest);
      },
      testing::ExitedWithCode(1),
      "^molven: error: too long \"\\.kdr\" file name \\(maximum length is 254\\)\n$");
}

// The replacement works on the C file it is given, whatever C_FILE_NAME
// holds; each test runs in a fresh folder of its own, without KDRDIR (no
// toolbox program runs).
class CFileReplacement : public TemporaryDirectory {
protected:
  void SetUp() override {
    TemporaryDirectory::SetUp();
    unsetenv("KDRDIR");
    INIT_ERRORS();
    VERBOSE_FLAG = false;
    snprintf(C_FILE_NAME, FILE_NAME_SIZE, "other.c");
  }
  void TearDown() override {
    C_FILE_NAME[0] = '\0';
    TemporaryDirectory::TearDown();
  }
  static std::set<std::string> files() {
    std::set<std::string> names;
    DIR *folder = opendir(".");
    while (const dirent *entry = readdir(folder)) {
      if (entry->d_name[0] != '.') names.insert(entry->d_name);
    }
    closedir(folder);
    return names;
  }
};

TEST_F(CFileReplacement, WritesTheStreamItHandsOutIntoTheFileGiven) {
  C_FILE_REPLACEMENT replacement("given.c", false);
  FILE *stream = replacement.open();
  ASSERT_NE(stream, nullptr);
  fputs("int x;\n", stream);
  replacement.replace();
  std::stringstream text;
  text << std::ifstream("given.c").rdbuf();
  EXPECT_EQ(text.str(), "int x;\n");
  EXPECT_EQ(files(), std::set<std::string>{"given.c"});
  EXPECT_EQ(C_FILE_TEMPORARY.load(), nullptr);
}

TEST_F(CFileReplacement, RefusesTheFileGiven) {
  ASSERT_EQ(mkdir("given.c", 0755), 0);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        C_FILE_REPLACEMENT("given.c", false).open();
      },
      testing::ExitedWithCode(1), "^molven: error: file \"given\\.c\" is not writable\n$");
}

} // namespace
