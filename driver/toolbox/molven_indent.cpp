// molven_indent FILE: indents a C file written by molven, in place.
//
// The toolbox program that the compiler starts after generation, with the
// name of the file holding the C text as its only argument; the name is
// taken as it stands (one that begins with '-' is a file name too).
// C_INDENTER (c_indenter.h) indents the lines into a temporary file beside
// the file (unnamed until it is complete, where the file system allows:
// then even SIGKILL leaves nothing of it), which then takes the file's
// place with its permissions (behind a symbolic link, the link's target's
// place): the file is never left half written (base/file_replacement.h).  When the file cannot be read or
// replaced, or memory runs short, it is left as written, and standard
// error says so and why, with status 1; the compiler ignores the status.
// The signals that end the program remove the temporary first; a write
// past the limit of file size fails (EFBIG) and leaves the file as
// written.  The file is looked at before it is read: a pipe or a device is
// refused without waiting on it.
//
// The file is read a block at a time and handed to the indenter a line at
// a time; a line longer than the block is gathered whole, in a buffer that
// doubles as it must: memory is the block, the longest line (at most twice
// it, with the doubling) and the indenter's nesting.
#include "c_indenter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/file_replacement.h"

namespace {

constexpr size_t BLOCK_SIZE = 1 << 18;  // read at a time

// The temporary being written, for the signal handlers.
std::atomic<const char *> temporary_name{nullptr};

// The error number of a failed call, EIO where it set none.
int failure() { return errno != 0 ? errno : EIO; }

int left_as_written(const char *file, const char *why, int error) {
  fprintf(stderr, "molven_indent: \"%s\" is left as written: %s: %s\n", file, why, strerror(error));
  return 1;
}

// The buffer of the lines read, grown for a line longer than it.
struct BUFFER {
  char *data = static_cast<char *>(malloc(BLOCK_SIZE));
  size_t size = BLOCK_SIZE;
  ~BUFFER() { free(data); }
  bool grow() {
    char *larger = size <= SIZE_MAX / 2 ? static_cast<char *>(realloc(data, 2 * size)) : nullptr;
    if (larger == nullptr) return false;
    data = larger;
    size *= 2;
    return true;
  }
};

// Indents IN into the new file OUT, a block of the file at a time; 0, or
// the error number.
int indent(FILE *in, FILE *out) {
  C_INDENTER indenter(out);
  BUFFER block;
  if (block.data == nullptr) return ENOMEM;
  size_t held = 0;     // the beginning of a line that the next block ends
  size_t scanned = 0;  // of which no newline
  for (;;) {
    if (held == block.size && !block.grow()) return ENOMEM;  // a line longer than the block
    size_t got = fread(block.data + held, 1, block.size - held, in);
    if (got == 0) break;
    const char *p = block.data, *end = p + held + got;
    for (const char *newline, *from = p + scanned;
         (newline = static_cast<const char *>(memchr(from, '\n', end - from))) != nullptr;
         from = p = newline + 1)
      indenter.line(p, static_cast<size_t>(newline + 1 - p));
    held = static_cast<size_t>(end - p);
    scanned = held;
    memmove(block.data, p, held);
  }
  if (ferror(in)) return failure();
  if (held > 0) indenter.line(block.data, held);
  indenter.finish();
  return fflush(out) != 0 || ferror(out) ? failure() : 0;
}

// Opens FILE for reading only when it is a regular file: anything else is
// refused before it is opened (opening a device may act on it), and the
// open does not wait (the file may have become a pipe in between); null
// with *WHY and errno set otherwise.
FILE *open_regular(const char *file, struct stat *status, const char **why) {
  *why = "cannot read it";
  if (stat(file, status) == 0 && !S_ISREG(status->st_mode)) {
    *why = "not a regular file";
    errno = EINVAL;
    return nullptr;
  }
  const int descriptor = open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  int error = 0;
  if (fstat(descriptor, status) != 0) {
    error = failure();
  } else if (!S_ISREG(status->st_mode)) {
    *why = "not a regular file";
    error = EINVAL;
  } else if (fcntl(descriptor, F_SETFL, 0) != 0) {
    error = failure();
  }
  FILE *in = error == 0 ? fdopen(descriptor, "rb") : nullptr;
  if (in == nullptr) {
    if (error == 0) error = failure();
    close(descriptor);
    errno = error;
  }
  return in;
}

int indent_in_place(const char *file) {
  REMOVE_ON_SIGNALS(temporary_name, nullptr);
  struct stat status;
  const char *why;
  FILE *in = open_regular(file, &status, &why);
  if (in == nullptr) return left_as_written(file, why, errno);
  const std::string target = LINK_TARGET(file);
  if (target.empty()) {
    const int error = failure();
    fclose(in);
    return left_as_written(file, "cannot find its folder", error);
  }
  std::string temporary;  // empty while the temporary is unnamed
  const int descriptor = CREATE_UNNAMED_BESIDE(target, 0600, temporary, temporary_name);
  FILE *out = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
  if (out == nullptr) {
    const int error = failure();
    if (descriptor >= 0) {
      close(descriptor);
      if (!temporary.empty()) unlink(temporary.c_str());
      temporary_name.store(nullptr);
    }
    fclose(in);
    return left_as_written(file, "cannot write beside it", error);
  }
  errno = 0;
  int error;
  try {
    error = indent(in, out);
  } catch (const std::bad_alloc &) {
    error = ENOMEM;
  }
  fclose(in);
  if (error == 0 && fchmod(descriptor, status.st_mode & 07777) != 0) error = failure();
  if (error == 0 && !NAME_BESIDE(descriptor, target, temporary, temporary_name)) error = failure();
  if (fclose(out) != 0 && error == 0) error = failure();
  if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) error = failure();
  if (error != 0 && !temporary.empty()) unlink(temporary.c_str());
  temporary_name.store(nullptr);
  return error != 0 ? left_as_written(file, "cannot indent it", error) : 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: molven_indent FILE\n");
    return 2;
  }
  try {
    return indent_in_place(argv[1]);
  } catch (const std::bad_alloc &) {  // the names, before the file is touched
    return left_as_written(argv[1], "cannot indent it", ENOMEM);
  }
}
