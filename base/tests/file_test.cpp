// File names, library paths and the toolbox programs.
//
// Tests that read KDRDIR run in a child process (EXPECT_EXIT), since the
// installation directory and the predefined library's path are looked up
// once per run.  The toolbox programs are stand-in shell scripts in a
// temporary installation directory; they record the arguments they receive,
// one per line, so that a hostile file name can be compared byte for byte.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "base/file.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/tests/temporary_directory.h"

namespace {

// Exercises the name, path and toolbox functions, on real files where a test needs them. Plain
// results are compared in the test process, while calls that may end the run or that read KDRDIR
// go in an EXPECT_EXIT child, of which the test sees the exit status and standard error. Where a
// printed message is to be matched, the child first sends standard output to standard error with
// dup2. The toolbox tests either read back what the installed scripts left in a file or let the
// child judge the result and exit accordingly.
std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The mode is set by chmod once the text is written: the umask then takes nothing from it, and a
// file of mode 0000 can still be filled. The unnamed stream closes at the end of its statement, so
// the text is complete before the chmod.
void write_file(const std::string &path, const std::string &text, mode_t mode = 0644) {
  std::ofstream(path) << text;
  chmod(path.c_str(), mode);
}

// A fresh temporary directory made current for the test.
class InTemporaryDirectory : public TemporaryDirectory {
protected:
  void SetUp() override {
    TemporaryDirectory::SetUp();
    INIT_ERRORS();
    DEPEND_FLAG = false;
    VERBOSE_FLAG = false;
    // While this name is empty, a fatal exit has no C file to delete, so the tests of refusals
    // start no toolbox program.
    C_FILE_NAME[0] = '\0';
  }
  // An installation directory, NAME, whose toolbox programs run SCRIPT.
  std::string install_toolbox(const std::string &script, const std::string &name = "kdrdir") {
    std::string kdrdir = dir + "/" + name;
    mkdir(kdrdir.c_str(), 0755);
    mkdir((kdrdir + "/com").c_str(), 0755);
    mkdir((kdrdir + "/src").c_str(), 0755);
    mkdir((kdrdir + "/src/com").c_str(), 0755);
    // Both programs get the same script, so a test that must tell them apart looks at $0 or at the
    // arguments. The execute permission is needed because they are started as programs.
    write_file(kdrdir + "/com/molven_indent", "#!/bin/sh\n" + script, 0755);
    write_file(kdrdir + "/src/com/vesk_delete", "#!/bin/sh\n" + script, 0755);
    return kdrdir;
  }
};

// One suffix at most is taken off, and only from the last component: "m.kdr.kdr" gives "m.kdr",
// and "a.kdr/m" keeps its "m". A null suffix acts as an empty one, and a path ending in "/" has an
// empty base.
TEST(BaseName, SuffixRemovedOnceWithoutRegardToCase) {
  struct {
    const char *path, *suffix, *base;
  } cases[] = {
      {"dir/m.KDR", ".kdr", "m"},    {"m.kdr", "", "m.kdr"},   {"m.kdr", nullptr, "m.kdr"},
      {".kdr", ".kdr", ""},          {"kdr", ".kdr", "kdr"},   {"m.kdr.kdr", ".kdr", "m.kdr"},
      {"a/b/", ".kdr", ""},          {"/abs/x.Kdr", ".kdr", "x"}, {"a.kdr/m", ".kdr", "m"},
  };
  for (auto &c : cases) EXPECT_STREQ(BASE_NAME(c.path, c.suffix), c.base) << c.path;
}

// Stricter than BASE_NAME: "m.KDR" loses its suffix there but does not have it here. An empty
// suffix fits any string, and a string shorter than the suffix is refused.
TEST(HasSuffix, LetterCaseSignificant) {
  struct {
    const char *s, *suffix;
    bool result;
  } cases[] = {
      {"m.kdr", ".kdr", true}, {"m.KDR", ".kdr", false}, {".kdr", ".kdr", true},
      {"kdr", ".kdr", false},  {"m", "", true},          {"", ".kdr", false},
  };
  for (auto &c : cases) EXPECT_EQ(HAS_SUFFIX(c.s, c.suffix), c.result) << c.s;
}

TEST(Concatenate, JoinsAndRefusesWhatDoesNotFit) {
  char dest[FILE_NAME_SIZE];
  CONCATENATE("m", ".c", dest);
  EXPECT_STREQ(dest, "m.c");
  // The longest that fits: 1021 letters and the 2 of ".c" make 1023, which leaves one byte for the
  // terminator.
  std::string fits(FILE_NAME_SIZE - 3, 'a');
  CONCATENATE(fits.c_str(), ".c", dest);
  EXPECT_EQ(std::string(dest), fits + ".c");
  // One letter more gives 1024 characters, with no room for the terminator, so the call must end
  // the run rather than cut the name.
  std::string too_long(FILE_NAME_SIZE - 2, 'a');
  EXPECT_EXIT(
      {
        dup2(2, 1);
        CONCATENATE(too_long.c_str(), ".c", dest);
      },
      testing::ExitedWithCode(1), "molven: error: file name \"a+\\.c\" is too long");
}

TEST(BaseName, RefusesABaseThatDoesNotFit) {
  // The base alone is 1024 letters, one over the maximum; the "dir/" before it does not count.
  std::string path = "dir/" + std::string(FILE_NAME_SIZE, 'b');
  EXPECT_EXIT(
      {
        dup2(2, 1);
        BASE_NAME(path.c_str(), "");
      },
      testing::ExitedWithCode(1), "is too long \\(maximum length is 1023\\)");
}

// Links are judged by what they lead to: l.kdr passes because m.kdr is a regular file, z.kdr fails
// because /dev/zero is a device. An absent file gives false and not a fatal stop.
TEST_F(InTemporaryDirectory, RegularFileIsNoDirectoryFifoOrDevice) {
  write_file("m.kdr", "");
  mkdir("d.kdr", 0755);
  ASSERT_EQ(mkfifo("f.kdr", 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", "z.kdr"), 0);
  ASSERT_EQ(symlink("m.kdr", "l.kdr"), 0);
  const struct {
    const char *path;
    bool regular;
  } cases[] = {{"m.kdr", true},  {"l.kdr", true},  {"d.kdr", false},
               {"f.kdr", false}, {"z.kdr", false}, {"absent.kdr", false}};
  for (auto &c : cases) EXPECT_EQ(IS_REGULAR_FILE(c.path), c.regular) << c.path;
}

TEST_F(InTemporaryDirectory, CheckKdrFileCompletesTheName) {
  write_file("m.kdr", "");
  write_file("x.kdr", "");
  char name[FILE_NAME_SIZE] = "m";
  // The name is completed in the caller's own buffer, so the second call receives "m.kdr" and must
  // not make it "m.kdr.kdr".
  CHECK_KDR_FILE(name, NO_FILE, NO_LINE);
  EXPECT_STREQ(name, "m.kdr");
  CHECK_KDR_FILE(name, NO_FILE, NO_LINE);
  EXPECT_STREQ(name, "m.kdr"); // already complete
  char located[FILE_NAME_SIZE] = "x";
  CHECK_KDR_FILE(located, "lib.kdr", 4);
  EXPECT_STREQ(located, "x.kdr");
}

TEST_F(InTemporaryDirectory, CheckKdrFileReportsAnUnreadableFile) {
  write_file("M.KDR", "");
  write_file("locked.kdr", "", 0000);
  ASSERT_EQ(mkfifo("fifo.kdr", 0644), 0); // a library must be a regular file
  // "M.KDR" exists, yet the message names "M.KDR.kdr": the suffix test heeds letter case, so
  // ".kdr" is appended and that file is absent. With a file and a line the message gains a
  // location, printed without its "./", and speaks of a library file.
  struct {
    const char *name, *file;
    uint32_t line;
    const char *printed;
  } cases[] = {
      {"M.KDR", NO_FILE, NO_LINE, "^molven: error: file \"M.KDR.kdr\" is not readable\n$"},
      {"absent", "./lib.kdr", 4,
       "^lib.kdr:4: error: library file \"absent.kdr\" is not readable\n$"},
      {"fifo", "./lib.kdr", 4, "^lib.kdr:4: error: library file \"fifo.kdr\" is not readable\n$"},
  };
  for (auto &c : cases) {
    char name[FILE_NAME_SIZE];
    // Each case starts from a fresh copy, since the call changes the name it is given.
    strcpy(name, c.name);
    EXPECT_EXIT(
        {
          dup2(2, 1);
          CHECK_KDR_FILE(name, c.file, c.line);
        },
        testing::ExitedWithCode(1), c.printed);
  }
  if (geteuid() != 0) { // the superuser reads any file
    char name[FILE_NAME_SIZE] = "locked";
    EXPECT_EXIT(
        {
          dup2(2, 1);
          CHECK_KDR_FILE(name, NO_FILE, NO_LINE);
        },
        testing::ExitedWithCode(1), "file \"locked.kdr\" is not readable");
  }
}

TEST_F(InTemporaryDirectory, CheckKdrFileRefusesANameThatCannotBeCompleted) {
  char name[FILE_NAME_SIZE];
  // 1020 letters and the 4 of ".kdr" make 1024, one more than fits beside the terminator.
  std::string long_name(FILE_NAME_SIZE - 4, 'n');
  strcpy(name, long_name.c_str());
  EXPECT_EXIT(
      {
        dup2(2, 1);
        CHECK_KDR_FILE(name, NO_FILE, NO_LINE);
      },
      testing::ExitedWithCode(1), "is too long");
}

// The scheme path is first asked for after KDRDIR has changed and still begins with /opt/x, so the
// directory itself is kept, not just the predefined library's path. Status 2 marks a wrong path,
// apart from the 1 of a fatal exit.
TEST(LibraryPaths, FromKdrdirComputedOnce) {
  EXPECT_EXIT(
      {
        setenv("KDRDIR", "/opt/x", 1);
        bool ok = strcmp(PREDEFINED_LIBRARY_PATH(), "/opt/x/lib/keldar_predefined.kdr") == 0;
        setenv("KDRDIR", "/opt/y", 1);
        ok = ok && strcmp(PREDEFINED_LIBRARY_PATH(), "/opt/x/lib/keldar_predefined.kdr") == 0;
        ok = ok && strcmp(SCHEME_LIBRARY_PATH("list"), "/opt/x/lib/scheme_list.kdr") == 0;
        exit(ok ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

// An unset KDRDIR gives a null directory, for which both path functions put "." instead.
TEST(LibraryPaths, CurrentDirectoryWithoutKdrdir) {
  EXPECT_EXIT(
      {
        unsetenv("KDRDIR");
        bool ok = strcmp(PREDEFINED_LIBRARY_PATH(), "./lib/keldar_predefined.kdr") == 0 &&
                  strcmp(SCHEME_LIBRARY_PATH("sorted_list"), "./lib/scheme_sorted_list.kdr") == 0 &&
                  GET_KDRDIR() == nullptr;
        setenv("KDRDIR", "/later", 1); // looked up again while it was unset
        ok = ok && strcmp(GET_KDRDIR(), "/later") == 0;
        exit(ok ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

TEST(LibraryPaths, ALongInstallationDirectoryIsRefused) {
  // The directory fills the whole buffer by itself, before "/lib" and the file name are added.
  std::string dir(FILE_NAME_SIZE, 'd');
  EXPECT_EXIT(
      {
        dup2(2, 1);
        setenv("KDRDIR", dir.c_str(), 1);
        PREDEFINED_LIBRARY_PATH();
      },
      testing::ExitedWithCode(1), "is too long");
}

// A name that a shell would split, expand or unquote.
const char *const HOSTILE = "a b\"c$HOME`id`'d;e.c";

TEST_F(InTemporaryDirectory, ToolboxProgramsReceiveTheNameUnchanged) {
  // Prints the program's own path and then each argument on its own line. It appends, because the
  // indenter and the deletion program write to the same file in turn.
  std::string kdrdir = install_toolbox("for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done >> " +
                                       dir + "/arguments\n");
  EXPECT_EXIT(
      {
        setenv("KDRDIR", kdrdir.c_str(), 1);
        char reason[INDENTATION_REASON_SIZE];
        INDENT_C_FILE(HOSTILE, HOSTILE, reason);
        DELETE_C_FILE(HOSTILE);
        exit(0);
      },
      testing::ExitedWithCode(0), "");
  // The order of the lines shows which program ran first. The deletion program also receives a
  // fixed second argument, "generated by molven"; the indenter receives the name alone.
  EXPECT_EQ(read_file(dir + "/arguments"), kdrdir + "/com/molven_indent\n" + HOSTILE + "\n" +
                                               kdrdir + "/src/com/vesk_delete\n" + HOSTILE +
                                               "\ngenerated by molven\n");
}

TEST_F(InTemporaryDirectory, OutputIsFlushedBeforeAToolboxProgramStarts) {
  std::string kdrdir = install_toolbox("echo tool\n");
  EXPECT_EXIT(
      {
        setenv("KDRDIR", kdrdir.c_str(), 1);
        FILE *out = freopen("output", "w", stdout);
        if (out == nullptr) exit(2);
        setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
        VERBOSE_FLAG = true;
        printf("before\n");
        char reason[INDENTATION_REASON_SIZE];
        INDENT_C_FILE("m.c", "m.c", reason);
        DELETE_C_FILE("m.c");
        exit(0);
      },
      testing::ExitedWithCode(0), "");
  // The child's buffer of 65536 bytes would hold "before" and the progress line until exit, so
  // they precede "tool" only if they are flushed before the program starts. The deletion prints no
  // progress line, even with VERBOSE_FLAG set.
  EXPECT_EQ(read_file(dir + "/output"), "before\nmolven: indentation of ``m.c''\ntool\ntool\n");
}

// A toolbox program that fails is told to its caller: the deletion's to a
// stop on an error (which ends the run with status 1 either way), the
// indentation's with how it failed, for the warning.
TEST_F(InTemporaryDirectory, ToolboxFailuresAreTold) {
  const std::string nowhere = dir + "/nowhere";
  // Three ways to fail: a status other than 0, a shell that kills itself, and a directory never
  // created, where there is no program to start. The two scripts have directories of their own,
  // since both are installed before the loop begins.
  for (const auto &[kdrdir, reason] :
       {std::pair{install_toolbox("exit 3\n", "failing"), "the indenter failed with status 3"},
        std::pair{install_toolbox("kill -KILL $$\n", "killed"), "the indenter was ended by signal 9"},
        std::pair{nowhere, "the indenter could not be started"}}) {
    EXPECT_EXIT(
        {
          setenv("KDRDIR", kdrdir.c_str(), 1);
          char told[INDENTATION_REASON_SIZE] = "";
          const bool indented = INDENT_C_FILE("m.c", "m.c", told);
          exit(!indented && strcmp(told, reason) == 0 && !DELETE_C_FILE("m.c") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << reason;
  }
}

// Without an installation directory both calls return quietly: "^$" admits no output at all, not
// even the indentation's progress line that VERBOSE_FLAG would otherwise bring, and status 0 shows
// that neither call ended the run.
TEST_F(InTemporaryDirectory, NoToolboxWithoutKdrdir) {
  EXPECT_EXIT(
      {
        unsetenv("KDRDIR");
        VERBOSE_FLAG = true;
        dup2(2, 1);
        char reason[INDENTATION_REASON_SIZE];
        INDENT_C_FILE("m.c", "m.c", reason);
        DELETE_C_FILE("m.c");
        exit(0);
      },
      testing::ExitedWithCode(0), "^$");
}

} // namespace
