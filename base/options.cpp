// The options of the run, its names, and the fatal exit.
#include "base/options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "base/file.h"

const char *const PROGRAM_NAME = "molven";

bool VERBOSE_FLAG = true;
bool DEPEND_FLAG = false;
bool ANALYSIS_FLAG = false;
bool NOINDENT_FLAG = false;
bool C_GENERATION_FLAG = true;

char SOURCE_FILE_NAME[FILE_NAME_SIZE];
char MODULE_NAME[FILE_NAME_SIZE];
char C_FILE_NAME[FILE_NAME_SIZE];

std::atomic<const char *> C_FILE_TEMPORARY{nullptr};

namespace {

// A C file that this user may not write (one made read-only to keep it,
// refused as not writable) is left as it is, though its folder would let
// the deletion command remove it.  An absent one is the command's all the
// same.
bool may_delete_c_file() {
  return faccessat(AT_FDCWD, C_FILE_NAME, W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

} // namespace

void REMOVE_C_FILE_TEMPORARY() {
  STOP_TOOLBOX_PROGRAM(SIGTERM);
  if (const char *temporary = C_FILE_TEMPORARY.exchange(nullptr)) unlink(temporary);
}

void DISCARD_C_FILE_ON_ERROR() {
  // The text this run had begun is removed whether or not the deletion
  // command is at hand; a C file of an earlier run is the command's.  Its
  // failure changes nothing: the run ends with status 1 either way.  Once
  // only: the exit after a fatal stop may find standard output lost too.
  static bool discarded = false;
  if (discarded) return;
  discarded = true;
  REMOVE_C_FILE_TEMPORARY();
  if (C_FILE_NAME[0] != '\0' && may_delete_c_file()) DELETE_C_FILE(C_FILE_NAME);
}

void FATAL_EXIT() {
  DISCARD_C_FILE_ON_ERROR();
  exit(1);
}

const char *GET_ENVIRONMENT_VARIABLE(const char *name) {
  const char *value = getenv(name);
  return value != nullptr ? value : "";
}

bool IS_C_GENERATION() { return C_GENERATION_FLAG; }
