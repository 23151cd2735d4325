// SCANNER_ACTIONS: the grammar's scanner actions, called by the scanner with
// what = QZ_RUN and the number its tables attach to a token; at the start
// of a parse (what = QZ_START) they tell the scanner which of them are
// idle, and every other what code does nothing.  The runtime passes them
// nothing else, so that what they keep from one call to the next (the
// import expectations by include depth, the library counters) is
// process-wide below.  The numbers, as the lexical description uses them:
//   1 include the file named in a "library" directive's kept text,
//   2 leave a file included by 1,
//   3 the end-of-predefined-library marker: switch to the user's source,
//   4 the keyword "module" (opens a header, or leaves an imported module),
//   5 an identifier-shaped word, before its keyword check (imports),
//   6 the keywords "is" and "with" (close a module header),
//   7 "(" (the module's own name is behind).
//
// A module header "module M (A, B) is" at include depth d: "module" expects
// imports at d and awaits the module's own name; "(" ends the wait; A and B
// each push their file (depth d + 1), whose own "end module" leaves it again,
// so that the parser sees A's whole module right after the token A; "is" or
// "with" closes the header.  Every path pushed is recorded by the include
// manager: that record gives the include index of a location's file
// (GET_FILE_NAME) and the "-depend" listing.
//
// Names of files come from the source and are opened relative to the current
// directory: a name holding a control character, or too long for the
// 1024-byte name buffers, is refused with a message and ends the run.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file.h"
#include "base/messages.h"
#include "base/options.h"
#include "front_end/front_end.h"
#include "front_end/semantic_frame.h"
#include "front_end/varnok_actions.h"
#include "tree/tree.h"

namespace {

// Include depths are those of the include manager: 0 the predefined library,
// 1 the user's source.  At most INCLUDED_FILE_LIMIT paths are recorded, so
// depths stay below it, and a file imports fewer modules.
constexpr QZINT DEPTHS = INCLUDED_FILE_LIMIT;
constexpr QZINT IMPORT_SLOTS = INCLUDED_FILE_LIMIT;

// The counter that is set while a directive's file list goes on after a comma.
constexpr QZINT LIBRARY_COUNTER = 2;

bool IMPORTS_EXPECTED[DEPTHS];
// How many entries of IMPORTS_EXPECTED are set: while none is, a word cannot
// import, which every identifier asks.
QZINT DEPTHS_EXPECTING_IMPORTS = 0;

// Action 5 does nothing while no depth expects imports: the scanner is told
// so (it then skips the call on nearly every word) whenever the count
// changes and when a parse starts.
constexpr QZINT IDENTIFIER_WORD_ACTION = 5;
void publish_idle_actions() {
  constexpr uint64_t word = uint64_t{1} << IDENTIFIER_WORD_ACTION;
  if (DEPTHS_EXPECTING_IMPORTS == 0) qz_scanner_state.idle_actions |= word;
  else qz_scanner_state.idle_actions &= ~word;
}
bool AWAITING_MODULE_NAME = false;
bool AWAITING_END_MODULE = false;
QZINT IMPORTED_MODULES[DEPTHS][IMPORT_SLOTS];
QZINT SAVED_LIBRARY_COUNTER[DEPTHS];

const char *kind_word(INCLUDED_KIND kind) {
  return kind == INCLUDED_LIBRARY ? "library" : "module";
}

// The depth as an index of the per-depth tables (the limit of recorded paths
// keeps it in range; a larger one would be a fault of the include manager).
QZINT depth_row(QZINT depth) {
  if (depth < 0 || depth >= DEPTHS) {
    MOLVEN_LIB_EVENT_RAISING(MOLVEN_EVENT_UNEXPECTED_0, MOLVEN_LIB_NO_DATA, __FILE__, __LINE__,
                             MOLVEN_LIB_KIND_RAISE);
  }
  return depth;
}

// The file and line of the token being scanned, renumbered like LOC; the line
// goes through CLAMP_LINE_NUMBER.
struct TOKEN_PLACE {
  const char *file;
  uint32_t line;
};

TOKEN_PLACE current_token_place() {
  const qz_source_index &position = qz_scanner_state.token_position;
  const char *file = POSITION_FILE_NAME(position);
  return {file, CLAMP_LINE_NUMBER(POSITION_LINE(position), file)};
}

QZINT &library_counter() { return qz_scanner_state.counters[LIBRARY_COUNTER]; }

// NAME (LENGTH bytes) must fit a name buffer with its ".kdr" and hold no
// control character; a refusal ends the run.
void check_name(const char *name, size_t length, INCLUDED_KIND kind) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) {
      const TOKEN_PLACE place = current_token_place();
      REPORT_AT(MSG_CONTROL_CHARACTER_IN_FILE_NAME, place.file, place.line, kind_word(kind));
    }
  }
  if (length > INCLUDED_NAME_MAX) {
    const TOKEN_PLACE place = current_token_place();
    REPORT_AT(MSG_INCLUDED_FILE_NAME_TOO_LONG, place.file, place.line, kind_word(kind),
              INCLUDED_NAME_MAX);
  }
}

// Action 1: the file named between the first two vertical bars of the
// directive's kept text ("library |a|", ", |b|", ", |b| end library").
void include_library_file() {
  const TOKEN_PLACE place = current_token_place();
  const char *text = qz_scanner_state.token_text;
  const char *open = strchr(text, '|');
  const char *close = open != nullptr ? strchr(open + 1, '|') : nullptr;
  if (close == nullptr) REPORT_AT(MSG_UNRECOGNIZED_LIBRARY_DIRECTIVE, place.file, place.line);
  const size_t length = static_cast<size_t>(close - open - 1);
  check_name(open + 1, length, INCLUDED_LIBRARY);
  char name[FILE_NAME_SIZE];
  memcpy(name, open + 1, length);
  name[length] = '\0';
  CHECK_KDR_FILE(name, place.file, place.line);
  PUSH_SOURCE_FILE(name, true, INCLUDED_LIBRARY);
}

// Action 4: the keyword "module".  The one that ends an imported module's
// text leaves its file; the user's source (depth 1) is never left so.
void module_keyword() {
  if (AWAITING_END_MODULE) {
    if (qz_include_depth() > 1) POP_SOURCE_FILE(INCLUDED_MODULE);
    AWAITING_MODULE_NAME = false;
  } else {
    bool &expected = IMPORTS_EXPECTED[depth_row(qz_include_depth())];
    if (!expected) ++DEPTHS_EXPECTING_IMPORTS;
    expected = true;
    publish_idle_actions();
    AWAITING_MODULE_NAME = true;
  }
  AWAITING_END_MODULE = false;
}

// Action 5: a word of a module header's import list imports the module file
// named after it.
void identifier_word() {
  if (!IMPORTS_EXPECTED[depth_row(qz_include_depth())] || AWAITING_MODULE_NAME) return;
  const char *word = qz_scanner_state.token_text;
  const size_t length = static_cast<size_t>(qz_scanner_state.token_length);
  check_name(word, length, INCLUDED_MODULE);
  char name[FILE_NAME_SIZE];
  memcpy(name, word, length);
  memcpy(name + length, ".kdr", 5);
  PUSH_SOURCE_FILE(name, false, INCLUDED_MODULE);
}

// Action 6: "is" or "with" closes the header that expects imports.
void header_end() {
  bool &expected = IMPORTS_EXPECTED[depth_row(qz_include_depth())];
  if (!expected) return;
  AWAITING_END_MODULE = true;
  expected = false;
  --DEPTHS_EXPECTING_IMPORTS;
  publish_idle_actions();
}

// Tries NAME itself (DIR null) or "DIR/lib/NAME" into PATH; true when it is
// a regular file, as the source, libraries and imported modules must be (a
// FIFO or a device would block the scan or never end).  A candidate too
// long for PATH names no file that the compiler could record, and is
// passed over.
bool probe(const char *dir, const char *name, char (&path)[FILE_NAME_SIZE]) {
  const int written = dir == nullptr ? snprintf(path, sizeof path, "%s", name)
                                     : snprintf(path, sizeof path, "%s/lib/%s", dir, name);
  if (written < 0 || static_cast<size_t>(written) >= sizeof path) return false;
  return IS_REGULAR_FILE(path);
}

} // namespace

bool PUSH_SOURCE_FILE(const char *name, bool library_push, INCLUDED_KIND kind) {
  const TOKEN_PLACE place = current_token_place();
  char path[FILE_NAME_SIZE];
  const char *kdrdir = getenv("KDRDIR");
  const char *vesk = getenv("VESK");
  const bool found = probe(nullptr, name, path) || (kdrdir != nullptr && probe(kdrdir, name, path)) ||
                     (vesk != nullptr && probe(vesk, name, path));
  if (!found) REPORT_AT(MSG_INCLUDED_FILE_NOT_READABLE, place.file, place.line, kind_word(kind), name);
  const QZINT including_depth = qz_include_depth();
  errno = 0;
  const bool accepted = library_push ? qz_push_include(path) : qzpush_uniqincl(path);
  if (!accepted) {
    STOP_IF_CANNOT_OPEN(path, errno); // the push opens the file again
    REPORT_AT(MSG_CYCLIC_INCLUSION, place.file, place.line, kind_word(kind));
    return false;
  }
  if (qz_include_count() > QZINT{INCLUDED_FILE_LIMIT}) {
    REPORT_UNLOCATED(MSG_TOO_MANY_INCLUDED_LIBRARIES, INCLUDED_FILE_LIMIT - 1);
  }
  if (kind == INCLUDED_MODULE) ADD_IMPORTED_MODULE(including_depth, qz_include_index(path));
  const QZINT depth = depth_row(qz_include_depth());
  SAVED_LIBRARY_COUNTER[depth] = library_counter();
  library_counter() = 0;
  if (kind == INCLUDED_MODULE && depth > including_depth) CLEAR_IMPORTED_MODULES(depth);
  return true;
}

void POP_SOURCE_FILE(INCLUDED_KIND kind) {
  const TOKEN_PLACE place = current_token_place();
  if (!qz_pop_include()) REPORT_AT(MSG_PROBLEM_AFTER_PARSING, place.file, place.line, kind_word(kind));
  library_counter() = SAVED_LIBRARY_COUNTER[depth_row(qz_include_depth() + 1)];
}

void ADD_IMPORTED_MODULE(QZINT row, QZINT index) {
  QZINT *slots = IMPORTED_MODULES[depth_row(row)];
  for (QZINT slot = 0; slot < IMPORT_SLOTS; ++slot) {
    if (slots[slot] == 0) {
      slots[slot] = index;
      return;
    }
    if (slots[slot] == index) {
      const TOKEN_PLACE place = current_token_place();
      REPORT_AT(MSG_MODULE_IMPORTED_TWICE, place.file, place.line, qz_include_path(index));
      return;
    }
  }
}

void CLEAR_IMPORTED_MODULES(QZINT row) {
  QZINT *slots = IMPORTED_MODULES[depth_row(row)];
  for (QZINT slot = 0; slot < IMPORT_SLOTS; ++slot) slots[slot] = 0;
}

QZINT SCANNER_ACTIONS(QZINT what, QZINT action) {
  if (what == QZ_START) publish_idle_actions();
  if (what != QZ_RUN) return 0;
  switch (action) {
  case 1: include_library_file(); break;
  case 2: POP_SOURCE_FILE(INCLUDED_LIBRARY); break;
  case 3:
    PUSH_SOURCE_FILE(SOURCE_FILE_NAME, false, INCLUDED_LIBRARY);
    AWAITING_END_MODULE = false;
    break;
  case 4: module_keyword(); break;
  case IDENTIFIER_WORD_ACTION:
    if (DEPTHS_EXPECTING_IMPORTS != 0) identifier_word();
    break;
  case 6: header_end(); break;
  case 7: AWAITING_MODULE_NAME = false; break;
  default: break;
  }
  return 0;
}
