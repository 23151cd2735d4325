// The C file's writing (see c_file_output.h).
#include "driver/c_file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "base/file.h"
#include "base/file_replacement.h"
#include "base/messages.h"

namespace {

// Message 8, unless ERROR, that of the step that failed, says that the
// process or the system could not open the file rather than that the file
// cannot be written (no descriptor left, a loop of symbolic links).
void not_writable(int error = 0) {
  STOP_IF_CANNOT_OPEN(C_FILE_NAME, error);
  REPORT_UNLOCATED(MSG_FILE_NOT_WRITABLE, C_FILE_NAME);
}

} // namespace

void C_FILE_REPLACEMENT::open() {
  target = LINK_TARGET(C_FILE_NAME);
  if (target.empty()) return not_writable(errno);
  // Looked at, never opened: a pipe would block the open, a device or a
  // folder would take no C file.
  struct stat status;
  const bool exists = lstat(target.c_str(), &status) == 0;
  if (!exists) STOP_IF_CANNOT_OPEN(C_FILE_NAME, errno);
  if (exists && !S_ISREG(status.st_mode)) return not_writable();
  // A C file that the user may not write (made read-only to keep it) is
  // refused, as an open for writing refuses it, though a rename would not.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return not_writable();
  // A C file that leads to a file the run read (m.c a link to m.kdr) would
  // put the C in that file's place: refused, as the C compilers refuse an
  // output that is one of their inputs.
  if (exists && IS_FILE_READ(status)) return not_writable();
  REMOVE_ON_SIGNALS(C_FILE_TEMPORARY, STOP_TOOLBOX_PROGRAM);
  const int descriptor = CREATE_BESIDE(target, 0666, temporary, C_FILE_TEMPORARY);
  if (descriptor < 0) return not_writable(errno);
  C_FILE = exists && fchmod(descriptor, status.st_mode & 0777) != 0 ? nullptr : fdopen(descriptor, "w");
  if (C_FILE == nullptr) {
    const int error = errno;
    close(descriptor);
    not_writable(error);
  }
}

void C_FILE_REPLACEMENT::replace() {
  // A write that failed (a full disk) leaves a cut-off text: refused as
  // unwritable, which removes it.
  const bool written = ferror(C_FILE) == 0;
  const bool closed = fclose(C_FILE) == 0;
  C_FILE = nullptr;
  if (!written || !closed) return not_writable();
  if (!NOINDENT_FLAG) INDENT_C_FILE(C_FILE_NAME, temporary.c_str());
  if (rename(temporary.c_str(), target.c_str()) != 0) return not_writable(errno);
  C_FILE_TEMPORARY.store(nullptr);
}
