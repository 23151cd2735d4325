// The table of the seven scheme libraries, and the queries on it.
//
// Each library is a KELDAR source "<dir>/lib/scheme_<kind>.kdr" of the form
// `with !version "..."`, at most one `type KDR_T1`, then functions; the
// grammar's library form leaves them in PARSED_SCHEME_TYPE,
// PARSED_SCHEME_FUNCTIONS and PARSED_SCHEME_VERSION.  The seven are parsed
// once per run, in the order "array", "general", "list", "range", "set",
// "sorted_list", "where", whether the program uses them or not.  A library
// is recorded by the include manager like every file read, so that its
// declarations carry its own include index and line: a message about a
// library's text names that library's file, and its pragmas are checked
// like a user's (only include index 0, the predefined library, is exempt
// from the reserved prefixes).
#include <cstdio>
#include <cstring>
#include <string>

#include "base/file.h"
#include "base/location.h"
#include "expansion_binding/expand.h"
#include "base/messages.h"
#include "front_end/build_tree.h"
#include "front_end/parse.h"
#include "front_end/semantic_frame.h"
#include "parser_runtime/varnok.h"

namespace {

struct SCHEME_ENTRY {
  TYPE_OPTION TYPE;
  FUNCTION_LIST FUNCTIONS;
  bool USED; // some type of the program has the kind
  // The library's path, kept for the run: the source manager keeps it in
  // every token's position, and its state still names the last library
  // after the parse.
  std::string PATH;
};

// The entries by tag of the kind's SCHEME: general, list, sorted_list, set,
// array, range, where (ORDER SCHEME_TAG).  Loaded by the expansion, read by
// the expansion and the C generator for the rest of the run.
constexpr int SCHEME_KINDS = 7;
SCHEME_ENTRY SCHEME_TABLE[SCHEME_KINDS];

constexpr const char *KIND_NAMES[SCHEME_KINDS] = {"general", "list",  "sorted_list", "set",
                                                  "array",   "range", "where"};
constexpr const char *KIND_WORDS[SCHEME_KINDS] = {"general", "list",  "sorted list", "set",
                                                  "array",   "range", "where"};

// The order in which the libraries are loaded, by tag.
constexpr SCHEME_TAG LOADING_ORDER[SCHEME_KINDS] = {
    TAG_SCHEME_ARRAY, TAG_SCHEME_GENERAL, TAG_SCHEME_LIST,       TAG_SCHEME_RANGE,
    TAG_SCHEME_SET,   TAG_SCHEME_SORTED_LIST, TAG_SCHEME_PREDICATE};

FUNCTION new_name_record(FUNCTION, SPELLING s) { return xFUNCTION(s, nullptr); }
TYPE new_name_record(TYPE, SPELLING s) { return xTYPE(s, nullptr); }

const SCHEME_ENTRY &entry_of(TYPE t) { return SCHEME_TABLE[t->BINDING->SCHEME.TAG]; }

// Parses the library of KIND into ENTRY.
void load_scheme(SCHEME_TAG tag, SCHEME_ENTRY &entry) {
  const char *kind = KIND_NAMES[tag];
  entry.PATH = SCHEME_LIBRARY_PATH(kind);
  const char *path = entry.PATH.c_str();
  // a regular file: a directory holds no text, a device or a FIFO could
  // block or never end
  FILE *file = OPEN_REGULAR_FILE(path);
  if (file == nullptr) REPORT_UNLOCATED(MSG_SCHEME_LIBRARY_UNREADABLE, kind);
  const bool clean = PARSE_SCHEME_LIBRARY(file, path);
  // A library that is not correct KELDAR ends the run like a user's source.
  if (!clean) REPORT_UNLOCATED(MSG_SYNTAX_INCORRECT, strncmp(path, "./", 2) == 0 ? path + 2 : path);
  // Include index 0 is the predefined library's, whose pragmas may use the
  // reserved prefixes; a library after the program's files never has it.
  if (qz_include_index(path) <= 0) SCHEME_ASSERTION_FAILED();
  entry.TYPE = PARSED_SCHEME_TYPE;
  entry.FUNCTIONS = PARSED_SCHEME_FUNCTIONS;
  // Whether a type has a kind does not change during expansion.
  entry.USED = MODULES_USE_SCHEME(PROGRAM_MODULE_LIST, kind);
  if (entry.USED) {
    MODULE_BINDING predefined = PROGRAM_MODULE_LIST->HEAD->BINDING;
    predefined->PRAGMAS = APPEND_PRAGMA_LISTS(
        predefined->PRAGMAS, xPRAGMA_LIST_CONS(PARSED_SCHEME_VERSION, xPRAGMA_LIST_NIL()));
  }
}

// A name record at NO_LOCATION, never bound, made on the first request.
template <typename RECORD> RECORD name_record(RECORD &record, const char *text) {
  if (record == nullptr) record = new_name_record(record, MAKE_SPELLING(text, NO_LOCATION()));
  return record;
}

} // namespace

const char *SCHEME_KIND_NAME(SCHEME_TAG kind) { return KIND_NAMES[kind]; }
const char *SCHEME_KIND_WORD(SCHEME_TAG kind) { return KIND_WORDS[kind]; }

FUNCTION_LIST GET_KIND_SCHEME_FUNCTIONS(SCHEME_TAG kind) { return SCHEME_TABLE[kind].FUNCTIONS; }

bool IS_SCHEME_KIND_USED(SCHEME_TAG kind) { return SCHEME_TABLE[kind].USED; }

void LOAD_SCHEMES() {
  for (SCHEME_ENTRY &entry : SCHEME_TABLE) entry = {ABSENT_TYPE(), xFUNCTION_LIST_NIL(), false, {}};
  for (SCHEME_TAG tag : LOADING_ORDER) load_scheme(tag, SCHEME_TABLE[tag]);
}

TYPE KDR_T2_SUBSTITUTE(TYPE t) {
  const SCHEME &scheme = t->BINDING->SCHEME;
  switch (scheme.TAG) {
  case TAG_SCHEME_GENERAL: return t;
  case TAG_SCHEME_LIST: return scheme.SCHEME_LIST.TYPE;
  case TAG_SCHEME_SORTED_LIST: return scheme.SCHEME_SORTED_LIST.TYPE;
  case TAG_SCHEME_SET: return scheme.SCHEME_SET.TYPE;
  case TAG_SCHEME_ARRAY: return scheme.SCHEME_ARRAY.TYPE;
  case TAG_SCHEME_RANGE: return scheme.SCHEME_RANGE.TYPE;
  case TAG_SCHEME_PREDICATE: return scheme.SCHEME_PREDICATE.TYPE;
  }
  MOLVEN_LIB_UNREACHEABLE();
  return t;
}

FUNCTION_LIST GET_SCHEME_FUNCTIONS(TYPE t) { return entry_of(t).FUNCTIONS; }

TYPE_OPTION GET_SCHEME_TYPE(TYPE t) {
  if (t->BINDING->SCHEME.TAG == TAG_SCHEME_GENERAL) return ABSENT_TYPE();
  return entry_of(t).TYPE;
}

bool TYPES_USE_SCHEME(TYPE_LIST types, const char *name) {
  for (TYPE type : types) {
    TYPE_BINDING t = type->BINDING;
    if (t->ORIGIN == ORIGIN_PREDEFINED) return false;
    if (strcmp(SCHEME_KIND_NAME(t->SCHEME.TAG), name) != 0) continue;
    if (t->SCHEME.TAG != TAG_SCHEME_GENERAL || t->CONSTRUCTORS->TAG == TAG_CONS) return true;
  }
  return false;
}

bool MODULES_USE_SCHEME(MODULE_LIST modules, const char *name) {
  for (MODULE m : modules) {
    if (TYPES_USE_SCHEME(m->BINDING->TYPES, name)) return true;
  }
  return false;
}

uint32_t COUNT_FUNCTIONS_NAMED(FUNCTION f, FUNCTION_LIST l) {
  uint32_t count = 0;
  for (FUNCTION g : l) {
    if (g->NAME.UPPER == f->NAME.UPPER) ++count;
  }
  return count;
}

FUNCTION_OPTION NTH_FUNCTION_NAMED(FUNCTION f, FUNCTION_LIST l, uint32_t i) {
  for (FUNCTION g : l) {
    if (g->NAME.UPPER != f->NAME.UPPER) continue;
    if (i == 0) return PRESENT_FUNCTION(g);
    --i;
  }
  return ABSENT_FUNCTION();
}

// Each getter makes its record on its first call and keeps it for the rest
// of the run: a name record that the expansion's copies of library
// declarations share.
#define SCHEME_NAME_GETTER(getter, record_type, text)   \
  record_type getter() {                                \
    static record_type record = nullptr;                \
    return name_record(record, text);                   \
  }
SCHEME_NAME_RECORDS(SCHEME_NAME_GETTER)
#undef SCHEME_NAME_GETTER

bool HAS_EXTERNAL_TYPES() {
  if (PROGRAM_MODULE_LIST->TAG != TAG_CONS) SCHEME_ASSERTION_FAILED();
  for (MODULE m : PROGRAM_MODULE_LIST->TAIL) {
    for (TYPE t : m->BINDING->TYPES) {
      if (t->BINDING->EXTERNAL) return true;
    }
  }
  return false;
}
