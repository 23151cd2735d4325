// The string tables (IDENTIFIER_TABLE is the parser runtime's own).
#include "base/string_tables.h"

#include <cstring>
#include <initializer_list>

#include "base/outermost_trap.h"

// Gives texts their indexes and turns an index back into its text. Opening enters the fixed names
// and reserved words before anything else is saved in those tables, so later texts take higher
// indexes. Both lookups go through one bounds check. INCLUDED_FILE_TABLE is released here but not
// opened here.
qz_string_table NAME_TABLE;
qz_string_table C_IDENTIFIER_TABLE;
qz_string_table LOTOS_IDENTIFIER_TABLE;
qz_string_table INCLUDED_FILE_TABLE;
QZINT C_RESERVED_LAST = 0;
QZINT LOTOS_RESERVED_LAST = 0;

namespace {

// Index 0 names no text and top is the next free index: with top at 5, 1 to 4 pass and 5 raises.
// LINE is the caller's, so the raise tells which lookup failed.
const char *text_at(const qz_string_table &table, uint64_t index, int line) {
  if (index == 0 || index >= static_cast<uint64_t>(table.top)) {
    MOLVEN_LIB_EVENT_RAISING(MOLVEN_EVENT_UNEXPECTED_0, MOLVEN_LIB_NO_DATA, "string_tables.cpp",
                             line, MOLVEN_LIB_KIND_RAISE);
  }
  return table.entries[index].text;
}

void save(qz_string_table &table, const char *text) {
  qz_string_save(&table, text, static_cast<QZINT>(strlen(text)));
}

} // namespace

void OPEN_STRING_TABLES() {
  qzstr_mngr(QZ_STR_INIT, &NAME_TABLE);
  // Both lists keep one order, so a name has the same place in each.
  for (const char *text : {"i", "UNEXPECTED", "AND THEN", "OR ELSE"}) save(IDENTIFIER_TABLE, text);
  for (const char *text : {"I", "UNEXPECTED", "AND THEN", "OR ELSE"}) save(NAME_TABLE, text);
  OPEN_RESERVED_WORD_TABLES();
}

void CLOSE_STRING_TABLES() {
  qzstr_mngr(QZ_STR_RELEASE, &INCLUDED_FILE_TABLE);
  qzstr_mngr(QZ_STR_RELEASE, &LOTOS_IDENTIFIER_TABLE);
  qzstr_mngr(QZ_STR_RELEASE, &C_IDENTIFIER_TABLE);
  qzstr_mngr(QZ_STR_RELEASE, &NAME_TABLE);
  qzstr_mngr(QZ_STR_RELEASE_GLOBAL, nullptr);
}

void OPEN_RESERVED_WORD_TABLES() {
  qzstr_mngr(QZ_STR_INIT, &C_IDENTIFIER_TABLE);
  qz_save_reserved_words(&C_IDENTIFIER_TABLE, "C");
  // Taken before any other name is saved, while top - 1 is still the last reserved word.
  C_RESERVED_LAST = C_IDENTIFIER_TABLE.top - 1;
  qzstr_mngr(QZ_STR_INIT, &LOTOS_IDENTIFIER_TABLE);
  qz_save_reserved_words(&LOTOS_IDENTIFIER_TABLE, "LOTOS");
  LOTOS_RESERVED_LAST = LOTOS_IDENTIFIER_TABLE.top - 1;
}

const char *IDENTIFIER_TEXT(uint64_t index) { return text_at(IDENTIFIER_TABLE, index, __LINE__); }
const char *NAME_TEXT(uint64_t index) { return text_at(NAME_TABLE, index, __LINE__); }
