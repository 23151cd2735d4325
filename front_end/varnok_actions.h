// Inclusion of files while the source is scanned: "library" directives, the
// switch from the predefined library to the user's source, and module
// imports.  SCANNER_ACTIONS (front_end.h) runs them; the routines below are
// its steps, each reporting its own numbered messages at the position of the
// token being scanned.
#pragma once

#include <cstdint>

#include "parser_runtime/varnok.h"

// What is being included: the word of the messages ("library", "module").
enum INCLUDED_KIND { INCLUDED_LIBRARY, INCLUDED_MODULE };

// Longest directive file name or imported module file name: the names are
// held in 1024-byte buffers with room for ".kdr" and the terminator.
constexpr unsigned INCLUDED_NAME_MAX = 1019;

// Finds NAME (as given, then under $KDRDIR/lib, then under $VESK/lib) as a
// regular file and pushes it through the include manager: a library push refuses only a file
// being included, a once-only push accepts a file read before without reading
// it again.  Message 9 when found nowhere, 10 on a cycle, 12 past
// INCLUDED_FILE_LIMIT recorded paths; a module is also recorded as imported
// by its includer.
bool PUSH_SOURCE_FILE(const char *name, bool library_push, INCLUDED_KIND kind);

// Leaves the current included file (message 14 when none is open).
void POP_SOURCE_FILE(INCLUDED_KIND kind);

// Records that the file at include depth ROW imports INDEX; warning 15 when
// it did already.
void ADD_IMPORTED_MODULE(QZINT row, QZINT index);

// Forgets the imports recorded for include depth ROW.
void CLEAR_IMPORTED_MODULES(QZINT row);
