// The parse entry (parse.h): the sequences of manager calls of the parser
// runtime for the program and for a scheme library.
//
// The runtime is opened once (QZ_VARNOK_OPEN), parses the program, and is
// closed (QZ_VARNOK_CLOSE); the first scheme library reopens it
// (QZ_VARNOK_REOPEN), and END_PARSING ends it (QZ_VARNOK_END).  Each source
// is started on the source manager with a new store of saved messages and
// released after its parse.
#include "front_end/parse.h"

#include <cerrno>

#include "base/file.h"
#include "base/location.h"
#include "base/messages.h"
#include "base/string_tables.h"
#include "front_end/front_end.h"
#include "front_end/semantic_frame.h"
#include "parser_runtime/varnok.h"

namespace {

// Whether the analysers are open for a scheme library: the program's parse
// closes them, the first library reopens them.
bool open_for_libraries = false;

// Parser messages of the run so far (warnings and errors).
int32_t parser_message_count() {
  return qz_error_state.counts[QZ_SEVERITY_WARNING] + qz_error_state.counts[QZ_SEVERITY_ERROR];
}

void release_source(FILE *file) {
  fclose(file);
  qzsrc_mngr(QZ_SRC_RELEASE);
  qzerr_mngr(QZ_ERR_CLOSE);
}

} // namespace

void PARSE_PROGRAM(FILE *library, const char *path) {
  qz_memory_exhausted_handler = MEMORY_SHORTAGE; // the runtime's memory runs short as the compiler's does
  varnok(QZ_VARNOK_OPEN, &GRAMMAR_TABLES, 1); // also opens IDENTIFIER_TABLE
  OPEN_STRING_TABLES();
  varnok(QZ_VARNOK_START_SOURCE, &GRAMMAR_TABLES, library, path);
  qzstr_mngr(QZ_STR_INIT, &INCLUDED_FILE_TABLE);
  qzincl_mngr(QZ_INCL_SEPARATE, &INCLUDED_FILE_TABLE, path);
  // Under "-depend" the messages go to the null device but are still
  // counted (the silent header mode would count nothing), so that a
  // repaired error still fails the listing.
  qzerr_mngr(QZ_ERR_HEADER_MODE, QZ_HEADER_FILE_AND_LINE, "%s:%lu: ");
  varnok(QZ_VARNOK_PARSE, &GRAMMAR_TABLES);
  release_source(library);
  varnok(QZ_VARNOK_CLOSE, &GRAMMAR_TABLES);
}

bool PARSE_SCHEME_LIBRARY(FILE *library, const char *path) {
  if (!open_for_libraries) varnok(QZ_VARNOK_REOPEN, &GRAMMAR_TABLES);
  open_for_libraries = true;
  qzsrc_mngr(QZ_SRC_START, library, path);
  qzerr_mngr(QZ_ERR_OPEN); // a new store: messages about a library get the default header
  // Recorded, so that the library's locations name it.  (The libraries
  // take the indexes after the program's files: in a program that uses the
  // location's last index already, their locations share that index.)  The
  // push opens the library once more: a refusal pops nothing, lest the
  // user's source, still on the include stack, be popped instead.
  errno = 0;
  if (qz_push_include(path)) {
    qz_pop_include();
  } else {
    STOP_IF_CANNOT_OPEN(path, errno);
  }
  PARSED_SCHEME_TYPE = ABSENT_TYPE();
  PARSED_SCHEME_FUNCTIONS = xFUNCTION_LIST_NIL();
  PARSED_SCHEME_VERSION = PRAGMA_VERSION("", NO_LOCATION());
  const int32_t messages_before = parser_message_count();
  varnok(QZ_VARNOK_PARSE, &GRAMMAR_TABLES);
  const bool clean = parser_message_count() == messages_before && !HAS_PARSE_ERRORS();
  release_source(library);
  return clean;
}

void END_PARSING() {
  if (!open_for_libraries) varnok(QZ_VARNOK_REOPEN, &GRAMMAR_TABLES);
  open_for_libraries = false;
  qzincl_mngr(QZ_INCL_CLOSE_ALL);
  varnok(QZ_VARNOK_END, &GRAMMAR_TABLES, 0);
}

void SEND_PARSER_MESSAGES_TO(FILE *stream) {
  qz_error_stream = stream;
  qzopentty(); // fills only the streams still unset
}

void LIST_INCLUDED_FILES(FILE *stream) { qz_print_includes(stream, 0, 1); }
