// Routine cells: which routines a trap dump may see (see routine_cells.h).
#include "codegen/routine_cells.h"

#include <unordered_set>
#include <vector>

#include "codegen/function_section.h"
#include "codegen/generator.h"
#include "codegen/identifiers.h"
#include "codegen/nat_facts.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"
#include "expansion_binding/bind.h"
#include "tree/query_tree.h"
#include "tree/written_variables.h"

namespace {

// What one routine's body shows: a cause of a raise of its own, else the
// functions it calls.
struct BODY_FACTS {
  bool RAISES = false;
  std::vector<FUNCTION> CALLEES;
};

bool is_enumeration(TYPE t) { return t->BINDING->KIND == KIND_ENUMERATION; }

// A constructor, whose C its type's kind writes (the user, for an external
// type): only the recursive constructor of a numeral raises.  Those of a
// generated type count as raising but the constants of an enumeration.
bool is_quiet_constructor(FUNCTION k) {
  const FUNCTION_BINDING b = k->BINDING;
  if (b->EXTERNAL) return b->ORIGIN == ORIGIN_PREDEFINED;
  if (b->ORIGIN == ORIGIN_GENERATED) {
    return b->PARAMETERS->TAG != TAG_CONS && b->RESULT_TYPE.TAG == TAG_PRESENT && is_enumeration(b->RESULT_TYPE.TYPE);
  }
  return !IS_NUMERAL_RECURSIVE_CONSTRUCTOR(k);
}

// A bodiless function (external, or a "with" function that a type's kind
// writes) known to raise nothing and allocate nothing.
bool is_quiet_leaf(FUNCTION g) {
  const FUNCTION_BINDING b = g->BINDING;
  if (b->REQUIRE->TAG == TAG_CONS || b->ENSURE->TAG == TAG_CONS) return false;
  const bool string_result =
      b->RESULT_TYPE.TAG == TAG_PRESENT && b->RESULT_TYPE.TYPE->BINDING == GET_STRING_TYPE()->BINDING;
  if (b->EXTERNAL) return b->ORIGIN == ORIGIN_PREDEFINED && b->EVENTS->TAG != TAG_CONS && !string_result;
  if (b->ORIGIN != ORIGIN_GENERATED || b->EVENTS->TAG == TAG_CONS) return false;
  if (!IS_COMPARISON_OPERATOR(SPELLING_TEXT(g->NAME)) || b->PARAMETERS->TAG != TAG_CONS) return false;
  for (VARIABLE x : b->PARAMETERS) {
    if (!is_enumeration(x->BINDING->TYPE)) return false;
  }
  return true;
}

// A function that the function section writes from its body.
bool has_body(FUNCTION g) {
  const FUNCTION_BINDING b = g->BINDING;
  return !b->EXTERNAL && (b->ORIGIN != ORIGIN_GENERATED || !IS_NULL_INSTRUCTION(b->BODY));
}

// What a condition shows where it holds and where it fails.
struct CONDITION_FACTS {
  NAT_FACTS WHEN_TRUE, WHEN_FALSE;
};

// The walk of a body: each returns true at a cause of a raise, and
// collects the functions called on the way.  It follows the facts of the
// body's NAT variables along its paths (nat_facts.h), so that "X - K"
// where X is at least K, and "div" and "mod" by a value other than 0,
// raise nothing.
//
// A loop's facts at its head hold on entry and after every round: a first
// round starts from those on entry, and each round whose end does not
// imply them forgets what it did not keep, then runs again.  Each loop
// met adds two such rounds to the walk's allowance; a walk that needs
// more (loops nested deep, each losing facts) takes the routine as
// raising.
class BODY_WALK {
public:
  explicit BODY_WALK(BODY_FACTS &facts) : facts_(facts) {}

  bool instruction(INSTRUCTION i) {
    switch (i->TAG) {
    case TAG_I_NULL:
    case TAG_I_USE:
    case TAG_I_ACCESS: return false;
    case TAG_I_RETURN: state_.END(); return false;
    case TAG_I_RAISE:
    case TAG_I_ASSERT:
    case TAG_I_TRAP:
    case TAG_I_ARRAY_ASSIGN: return true;
    case TAG_I_BREAK: return break_loop(i->I_BREAK.LOOP);
    case TAG_I_RESULT: {
      NAT_FACT ignored;
      if (value(i->I_RESULT.VALUE, ignored)) return true;
      state_.END();
      return false;
    }
    case TAG_I_ASSIGN: {
      NAT_FACT assigned;
      if (value(i->I_ASSIGN.VALUE, assigned)) return true;
      forget_written(i);
      if (IS_NAT_TYPE(i->I_ASSIGN.VARIABLE->BINDING->TYPE)) state_.SET(i->I_ASSIGN.VARIABLE->BINDING, assigned);
      return false;
    }
    case TAG_I_CALL:
      if (call(i->I_CALL.FUNCTION, i->I_CALL.ARGUMENTS)) return true;
      forget_written(i);
      return false;
    case TAG_I_VAR: {
      forget(i->I_VAR.VARIABLES);
      const bool raises = instruction(i->I_VAR.BODY);
      forget(i->I_VAR.VARIABLES);
      return raises;
    }
    case TAG_I_SEQUENCE:
      for (INSTRUCTION j : i->I_SEQUENCE.INSTRUCTIONS) {
        if (instruction(j)) return true;
      }
      return false;
    case TAG_I_IF: return if_instruction(i->I_IF.CONDITIONS, i->I_IF.BRANCHES);
    case TAG_I_CASE: return case_instruction(i);
    case TAG_I_LOOP: return loop(i, i->I_LOOP.LABEL, nullptr, i->I_LOOP.BODY, nullptr);
    case TAG_I_WHILE: return loop(i, i->I_WHILE.LABEL, i->I_WHILE.CONDITION, i->I_WHILE.BODY, nullptr);
    case TAG_I_FOR:
      return instruction(i->I_FOR.INIT) ||
             loop(i, i->I_FOR.LABEL, i->I_FOR.CONDITION, i->I_FOR.BODY, i->I_FOR.STEP);
    }
    GENERATOR_IMPOSSIBLE();
  }

private:
  // A labelled loop open around the walk, with the facts of the breaks
  // that leave it so far.
  struct EXIT {
    LOOP_BINDING LOOP;
    NAT_FACTS FACTS;
  };
  // The facts an exit had before a break joined it, to give them back
  // when the round of an inner loop that holds the break runs again.
  struct EXIT_UNDO {
    size_t EXIT;
    NAT_FACTS FACTS;
  };

  void forget(VARIABLE_LIST variables) {
    for (VARIABLE x : variables) state_.FORGET(x->BINDING);
  }

  void forget_written(INSTRUCTION i) {
    SOME_VARIABLE_WRITTEN_HERE(i, [this](VARIABLE x, WRITE) {
      state_.FORGET(x->BINDING);
      return false;
    });
  }

  void note_callee(FUNCTION g) {
    if (called_.insert(g->BINDING).second) facts_.CALLEES.push_back(g);
  }

  bool call(FUNCTION g, ARGUMENT_LIST arguments) {
    note_callee(g);
    for (const ARGUMENT &a : arguments) {
      NAT_FACT ignored;
      if (a.TAG == TAG_A_VALUE && value(a.A_VALUE.VALUE, ignored)) return true;
    }
    return false;
  }

  // An "if" chain: each branch runs where its condition holds and those
  // before it failed; past it, what holds at the end of some branch, or
  // where every condition failed when there is no "else".
  bool if_instruction(VALUE_LIST conditions, INSTRUCTION_LIST branches) {
    NAT_FACTS rest = state_, after = NAT_FACTS::NOWHERE();
    for (INSTRUCTION branch : branches) {
      state_ = rest;
      if (conditions->TAG == TAG_CONS) {
        CONDITION_FACTS c;
        if (condition(conditions->HEAD, c)) return true;
        state_.MEET(c.WHEN_TRUE);
        rest.MEET(c.WHEN_FALSE);
        conditions = conditions->TAIL;
      } else {
        rest.END();
      }
      if (instruction(branch)) return true;
      after.JOIN(state_);
    }
    after.JOIN(rest);
    state_ = after;
    return false;
  }

  // A "case": each alternative is tried where those before it failed; a
  // branch runs where one of its alternatives matched, with the variables
  // they bind.
  bool case_instruction(INSTRUCTION i) {
    if (!i->I_CASE.EXHAUSTIVE) return true;
    std::vector<VALUE> values;
    std::vector<NAT_FACT> bounds;
    for (VALUE v : i->I_CASE.VALUES) {
      NAT_FACT bound;
      if (value(v, bound)) return true;
      values.push_back(v);
      bounds.push_back(bound);
    }
    forget(i->I_CASE.VARIABLES);
    NAT_FACTS rest = state_, after = NAT_FACTS::NOWHERE();
    INSTRUCTION_LIST branch = i->I_CASE.BRANCHES;
    for (PATTERN_LIST_LIST alternatives : i->I_CASE.PATTERNS) {
      if (branch->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
      NAT_FACTS matched = NAT_FACTS::NOWHERE();
      for (PATTERN_LIST alternative : alternatives) {
        state_ = rest;
        if (alternative_matched(values, bounds, alternative)) return true;
        matched.JOIN(state_);
        rest.MEET(alternative_failed(values, alternative));
      }
      state_ = matched;
      if (instruction(branch->HEAD)) return true;
      after.JOIN(state_);
      branch = branch->TAIL;
    }
    state_ = after;
    forget(i->I_CASE.VARIABLES);
    return false;
  }

  // Where ALTERNATIVE matches: what its patterns show of the values, and
  // the variables they bind (of the whole value of a NAT variable, its
  // facts); true at a cause of a raise in the patterns.
  bool alternative_matched(const std::vector<VALUE> &values, const std::vector<NAT_FACT> &bounds,
                           PATTERN_LIST alternative) {
    size_t n = 0;
    for (PATTERN p : alternative) {
      if (n == values.size()) GENERATOR_IMPOSSIBLE();
      const VARIABLE_BINDING x = NAT_VARIABLE(values[n++]);
      if (x != nullptr) state_.SET(x, state_.OF(x).MEET(MATCHED_FACT(p)));
    }
    std::vector<std::pair<VARIABLE_BINDING, NAT_FACT>> bound;
    n = 0;
    for (PATTERN p : alternative) {
      const VARIABLE_BINDING x = NAT_VARIABLE(values[n]);
      const NAT_FACT fact = x != nullptr ? state_.OF(x) : bounds[n].MEET(MATCHED_FACT(p));
      ++n;
      std::vector<VARIABLE> whole;
      WHOLE_VALUE_VARIABLES(p, whole);
      for (VARIABLE y : whole) bound.push_back({y->BINDING, fact});
    }
    for (PATTERN p : alternative) {
      SOME_VARIABLE_BOUND(p, [this](VARIABLE y, WRITE) {
        state_.FORGET(y->BINDING);
        return false;
      });
    }
    for (const auto &[y, fact] : bound) state_.SET(y, fact);
    for (PATTERN p : alternative) {
      if (pattern(p)) return true;
    }
    return false;
  }

  // What holds where ALTERNATIVE fails: one of its patterns does (nothing
  // is known through a "where" condition); NOWHERE when it matches every
  // value.
  NAT_FACTS alternative_failed(const std::vector<VALUE> &values, PATTERN_LIST alternative) const {
    if (HAS_CONDITION_IN_PATTERN_LIST(alternative)) return NAT_FACTS();
    NAT_FACTS failed = NAT_FACTS::NOWHERE();
    size_t n = 0;
    for (PATTERN p : alternative) {
      const VARIABLE_BINDING x = NAT_VARIABLE(values[n++]);
      if (IS_IRREFUTABLE_PATTERN(p)) continue;
      if (x == nullptr) return NAT_FACTS();
      failed.JOIN(NAT_FACTS::ONE(x, UNMATCHED_FACT(p)));
    }
    return failed;
  }

  // "loop", "while" and "for" (past its initialisation): the rounds of the
  // body until the facts at its head hold at the end of every round;
  // past it, the facts where the condition fails and those of its breaks.
  bool loop(INSTRUCTION i, LOOP_OPTION label, VALUE test, INSTRUCTION body, INSTRUCTION step) {
    if (loops_.insert(i).second) rounds_left_ += 2;
    NAT_FACTS head = state_;
    for (;;) {
      const size_t undo = exit_undo_.size();
      if (label.TAG == TAG_PRESENT) exits_.push_back({label.LOOP->BINDING, NAT_FACTS::NOWHERE()});
      state_ = head;
      NAT_FACTS left = NAT_FACTS::NOWHERE();
      if (test != nullptr) {
        CONDITION_FACTS c;
        if (condition(test, c)) return true;
        left = head;
        left.MEET(c.WHEN_FALSE);
        state_.MEET(c.WHEN_TRUE);
      }
      if (instruction(body) || (step != nullptr && instruction(step))) return true;
      if (label.TAG == TAG_PRESENT) {
        left.JOIN(exits_.back().FACTS);
        exits_.pop_back();
      }
      if (state_.IMPLIES(head)) {
        if (exits_.empty()) exit_undo_.clear(); // no round left to run again
        state_ = left;
        return false;
      }
      if (rounds_left_ == 0) return true;
      --rounds_left_;
      for (; exit_undo_.size() > undo; exit_undo_.pop_back()) {
        if (exit_undo_.back().EXIT < exits_.size()) exits_[exit_undo_.back().EXIT].FACTS = exit_undo_.back().FACTS;
      }
      head.KEEP_IMPLIED_BY(state_);
    }
  }

  // A "break" joins the facts where it stands to its loop's exit.
  bool break_loop(LOOP l) {
    for (size_t n = exits_.size(); n-- > 0;) {
      if (exits_[n].LOOP != l->BINDING) continue;
      exit_undo_.push_back({n, exits_[n].FACTS});
      exits_[n].FACTS.JOIN(state_);
      state_.END();
      return false;
    }
    return true;
  }

  // C walked as a condition: "not", "and", "or" and their short-circuit
  // forms combine what their operands show (the second operand of "and
  // then" and "or else" is walked where the first one decided nothing);
  // a comparison of a NAT variable with a literal shows a fact of it.
  bool condition(VALUE c, CONDITION_FACTS &facts) {
    facts = CONDITION_FACTS();
    if (c->TAG == TAG_V_COERCION) return condition(c->V_COERCION.VALUE, facts);
    if (c->TAG != TAG_V_CALL) {
      NAT_FACT ignored;
      return value(c, ignored);
    }
    const NAT_OPERATION operation = NAT_OPERATION_OF(c->V_CALL.FUNCTION);
    switch (operation) {
    case NAT_OPERATION::NOT: {
      VALUE operand[1];
      if (!VALUE_OPERANDS(c, 1, operand)) return call(c->V_CALL.FUNCTION, c->V_CALL.ARGUMENTS);
      CONDITION_FACTS inner;
      if (condition(operand[0], inner)) return true;
      facts = {inner.WHEN_FALSE, inner.WHEN_TRUE};
      return false;
    }
    case NAT_OPERATION::AND:
    case NAT_OPERATION::AND_THEN:
    case NAT_OPERATION::OR:
    case NAT_OPERATION::OR_ELSE: return connective(c, operation, facts);
    case NAT_OPERATION::EQUAL:
    case NAT_OPERATION::NOT_EQUAL:
    case NAT_OPERATION::LESS:
    case NAT_OPERATION::LESS_EQUAL:
    case NAT_OPERATION::GREATER:
    case NAT_OPERATION::GREATER_EQUAL: return comparison(c, operation, facts);
    case NAT_OPERATION::NONE:
    case NAT_OPERATION::MINUS:
    case NAT_OPERATION::DIV:
    case NAT_OPERATION::MOD: break;
    }
    NAT_FACT ignored;
    return value(c, ignored);
  }

  // "A and B" holds where both do, fails where A does or A holds and B
  // fails; "A or B" the other way round.
  bool connective(VALUE c, NAT_OPERATION operation, CONDITION_FACTS &facts) {
    VALUE operands[2];
    if (!VALUE_OPERANDS(c, 2, operands)) return call(c->V_CALL.FUNCTION, c->V_CALL.ARGUMENTS);
    const bool conjunction = operation == NAT_OPERATION::AND || operation == NAT_OPERATION::AND_THEN;
    CONDITION_FACTS a, b;
    if (condition(operands[0], a)) return true;
    if (operation == NAT_OPERATION::AND_THEN || operation == NAT_OPERATION::OR_ELSE) {
      const NAT_FACTS around = state_;
      state_.MEET(conjunction ? a.WHEN_TRUE : a.WHEN_FALSE);
      const bool raises = condition(operands[1], b);
      state_ = around;
      if (raises) return true;
    } else if (condition(operands[1], b)) {
      return true;
    }
    // the side that decides alone, and the one where B decides
    NAT_FACTS alone = conjunction ? a.WHEN_FALSE : a.WHEN_TRUE;
    NAT_FACTS both = conjunction ? a.WHEN_TRUE : a.WHEN_FALSE;
    both.MEET(conjunction ? b.WHEN_TRUE : b.WHEN_FALSE);
    NAT_FACTS decided = conjunction ? a.WHEN_TRUE : a.WHEN_FALSE;
    decided.MEET(conjunction ? b.WHEN_FALSE : b.WHEN_TRUE);
    alone.JOIN(decided);
    facts = conjunction ? CONDITION_FACTS{both, alone} : CONDITION_FACTS{alone, both};
    return false;
  }

  bool comparison(VALUE c, NAT_OPERATION operation, CONDITION_FACTS &facts) {
    if (call(c->V_CALL.FUNCTION, c->V_CALL.ARGUMENTS)) return true;
    VALUE operands[2];
    if (!VALUE_OPERANDS(c, 2, operands)) return false;
    uint64_t k = 0;
    for (const bool mirrored : {false, true}) {
      const VARIABLE_BINDING x = NAT_VARIABLE(operands[mirrored ? 1 : 0]);
      if (x == nullptr || !NAT_LITERAL(operands[mirrored ? 0 : 1], k)) continue;
      facts.WHEN_TRUE = NAT_FACTS::ONE(x, COMPARISON_FACT(operation, k, mirrored, true));
      facts.WHEN_FALSE = NAT_FACTS::ONE(x, COMPARISON_FACT(operation, k, mirrored, false));
      break;
    }
    return false;
  }

  // V walked: true at a cause of a raise; BOUND, what is known of V's
  // value when it is a NAT.
  bool value(VALUE v, NAT_FACT &bound) {
    bound = NAT_FACT();
    uint64_t k = 0;
    switch (v->TAG) {
    case TAG_V_CONSTANT:
      if (NAT_LITERAL(v, k)) bound = NAT_FACT::AT_LEAST(k);
      return v->V_CONSTANT.CONSTANT.TAG == TAG_K_STRING;
    case TAG_V_RESULT: return false;
    case TAG_V_VARIABLE: {
      const VARIABLE_BINDING x = NAT_VARIABLE(v);
      if (x != nullptr) bound = state_.OF(x);
      return false;
    }
    case TAG_V_ARRAY:
    case TAG_V_FIELD:
    case TAG_V_UPDATE:
    case TAG_V_LIST: return true;
    case TAG_V_COERCION: return value(v->V_COERCION.VALUE, bound);
    case TAG_V_CALL: return call_value(v, bound);
    }
    GENERATOR_IMPOSSIBLE();
  }

  // "X - K" where X is at least K raises nothing and is at least
  // X's bound less K; "X div Y" and "X mod Y" where Y is not 0 raise
  // nothing; a condition is walked as one.
  bool call_value(VALUE v, NAT_FACT &bound) {
    const NAT_OPERATION operation = NAT_OPERATION_OF(v->V_CALL.FUNCTION);
    VALUE operands[2];
    switch (operation) {
    case NAT_OPERATION::MINUS:
    case NAT_OPERATION::DIV:
    case NAT_OPERATION::MOD: {
      if (!VALUE_OPERANDS(v, 2, operands)) break;
      NAT_FACT first, second;
      if (value(operands[0], first) || value(operands[1], second)) return true;
      uint64_t k = 0;
      if (operation != NAT_OPERATION::MINUS) {
        if (second.LEAST() >= 1) return false;
      } else if (NAT_LITERAL(operands[1], k) && first.LEAST() >= k) {
        bound = first.MINUS(k);
        return false;
      }
      // the operands, walked above, raise nothing: the operation may
      note_callee(v->V_CALL.FUNCTION);
      return false;
    }
    case NAT_OPERATION::NONE: break;
    default: {
      CONDITION_FACTS ignored;
      return condition(v, ignored);
    }
    }
    return call(v->V_CALL.FUNCTION, v->V_CALL.ARGUMENTS);
  }

  // What in P may raise: a call of a function other than a constructor, a
  // brace list, or a "where" condition that may (the C of the others only
  // tests and selects).
  bool pattern(PATTERN p) {
    bool raises = false;
    INSPECT(p, VISITOR{[&](PATTERN q) { return !(raises = raises || pattern_node(q)); },
                       [&](ARGUMENT &a) { return !(raises = raises || a.TAG != TAG_A_PATTERN); },
                       [](auto &) { return false; }});
    return raises;
  }

  // The pattern node P alone, its sub-patterns apart.
  bool pattern_node(PATTERN p) {
    switch (p->TAG) {
    case TAG_D_ANY:
    case TAG_D_CONSTANT:
    case TAG_D_VARIABLE:
    case TAG_D_AS:
    case TAG_D_COERCION: return false;
    case TAG_D_CONDITION: {
      NAT_FACT ignored;
      return value(p->D_CONDITION.CONDITION, ignored);
    }
    case TAG_D_CALL: return !p->D_CALL.FUNCTION->BINDING->CONSTRUCTOR;
    case TAG_D_LIST: return true;
    }
    GENERATOR_IMPOSSIBLE();
  }

  BODY_FACTS &facts_;
  NAT_FACTS state_;                                  // where the walk is
  std::vector<EXIT> exits_;                          // innermost last
  std::vector<EXIT_UNDO> exit_undo_;                 // latest last
  std::unordered_set<INSTRUCTION> loops_;            // met so far
  uint32_t rounds_left_ = 0;                         // further rounds allowed
  std::unordered_set<FUNCTION_BINDING> called_;      // in facts_.CALLEES
};

BODY_FACTS body_facts(FUNCTION g) {
  BODY_FACTS facts;
  const FUNCTION_BINDING b = g->BINDING;
  if (b->CONSTRUCTOR) {
    facts.RAISES = !is_quiet_constructor(g);
  } else if (!has_body(g)) {
    facts.RAISES = !is_quiet_leaf(g);
  } else if (b->REQUIRE->TAG == TAG_CONS || b->ENSURE->TAG == TAG_CONS) {
    facts.RAISES = true;
  } else {
    facts.RAISES = BODY_WALK(facts).instruction(b->BODY);
  }
  return facts;
}

} // namespace

bool NEEDS_ROUTINE_CELL(GENERATOR &g, FUNCTION f) { return g.CELLS.needs_cell(f); }

// The routines reachable from F that the memo lacks are explored, then the
// raise spreads from the causes to their callers over the reversed calls:
// what it does not reach is quiet.
bool ROUTINE_CELLS::needs_cell(FUNCTION f) {
  std::unordered_map<FUNCTION_BINDING, bool> &memo = may_raise_;
  if (const auto known = memo.find(f->BINDING); known != memo.end()) return known->second;
  std::unordered_map<FUNCTION_BINDING, std::vector<FUNCTION_BINDING>> callers;
  std::vector<FUNCTION_BINDING> explored, raising;
  std::unordered_map<FUNCTION_BINDING, bool> seen;
  std::vector<FUNCTION> pending{f};
  while (!pending.empty()) {
    const FUNCTION g = pending.back();
    pending.pop_back();
    if (memo.count(g->BINDING) != 0 || !seen.emplace(g->BINDING, true).second) continue;
    explored.push_back(g->BINDING);
    BODY_FACTS facts = body_facts(g);
    bool raises = facts.RAISES;
    for (FUNCTION callee : facts.CALLEES) {
      const auto known = memo.find(callee->BINDING);
      if (known != memo.end()) {
        raises = raises || known->second;
      } else {
        callers[callee->BINDING].push_back(g->BINDING);
        pending.push_back(callee);
      }
    }
    if (raises) raising.push_back(g->BINDING);
  }
  for (FUNCTION_BINDING g : explored) memo[g] = false;
  while (!raising.empty()) {
    const FUNCTION_BINDING g = raising.back();
    raising.pop_back();
    if (memo[g]) continue;
    memo[g] = true;
    for (FUNCTION_BINDING caller : callers[g]) {
      if (!memo[caller]) raising.push_back(caller);
    }
  }
  return memo[f->BINDING];
}
