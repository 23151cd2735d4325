// The replacement of a file whole: the file behind links, the temporary
// beside it, its removal on a signal.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/file_replacement.h"

namespace {

class InFolder : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override {
    char name[] = "/tmp/molven_replacement_test_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
};

TEST_F(InFolder, LinksAreFollowedFromTheirOwnFolders) {
  ASSERT_EQ(mkdir((dir + "/a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir + "/b").c_str(), 0755), 0);
  ASSERT_EQ(symlink("a/first.c", (dir + "/m.c").c_str()), 0);     // relative to dir
  ASSERT_EQ(symlink("../b/last.c", (dir + "/a/first.c").c_str()), 0);  // relative to dir/a
  // A link to nothing leads to the name it holds, where writing creates it.
  EXPECT_EQ(LINK_TARGET((dir + "/m.c").c_str()), dir + "/a/../b/last.c");
  EXPECT_EQ(LINK_TARGET((dir + "/plain.c").c_str()), dir + "/plain.c");
  ASSERT_EQ(symlink("loop.c", (dir + "/loop.c").c_str()), 0);
  errno = 0;
  EXPECT_EQ(LINK_TARGET((dir + "/loop.c").c_str()), "");
  EXPECT_EQ(errno, ELOOP);
}

TEST_F(InFolder, TemporariesAreNewFilesBesideEvenALongName) {
  std::atomic<const char *> published{nullptr};
  for (const std::string &base : {std::string("m.c"), std::string(252, 'n') + ".c"}) {
    std::string first, second;
    const int a = CREATE_BESIDE(dir + "/" + base, 0600, first, published);
    ASSERT_GE(a, 0) << strerror(errno);
    EXPECT_STREQ(published.load(), first.c_str());
    const int b = CREATE_BESIDE(dir + "/" + base, 0600, second, published);
    ASSERT_GE(b, 0) << strerror(errno);
    close(a);
    close(b);
    EXPECT_NE(first, second);
    for (const std::string &name : {first, second}) {
      EXPECT_EQ(name.rfind(dir + "/", 0), 0u) << name;
      EXPECT_LE(name.size() - dir.size() - 1, 255u) << name;
      EXPECT_EQ(name.compare(dir.size() + 1, 3, base, 0, 3), 0) << name;  // named after the file
    }
  }
  std::string name;
  EXPECT_EQ(CREATE_BESIDE(dir + "/absent/m.c", 0600, name, published), -1);
  EXPECT_EQ(published.load(), nullptr);  // nothing to remove
}

TEST_F(InFolder, ASignalRemovesTheTemporaryAndEndsTheProcessAsItWould) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    std::string name;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      static std::atomic<const char *> published{nullptr};
      REMOVE_ON_SIGNALS(published, nullptr);
      if (CREATE_BESIDE(dir + "/m.c", 0600, name, published) < 0) _exit(2);
      raise(signal);
      _exit(3);
    }
    int status;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": " << status;
    EXPECT_EQ(system(("test -z \"$(ls -A '" + dir + "')\"").c_str()), 0) << "a temporary is left";
  }
}

} // namespace
