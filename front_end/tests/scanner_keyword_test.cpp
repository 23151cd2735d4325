// RECOGNIZE_KEYWORD against the scanner's keyword list: every keyword of the
// list is recognised from its terminal name and nothing else is, and near
// misses (case, one character more or less, bytes above 0x7F) are not.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "parser_runtime/qz_tables.h"

#include "front_end/front_end.h"

namespace {
#include "front_end/keldar_scanner_tables.inc"

QZINT recognize(const std::string &word) {
  // A copy without terminator: the recogniser must use the length only.
  std::string padded = word + "xyz";
  return RECOGNIZE_KEYWORD(padded.data(), static_cast<QZINT>(word.size()));
}

TEST(Keywords, EveryKeywordOfTheListAndNoOtherTerminal) {
  std::set<QZINT> keywords(KELDAR_KEYWORD_SET + 1, KELDAR_KEYWORD_SET + 1 + KELDAR_KEYWORD_SET[0]);
  EXPECT_EQ(keywords.size(), 66u);
  EXPECT_EQ(KELDAR_KEYWORD_SET[1 + KELDAR_KEYWORD_SET[0]], 0);
  for (QZINT code = 1; code <= 121; ++code) {
    std::string name = KELDAR_TERMINAL_NAMES[code];
    EXPECT_EQ(recognize(name), keywords.count(code) ? code : 0) << name;
  }
}

TEST(Keywords, SymbolsByLength) {
  EXPECT_EQ(recognize("<=>"), 28);
  EXPECT_EQ(recognize("<="), 21);
  EXPECT_EQ(recognize("<"), 20);
  EXPECT_EQ(recognize("=/="), 0);
  EXPECT_EQ(recognize("***"), 0);
  EXPECT_EQ(recognize("->>"), 0);
}

TEST(Keywords, NearMisses) {
  for (const char *word : {"", "is", "with", "module", "library", "End", "END", "Par", "PROCESS", "x", "pars",
                           "proces", "ands", "an", "functions", "functio", "elseif", "els", "ene", "dnd", "paR",
                           "\xe9nd", "en\xe9", "end\xe9", "\xff", "!=", "[]", "||", ":=", "!version", "i", "o"})
    EXPECT_EQ(recognize(word), 0) << word;
}

TEST(Keywords, OneCharacterChangedAnywhere) {
  for (QZINT i = 1; i <= KELDAR_KEYWORD_SET[0]; ++i) {
    std::string name = KELDAR_TERMINAL_NAMES[KELDAR_KEYWORD_SET[i]];
    for (size_t at = 0; at < name.size(); ++at) {
      std::string changed = name;
      changed[at] = static_cast<char>(changed[at] ^ 0x20); // case flip, or another symbol
      if (changed == name) continue;
      EXPECT_EQ(recognize(changed), 0) << changed;
    }
    EXPECT_EQ(recognize(name + "s"), 0) << name;
    EXPECT_EQ(recognize(name.substr(0, name.size() - 1)) == KELDAR_KEYWORD_SET[i], false) << name;
  }
}

} // namespace
