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
#include "base/location.h"
#include "base/messages.h"
#include "base/options.h"
#include "front_end/semantic_frame.h"
#include "tree/tree.h"

namespace {

// Message 8 on the C file NAME, unless ERROR, that of the step that failed,
// says that the process or the system could not open the file rather than
// that the file cannot be written (no descriptor left, a loop of symbolic
// links).
[[noreturn]] void not_writable(const char *name, int error = 0) {
  STOP_IF_CANNOT_OPEN(name, error);
  REPORT_UNLOCATED(MSG_FILE_NOT_WRITABLE, name);
  FATAL_EXIT(); // not reached: the message stops the run
}

// PATH names the file whose status is STATUS.
bool is_file(const std::string &path, const struct stat &status) {
  struct stat other;
  return stat(path.c_str(), &other) == 0 && other.st_dev == status.st_dev && other.st_ino == status.st_ino;
}

// The C that the generated C brings in, which the build reads as it reads
// the .kdr files: the headers it includes (keldar_predefined.h, which
// includes keldar_exceptions.h, and keldar_hash.h), which the C compiler
// looks for beside the C file first, then in $KDRDIR/incl; the user's C of
// external types and functions that it includes from the current folder
// (<module>.tkd and <module>.fkd, or the older <module>.t and <module>.f in
// their place); and the .tkd and .fkd beside every module the run read, the
// imported ones included.  STATUS is that of one of them.
bool is_included_c(const struct stat &status) {
  const char *const kdrdir = GET_KDRDIR();
  for (const char *header : {"keldar_predefined.h", "keldar_exceptions.h", "keldar_hash.h"}) {
    if (is_file(header, status)) return true;
    if (kdrdir != nullptr && is_file(std::string(kdrdir) + "/incl/" + header, status)) return true;
  }
  for (const char *suffix : {".tkd", ".fkd", ".t", ".f"}) {
    if (is_file(std::string(MODULE_NAME) + suffix, status)) return true;
  }
  bool predefined = true; // the first module, the predefined library's
  for (MODULE module : PROGRAM_MODULE_LIST) {
    if (predefined) {
      predefined = false;
      continue;
    }
    const std::string path = GET_FILE_NAME(LOCATION_FILE_INDEX(module->NAME.LOCATION));
    if (!HAS_SUFFIX(path.c_str(), ".kdr")) continue;
    const std::string stem = path.substr(0, path.size() - 4);
    if (is_file(stem + ".tkd", status) || is_file(stem + ".fkd", status)) return true;
  }
  return false;
}

} // namespace

FILE *C_FILE_REPLACEMENT::open() {
  target = LINK_TARGET(name);
  if (target.empty()) not_writable(name, errno);
  // Looked at, never opened: a pipe would block the open, a device or a
  // folder would take no C file.
  struct stat status;
  const bool exists = lstat(target.c_str(), &status) == 0;
  if (!exists) STOP_IF_CANNOT_OPEN(name, errno);
  if (exists && !S_ISREG(status.st_mode)) not_writable(name);
  // A C file that the user may not write (made read-only to keep it) is
  // refused, as an open for writing refuses it, though a rename would not.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) not_writable(name);
  // A C file that leads to an input of the build (m.c a link to m.kdr, to
  // m.fkd or to an installed header) would put the C in that file's place:
  // refused, as the C compilers refuse an output that is one of their
  // inputs.
  if (exists && (IS_FILE_READ(status) || is_included_c(status))) not_writable(name);
  REMOVE_ON_SIGNALS(C_FILE_TEMPORARY, STOP_TOOLBOX_PROGRAM);
  const int descriptor = CREATE_UNNAMED_BESIDE(target, 0666, temporary, C_FILE_TEMPORARY);
  if (descriptor < 0) not_writable(name, errno);
  stream = exists && fchmod(descriptor, status.st_mode & 0777) != 0 ? nullptr : fdopen(descriptor, "w");
  if (stream == nullptr) {
    const int error = errno;
    close(descriptor);
    not_writable(name, error);
  }
  return stream;
}

void C_FILE_REPLACEMENT::replace() {
  // A write that failed (a full disk) leaves a cut-off text: refused as
  // unwritable, which removes it.
  if (fflush(stream) != 0 || ferror(stream) != 0) not_writable(name);
  // Named now, for the indenter and the rename (unnamed, it vanishes with
  // the process, whatever ends it).
  if (!NAME_BESIDE(fileno(stream), target, temporary, C_FILE_TEMPORARY)) not_writable(name, errno);
  const bool closed = fclose(stream) == 0;
  stream = nullptr;
  if (!closed) not_writable(name);
  if (indent) indent_or_warn();
  // What was printed must have reached standard output before the C file
  // takes its place: lost, it is a stop on an error, which leaves no new C
  // file (the exit then says that standard output is not writable).
  if (fflush(stdout) != 0 || ferror(stdout) != 0) FATAL_EXIT();
  if (rename(temporary.c_str(), target.c_str()) != 0) not_writable(name, errno);
  C_FILE_TEMPORARY.store(nullptr);
}

void C_FILE_REPLACEMENT::indent_or_warn() {
  char reason[INDENTATION_REASON_SIZE];
  if (INDENT_C_FILE(name, temporary.c_str(), reason)) return;
  // The temporary holds the C as written, whole (the indenter replaces it
  // only by a rename); what the indenter may have left beside it goes.
  REMOVE_TEMPORARIES_BESIDE(temporary);
  REPORT_UNLOCATED(MSG_C_FILE_NOT_INDENTED, name, reason);
}
