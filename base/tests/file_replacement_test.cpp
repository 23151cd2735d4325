// The replacement of a file whole: the file behind links, the temporary
// beside it, its removal on a signal.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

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

// The signals whose default action ends the process, found as the system
// acts on each, 1 to SIGRTMAX, in a child with the default action: those
// that the C library keeps for itself (which no program may catch), those
// for which the test has a handler of its own (a sanitizer's), SIGKILL and
// SIGXFSZ (ignored instead) aside.
std::vector<int> signals_that_end_a_process() {
  std::vector<int> ending;
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    struct sigaction action {};
    if (signal == SIGKILL || signal == SIGXFSZ || sigaction(signal, nullptr, &action) != 0 ||
        (action.sa_flags & SA_SIGINFO) != 0 || action.sa_handler != SIG_DFL)
      continue;
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, signal);
      pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
      raise(signal);
      _exit(0);
    }
    int status;
    if (waitpid(child, &status, WUNTRACED) != child) return {};
    if (WIFSTOPPED(status)) { // a signal that stops it
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      continue;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == signal) ending.push_back(signal);
  }
  return ending;
}

TEST_F(InFolder, ASignalRemovesTheTemporaryAndEndsTheProcessAsItWould) {
  const std::vector<int> signals = signals_that_end_a_process();
  for (int needed : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGSTKFLT, SIGRTMIN, SIGRTMAX})
    EXPECT_NE(std::find(signals.begin(), signals.end(), needed), signals.end()) << strsignal(needed);
  for (int signal : signals) {
    std::string name;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      static std::atomic<const char *> published{nullptr};
      REMOVE_ON_SIGNALS(published, nullptr);
      if (CREATE_BESIDE(dir + "/m.c", 0600, name, published) < 0) _exit(2);
      raise(signal);
      _exit(3);
    }
    int status;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << ": " << status;
    EXPECT_EQ(system(("test -z \"$(ls -A '" + dir + "')\"").c_str()), 0) << strsignal(signal) << ": a temporary is left";
  }
}

// A write past the limit of file size fails instead of ending the process.
TEST_F(InFolder, AWritePastTheFileSizeLimitFails) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    static std::atomic<const char *> published{nullptr};
    REMOVE_ON_SIGNALS(published, nullptr);
    std::string name;
    const int descriptor = CREATE_BESIDE(dir + "/m.c", 0600, name, published);
    const rlimit small{4096, 4096};
    if (descriptor < 0 || setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(2);
    static char block[8192];
    const bool refused = write(descriptor, block, sizeof block) == 4096 && write(descriptor, block, 1) < 0 &&
                         errno == EFBIG;
    _exit(refused ? 0 : 3);
  }
  int status;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
