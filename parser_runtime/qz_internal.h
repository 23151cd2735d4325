// Helpers shared by the runtime's modules and not meant for its callers.
#ifndef MOLVEN_PARSER_RUNTIME_QZ_INTERNAL_H
#define MOLVEN_PARSER_RUNTIME_QZ_INTERNAL_H

#include "parser_runtime/varnok.h"

// The message stream, standard error while the runtime's streams are unset
// (a failure can happen before qzopentty runs).
inline FILE *qz_err(void) { return qz_error_stream ? qz_error_stream : stderr; }

// Ends the process with status 1 after the "out of date" message of an entry
// that received a what code it does not know.
[[noreturn]] void qz_out_of_date(const char *entry);

#endif
