// Local variables that their scope neither reads nor assigns (message 181
// with "variable"): those of a "var" block and those declared by a "case",
// which its patterns may bind.  A read in a pattern's "where" condition
// counts, and so does any assignment (useless ones are the liveness walk's
// concern).  The C generator asks the same walk which variables a block
// never reads.
//
// A variable X is used when IS_VARIABLE_USED_IN_* (X, scope, true) or
// IS_VARIABLE_MODIFIED_IN_* (X, scope, false) holds (occurrences.h).
// Asking them for each variable would cost the scope's size per variable,
// and walking each scope for its own variables the size of the scope per
// block (N*N/2 steps for N nested blocks).  Instead one walk of the routine
// body follows the same rules for the variables of every block at once,
// and keeps the answers with the summaries: an occurrence that those
// queries would find for a variable of its binding (a "use" list: of its
// name) marks that variable read or assigned while the walk is inside its
// scope.  Where a query stops at an inner declaration of X's name (an
// instruction "var" or "case"), X is hidden: in a function an occurrence
// counts only for the innermost scope declaring its name.
//
// In a process the same walk numbers the behaviours it visits, notes the
// number of each place that may assign a variable (where
// IS_VARIABLE_MODIFIED_IN_BEHAVIOUR looks) and keeps the numbers that the
// body and each branch of a "par" span, so that whether a branch may
// assign a variable is a search among that variable's places: the checks
// of "par" ask it of each initialised variable and each branch, which for
// N nested "par" cost N*N/2 steps by walking the branches.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "flow/flow_internal.h"
#include "flow/occurrences.h"
#include "flow/walks.h"
#include "tree/written_variables.h"

using namespace flow;

namespace {

// What the walk found for one variable, in the memo (mode
// VARIABLE_USES_MEMO_MODE, keyed by its binding).
enum USE : uint8_t {
  READ = 1,     // in the scope, the patterns of its own "case" left out
  ASSIGNED = 2, // likewise
  IN_PATTERN = 4, // read or bound by the patterns of its own "case"
};

class USES_IN_SCOPES {
public:
  // While a scope's parts are walked, its variables are looked for.
  class SCOPE {
  public:
    SCOPE(USES_IN_SCOPES &u, VARIABLE_LIST variables)
        : u_(u), first_(u.open(variables)), end_(static_cast<uint32_t>(u.variables_.size())) {}
    ~SCOPE() { u_.close(first_, end_); }
    SCOPE(const SCOPE &) = delete;
    SCOPE &operator=(const SCOPE &) = delete;
    // The position of its first variable, and the answers for its variables.
    uint32_t first() const { return first_; }
    std::vector<uint8_t> uses() const {
      std::vector<uint8_t> found;
      for (uint32_t p = first_; p < end_; p++) found.push_back(u_.variables_[p].uses);
      return found;
    }

  private:
    USES_IN_SCOPES &u_;
    uint32_t first_, end_;
  };

  // In a process (HIDING false) the places that may assign a variable go
  // to the records of the open cache, if one is open.
  explicit USES_IN_SCOPES(bool hiding) : hiding_(hiding) {
    ROUTINE_RECORDS *records = hiding ? nullptr : OPEN_RECORDS();
    places_ = records != nullptr ? &records->assigning_places : nullptr;
  }

  // The answers for the variables of the scopes met, from position FROM
  // on, into the memo.
  void keep(uint32_t from = 0) const {
    for (size_t p = from; p < variables_.size(); p++)
      MEMO_STORE(MEMO_KEY{variables_[p].binding, nullptr, VARIABLE_USES_MEMO_MODE}, variables_[p].uses);
  }

  // The same into TABLE, which outlives the routine's records.
  void keep_in(std::unordered_map<const void *, uint8_t> &table) const {
    for (const VARIABLE_FOUND &v : variables_) table[v.binding] = v.uses;
  }

  // ------------------------------------------------ values and patterns

  // Reads count only inside a scope.
  void reads(VALUE v) {
    if (scopes_open_ == 0) return;
    switch (v->TAG) {
    case TAG_V_CONSTANT:
    case TAG_V_RESULT: return;
    case TAG_V_VARIABLE: return occurs(v->V_VARIABLE.VARIABLE, READ);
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
    if (scopes_open_ != 0 && o.TAG == TAG_PRESENT) reads(o.VALUE);
  }

  void reads(VALUE_LIST l) {
    if (scopes_open_ == 0) return;
    for (VALUE v : l) reads(v);
  }

  // The reads of an argument list counting every occurrence, conditions
  // of patterns included.
  void argument_reads(ARGUMENT_LIST l) {
    if (scopes_open_ == 0) return;
    for (const ARGUMENT &a : l) {
      switch (a.TAG) {
      case TAG_A_VALUE: reads(a.A_VALUE.VALUE); break;
      case TAG_A_RESULT: break;
      case TAG_A_VALUE_RESULT: occurs(a.A_VALUE_RESULT.VARIABLE, READ); break;
      case TAG_A_PATTERN: pattern_reads(a.A_PATTERN.PATTERN); break;
      }
    }
  }

  void pattern_reads(PATTERN p) {
    if (scopes_open_ == 0) return;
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

  // What statement S writes itself (in a behaviour, not the result of a
  // call), and what a pattern binds.
  template <typename S> void writes(S s) {
    SOME_VARIABLE_WRITTEN_HERE(s, [this](VARIABLE y, WRITE how) {
      if (std::is_same_v<S, INSTRUCTION> || how != WRITE_CALL_RESULT) occurs(y, ASSIGNED);
      return false;
    });
  }

  void binds(PATTERN p) {
    SOME_VARIABLE_BOUND(p, [this](VARIABLE y, WRITE) {
      occurs(y, ASSIGNED);
      return false;
    });
  }

  // The patterns of a "case", read and binding; for the variables that
  // the "case" declares (those from FIRST on), IN_PATTERN.
  void patterns(PATTERN_LIST_LIST_LIST l, uint32_t first) {
    const uint32_t around = own_patterns_from_;
    own_patterns_from_ = first;
    for (PATTERN_LIST_LIST alternatives : l)
      for (PATTERN_LIST patterns : alternatives)
        for (PATTERN p : patterns) {
          pattern_reads(p);
          binds(p);
        }
    own_patterns_from_ = around;
  }

  // A "case": its values in the scope around, its patterns and branches in
  // its own.
  template <typename L> void case_(VALUE_LIST values, VARIABLE_LIST variables, PATTERN_LIST_LIST_LIST p,
                                   L branches) {
    reads(values);
    const SCOPE scope(*this, variables);
    patterns(p, scope.first());
    statements(branches);
  }

  // ---------------------------------------------- behaviours, instructions

  template <typename L> void statements(L l) {
    for (auto s : l) statement(s);
  }

  void statement(BEHAVIOUR b) {
    visited_++;
    switch (b->TAG) {
    case TAG_B_STOP:
    case TAG_B_NULL:
    case TAG_B_BREAK:
    case TAG_B_RAISE:
    case TAG_B_ACCESS: return;
    case TAG_B_ASSERT: return reads(b->B_ASSERT.VALUE);
    case TAG_B_ASSIGN: reads(b->B_ASSIGN.VALUE); return writes(b);
    case TAG_B_ARRAY_ASSIGN:
      reads(b->B_ARRAY_ASSIGN.INDEX);
      reads(b->B_ARRAY_ASSIGN.VALUE);
      return writes(b);
    case TAG_B_USE: return named(b->B_USE.VARIABLES);
    case TAG_B_ANY: reads(b->B_ANY.WHERE); return writes(b);
    case TAG_B_ACTION:
      argument_reads(b->B_ACTION.OFFERS);
      reads(b->B_ACTION.WHERE);
      return writes(b);
    case TAG_B_VAR: {
      const SCOPE scope(*this, b->B_VAR.VARIABLES);
      return statement(b->B_VAR.BODY);
    }
    case TAG_B_HIDE: return statement(b->B_HIDE.BODY);
    case TAG_B_LOOP: return statement(b->B_LOOP.BODY);
    case TAG_B_SEQUENCE: return statements(b->B_SEQUENCE.BEHAVIOURS);
    case TAG_B_IF: reads(b->B_IF.CONDITIONS); return statements(b->B_IF.BRANCHES);
    case TAG_B_ALT: return statements(b->B_ALT.BRANCHES);
    case TAG_B_PAR:
      for (BEHAVIOUR branch : b->B_PAR.BRANCHES) spanned(branch);
      return;
    case TAG_B_CASE:
      return case_(b->B_CASE.VALUES, b->B_CASE.VARIABLES, b->B_CASE.PATTERNS, b->B_CASE.BRANCHES);
    case TAG_B_TRAP: statement(b->B_TRAP.BODY); return statements(b->B_TRAP.BRANCHES);
    case TAG_B_WHILE: reads(b->B_WHILE.CONDITION); return statement(b->B_WHILE.BODY);
    case TAG_B_FOR:
      statement(b->B_FOR.INIT);
      reads(b->B_FOR.CONDITION);
      statement(b->B_FOR.BODY);
      return statement(b->B_FOR.STEP);
    case TAG_B_DISRUPT: statement(b->B_DISRUPT.BODY); return statement(b->B_DISRUPT.DISRUPTING);
    case TAG_B_CALL: argument_reads(b->B_CALL.ARGUMENTS); return writes(b);
    case TAG_B_PROCESS: argument_reads(b->B_PROCESS.ARGUMENTS); return writes(b);
    }
    FLOW_IMPOSSIBLE();
  }

  // B walked, and the numbers of the behaviours it spans kept.  A behaviour
  // notes its places before walking the behaviours inside it, so that each
  // place has the number of its own behaviour.
  void spanned(BEHAVIOUR b) {
    const uint32_t first = visited_ + 1;
    statement(b);
    MEMO_STORE(MEMO_KEY{b, nullptr, ASSIGNING_FIRST_MEMO_MODE}, first);
    MEMO_STORE(MEMO_KEY{b, nullptr, ASSIGNING_END_MEMO_MODE}, visited_ + 1);
  }

  void statement(INSTRUCTION i) {
    switch (i->TAG) {
    case TAG_I_NULL:
    case TAG_I_RETURN:
    case TAG_I_BREAK:
    case TAG_I_RAISE:
    case TAG_I_ACCESS: return;
    case TAG_I_RESULT: return reads(i->I_RESULT.VALUE);
    case TAG_I_ASSERT: return reads(i->I_ASSERT.VALUE);
    case TAG_I_ASSIGN: reads(i->I_ASSIGN.VALUE); return writes(i);
    case TAG_I_ARRAY_ASSIGN:
      reads(i->I_ARRAY_ASSIGN.INDEX);
      reads(i->I_ARRAY_ASSIGN.VALUE);
      return writes(i);
    case TAG_I_USE: return named(i->I_USE.VARIABLES);
    case TAG_I_VAR: {
      const SCOPE scope(*this, i->I_VAR.VARIABLES);
      return statement(i->I_VAR.BODY);
    }
    case TAG_I_SEQUENCE: return statements(i->I_SEQUENCE.INSTRUCTIONS);
    case TAG_I_IF: reads(i->I_IF.CONDITIONS); return statements(i->I_IF.BRANCHES);
    case TAG_I_CASE:
      return case_(i->I_CASE.VALUES, i->I_CASE.VARIABLES, i->I_CASE.PATTERNS, i->I_CASE.BRANCHES);
    case TAG_I_TRAP: statement(i->I_TRAP.BODY); return statements(i->I_TRAP.BRANCHES);
    case TAG_I_LOOP: return statement(i->I_LOOP.BODY);
    case TAG_I_WHILE: reads(i->I_WHILE.CONDITION); return statement(i->I_WHILE.BODY);
    case TAG_I_FOR:
      statement(i->I_FOR.INIT);
      reads(i->I_FOR.CONDITION);
      statement(i->I_FOR.BODY);
      return statement(i->I_FOR.STEP);
    case TAG_I_CALL: argument_reads(i->I_CALL.ARGUMENTS); return writes(i);
    }
    FLOW_IMPOSSIBLE();
  }

private:
  struct VARIABLE_FOUND {
    const void *binding;
    uint64_t name;
    uint32_t scope; // the position of its scope's first variable
    bool open;      // the walk is inside its scope
    uint8_t uses;
  };

  // The variables of a name whose scopes are open, the innermost last;
  // those below MARKED were all read by a "use" list (processes).
  struct NAMED {
    std::vector<uint32_t> open;
    size_t marked = 0;
  };

  // Opens the scope of VARIABLES: the position of its first variable.
  uint32_t open(VARIABLE_LIST variables) {
    scopes_open_++;
    const uint32_t first = static_cast<uint32_t>(variables_.size());
    for (VARIABLE x : variables) {
      const uint32_t p = static_cast<uint32_t>(variables_.size());
      variables_.push_back(VARIABLE_FOUND{x->BINDING, x->NAME.UPPER, first, true, 0});
      by_binding_[x->BINDING] = p;
      by_name_[x->NAME.UPPER].open.push_back(p);
    }
    return first;
  }

  // Closes the scope of the variables from FIRST to END.
  void close(uint32_t first, uint32_t end) {
    scopes_open_--;
    for (uint32_t p = end; p-- > first;) {
      variables_[p].open = false;
      NAMED &named = by_name_[variables_[p].name];
      named.open.pop_back();
      if (named.marked > named.open.size()) named.marked = named.open.size();
    }
  }

  void mark(uint32_t p, USE use) {
    VARIABLE_FOUND &v = variables_[p];
    v.uses |= own_patterns_from_ == v.scope ? IN_PATTERN : use;
  }

  // In a function, the innermost open scope declaring NAME is the one of
  // the variable at P (none hides it).
  bool innermost(uint32_t p) const {
    const auto found = by_name_.find(variables_[p].name);
    return found != by_name_.end() && !found->second.open.empty() &&
           variables_[found->second.open.back()].scope == variables_[p].scope;
  }

  // An occurrence of Y counts for the variable of its binding, inside its
  // scope and unless its name is hidden here; in a process, a place that
  // may assign Y is noted.
  void occurs(VARIABLE y, USE use) {
    if (use == ASSIGNED && places_ != nullptr) places_->emplace_back(y->BINDING, visited_);
    const auto found = by_binding_.find(y->BINDING);
    if (found == by_binding_.end()) return;
    const uint32_t p = found->second;
    if (variables_[p].open && (!hiding_ || innermost(p))) mark(p, use);
  }

  // A "use" list reads the variables of each name whose scope is open:
  // in a function those of the innermost such scope only.
  void named(VARIABLE_LIST l) {
    if (scopes_open_ == 0) return;
    for (VARIABLE y : l) {
      const auto found = by_name_.find(y->NAME.UPPER);
      if (found == by_name_.end() || found->second.open.empty()) continue;
      NAMED &named = found->second;
      if (hiding_) {
        const uint32_t scope = variables_[named.open.back()].scope;
        for (size_t k = named.open.size(); k-- > 0 && variables_[named.open[k]].scope == scope;)
          mark(named.open[k], READ);
        continue;
      }
      for (size_t k = named.marked; k < named.open.size(); k++) mark(named.open[k], READ);
      named.marked = named.open.size();
    }
  }

  const bool hiding_;
  std::vector<std::pair<const void *, uint32_t>> *places_;
  uint32_t visited_ = 0; // the number of the behaviour visited
  uint32_t scopes_open_ = 0;
  std::vector<VARIABLE_FOUND> variables_; // of every scope met, in the order met
  std::unordered_map<const void *, uint32_t> by_binding_;
  std::unordered_map<uint64_t, NAMED> by_name_;
  uint32_t own_patterns_from_ = UINT32_MAX; // the scope of the "case" whose patterns are walked
};

// The answers of the walk of a function body are also kept in the run
// records, for the C generator, which asks the questions that flow
// analysis asked under the memo that flow analysis hands it.
void walk_routine(INSTRUCTION body, RUN_RECORDS &run) {
  USES_IN_SCOPES u(true);
  u.statement(body);
  u.keep();
  u.keep_in(run.function_uses);
}

void walk_routine(BEHAVIOUR body, ROUTINE_RECORDS &records) {
  records.assigning_places.clear();
  records.places_sorted = false;
  USES_IN_SCOPES u(false);
  u.spanned(body);
  u.keep();
}

// The routine body that RECORD_ROUTINE_BODY named, walked at the first
// question (a routine without "var" or "case" is never walked).
bool record_pending_scopes() {
  ROUTINE_RECORDS *records = OPEN_RECORDS();
  if (records == nullptr) return false;
  return records->scopes.walk([records](auto body) {
    if constexpr (std::is_same_v<decltype(body), BEHAVIOUR>)
      walk_routine(body, *records);
    else
      walk_routine(body, *OPEN_RUN_RECORDS());
  });
}

// The answers for VARIABLES kept in the memo or, for a function, in the
// run records by a walk of its body under an earlier cache (flow
// analysis's, for the C generator), if all are there.
bool kept_uses(VARIABLE_LIST variables, std::vector<uint8_t> &uses) {
  uses.clear();
  const RUN_RECORDS *run = OPEN_RUN_RECORDS();
  for (VARIABLE x : variables) {
    uint32_t found = 0;
    if (!MEMO_FIND(MEMO_KEY{x->BINDING, nullptr, VARIABLE_USES_MEMO_MODE}, found)) {
      if (run == nullptr) return false;
      const auto answered = run->function_uses.find(x->BINDING);
      if (answered == run->function_uses.end()) return false;
      found = answered->second;
    }
    uses.push_back(static_cast<uint8_t>(found));
  }
  return true;
}

// What the scope of VARIABLES does with each: from the memo when the walk
// of the routine answered, else by WALK, a walk of the scope's parts whose
// answers for the scopes within are kept (not those for VARIABLES, which
// the C generator asks without the patterns of their "case").
template <typename WALK> std::vector<uint8_t> uses_in_scope(VARIABLE_LIST variables, bool hiding, WALK walk) {
  std::vector<uint8_t> uses;
  if (kept_uses(variables, uses) || (record_pending_scopes() && kept_uses(variables, uses))) return uses;
  USES_IN_SCOPES u(hiding);
  const USES_IN_SCOPES::SCOPE scope(u, variables);
  walk(u, scope.first());
  uses = scope.uses();
  u.keep(scope.first() + static_cast<uint32_t>(uses.size()));
  return uses;
}

std::vector<uint8_t> block_uses(VARIABLE_LIST variables, BEHAVIOUR body) {
  return uses_in_scope(variables, false, [&](USES_IN_SCOPES &u, uint32_t) { u.statement(body); });
}
std::vector<uint8_t> block_uses(VARIABLE_LIST variables, INSTRUCTION body) {
  return uses_in_scope(variables, true, [&](USES_IN_SCOPES &u, uint32_t) { u.statement(body); });
}

template <typename L> std::vector<uint8_t> case_uses(VARIABLE_LIST variables, PATTERN_LIST_LIST_LIST patterns,
                                                     L branches) {
  return uses_in_scope(variables, std::is_same_v<L, INSTRUCTION_LIST>, [&](USES_IN_SCOPES &u, uint32_t first) {
    u.patterns(patterns, first);
    u.statements(branches);
  });
}

// For each variable, whether one of USES is found.
std::vector<bool> any_of(const std::vector<uint8_t> &found, uint8_t uses) {
  std::vector<bool> answers;
  for (uint8_t f : found) answers.push_back((f & uses) != 0);
  return answers;
}

// Message 181 for each variable of VARIABLES that FOUND marks unused.
void report_unused(VARIABLE_LIST variables, const std::vector<uint8_t> &found) {
  size_t p = 0;
  for (VARIABLE x : variables)
    if (found[p++] == 0) REPORT(MSG_NEVER_USED, x->NAME.LOCATION, "variable", SPELLING_TEXT(x->NAME));
}

} // namespace

// The places are those of the process walked last, asked only for a
// behaviour whose span the memo holds, which the walk of that process put
// there.
bool flow::assigned_in_branch(VARIABLE x, BEHAVIOUR b, bool &assigned) {
  const MEMO_KEY first_key{b, nullptr, ASSIGNING_FIRST_MEMO_MODE};
  uint32_t first = 0, end = 0;
  if (!MEMO_FIND(first_key, first) && !(record_pending_scopes() && MEMO_FIND(first_key, first))) return false;
  if (!MEMO_FIND(MEMO_KEY{b, nullptr, ASSIGNING_END_MEMO_MODE}, end)) return false;
  ROUTINE_RECORDS &records = *OPEN_RECORDS(); // open, since the memo answered
  std::vector<std::pair<const void *, uint32_t>> &places = records.assigning_places;
  if (!records.places_sorted) std::sort(places.begin(), places.end());
  records.places_sorted = true;
  const auto place = std::lower_bound(places.begin(), places.end(), std::pair<const void *, uint32_t>{x->BINDING, first});
  assigned = place != places.end() && place->first == x->BINDING && place->second < end;
  return true;
}

std::vector<bool> VARIABLES_USED_IN_INSTRUCTION(VARIABLE_LIST variables, INSTRUCTION i) {
  return any_of(block_uses(variables, i), READ);
}

// The C generator asks these of the variables and branches of a "case".
std::vector<bool> VARIABLES_USED_IN_INSTRUCTION_LIST(VARIABLE_LIST variables, INSTRUCTION_LIST l) {
  return any_of(case_uses(variables, xPATTERN_LIST_LIST_LIST_NIL(), l), READ);
}

std::vector<bool> VARIABLES_MODIFIED_IN_INSTRUCTION_LIST(VARIABLE_LIST variables, INSTRUCTION_LIST l) {
  return any_of(case_uses(variables, xPATTERN_LIST_LIST_LIST_NIL(), l), ASSIGNED);
}

void CHECK_UNUSED_BEHAVIOUR_VARIABLES(VARIABLE_LIST variables, BEHAVIOUR body) {
  report_unused(variables, block_uses(variables, body));
}

void CHECK_UNUSED_INSTRUCTION_VARIABLES(VARIABLE_LIST variables, INSTRUCTION body) {
  report_unused(variables, block_uses(variables, body));
}

void CHECK_UNUSED_BEHAVIOUR_CASE_VARIABLES(VARIABLE_LIST variables, PATTERN_LIST_LIST_LIST patterns,
                                           BEHAVIOUR_LIST branches) {
  report_unused(variables, case_uses(variables, patterns, branches));
}

void CHECK_UNUSED_INSTRUCTION_CASE_VARIABLES(VARIABLE_LIST variables, PATTERN_LIST_LIST_LIST patterns,
                                             INSTRUCTION_LIST branches) {
  report_unused(variables, case_uses(variables, patterns, branches));
}
