// Source locations, spellings and interned name constants.
//
// A location packs the include index of its file (bits 0-7) and its line
// (bits 8-31) into 32 bits; indexes and lines beyond the fields are clamped,
// an overflowing line with message 11 (which the message printer shows once
// per run).  A spelling holds two string-table indexes: the text as written
// (IDENTIFIER_TABLE) and its upper-case form (NAME_TABLE), the identifier
// number under which binding ignores letter case.  The name constants are
// entered into their table on first request only, so that a constant nobody
// asks for adds nothing to the tables.
#include <cstdlib>
#include <cstring>

#include "driver/driver.h"
#include "driver/file.h"
#include "driver/messages.h"
#include "parser_runtime/varnok.h"
#include "tree/tree.h"

#if __has_include("front_end/front_end.h")
#include "front_end/front_end.h"
#else
// The path of an include index, without a leading "./" (front end).
const char *GET_FILE_NAME(uint32_t index);
#endif

// ------------------------------------------------------------- locations

SOURCE_LOCATION MAKE_LOCATION_OF_LONG_LINE(uint32_t file, uint32_t line) {
  const uint32_t file_byte = file <= LOCATION_FILE_MAX ? file : LOCATION_FILE_MAX;
  return file_byte | (CLAMP_LINE_NUMBER(line, GET_FILE_NAME(file)) << 8);
}

SOURCE_LOCATION NO_LOCATION() { return MAKE_LOCATION(0, 0); }

uint32_t CLAMP_LONG_LINE_NUMBER(uint64_t line, const char *file_name) {
  SIGNAL_ERROR(11, file_name, static_cast<uint32_t>(line), LOCATION_LINE_MAX);
  return LOCATION_LINE_MAX;
}

void SOURCE_LOCATION_PRINT(FILE *stream, SOURCE_LOCATION location) {
  uint32_t file = LOCATION_FILE_INDEX(location);
  // The predefined library (and every item at NO_LOCATION) prints without
  // its directory.
  const char *name = file != 0 ? GET_FILE_NAME(file) : BASE_NAME(GET_FILE_NAME(0), "");
  fprintf(stream, "%s:%u", name, LOCATION_LINE(location));
}

// ------------------------------------------------------------- spellings

namespace {

// Reused by every call; grows to the longest name met.
char *upper_case_buffer = nullptr;
size_t upper_case_size = 0;

} // namespace

uint64_t SAVE_UPPER_CASE_NAME(const char *text) {
  size_t length = strlen(text);
  if (length + 1 > upper_case_size) {
    free(upper_case_buffer);
    upper_case_buffer = static_cast<char *>(malloc(length + 1));
    upper_case_size = upper_case_buffer != nullptr ? length + 1 : 0;
    if (upper_case_buffer == nullptr) SIGNAL_ERROR(190, NO_FILE, NO_LINE);
  }
  memcpy(upper_case_buffer, text, length + 1);
  for (size_t i = 0; i < length; i++) {
    char c = upper_case_buffer[i];
    if (c >= 'a' && c <= 'z') upper_case_buffer[i] = static_cast<char>(c - 'a' + 'A');
  }
  return static_cast<uint64_t>(qz_string_save(&NAME_TABLE, upper_case_buffer,
                                               static_cast<QZINT>(length)));
}

SPELLING MAKE_SPELLING(const char *text, SOURCE_LOCATION location) {
  uint64_t as_written = static_cast<uint64_t>(
      qz_string_save(&IDENTIFIER_TABLE, text, static_cast<QZINT>(strlen(text))));
  return SPELLING(as_written, SAVE_UPPER_CASE_NAME(text), location);
}

// ------------------------------------------------------ name constants

namespace {

enum NameConstant : unsigned {
#define TREE_NAME_CONSTANT_SLOT(name, text, table) SLOT_##name,
  TREE_NAME_CONSTANTS(TREE_NAME_CONSTANT_SLOT)
#undef TREE_NAME_CONSTANT_SLOT
  NAME_CONSTANT_COUNT
};

} // namespace

// One slot per constant, in table order: 1 until the constant is first
// asked for, then its index.
unsigned char INTERNED_CONSTANT_PENDING[NAME_CONSTANT_COUNT] = {
#define TREE_NAME_CONSTANT_PENDING(name, text, table) 1,
    TREE_NAME_CONSTANTS(TREE_NAME_CONSTANT_PENDING)
#undef TREE_NAME_CONSTANT_PENDING
};
uint64_t INTERNED_CONSTANT_INDEX[NAME_CONSTANT_COUNT];

#define TREE_DEFINE_NAME_CONSTANT(name, text, table)                                        \
  uint64_t name() {                                                                        \
    if (INTERNED_CONSTANT_PENDING[SLOT_##name]) {                                           \
      INTERNED_CONSTANT_PENDING[SLOT_##name] = 0;                                           \
      INTERNED_CONSTANT_INDEX[SLOT_##name] =                                                \
          static_cast<uint64_t>(qz_string_save(&table##_TABLE, text, sizeof text - 1));     \
    }                                                                                      \
    return INTERNED_CONSTANT_INDEX[SLOT_##name];                                            \
  }
TREE_NAME_CONSTANTS(TREE_DEFINE_NAME_CONSTANT)
#undef TREE_DEFINE_NAME_CONSTANT
