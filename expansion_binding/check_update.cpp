// Operator-priority update warnings.
//
// The priorities of the infix operators changed in version 3.3.  This check
// finds the unparenthesised infix calls (values and patterns) that the
// former priorities grouped differently and warns at each (messages 188 and
// 189), then prints one hint line.  KDR_UPDATE=2021-b silences the whole
// run, a module pragma !update "2021-b" the file that holds it.  Walked:
// the predicates of predicate types and the bodies of functions and
// processes (not their "require" and "ensure" clauses), as the context
// check walks them (body_walk.h).  Nothing changes.
#include <cstring>
#include <initializer_list>

#include "base/messages.h"
#include "base/options.h"
#include "expansion_binding/body_walk.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/semantic_frame.h"
#include "notation/notation_printer.h"

namespace {

constexpr const char *SILENCING_UPDATE = "2021-b";

// Former rank of an operator, by its text as written: a higher rank bound
// more tightly; an operator outside the table ranks highest.
unsigned old_priority_rank(FUNCTION op) {
  const uint64_t text = op->NAME.TEXT;
  for (uint64_t symbol : {SYMBOL_EQUAL_EQUAL(), SYMBOL_BANG_EQUAL(), SYMBOL_GREATER(), SYMBOL_GREATER_EQUAL(),
                          SYMBOL_LESS(), SYMBOL_LESS_EQUAL(), SYMBOL_EQUAL_GREATER(), SYMBOL_LESS_EQUAL_GREATER()}) {
    if (text == symbol) return 0;
  }
  for (uint64_t symbol : {SYMBOL_PLUS(), SYMBOL_MINUS(), SYMBOL_OR(), SYMBOL_XOR(), SYMBOL_OR_ELSE()}) {
    if (text == symbol) return 1;
  }
  for (uint64_t symbol : {SYMBOL_STAR_STAR(), SYMBOL_STAR(), SYMBOL_SLASH(), SYMBOL_DIV(), SYMBOL_MOD(),
                          SYMBOL_REM(), SYMBOL_AND(), SYMBOL_AND_THEN()}) {
    if (text == symbol) return 2;
  }
  return 3;
}

bool is_update_silenced(PRAGMA_LIST pragmas, SOURCE_LOCATION location) {
  for (const PRAGMA &p : pragmas) {
    if (p.TAG == TAG_PRAGMA_UPDATE && p.PRAGMA_UPDATE.TEXT != nullptr &&
        strcmp(p.PRAGMA_UPDATE.TEXT, SILENCING_UPDATE) == 0 &&
        LOCATION_FILE_INDEX(p.PRAGMA_UPDATE.LOCATION) == LOCATION_FILE_INDEX(location)) {
      return true;
    }
  }
  return false;
}

// The operator of an unparenthesised infix operand, or null.
FUNCTION nested_operator(const ARGUMENT &a, bool is_pattern) {
  if (is_pattern) {
    if (a.TAG != TAG_A_PATTERN) return nullptr;
    PATTERN p = a.A_PATTERN.PATTERN;
    if (p->TAG != TAG_D_CALL || !p->D_CALL.INFIX || p->D_CALL.PARENTHESISED) return nullptr;
    return p->D_CALL.FUNCTION;
  }
  if (a.TAG != TAG_A_VALUE) return nullptr;
  VALUE v = a.A_VALUE.VALUE;
  if (v->TAG != TAG_V_CALL || !v->V_CALL.INFIX || v->V_CALL.PARENTHESISED) return nullptr;
  return v->V_CALL.FUNCTION;
}

// The walk's state: the current module's pragmas (for the silencing test)
// and whether a warning was printed.
struct UPDATE_CHECK {
  PRAGMA_LIST PRAGMAS = nullptr;
  bool WARNED = false;

  template <MESSAGE code> void warn(FUNCTION op, FUNCTION first, FUNCTION second) {
    if (is_update_silenced(PRAGMAS, op->NAME.LOCATION)) return;
    REPORT(code, op->NAME.LOCATION, SPELLING_TEXT(first->NAME), SPELLING_TEXT(second->NAME));
    WARNED = true;
  }

  // A op B right C, grouped A op (B right C), was (A op B) right C; and
  // A left B op C, grouped (A left B) op C, was A left (B op C).  When the
  // first rule applies the left operand is not looked at.
  void call(FUNCTION op, ARGUMENT_LIST arguments, bool infix, bool, bool is_pattern) {
    if (!infix || arguments->TAG != TAG_CONS) return;
    const ARGUMENT_LIST second = arguments->TAIL;
    if (second->TAG == TAG_CONS && second->TAIL->TAG == TAG_NIL) {
      FUNCTION right = nested_operator(second->HEAD, is_pattern);
      if (right != nullptr && old_priority_rank(op) >= old_priority_rank(right)) {
        warn<MSG_NOW_TAKES_PRIORITY>(op, right, op);
        return;
      }
    }
    FUNCTION left = nested_operator(arguments->HEAD, is_pattern);
    if (left != nullptr && old_priority_rank(op) > old_priority_rank(left)) {
      warn<MSG_NO_LONGER_TAKES_PRIORITY>(op, op, left);
    }
  }

  void result_argument(const char *, VARIABLE, bool) {}
};

} // namespace

void CHECK_UPDATE() {
  if (strcmp(GET_ENVIRONMENT_VARIABLE("KDR_UPDATE"), SILENCING_UPDATE) == 0) return;
  UPDATE_CHECK check;
  BODY_WALK<UPDATE_CHECK> walk(check);
  for (MODULE m : PROGRAM_MODULE_LIST) {
    check.PRAGMAS = m->BINDING->PRAGMAS;
    walk.module(m->BINDING, false);
  }
  if (check.WARNED) {
    SHOW_STRING("   see item #259 of $KDRDIR/HISTORY.txt for more information on the above warning(s)\n");
  }
}
