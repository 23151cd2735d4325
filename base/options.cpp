// The options of the run, its names, and the fatal exit.
#include "base/options.h"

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

FILE *C_FILE = nullptr;
bool C_FILE_INCOMPLETE = false;

void FATAL_EXIT() {
  // A C file being written is closed first, so that the deletion command
  // sees what was written (its first line holds the marker) and nothing
  // buffered reaches the file after it.
  if (C_FILE != nullptr) {
    fclose(C_FILE);
    C_FILE = nullptr;
  }
  if (C_FILE_NAME[0] != '\0') {
    // Without KDRDIR the deletion command is not at hand; a file this run
    // left half-written is removed all the same (one from an earlier run is
    // kept).
    if (C_FILE_INCOMPLETE && GET_KDRDIR() == nullptr) remove(C_FILE_NAME);
    else DELETE_C_FILE(C_FILE_NAME);
  }
  exit(1);
}

const char *GET_ENVIRONMENT_VARIABLE(const char *name) {
  const char *value = getenv(name);
  return value != nullptr ? value : "";
}

bool IS_C_GENERATION() { return C_GENERATION_FLAG; }
