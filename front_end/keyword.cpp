// RECOGNIZE_KEYWORD: the keyword check the scanner runs on every
// identifier-shaped word and every run of operator characters.
//
// The keyword list comes from scangen (keldar.lex): lengths, terminal codes
// and the classes of the keywords' characters.  The keywords are put once
// into a small open-addressed hash table keyed by length, first and last
// byte; a word is looked up there and compared with the keyword's terminal
// name.  Keywords are lower case only: any other spelling gives 0, and a word
// whose first byte is no keyword character (class 0) is refused before any
// hashing, which is how most identifiers (capitalised) leave.  "is", "with",
// "module", "library" and the pragma names are not keywords here: the
// scanner's automaton recognises them itself.
#include <cstdint>

#include "front_end/front_end.h"

namespace {

#include "front_end/keldar_keyword_tables.inc"

constexpr unsigned SLOT_BITS = 9;
constexpr unsigned SLOTS = 1u << SLOT_BITS; // over 7 times the keyword count: chains stay short

struct KEYWORD_SLOT {
  const char *name; // terminal name; null for an empty slot
  QZINT length;
  QZINT code;
};

struct KEYWORD_TABLE {
  KEYWORD_SLOT slots[SLOTS];
  QZINT longest;
};

unsigned slot_of(const unsigned char *word, QZINT length) {
  const std::uint32_t key = (std::uint32_t)word[0] | (std::uint32_t)word[length - 1] << 8 |
                            (std::uint32_t)length << 16;
  return (key * 0x9E3779B1u) >> (32 - SLOT_BITS);
}

KEYWORD_TABLE build_table() {
  KEYWORD_TABLE table{};
  const char *const *names = GRAMMAR_TABLES.scanner_tables.terminal_names;
  for (QZINT k = 1; KELDAR_KEYWORD_CODES[k] != 0; ++k) {
    const QZINT code = KELDAR_KEYWORD_CODES[k];
    const QZINT length = KELDAR_KEYWORD_LENGTHS[k];
    const char *name = names[code];
    unsigned s = slot_of(reinterpret_cast<const unsigned char *>(name), length);
    while (table.slots[s].name != nullptr) s = (s + 1) % SLOTS;
    table.slots[s] = {name, length, code};
    if (length > table.longest) table.longest = length;
  }
  return table;
}

// Built before main: the grammar tables it reads are constant-initialised.
const KEYWORD_TABLE TABLE = build_table();

} // namespace

QZINT RECOGNIZE_KEYWORD(const char *text, QZINT length) {
  const unsigned char *word = reinterpret_cast<const unsigned char *>(text);
  if (length <= 0 || length > TABLE.longest || KELDAR_KEYWORD_CLASSES[word[0]] == 0) return 0;
  for (unsigned s = slot_of(word, length);; s = (s + 1) % SLOTS) {
    const KEYWORD_SLOT &slot = TABLE.slots[s];
    if (slot.name == nullptr) return 0;
    if (slot.length != length) continue;
    QZINT i = 0;
    while (i < length && word[i] == static_cast<unsigned char>(slot.name[i])) ++i;
    if (i == length) return slot.code;
  }
}
