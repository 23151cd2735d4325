// File names, library paths and the toolbox programs.
//
// The three result buffers (base name, predefined library path, scheme
// library path) hold FILE_NAME_SIZE bytes; every write into them is checked
// and a name that does not fit is refused (REFUSE_LONG_FILE_NAME).  The
// toolbox programs are started with vfork and execve and an argument
// vector, so no shell sees the file name and no command line has to be
// built, and each is ended by the system when the compiler ends, however it
// ends, so that none runs on alone; standard output is flushed first, so
// that what the compiler printed precedes what the program prints.  While the compiler waits for a program, the program's
// number is kept where a signal handler can stop it (STOP_TOOLBOX_PROGRAM):
// it is published with every signal blocked, so that no signal falls
// between the program's start and its publication, and withdrawn before the
// program's end is collected, so that a signal never reaches a process
// that has taken the same number since.  Every signal means the signals of
// a fault too: SIGSEGV, SIGBUS and the like, which the cleanup otherwise
// leaves unblocked, may also be sent (kill -SEGV), and one sent the moment
// the program starts must find it to stop.  The few instructions between
// the two masks touch only the stack and the program's number, and the
// child of the start runs with every signal blocked until its exec.
#include "base/file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/messages.h"
#include "base/string_tables.h"
#include "parser_runtime/varnok.h"

extern char **environ;

namespace {

char base_name_buffer[FILE_NAME_SIZE];
char predefined_library_buffer[FILE_NAME_SIZE];
char scheme_library_buffer[FILE_NAME_SIZE];
bool predefined_library_known = false;
const char *kdrdir_cache = nullptr;

// The toolbox program being waited for, 0 when none.
std::atomic<pid_t> running_program{0};

// DEST := the concatenation of PARTS, refused when it does not fit.
void join_into(char *dest, size_t size, std::initializer_list<const char *> parts) {
  std::string joined;
  for (const char *part : parts) joined += part;
  if (joined.size() >= size) REFUSE_LONG_FILE_NAME(joined.c_str());
  memcpy(dest, joined.c_str(), joined.size() + 1);
}

// The installation directory, or "." when KDRDIR is unset.
const char *library_directory() {
  const char *dir = GET_KDRDIR();
  return dir != nullptr ? dir : ".";
}

// The longest path of a toolbox program, terminator included.
constexpr size_t PROGRAM_PATH_SIZE = 4096;
// Arguments of a toolbox program at most.
constexpr size_t MOST_ARGUMENTS = 2;

// How a toolbox program ended: its wait status, or not started.
struct TOOLBOX_END {
  bool started;
  int status;
  bool succeeded() const { return started && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// In the child of a toolbox program's start, which shares the caller's
// memory until it executes the program (vfork): no handler of the caller's
// may run there, so each is reset to the default action while every signal
// is blocked (an ignored signal stays ignored, as across an exec); the
// program is ended by SIGTERM when the caller ends, whatever ends it (an
// uncaught SIGKILL too), so that it never runs on alone, and not started
// when the caller has ended already; with INPUT_CLOSED its standard input
// is closed, which frees a descriptor below the limit of open files for it
// to be loaded and to open its file with, however low that limit is (at 3
// the standard streams leave none); then it runs with the caller's mask
// SAVED.  Only system calls: START_ERROR receives the error of an exec
// that failed.
[[noreturn]] void start_in_child(pid_t caller, char *path, char **argv, const sigset_t &saved,
                                 bool input_closed, volatile int &start_error) {
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    if ((action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL) continue;
    struct sigaction reset {};
    reset.sa_handler = SIG_DFL;
    sigaction(signal, &reset, nullptr);
  }
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != caller) {
    start_error = ESRCH;
    _exit(127);
  }
  if (input_closed) close(0);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  execve(path, argv, environ);
  start_error = errno;
  _exit(127);
}

// Runs DIR/PROGRAM with ARGUMENTS and waits for it, its standard input
// closed with INPUT_CLOSED.  Not started when its path is too long or the
// start failed.  Nothing here takes heap memory: the deletion command runs
// at the end of a run that memory ran short for too.
TOOLBOX_END run_toolbox_program(const char *dir, const char *program,
                                std::initializer_list<const char *> arguments, bool input_closed = false) {
  char path[PROGRAM_PATH_SIZE];
  const int length = snprintf(path, sizeof path, "%s/%s", dir, program);
  if (length < 0 || static_cast<size_t>(length) >= sizeof path || arguments.size() > MOST_ARGUMENTS)
    return {false, 0};
  char *argv[MOST_ARGUMENTS + 2] = {path};
  size_t count = 1;
  for (const char *argument : arguments) argv[count++] = const_cast<char *>(argument);
  // Every output stream, not standard output by name: the exit's check of
  // standard output may have closed it before a deletion.
  fflush(nullptr);
  sigset_t blocked, saved;
  sigfillset(&blocked);
  pthread_sigmask(SIG_BLOCK, &blocked, &saved);
  const pid_t caller = getpid();
  volatile int start_error = 0;
  const pid_t child = vfork();
  if (child == 0) start_in_child(caller, path, argv, saved, input_closed, start_error);
  if (child > 0) running_program.store(child);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  if (child < 0) return {false, 0};
  siginfo_t ended{};
  int waited;
  while ((waited = waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT)) < 0 && errno == EINTR) {
  }
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
  running_program.store(0);
  int status = 0;
  const pid_t collected = waitpid(child, &status, 0);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return {waited >= 0 && collected == child && start_error == 0, status};
}

} // namespace

void REFUSE_LONG_FILE_NAME(const char *name) {
  REPORT_UNLOCATED(MSG_FILE_NAME_TOO_LONG, name, FILE_NAME_SIZE - 1);
  FATAL_EXIT(); // not reached: the message stops the run
}

bool FILE_EXISTS(const char *path) {
  struct stat status;
  return stat(path, &status) == 0;
}

namespace {

// What a failed open's ERROR says that is no property of the file, or null.
const char *reason_beyond_the_file(int error) {
  switch (error) {
  case EMFILE: return "too many open files";
  case ENFILE: return "too many open files in the system";
  case ENAMETOOLONG: return "file name too long";
  case ELOOP: return "too many levels of symbolic links";
  default: return nullptr;
  }
}

} // namespace

void STOP_IF_CANNOT_OPEN(const char *path, int error) {
  if (error == ENOMEM) MEMORY_SHORTAGE();
  if (const char *reason = reason_beyond_the_file(error)) REPORT_UNLOCATED(MSG_CANNOT_OPEN, path, reason);
}

FILE *OPEN_REGULAR_FILE(const char *path) {
  // the open refuses anything else without opening it
  FILE *file = qz_open_regular_file(path);
  if (file == nullptr) STOP_IF_CANNOT_OPEN(path, errno);
  return file;
}

bool IS_REGULAR_FILE(const char *path) {
  // Looked at without a descriptor: a run that has none left is stopped by
  // the first file it must read, as it would be with one more, rather than
  // here (for the user's source, before the C file's name is known).
  struct stat status;
  if (stat(path, &status) == 0) {
    if (!S_ISREG(status.st_mode)) return false;
    if (faccessat(AT_FDCWD, path, R_OK, AT_EACCESS) == 0) return true;
  }
  STOP_IF_CANNOT_OPEN(path, errno);
  return false;
}

bool IS_FILE_READ(const struct stat &status) {
  for (QZINT n = 0; n < INCLUDED_FILE_TABLE.top; ++n) {
    struct stat read;
    if (stat(INCLUDED_FILE_TABLE.entries[n].text, &read) == 0 && read.st_dev == status.st_dev &&
        read.st_ino == status.st_ino)
      return true;
  }
  return false;
}

const char *BASE_NAME(const char *path, const char *suffix) {
  const char *slash = strrchr(path, '/');
  const char *base = slash != nullptr ? slash + 1 : path;
  size_t length = strlen(base);
  if (suffix != nullptr && suffix[0] != '\0') {
    size_t suffix_length = strlen(suffix);
    if (length >= suffix_length && strcasecmp(base + length - suffix_length, suffix) == 0)
      length -= suffix_length;
  }
  if (length >= FILE_NAME_SIZE) REFUSE_LONG_FILE_NAME(base);
  memcpy(base_name_buffer, base, length);
  base_name_buffer[length] = '\0';
  return base_name_buffer;
}

void CONCATENATE(const char *a, const char *b, char *dest, size_t size) {
  join_into(dest, size, {a, b});
}

bool HAS_SUFFIX(const char *s, const char *suffix) {
  size_t length = strlen(s), suffix_length = strlen(suffix);
  return length >= suffix_length && strcmp(s + length - suffix_length, suffix) == 0;
}

void CHECK_KDR_FILE(char *name, const char *filename, uint32_t line) {
  if (!HAS_SUFFIX(name, ".kdr")) {
    if (strlen(name) + 4 >= FILE_NAME_SIZE) REFUSE_LONG_FILE_NAME(name);
    strcat(name, ".kdr");
  }
  if (IS_REGULAR_FILE(name)) return;
  const bool library = strcmp(filename, NO_FILE) != 0;
  if (library) {
    REPORT_AT(MSG_INCLUDED_FILE_NOT_READABLE, filename, line, "library", name);
  } else {
    REPORT_UNLOCATED(MSG_FILE_NOT_READABLE, name);
  }
}

const char *PREDEFINED_LIBRARY_PATH() {
  if (!predefined_library_known) {
    join_into(predefined_library_buffer, FILE_NAME_SIZE,
              {library_directory(), "/lib/keldar_predefined.kdr"});
    predefined_library_known = true;
  }
  return predefined_library_buffer;
}

const char *SCHEME_LIBRARY_PATH(const char *scheme) {
  join_into(scheme_library_buffer, FILE_NAME_SIZE,
            {library_directory(), "/lib/scheme_", scheme, ".kdr"});
  return scheme_library_buffer;
}

bool INDENT_C_FILE(const char *file_name, const char *written_to, char *reason) {
  const char *dir = GET_KDRDIR();
  if (dir == nullptr) return true;
  if (VERBOSE_FLAG) printf("%s: indentation of ``%s''\n", PROGRAM_NAME, file_name);
  const TOOLBOX_END end = run_toolbox_program(dir, "com/molven_indent", {written_to});
  if (end.succeeded()) return true;
  if (!end.started) {
    snprintf(reason, INDENTATION_REASON_SIZE, "the indenter could not be started");
  } else if (WIFSIGNALED(end.status)) {
    snprintf(reason, INDENTATION_REASON_SIZE, "the indenter was ended by signal %d", WTERMSIG(end.status));
  } else {
    snprintf(reason, INDENTATION_REASON_SIZE, "the indenter failed with status %d", WEXITSTATUS(end.status));
  }
  return false;
}

void STOP_TOOLBOX_PROGRAM(int signal) {
  const pid_t program = running_program.load();
  if (program == 0) return;
  kill(program, signal);
  kill(program, SIGCONT); // a stopped program acts on the signal only once continued
  int status;
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
}

bool DELETE_C_FILE(const char *file_name) {
  const char *dir = GET_KDRDIR();
  if (dir == nullptr) return true;
  // The deletion command never reads its input: closed, it leaves the
  // command a descriptor at any limit of open files.
  return run_toolbox_program(dir, "src/com/vesk_delete", {file_name, C_FILE_MARKER}, true).succeeded();
}

const char *GET_KDRDIR() {
  if (kdrdir_cache == nullptr) {
    const char *value = getenv("KDRDIR");
    if (value != nullptr) kdrdir_cache = strdup(value); // kept for the run
  }
  return kdrdir_cache;
}
