// RECOGNIZE_KEYWORD: the keyword check the scanner runs on every
// identifier-shaped word and every run of operator characters.
//
// The 66 keywords are grouped by length; a word is compared only with the
// keywords of its own length (at most 15), first by its first and last
// characters and then whole.  Keywords are lower case only: any other
// spelling, and any byte outside the keywords' characters, gives 0.  "is",
// "with", "module", "library" and the pragma names are not here: the
// scanner's automaton recognises them itself.
#include <cstring>

#include "front_end/front_end.h"


namespace {

struct Keyword {
  const char *text;
  QZINT code;
};

// By length; the terminal codes are those of the scanner's terminal list.
const Keyword LENGTH_1[] = {{"*", 10}, {"+", 12}, {"-", 13}, {"/", 11}, {"<", 20}, {"=", 15}, {">", 18}};
const Keyword LENGTH_2[] = {{"**", 6},  {"->", 46}, {"<=", 21}, {"<>", 17}, {"==", 14}, {"=>", 27}, {">=", 19},
                            {"as", 55}, {"by", 74}, {"if", 71}, {"in", 41}, {"of", 50}, {"or", 24}};
const Keyword LENGTH_3[] = {{"<=>", 28}, {"alt", 113}, {"and", 22}, {"any", 34}, {"div", 7},
                            {"end", 60}, {"for", 73},  {"mod", 8},  {"out", 43}, {"par", 117},
                            {"rem", 9},  {"set", 36},  {"use", 67}, {"var", 42}, {"xor", 26}};
const Keyword LENGTH_4[] = {{"case", 70}, {"else", 25}, {"eval", 63}, {"hide", 115}, {"list", 86}, {"loop", 59},
                            {"null", 61}, {"only", 112}, {"stop", 111}, {"then", 23}, {"trap", 69}, {"type", 91}};
const Keyword LENGTH_5[] = {{"array", 88}, {"break", 66}, {"elsif", 58}, {"raise", 37},
                            {"range", 90}, {"where", 56}, {"while", 72}};
const Keyword LENGTH_6[] = {{"access", 68}, {"assert", 65}, {"ensure", 95}, {"result", 54},
                            {"return", 64}, {"select", 114}, {"sorted", 87}};
const Keyword LENGTH_7[] = {{"channel", 93}, {"disrupt", 116}, {"process", 118}, {"require", 94}};
const Keyword LENGTH_8[] = {{"function", 96}};

struct Group {
  const Keyword *first;
  std::size_t count;
};

template <std::size_t N> constexpr Group group(const Keyword (&keywords)[N]) { return {keywords, N}; }

const Group BY_LENGTH[] = {{nullptr, 0},       group(LENGTH_1), group(LENGTH_2), group(LENGTH_3), group(LENGTH_4),
                           group(LENGTH_5),    group(LENGTH_6), group(LENGTH_7), group(LENGTH_8)};

constexpr QZINT LONGEST = sizeof BY_LENGTH / sizeof BY_LENGTH[0] - 1;

} // namespace

QZINT RECOGNIZE_KEYWORD(const char *text, QZINT length) {
  if (length <= 0 || length > LONGEST) return 0;
  const Group &g = BY_LENGTH[length];
  for (std::size_t k = 0; k < g.count; ++k) {
    const char *word = g.first[k].text;
    if (word[0] == text[0] && word[length - 1] == text[length - 1] &&
        std::memcmp(word, text, static_cast<std::size_t>(length)) == 0)
      return g.first[k].code;
  }
  return 0;
}
