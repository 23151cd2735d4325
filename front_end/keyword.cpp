// RECOGNIZE_KEYWORD: the keyword check the scanner runs on every
// identifier-shaped word and every run of operator characters.
//
// The tables come from scangen (keldar.lex): a discrimination automaton over
// the recogniser's character classes looks at characters from either end of
// the word until one keyword is left; then the length is checked and the
// characters not yet looked at are compared with the keyword's terminal
// name.  Keywords are lower case only: any other spelling, and any byte
// outside the keywords' characters (class 0), gives 0.  "is", "with",
// "module", "library" and the pragma names are not keywords here: the
// scanner's automaton recognises them itself.
#include <cstdint>

#include "front_end/front_end.h"

namespace {

#include "front_end/keldar_keyword_tables.inc"

// Fields of an automaton entry.
constexpr std::uint64_t CHECK = 0x1f;
constexpr std::uint64_t FINAL = 1u << 5;
constexpr std::uint64_t FROM_BACK = 1u << 6;
constexpr int SHIFT = 7;

} // namespace

QZINT RECOGNIZE_KEYWORD(const char *text, QZINT length) {
  if (length < 0) return 0;
  const unsigned char *front = reinterpret_cast<const unsigned char *>(text);
  const unsigned char *back = front + length - 1;
  QZINT remaining = length;
  std::uint64_t base = 1;
  bool from_back = false;
  std::uint64_t keyword;
  for (;;) {
    if (remaining == 0) {
      std::uint64_t entry = KELDAR_KEYWORD_AUTOMATON[base];
      if ((entry & CHECK) != 0 || (entry & FINAL) == 0) return 0;
      keyword = entry >> SHIFT;
      break;
    }
    std::uint64_t c = KELDAR_KEYWORD_CLASSES[from_back ? *back-- : *front++];
    if (c == 0) return 0;
    --remaining;
    std::uint64_t entry = KELDAR_KEYWORD_AUTOMATON[base + c];
    if ((entry & CHECK) != c) return 0;
    if ((entry & FINAL) != 0) {
      keyword = entry >> SHIFT;
      break;
    }
    from_back = (entry & FROM_BACK) != 0;
    base = entry >> SHIFT;
  }
  if (KELDAR_KEYWORD_LENGTHS[keyword] != length) return 0;
  const char *name = GRAMMAR_TABLES.scanner_tables.terminal_names[KELDAR_KEYWORD_CODES[keyword]];
  const unsigned char *start = reinterpret_cast<const unsigned char *>(text);
  for (const unsigned char *p = front; p <= back; ++p)
    if (*p != static_cast<unsigned char>(name[p - start])) return 0;
  return KELDAR_KEYWORD_CODES[keyword];
}
