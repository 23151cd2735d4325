// The replacement of a file whole: the file behind links, the temporary
// beside it, its removal on a signal.
#include <dirent.h>
#include <fcntl.h>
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

// The files of FOLDER, sorted.
std::vector<std::string> files_of(const std::string &folder) {
  std::vector<std::string> names;
  DIR *listing = opendir(folder.c_str());
  while (const dirent *entry = listing != nullptr ? readdir(listing) : nullptr) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  }
  if (listing != nullptr) closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// An unnamed temporary has no name in its folder until it is given one,
// and nothing of it outlives a process that SIGKILL ends; the folder's
// file system here takes unnamed files (the test's own folder, on the
// usual file systems of a build).
TEST_F(InFolder, AnUnnamedTemporaryIsNamedOnlyOnceComplete) {
  std::atomic<const char *> published{nullptr};
  std::string name;
  const int descriptor = CREATE_UNNAMED_BESIDE(dir + "/m.c", 0600, name, published);
  ASSERT_GE(descriptor, 0) << strerror(errno);
  if (!name.empty()) GTEST_SKIP() << "this file system takes no unnamed file";
  ASSERT_EQ(write(descriptor, "int x;\n", 7), 7);
  EXPECT_EQ(files_of(dir), std::vector<std::string>{});
  EXPECT_EQ(published.load(), nullptr);
  ASSERT_TRUE(NAME_BESIDE(descriptor, dir + "/m.c", name, published)) << strerror(errno);
  EXPECT_STREQ(published.load(), name.c_str());
  const std::string named = name;
  EXPECT_TRUE(NAME_BESIDE(descriptor, dir + "/m.c", name, published));  // a name is kept
  EXPECT_EQ(name, named);
  close(descriptor);
  EXPECT_EQ(files_of(dir), std::vector<std::string>{name.substr(dir.size() + 1)});
  struct stat status;
  ASSERT_EQ(stat(name.c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 7);
  unlink(name.c_str());

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string unnamed;
    const int written = CREATE_UNNAMED_BESIDE(dir + "/m.c", 0600, unnamed, published);
    if (written < 0 || write(written, "int x;\n", 7) != 7) _exit(2);
    raise(SIGKILL);
  }
  int status_of_child;
  ASSERT_EQ(waitpid(child, &status_of_child, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status_of_child) && WTERMSIG(status_of_child) == SIGKILL) << status_of_child;
  EXPECT_EQ(files_of(dir), std::vector<std::string>{});
}

// What a killed program left beside a file, and only that, is removed.
TEST_F(InFolder, TemporariesLeftBesideAFileAreRemoved) {
  const std::string file = dir + "/m.c.Ab3dE9";
  const std::string longest = dir + "/" + std::string(248, 'n');  // its temporary keeps its whole name
  const std::string longer = dir + "/" + std::string(249, 'n');   // its temporary's name is cut
  for (const std::string &name :
       {file, file + ".Zy12xW", file + ".q", file + ".Zy12xWa", file + ".Zy-2xW", dir + "/m.c.Ab3dE8.Zy12xW",
        longest, longest + ".Zy12xW", longer, std::string(dir + "/" + std::string(248, 'n') + ".abcdef")})
    ASSERT_EQ(close(open(name.c_str(), O_WRONLY | O_CREAT, 0600)), 0) << name;
  REMOVE_TEMPORARIES_BESIDE(file);
  REMOVE_TEMPORARIES_BESIDE(longer);  // its temporaries cannot be told from another file's
  EXPECT_EQ(files_of(dir),
            (std::vector<std::string>{"m.c.Ab3dE8.Zy12xW", "m.c.Ab3dE9", "m.c.Ab3dE9.Zy-2xW", "m.c.Ab3dE9.Zy12xWa",
                                      "m.c.Ab3dE9.q", std::string(248, 'n'), std::string(248, 'n') + ".Zy12xW",
                                      std::string(248, 'n') + ".abcdef", std::string(249, 'n')}));
  REMOVE_TEMPORARIES_BESIDE(longest);
  EXPECT_EQ(files_of(dir).size(), 7u);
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
