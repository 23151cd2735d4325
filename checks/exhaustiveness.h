// Exhaustiveness and redundancy of the patterns of one "case".
#pragma once

#include <memory>

#include "tree/tree.h"

// The sub-domains of the case being analysed.  One store serves every case
// of a run of the pattern check, which makes it, so that the thousands of
// small cases of a module reuse its vectors and tables instead of
// allocating their own.
class CASE_STORE {
public:
  CASE_STORE();
  ~CASE_STORE();
  struct CONTENTS;
  CONTENTS &contents() { return *contents_; }

private:
  std::unique_ptr<CONTENTS> contents_;
};

// True when every tuple of the VALUES is matched by some alternative of
// PATTERNS.  Otherwise reports message 110 (values certainly missing) or
// 111 (missing unless constant or conditional patterns cover them) at
// LOCATION, each with its explanation; message 163 marks the first
// alternative after which every value is matched, when more follow.
bool CHECK_CASE_EXHAUSTIVENESS(CASE_STORE &store, VALUE_LIST values, PATTERN_LIST_LIST_LIST patterns,
                               SOURCE_LOCATION location);

// What the alternatives leave unmatched of the values' tuples, in listing
// order (STRICT: constant, non-constructor and conditional patterns match
// nothing; else all their shape allows), and whether such patterns occur.
// The strict pass also reports superfluous alternatives (message 163).
// COMPLETE is false when the pass ran out of budget; REMAINING is then
// empty.
struct COVERAGE {
  SUB_DOMAIN_LIST REMAINING;
  bool HAS_CONDITIONS;
  bool HAS_CONSTANTS;
  bool COMPLETE;
};
COVERAGE REMAINING_VALUES(CASE_STORE &store, VALUE_LIST values, PATTERN_LIST_LIST_LIST patterns, bool strict);
