// Case checking: every alternative of a "case" has as many patterns as the
// case has values (message 79).  The later checks (typing, patterns,
// exhaustiveness) rely on it.  Only statements are walked: values,
// patterns and clauses hold no "case".
#include "checks/check_support.h"
#include "checks/checks.h"

namespace {

// Message 79 for each alternative whose pattern count differs from the
// value count, in branch order and alternative order.
template <typename S> bool check_statement(S s) {
  if (TWIN_OF(s) != TWIN_CASE) return true;
  const auto &c = TWIN_FIELDS<TWIN_CASE>(s);
  const uint32_t n = VALUE_LIST_LENGTH(c.VALUES);
  for (PATTERN_LIST_LIST branch : c.PATTERNS) {
    for (PATTERN_LIST alternative : branch) {
      const uint32_t k = PATTERN_LIST_LENGTH(alternative);
      if (k != n) REPORT(MSG_BRANCH_PATTERN_COUNT, LOCATION_OF_PATTERN_LIST(alternative), k, n);
    }
  }
  return true;
}

} // namespace

void CHECK_CASES() {
  INSPECT_ROUTINE_BODIES(VISITOR{[](INSTRUCTION i) { return check_statement(i); },
                                 [](BEHAVIOUR b) { return check_statement(b); },
                                 [](auto &) { return false; }});
}
