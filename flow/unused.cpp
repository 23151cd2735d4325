// Local variables that their scope neither reads nor assigns (message 181
// with "variable"): those of a "var" block and those declared by a "case",
// which its patterns may bind.  A read in a pattern's "where" condition
// counts, and so does any assignment (useless ones are the liveness walk's
// concern).
//
// A variable X is used when IS_VARIABLE_USED_IN_* (X, scope, true) or
// IS_VARIABLE_MODIFIED_IN_* (X, scope, false) holds (occurrences.h).
// Asking them for each variable would cost the scope's size per variable;
// instead one walk of the scope follows the same rules for all the
// variables at once: every occurrence that those queries would find for a
// variable of its binding (a "use" list: of its name) marks that variable
// used.  Where a query stops at an inner declaration of X's name (an
// instruction "var" or "case"), the walk counts that name as hidden below
// it.
#include <unordered_map>
#include <vector>

#include "flow/flow_internal.h"
#include "flow/occurrences.h"
#include "flow/walks.h"

using namespace flow;

namespace {

class USED_VARIABLES {
public:
  explicit USED_VARIABLES(VARIABLE_LIST variables) {
    for (VARIABLE x : variables) {
      variables_.push_back(x);
      bindings_.push_back(x->BINDING);
      names_.push_back(x->NAME.UPPER);
    }
    const uint32_t count = variables_.size();
    used_.assign(count, false);
    hidden_.assign(count, 0);
    unused_ = count;
    if (count <= SEARCHED) return;
    for (uint32_t position = 0; position < count; position++) {
      by_binding_[bindings_[position]].push_back(position);
      by_name_[names_[position]].push_back(position);
    }
  }

  // For each variable in list order, whether it is marked used.
  std::vector<bool> used() const { return used_; }

  // Message 181 for each variable not marked used, in list order.
  void report_unused() const {
    for (size_t p = 0; p < variables_.size(); p++) {
      const VARIABLE x = variables_[p];
      if (!used_[p]) REPORT(MSG_NEVER_USED, x->NAME.LOCATION, "variable", SPELLING_TEXT(x->NAME));
    }
  }

  // ------------------------------------------------ values and patterns

  void reads(VALUE v) {
    switch (v->TAG) {
    case TAG_V_CONSTANT:
    case TAG_V_RESULT: return;
    case TAG_V_VARIABLE: return occurs(v->V_VARIABLE.VARIABLE);
    case TAG_V_ARRAY: reads(v->V_ARRAY.VALUE); return reads(v->V_ARRAY.INDEX);
    case TAG_V_FIELD: return reads(v->V_FIELD.VALUE);
    case TAG_V_UPDATE: reads(v->V_UPDATE.VALUE); return argument_reads(v->V_UPDATE.ARGUMENTS);
    case TAG_V_COERCION: return reads(v->V_COERCION.VALUE);
    case TAG_V_CALL: return argument_reads(v->V_CALL.ARGUMENTS);
    case TAG_V_LIST:
      for (VALUE e : v->V_LIST.ELEMENTS) reads(e);
      return;
    }
    FLOW_IMPOSSIBLE();
  }

  void reads(VALUE_OPTION o) {
    if (o.TAG == TAG_PRESENT) reads(o.VALUE);
  }

  void reads(VALUE_LIST l) {
    for (VALUE v : l) reads(v);
  }

  // The reads of an argument list counting every occurrence, conditions
  // of patterns included.
  void argument_reads(ARGUMENT_LIST l) {
    for (const ARGUMENT &a : l) {
      switch (a.TAG) {
      case TAG_A_VALUE: reads(a.A_VALUE.VALUE); break;
      case TAG_A_RESULT: break;
      case TAG_A_VALUE_RESULT: occurs(a.A_VALUE_RESULT.VARIABLE); break;
      case TAG_A_PATTERN: pattern_reads(a.A_PATTERN.PATTERN); break;
      }
    }
  }

  void pattern_reads(PATTERN p) {
    switch (p->TAG) {
    case TAG_D_ANY:
    case TAG_D_CONSTANT:
    case TAG_D_VARIABLE: return;
    case TAG_D_AS: return pattern_reads(p->D_AS.PATTERN);
    case TAG_D_COERCION: return pattern_reads(p->D_COERCION.PATTERN);
    case TAG_D_CONDITION: pattern_reads(p->D_CONDITION.PATTERN); return reads(p->D_CONDITION.CONDITION);
    case TAG_D_CALL: return argument_reads(p->D_CALL.ARGUMENTS);
    case TAG_D_LIST:
      for (PATTERN e : p->D_LIST.ELEMENTS) pattern_reads(e);
      return;
    }
    FLOW_IMPOSSIBLE();
  }

  void pattern_reads(PATTERN_LIST_LIST_LIST l) {
    for (PATTERN_LIST_LIST alternatives : l)
      for (PATTERN_LIST patterns : alternatives)
        for (PATTERN p : patterns) pattern_reads(p);
  }

  void argument_modifies(ARGUMENT_LIST l) {
    for (const ARGUMENT &a : l) {
      switch (a.TAG) {
      case TAG_A_VALUE: break;
      case TAG_A_RESULT: occurs(a.A_RESULT.VARIABLE); break;
      case TAG_A_VALUE_RESULT: occurs(a.A_VALUE_RESULT.VARIABLE); break;
      case TAG_A_PATTERN: binds(a.A_PATTERN.PATTERN); break;
      }
    }
  }

  void binds(PATTERN p) {
    switch (p->TAG) {
    case TAG_D_ANY:
    case TAG_D_CONSTANT: return;
    case TAG_D_VARIABLE: return occurs(p->D_VARIABLE.VARIABLE);
    case TAG_D_AS: occurs(p->D_AS.VARIABLE); return binds(p->D_AS.PATTERN);
    case TAG_D_COERCION: return binds(p->D_COERCION.PATTERN);
    case TAG_D_CONDITION: return binds(p->D_CONDITION.PATTERN);
    case TAG_D_CALL: return argument_modifies(p->D_CALL.ARGUMENTS);
    case TAG_D_LIST:
      for (PATTERN e : p->D_LIST.ELEMENTS) binds(e);
      return;
    }
    FLOW_IMPOSSIBLE();
  }

  void binds(PATTERN_LIST_LIST_LIST l) {
    for (PATTERN_LIST_LIST alternatives : l)
      for (PATTERN_LIST patterns : alternatives)
        for (PATTERN p : patterns) binds(p);
  }

  // An assignment looks into a call only when it forms the whole
  // right-hand side.
  void assignment_modifies(VARIABLE target, VALUE v) {
    occurs(target);
    if (v->TAG == TAG_V_CALL) argument_modifies(v->V_CALL.ARGUMENTS);
  }

  // ------------------------------------------------------- behaviours

  void reads(BEHAVIOUR b) {
    if (all_used()) return;
    switch (b->TAG) {
    case TAG_B_STOP:
    case TAG_B_NULL:
    case TAG_B_BREAK:
    case TAG_B_RAISE:
    case TAG_B_ACCESS: return;
    case TAG_B_ASSERT: return reads(b->B_ASSERT.VALUE);
    case TAG_B_ASSIGN: return reads(b->B_ASSIGN.VALUE);
    case TAG_B_ARRAY_ASSIGN: reads(b->B_ARRAY_ASSIGN.INDEX); return reads(b->B_ARRAY_ASSIGN.VALUE);
    case TAG_B_USE: return named(b->B_USE.VARIABLES);
    case TAG_B_ANY: return reads(b->B_ANY.WHERE);
    case TAG_B_ACTION: argument_reads(b->B_ACTION.OFFERS); return reads(b->B_ACTION.WHERE);
    case TAG_B_VAR: return reads(b->B_VAR.BODY);
    case TAG_B_HIDE: return reads(b->B_HIDE.BODY);
    case TAG_B_LOOP: return reads(b->B_LOOP.BODY);
    case TAG_B_SEQUENCE: return reads(b->B_SEQUENCE.BEHAVIOURS);
    case TAG_B_IF: reads(b->B_IF.CONDITIONS); return reads(b->B_IF.BRANCHES);
    case TAG_B_ALT: return reads(b->B_ALT.BRANCHES);
    case TAG_B_PAR: return reads(b->B_PAR.BRANCHES);
    case TAG_B_CASE:
      reads(b->B_CASE.VALUES);
      pattern_reads(b->B_CASE.PATTERNS);
      return reads(b->B_CASE.BRANCHES);
    case TAG_B_TRAP: reads(b->B_TRAP.BODY); return reads(b->B_TRAP.BRANCHES);
    case TAG_B_WHILE: reads(b->B_WHILE.CONDITION); return reads(b->B_WHILE.BODY);
    case TAG_B_FOR:
      reads(b->B_FOR.INIT);
      reads(b->B_FOR.CONDITION);
      reads(b->B_FOR.BODY);
      return reads(b->B_FOR.STEP);
    case TAG_B_DISRUPT: reads(b->B_DISRUPT.BODY); return reads(b->B_DISRUPT.DISRUPTING);
    case TAG_B_CALL: return argument_reads(b->B_CALL.ARGUMENTS);
    case TAG_B_PROCESS: return argument_reads(b->B_PROCESS.ARGUMENTS);
    }
    FLOW_IMPOSSIBLE();
  }

  void reads(BEHAVIOUR_LIST l) {
    for (BEHAVIOUR b : l) reads(b);
  }

  void modifies(BEHAVIOUR b) {
    if (all_used()) return;
    switch (b->TAG) {
    case TAG_B_STOP:
    case TAG_B_NULL:
    case TAG_B_BREAK:
    case TAG_B_RAISE:
    case TAG_B_ASSERT:
    case TAG_B_USE:
    case TAG_B_ACCESS: return;
    case TAG_B_ASSIGN: return assignment_modifies(b->B_ASSIGN.VARIABLE, b->B_ASSIGN.VALUE);
    case TAG_B_ARRAY_ASSIGN: return occurs(b->B_ARRAY_ASSIGN.VARIABLE);
    case TAG_B_ANY: return occurs(b->B_ANY.VARIABLE);
    case TAG_B_ACTION: return argument_modifies(b->B_ACTION.OFFERS);
    case TAG_B_VAR: return modifies(b->B_VAR.BODY);
    case TAG_B_HIDE: return modifies(b->B_HIDE.BODY);
    case TAG_B_LOOP: return modifies(b->B_LOOP.BODY);
    case TAG_B_WHILE: return modifies(b->B_WHILE.BODY);
    case TAG_B_SEQUENCE: return modifies(b->B_SEQUENCE.BEHAVIOURS);
    case TAG_B_IF: return modifies(b->B_IF.BRANCHES);
    case TAG_B_ALT: return modifies(b->B_ALT.BRANCHES);
    case TAG_B_PAR: return modifies(b->B_PAR.BRANCHES);
    case TAG_B_CASE: binds(b->B_CASE.PATTERNS); return modifies(b->B_CASE.BRANCHES);
    case TAG_B_TRAP: modifies(b->B_TRAP.BODY); return modifies(b->B_TRAP.BRANCHES);
    case TAG_B_FOR:
      modifies(b->B_FOR.INIT);
      modifies(b->B_FOR.BODY);
      return modifies(b->B_FOR.STEP);
    case TAG_B_DISRUPT: modifies(b->B_DISRUPT.BODY); return modifies(b->B_DISRUPT.DISRUPTING);
    case TAG_B_CALL: return argument_modifies(b->B_CALL.ARGUMENTS);
    case TAG_B_PROCESS: return argument_modifies(b->B_PROCESS.ARGUMENTS);
    }
    FLOW_IMPOSSIBLE();
  }

  void modifies(BEHAVIOUR_LIST l) {
    for (BEHAVIOUR b : l) modifies(b);
  }

  // ----------------------------------------------------- instructions

  void reads(INSTRUCTION i) {
    if (all_used()) return;
    switch (i->TAG) {
    case TAG_I_NULL:
    case TAG_I_RETURN:
    case TAG_I_BREAK:
    case TAG_I_RAISE:
    case TAG_I_ACCESS: return;
    case TAG_I_RESULT: return reads(i->I_RESULT.VALUE);
    case TAG_I_ASSERT: return reads(i->I_ASSERT.VALUE);
    case TAG_I_ASSIGN: return reads(i->I_ASSIGN.VALUE);
    case TAG_I_ARRAY_ASSIGN: reads(i->I_ARRAY_ASSIGN.INDEX); return reads(i->I_ARRAY_ASSIGN.VALUE);
    case TAG_I_USE: return named(i->I_USE.VARIABLES);
    case TAG_I_VAR: {
      const HIDDEN hidden(*this, i->I_VAR.VARIABLES);
      return reads(i->I_VAR.BODY);
    }
    case TAG_I_SEQUENCE: return reads(i->I_SEQUENCE.INSTRUCTIONS);
    case TAG_I_IF: reads(i->I_IF.CONDITIONS); return reads(i->I_IF.BRANCHES);
    case TAG_I_CASE: {
      reads(i->I_CASE.VALUES);
      const HIDDEN hidden(*this, i->I_CASE.VARIABLES);
      pattern_reads(i->I_CASE.PATTERNS);
      return reads(i->I_CASE.BRANCHES);
    }
    case TAG_I_TRAP: reads(i->I_TRAP.BODY); return reads(i->I_TRAP.BRANCHES);
    case TAG_I_LOOP: return reads(i->I_LOOP.BODY);
    case TAG_I_WHILE: reads(i->I_WHILE.CONDITION); return reads(i->I_WHILE.BODY);
    case TAG_I_FOR:
      reads(i->I_FOR.INIT);
      reads(i->I_FOR.CONDITION);
      reads(i->I_FOR.BODY);
      return reads(i->I_FOR.STEP);
    case TAG_I_CALL: return argument_reads(i->I_CALL.ARGUMENTS);
    }
    FLOW_IMPOSSIBLE();
  }

  void reads(INSTRUCTION_LIST l) {
    for (INSTRUCTION i : l) reads(i);
  }

  // Possible assignments (on some path).
  void modifies(INSTRUCTION i) {
    if (all_used()) return;
    switch (i->TAG) {
    case TAG_I_NULL:
    case TAG_I_RETURN:
    case TAG_I_RESULT:
    case TAG_I_BREAK:
    case TAG_I_RAISE:
    case TAG_I_ASSERT:
    case TAG_I_USE:
    case TAG_I_ACCESS: return;
    case TAG_I_ASSIGN: return assignment_modifies(i->I_ASSIGN.VARIABLE, i->I_ASSIGN.VALUE);
    case TAG_I_ARRAY_ASSIGN: return occurs(i->I_ARRAY_ASSIGN.VARIABLE);
    case TAG_I_VAR: {
      const HIDDEN hidden(*this, i->I_VAR.VARIABLES);
      return modifies(i->I_VAR.BODY);
    }
    case TAG_I_SEQUENCE: return modifies(i->I_SEQUENCE.INSTRUCTIONS);
    case TAG_I_IF: return modifies(i->I_IF.BRANCHES);
    case TAG_I_CASE: {
      const HIDDEN hidden(*this, i->I_CASE.VARIABLES);
      binds(i->I_CASE.PATTERNS);
      return modifies(i->I_CASE.BRANCHES);
    }
    case TAG_I_TRAP: modifies(i->I_TRAP.BODY); return modifies(i->I_TRAP.BRANCHES);
    case TAG_I_LOOP: return modifies(i->I_LOOP.BODY);
    case TAG_I_WHILE: return modifies(i->I_WHILE.BODY);
    case TAG_I_FOR:
      modifies(i->I_FOR.INIT);
      modifies(i->I_FOR.BODY);
      return modifies(i->I_FOR.STEP);
    case TAG_I_CALL:
      if (i->I_CALL.RESULT.TAG == TAG_PRESENT) occurs(i->I_CALL.RESULT.VARIABLE);
      return argument_modifies(i->I_CALL.ARGUMENTS);
    }
    FLOW_IMPOSSIBLE();
  }

  void modifies(INSTRUCTION_LIST l) {
    for (INSTRUCTION i : l) modifies(i);
  }

private:
  // While one lives, the names of its list that are names of the checked
  // variables are hidden: an occurrence below it is not theirs.
  class HIDDEN {
  public:
    HIDDEN(USED_VARIABLES &u, VARIABLE_LIST names) : u_(u), names_(names) { count(+1); }
    ~HIDDEN() { count(-1); }
    HIDDEN(const HIDDEN &) = delete;
    HIDDEN &operator=(const HIDDEN &) = delete;

  private:
    void count(int step) {
      if (names_ == nullptr) return;
      for (VARIABLE y : names_) u_.for_each_named(y->NAME.UPPER, [&](uint32_t p) { u_.hidden_[p] += step; });
    }
    USED_VARIABLES &u_;
    VARIABLE_LIST names_;
  };

  // VISIT on the position of each checked variable of binding B, or of
  // upper-case name N.
  template <typename Visit> void for_each_bound(const void *b, Visit visit) const {
    flow::for_each_position(bindings_, by_binding_, b, visit);
  }
  template <typename Visit> void for_each_named(uint64_t n, Visit visit) const {
    flow::for_each_position(names_, by_name_, n, visit);
  }
  void mark(uint32_t p) {
    if (used_[p]) return;
    used_[p] = true;
    unused_--;
  }

  // Once every variable is marked, the rest of the walk cannot change the
  // answer, and the statement walks stop.
  bool all_used() const { return unused_ == 0; }

  // An occurrence of Y: the checked variables of its binding are used,
  // unless their name is hidden here.
  void occurs(VARIABLE y) {
    for_each_bound(y->BINDING, [&](uint32_t p) {
      if (hidden_[p] == 0) mark(p);
    });
  }

  // A "use" list: the checked variables of each name are used, unless
  // that name is hidden here.
  void named(VARIABLE_LIST l) {
    for (VARIABLE y : l)
      for_each_named(y->NAME.UPPER, [&](uint32_t p) {
        if (hidden_[p] == 0) mark(p);
      });
  }

  // By position, in list order.
  std::vector<VARIABLE> variables_;
  std::vector<const void *> bindings_;
  std::vector<uint64_t> names_;
  std::vector<bool> used_;
  std::vector<int> hidden_; // the number of declarations hiding the name here
  uint32_t unused_ = 0;
  // Built for long lists only.
  std::unordered_map<const void *, std::vector<uint32_t>> by_binding_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> by_name_;
};

} // namespace

std::vector<bool> VARIABLES_USED_IN_INSTRUCTION(VARIABLE_LIST variables, INSTRUCTION i) {
  USED_VARIABLES u(variables);
  u.reads(i);
  return u.used();
}

std::vector<bool> VARIABLES_USED_IN_INSTRUCTION_LIST(VARIABLE_LIST variables, INSTRUCTION_LIST l) {
  USED_VARIABLES u(variables);
  u.reads(l);
  return u.used();
}

std::vector<bool> VARIABLES_MODIFIED_IN_INSTRUCTION_LIST(VARIABLE_LIST variables, INSTRUCTION_LIST l) {
  USED_VARIABLES u(variables);
  u.modifies(l);
  return u.used();
}

void CHECK_UNUSED_BEHAVIOUR_VARIABLES(VARIABLE_LIST variables, BEHAVIOUR body) {
  USED_VARIABLES u(variables);
  u.reads(body);
  u.modifies(body);
  u.report_unused();
}

void CHECK_UNUSED_INSTRUCTION_VARIABLES(VARIABLE_LIST variables, INSTRUCTION body) {
  USED_VARIABLES u(variables);
  u.reads(body);
  u.modifies(body);
  u.report_unused();
}

void CHECK_UNUSED_BEHAVIOUR_CASE_VARIABLES(VARIABLE_LIST variables, PATTERN_LIST_LIST_LIST patterns,
                                           BEHAVIOUR_LIST branches) {
  USED_VARIABLES u(variables);
  u.reads(branches);
  u.pattern_reads(patterns);
  u.modifies(branches);
  u.binds(patterns);
  u.report_unused();
}

void CHECK_UNUSED_INSTRUCTION_CASE_VARIABLES(VARIABLE_LIST variables, PATTERN_LIST_LIST_LIST patterns,
                                             INSTRUCTION_LIST branches) {
  USED_VARIABLES u(variables);
  u.reads(branches);
  u.pattern_reads(patterns);
  u.modifies(branches);
  u.binds(patterns);
  u.report_unused();
}
