// The walk of a routine's body for the routine-cell analysis (see
// body_walk.h).
#include "codegen/body_walk.h"

#include <cstdint>
#include <unordered_set>
#include <utility>

#include "codegen/condition_facts.h"
#include "codegen/function_section.h"
#include "codegen/nat_facts.h"
#include "codegen/walk.h"
#include "tree/written_variables.h"

namespace {

// The walk: each returns true at a cause of a raise, and notes the
// functions called on the way; the walk of a condition (condition_facts.h)
// comes back for its parts.
class BODY_WALK final : private CONDITION_OPERANDS {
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

  void note_callee(FUNCTION f) {
    if (called_.insert(f->BINDING).second) facts_.CALLEES.push_back(f);
  }

  bool call(FUNCTION f, ARGUMENT_LIST arguments) override {
    note_callee(f);
    for (const ARGUMENT &a : arguments) {
      NAT_FACT ignored;
      if (a.TAG == TAG_A_VALUE && value(a.A_VALUE.VALUE, ignored)) return true;
    }
    return false;
  }

  bool value(VALUE v) override {
    NAT_FACT ignored;
    return value(v, ignored);
  }

  bool condition_where(VALUE c, const NAT_FACTS &known, CONDITION_FACTS &facts) override {
    const NAT_FACTS around = state_;
    state_.MEET(known);
    const bool raises = WALK_CONDITION(c, facts, *this);
    state_ = around;
    return raises;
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
        if (WALK_CONDITION(conditions->HEAD, c, *this)) return true;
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
        if (WALK_CONDITION(test, c, *this)) return true;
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
      return WALK_CONDITION(v, ignored, *this);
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

} // namespace

BODY_FACTS WALK_BODY(INSTRUCTION body) {
  BODY_FACTS facts;
  facts.RAISES = BODY_WALK(facts).instruction(body);
  return facts;
}
