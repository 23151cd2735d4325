// Fuzz target: the whole analysis, "molven -silent -analysis", on arbitrary
// bytes taken as a module's source file.
//
// The bytes are first parsed in this process by the parser runtime with its
// recovery and stand-in semantic actions, which gives the fuzzer its
// coverage.  Then the compiler runs on them in a child process, in a scratch
// directory whose lib/ is the project's library folder; the file is named
// after the first "module" name of the bytes, so that a module that parses
// goes through every phase.  The compiler is the build's molven, or the
// program that the environment variable MOLVEN_FUZZ_COMPILER names (the
// compiler built with the address and undefined-behaviour sanitizers,
// molven_sanitized, for long runs).  The child may end with status 0 or 1
// (a clean run, or messages that stop it); anything else is a fault: a
// signal (an internal failure ends with SIGTERM), a sanitizer's report, or
// more than CPU_SECONDS of computation.  The target then prints what the
// child printed and aborts, so that the fuzzer keeps the input.
//
// The scratch directory is made under TMPDIR (else /tmp) and removed with
// what the runs left in it when the fuzzer ends its run (at exit) and
// before the target aborts on a fault.  libFuzzer's own hard stops (an
// input over its -timeout, its memory limit, a crash in this process) skip
// both, which is why CTest points TMPDIR at a folder of the build tree.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cctype>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "front_end/front_end.h"
#include "front_end/tests/recovery_harness.h"

// The harness stands in for the grammar's scanner and semantic actions;
// these only satisfy the tables record's references.
QZINT SCANNER_ACTIONS(QZINT, QZINT) { return 0; }
void SEMANTIC_ACTIONS(QZINT, QZINT) {}

namespace {

// A run that computes longer than this is taken for a hang.
constexpr rlim_t CPU_SECONDS = 10;
// The status with which the sanitizers end the child after a report.
constexpr int SANITIZER_STATUS = 77;
constexpr size_t NAME_LENGTH_MAX = 64;

std::string scratch;
const char *compiler = MOLVEN_COMPILER;

void remove_scratch_directory() {
  if (scratch.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  scratch.clear();
}

void fail(const char *what) {
  perror(what);
  remove_scratch_directory();
  abort();
}

void prepare_scratch_directory() {
  const char *base = getenv("TMPDIR");
  std::string name = base != nullptr && *base != '\0' ? base : "/tmp";
  name += "/molven_analysis_fuzz_XXXXXX";
  if (mkdtemp(name.data()) == nullptr) fail("mkdtemp");
  scratch = name;
  atexit(remove_scratch_directory);
  if (symlink(MOLVEN_LIBRARY_DIR, (scratch + "/lib").c_str()) != 0) fail("symlink");
}

// The first identifier after the word "module", else "fuzz".
std::string module_name(const char *data, size_t size) {
  const std::string text(data, size);
  for (size_t at = text.find("module"); at != std::string::npos; at = text.find("module", at + 1)) {
    size_t i = at + 6;
    if (i >= text.size() || !isspace(static_cast<unsigned char>(text[i]))) continue;
    while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t end = i;
    while (end < text.size() && end - i < NAME_LENGTH_MAX &&
           (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
      ++end;
    if (end > i && isalpha(static_cast<unsigned char>(text[i]))) return text.substr(i, end - i);
  }
  return "fuzz";
}

void write_file(const std::string &path, const char *data, size_t size) {
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr || fwrite(data, 1, size, f) != size || fclose(f) != 0) fail(path.c_str());
}

// The compiler on FILE in the scratch directory, its output into OUTPUT;
// spawned rather than forked, since a fork copies this process's large
// sanitizer mappings.
pid_t start_compiler(const std::string &file, const std::string &output) {
  static const std::string asan = "ASAN_OPTIONS=exitcode=" + std::to_string(SANITIZER_STATUS);
  static const std::string ubsan = "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=" +
                                   std::to_string(SANITIZER_STATUS);
  char *const environment[] = {const_cast<char *>(asan.c_str()), const_cast<char *>(ubsan.c_str()),
                               const_cast<char *>("PATH=/usr/bin:/bin"), nullptr};
  char *const arguments[] = {const_cast<char *>("molven"), const_cast<char *>("-silent"),
                             const_cast<char *>("-analysis"), const_cast<char *>(file.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, scratch.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child;
  const int error = posix_spawn(&child, compiler, &actions, nullptr, arguments, environment);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    errno = error;
    fail("posix_spawn");
  }
  const rlimit cpu{CPU_SECONDS, CPU_SECONDS + 1};
  prlimit(child, RLIMIT_CPU, &cpu, nullptr);
  return child;
}

void report_fault(const std::string &output, const std::string &why) {
  fprintf(stderr, "==== %s %s; it printed:\n", compiler, why.c_str());
  FILE *f = fopen(output.c_str(), "r");
  for (int c; f != nullptr && (c = fgetc(f)) != EOF;) fputc(c, stderr);
  if (f != nullptr) fclose(f);
  remove_scratch_directory();
  abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  prepare_scratch_directory();
  if (const char *chosen = getenv("MOLVEN_FUZZ_COMPILER"); chosen != nullptr && *chosen != '\0') compiler = chosen;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const char *text = reinterpret_cast<const char *>(data);
  recovery_test::parse_bytes(text, size);

  const std::string file = module_name(text, size) + ".kdr";
  const std::string output = scratch + "/output";
  write_file(scratch + "/" + file, text, size);
  const pid_t child = start_compiler(file, output);
  int status = 0;
  while (waitpid(child, &status, 0) != child)
    if (errno != EINTR) fail("waitpid");
  unlink((scratch + "/" + file).c_str());

  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    report_fault(output, signal == SIGXCPU ? "ran out of time" : std::string("ended with signal ") + strsignal(signal));
  }
  const int code = WEXITSTATUS(status);
  if (code == SANITIZER_STATUS) report_fault(output, "reported a fault");
  if (code != 0 && code != 1) report_fault(output, "ended with status " + std::to_string(code));
  return 0;
}
