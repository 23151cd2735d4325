// Spellings and interned name constants.
//
// A spelling holds two string-table indexes: the text as written
// (IDENTIFIER_TABLE) and its upper-case form (NAME_TABLE), the identifier
// number under which binding ignores letter case.  The name constants are
// entered into their table on first request only, so that a constant nobody
// asks for adds nothing to the tables.
#include <cstdlib>
#include <cstring>

#include "base/messages.h"
#include "parser_runtime/varnok.h"
#include "tree/tree.h"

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
    if (upper_case_buffer == nullptr) REPORT_UNLOCATED(MSG_MEMORY_SHORTAGE);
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

// One slot per constant, in table order: 1 until the constant is first
// asked for, then its index.
unsigned char INTERNED_CONSTANT_PENDING[NAME_CONSTANT_COUNT] = {
#define TREE_NAME_CONSTANT_PENDING(name, text, table) 1,
    TREE_NAME_CONSTANTS(TREE_NAME_CONSTANT_PENDING)
#undef TREE_NAME_CONSTANT_PENDING
};
uint64_t INTERNED_CONSTANT_INDEX[NAME_CONSTANT_COUNT];

} // namespace

void FORGET_NAME_CONSTANTS() {
  for (unsigned char &pending : INTERNED_CONSTANT_PENDING) pending = 1;
}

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
