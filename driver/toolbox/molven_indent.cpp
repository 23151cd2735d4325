// molven_indent FILE: indents a C file written by molven, in place.
//
// The toolbox program that the compiler starts after generation, with the
// C file's name as its only argument; the name is taken as it stands (one
// that begins with '-' is a file name too).  C_INDENTER (c_indenter.h)
// indents the lines into a temporary file beside the file, which then
// takes the file's place with its permissions (behind a symbolic link, the
// link's target's place): the file is never left half written.  When the
// file cannot be read or replaced it is left as written, and standard error
// says so and why, with status 1; the compiler ignores the status.
#include "c_indenter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t BLOCK_SIZE = 1 << 18;  // read at a time

// The error number of a failed call, EIO where it set none.
int failure() { return errno != 0 ? errno : EIO; }

int left_as_written(const char *file, const char *why, int error) {
  fprintf(stderr, "molven_indent: \"%s\" is left as written: %s: %s\n", file, why, strerror(error));
  return 1;
}

// Indents IN into the new file OUT, a block of the file at a time; 0, or
// the error number.
int indent(FILE *in, FILE *out) {
  C_INDENTER indenter(out);
  std::vector<char> block(BLOCK_SIZE);
  size_t held = 0;  // the beginning of a line that the next block ends
  for (;;) {
    if (held == block.size()) block.resize(2 * block.size());  // a line longer than the block
    size_t got = fread(block.data() + held, 1, block.size() - held, in);
    if (got == 0) break;
    const char *p = block.data(), *end = p + held + got;
    for (const char *newline; (newline = static_cast<const char *>(memchr(p, '\n', end - p))) != nullptr;
         p = newline + 1)
      indenter.line(p, static_cast<size_t>(newline + 1 - p));
    held = static_cast<size_t>(end - p);
    memmove(block.data(), p, held);
  }
  if (ferror(in)) return failure();
  if (held > 0) indenter.line(block.data(), held);
  indenter.finish();
  return fflush(out) != 0 || ferror(out) ? failure() : 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: molven_indent FILE\n");
    return 2;
  }
  const char *file = argv[1];
  FILE *in = fopen(file, "rb");
  if (in == nullptr) return left_as_written(file, "cannot read it", errno);
  struct stat status;
  int error = fstat(fileno(in), &status) != 0 ? failure() : S_ISREG(status.st_mode) ? 0 : EINVAL;
  if (error != 0) {
    fclose(in);
    return left_as_written(file, "not a regular file", error);
  }
  char *target = realpath(file, nullptr);
  if (target == nullptr) {
    error = failure();
    fclose(in);
    return left_as_written(file, "cannot find its folder", error);
  }
  std::string temporary = std::string(target) + ".XXXXXX";
  int descriptor = mkstemp(temporary.data());
  FILE *out = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
  if (out == nullptr) {
    error = failure();
    if (descriptor >= 0) {
      close(descriptor);
      unlink(temporary.c_str());
    }
    fclose(in);
    free(target);
    return left_as_written(file, "cannot write beside it", error);
  }
  errno = 0;
  error = indent(in, out);
  fclose(in);
  if (error == 0 && fchmod(descriptor, status.st_mode & 07777) != 0) error = failure();
  if (fclose(out) != 0 && error == 0) error = failure();
  if (error == 0 && rename(temporary.c_str(), target) != 0) error = failure();
  free(target);
  if (error != 0) {
    unlink(temporary.c_str());
    return left_as_written(file, "cannot indent it", error);
  }
  return 0;
}
