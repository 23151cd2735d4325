// Variable checking: a formal named twice among the leading named
// associations of one argument list (message 80), and a variable listed
// twice in one "use" (message 164).  Routine bodies are walked in source
// order; "require" and "ensure" clauses are not.
//
// The mark table records, per identifier number, whether a formal was seen
// in the run being checked; only the run's own marks are cleared, so each
// list costs its length.  A "use" list counts its variables' occurrences
// per declaration, so it costs its length too.
#include <unordered_map>

#include "checks/check_support.h"
#include "checks/checks.h"
#include "expansion_binding/bind_table.h"

namespace {

constexpr const char *FIELD = "field";
constexpr const char *PARAMETER = "parameter";

// The leading run of named associations of L, up to its first positional
// argument, names no formal twice; WORD says what the formals are.
void check_named_associations(ARGUMENT_LIST l, const char *word) {
  ARGUMENT_LIST a = l;
  for (; a->TAG == TAG_CONS && GET_ARGUMENT_FORMAL(a->HEAD).TAG == TAG_PRESENT; a = a->TAIL)
    SET_VARIABLE_MARK(GET_ARGUMENT_FORMAL(a->HEAD).VARIABLE, 0);
  for (a = l; a->TAG == TAG_CONS && GET_ARGUMENT_FORMAL(a->HEAD).TAG == TAG_PRESENT; a = a->TAIL) {
    const VARIABLE formal = GET_ARGUMENT_FORMAL(a->HEAD).VARIABLE;
    if (GET_VARIABLE_MARK(formal) != 0)
      REPORT(MSG_REPEATED_BEFORE_ARROW, formal->NAME.LOCATION, word, SPELLING_TEXT(formal->NAME));
    SET_VARIABLE_MARK(formal, 1);
  }
}

// Message 164 for every variable that occurs again later in the list (the
// same declaration named again).
void check_use(VARIABLE_LIST variables, SOURCE_LOCATION location) {
  std::unordered_map<VARIABLE_BINDING, uint32_t> still_to_come;
  for (VARIABLE v : variables) ++still_to_come[v->BINDING];
  for (VARIABLE v : variables) {
    if (--still_to_come[v->BINDING] > 0) REPORT(MSG_REPEATED_USE_VARIABLE, location, SPELLING_TEXT(v->NAME));
  }
}

// Each list is checked before its arguments are walked; a field update's
// record comes before its associations.
struct VARIABLE_CHECK {
  template <typename S> bool statement(S s) {
    if (TWIN_OF(s) == TWIN_USE) check_use(TWIN_FIELDS<TWIN_USE>(s).VARIABLES, TWIN_FIELDS<TWIN_USE>(s).LOCATION);
    if (TWIN_OF(s) == TWIN_CALL) check_named_associations(TWIN_FIELDS<TWIN_CALL>(s).ARGUMENTS, PARAMETER);
    return true;
  }

  bool operator()(INSTRUCTION i) { return statement(i); }

  bool operator()(BEHAVIOUR b) {
    if (b->TAG == TAG_B_PROCESS) check_named_associations(b->B_PROCESS.ARGUMENTS, PARAMETER);
    if (b->TAG == TAG_B_ACTION) check_named_associations(b->B_ACTION.OFFERS, PARAMETER);
    return statement(b);
  }

  bool operator()(VALUE v) {
    if (v->TAG == TAG_V_CALL) check_named_associations(v->V_CALL.ARGUMENTS, PARAMETER);
    if (v->TAG != TAG_V_UPDATE) return true;
    INSPECT(v->V_UPDATE.VALUE, *this);
    check_named_associations(v->V_UPDATE.ARGUMENTS, FIELD);
    INSPECT(v->V_UPDATE.ARGUMENTS, *this);
    return false;
  }

  bool operator()(PATTERN p) {
    if (p->TAG == TAG_D_CALL) check_named_associations(p->D_CALL.ARGUMENTS, FIELD);
    return true;
  }

  template <typename T> bool operator()(T &) { return true; }
};

} // namespace

void CHECK_VARIABLES(uint32_t identifier_count) {
  MARK_TABLE_ALLOCATE(identifier_count);
  INSPECT_ROUTINE_BODIES(VARIABLE_CHECK());
  MARK_TABLE_FREE();
}
