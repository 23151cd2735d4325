// Replacing a file whole (see file_replacement.h).
#include "base/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Links followed at most, as the system itself follows them.
constexpr int MOST_LINKS = 40;

// The longest name a folder takes on the usual file systems.
constexpr size_t LONGEST_NAME = 255;

// Characters of the random suffix, and the letters it is made of.
constexpr size_t SUFFIX_LENGTH = 6;
constexpr char SUFFIX_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Names tried before a creation is given up (each clash is a file of the
// same random name: practically never).
constexpr int ATTEMPTS = 100;

// Whether the default action of SIGNAL ends the process, with a core or
// without: every signal but those that the system ignores by default
// (SIGCHLD, SIGURG, SIGWINCH), SIGCONT, and those that stop the process
// (SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU).  Named by what it leaves out, so
// that every other one -- the real-time signals, SIGSTKFLT, any the system
// adds -- ends the run with its cleanup.
bool ends_by_default(int signal) {
  switch (signal) {
  case SIGCHLD:
  case SIGURG:
  case SIGWINCH:
  case SIGCONT:
  case SIGSTOP:
  case SIGTSTP:
  case SIGTTIN:
  case SIGTTOU: return false;
  default: return true;
  }
}

// The signals of a faulting instruction, which a handler leaves unblocked
// (a fault while blocked ends the process at once, without its handler);
// the others are sent (kill, a closed pipe, the timers, the limit of CPU
// time).
bool is_fault(int signal) {
  switch (signal) {
  case SIGSEGV:
  case SIGBUS:
  case SIGFPE:
  case SIGILL:
  case SIGTRAP:
  case SIGSYS: return true;
  default: return false;
  }
}

// The signals handled: those that end the process by default, but SIGKILL,
// which cannot be caught, and SIGXFSZ, which is ignored instead (a write
// past the limit of file size then fails, and the caller reports it).
// Numbers the C library keeps for itself are refused by sigaction and
// sigaddset, and left so.
bool is_handled(int signal) { return ends_by_default(signal) && signal != SIGKILL && signal != SIGXFSZ; }

// The signals handled that are sent rather than raised by a fault, as a set:
// blocked together while a handler runs, one cleanup at a time.
void cleanup_signals(sigset_t *set) {
  sigemptyset(set);
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (is_handled(signal) && !is_fault(signal)) sigaddset(set, signal);
  }
}

std::atomic<const char *> *watched = nullptr;
void (*stop_first)(int) = nullptr;

// Random bytes for the suffix; the clock and the process number where the
// system gives none.
void random_bytes(unsigned char *bytes, size_t count) {
  if (getrandom(bytes, count, GRND_NONBLOCK) == static_cast<ssize_t>(count)) return;
  static unsigned long counter = 0;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long mixed = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(now.tv_sec) << 20) ^
                        (static_cast<unsigned long>(getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ul);
  for (size_t i = 0; i < count; ++i) {
    mixed = mixed * 6364136223846793005ul + 1442695040888963407ul;
    bytes[i] = static_cast<unsigned char>(mixed >> 56);
  }
}

void on_signal(int signal) {
  const int saved = errno;
  if (stop_first != nullptr) stop_first(signal);
  if (watched != nullptr) {
    const char *name = watched->exchange(nullptr);
    if (name != nullptr) unlink(name);
  }
  errno = saved;
  // The signal again, now with its default action: the process ends as it
  // would have without the handler (its status tells the parent so).
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
}

} // namespace

std::string LINK_TARGET(const char *path) {
  std::string current = path;
  for (int links = 0;; ++links) {
    struct stat status;
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    if (links == MOST_LINKS) {
      errno = ELOOP;
      return "";
    }
    std::vector<char> text(PATH_MAX + 1);
    ssize_t length = readlink(current.c_str(), text.data(), text.size());
    if (length < 0) return "";
    if (static_cast<size_t>(length) == text.size()) {
      errno = ENAMETOOLONG;
      return "";
    }
    std::string link(text.data(), static_cast<size_t>(length));
    const size_t slash = current.rfind('/');
    if (link.empty() || link[0] == '/' || slash == std::string::npos) {
      current = link;
    } else {
      current = current.substr(0, slash + 1) + link;
    }
  }
}

namespace {

// The folder of PATH, with its last '/', or "" for a name of the current
// folder.
std::string folder_of(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Whether TEXT is a random suffix, SUFFIX_LENGTH of SUFFIX_LETTERS.
bool is_suffix(const char *text) {
  return strlen(text) == SUFFIX_LENGTH && strspn(text, SUFFIX_LETTERS) == SUFFIX_LENGTH;
}

// The path through which the system reaches the file DESCRIPTOR.
std::string descriptor_path(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// Makes a new file under a fresh name beside TARGET, with MAKE(name), which
// returns false with errno set on failure: EEXIST tries another name.  NAME
// receives the name, published from just before MAKE until a failure.
template <typename MAKE>
bool make_named(const std::string &target, std::string &name, std::atomic<const char *> &published, MAKE make) {
  const std::string folder = folder_of(target);
  std::string base = target.substr(folder.size());
  base.resize(std::min(base.size(), LONGEST_NAME - 1 - SUFFIX_LENGTH));
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    unsigned char bytes[SUFFIX_LENGTH];
    random_bytes(bytes, SUFFIX_LENGTH);
    std::string candidate = folder + base + ".";
    for (unsigned char byte : bytes) candidate += SUFFIX_LETTERS[byte % (sizeof SUFFIX_LETTERS - 1)];
    published.store(nullptr);
    name = std::move(candidate);
    published.store(name.c_str());
    if (make(name)) return true;
    const int error = errno;
    published.store(nullptr);
    errno = error;
    if (error != EEXIST) return false;
  }
  return false;
}

} // namespace

int CREATE_BESIDE(const std::string &target, mode_t mode, std::string &name,
                  std::atomic<const char *> &published) {
  int descriptor = -1;
  const bool made = make_named(target, name, published, [&](const std::string &candidate) {
    descriptor = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    return descriptor >= 0;
  });
  return made ? descriptor : -1;
}

int CREATE_UNNAMED_BESIDE(const std::string &target, mode_t mode, std::string &name,
                          std::atomic<const char *> &published) {
  const std::string folder = folder_of(target);
  const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  struct stat status;
  if (descriptor >= 0 && stat(descriptor_path(descriptor).c_str(), &status) == 0) {
    name.clear();
    published.store(nullptr);
    return descriptor;
  }
  // A file system without unnamed files, or a system that could not name
  // one later: a named file, whose failure is the one reported.
  if (descriptor >= 0) close(descriptor);
  return CREATE_BESIDE(target, mode, name, published);
}

bool NAME_BESIDE(int descriptor, const std::string &target, std::string &name,
                 std::atomic<const char *> &published) {
  if (!name.empty()) return true;
  const std::string path = descriptor_path(descriptor);
  return make_named(target, name, published, [&](const std::string &candidate) {
    return linkat(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0;
  });
}

void REMOVE_TEMPORARIES_BESIDE(const std::string &file) {
  const std::string folder = folder_of(file);
  const std::string prefix = file.substr(folder.size()) + ".";
  if (prefix.size() + SUFFIX_LENGTH > LONGEST_NAME) return;
  DIR *listing = opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return;
  while (const dirent *entry = readdir(listing)) {
    if (strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0 && is_suffix(entry->d_name + prefix.size()))
      unlinkat(dirfd(listing), entry->d_name, 0);
  }
  closedir(listing);
}

void REMOVE_ON_SIGNALS(std::atomic<const char *> &published, void (*stop)(int)) {
  watched = &published;
  stop_first = stop;
  // A signal that the caller ignores stays ignored, and one that has a
  // handler of its own (a sanitizer's, the stack guard's) keeps it.
  const auto at_default = [](int signal) {
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && (action.sa_flags & SA_SIGINFO) == 0 &&
           (action.sa_handler == SIG_DFL || action.sa_handler == on_signal);
  };
  const auto take = [&](int signal) {
    if (!at_default(signal)) return;
    struct sigaction action {};
    action.sa_handler = on_signal;
    cleanup_signals(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  };
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (is_handled(signal)) take(signal);
  }
  if (at_default(SIGXFSZ)) ::signal(SIGXFSZ, SIG_IGN);
}
