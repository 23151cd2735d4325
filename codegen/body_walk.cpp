// The walk of a routine's body for the routine-cell analysis (see
// body_walk.h): what each construct shows of the NAT variables, read off
// the tree, and the facts carried along every path, conditions included.
#include "codegen/body_walk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "codegen/function_section.h"
#include "codegen/nat_facts.h"
#include "codegen/walk.h"
#include "expansion_binding/bind.h"
#include "tree/written_variables.h"

namespace {

// ------------------------------------------- what the constructs show

// The predefined operations whose calls the walk looks into, by what the
// predefined library implements them with; NONE for any other function.
enum class NAT_OPERATION : uint8_t {
  NONE,
  EQUAL,         // NAT "==" and "="
  NOT_EQUAL,     // NAT "!=" and "<>"
  LESS,          // NAT "<"
  LESS_EQUAL,    // NAT "<="
  GREATER,       // NAT ">"
  GREATER_EQUAL, // NAT ">="
  MINUS,         // NAT "-", with an event or without
  DIV,           // NAT "div", with an event or without
  MOD,           // NAT "mod", with an event or without
  NOT,           // BOOL "not"
  AND,           // BOOL "and"
  AND_THEN,      // BOOL "and then"
  OR,            // BOOL "or"
  OR_ELSE        // BOOL "or else"
};

NAT_OPERATION nat_operation_of(FUNCTION f) {
  const FUNCTION_BINDING b = f->BINDING;
  if (b->ORIGIN != ORIGIN_PREDEFINED) return NAT_OPERATION::NONE;
  static const struct {
    const char *implemented_by;
    NAT_OPERATION operation;
  } operations[] = {
      {"ADT_EQ_NAT", NAT_OPERATION::EQUAL},      {"ADT_ID_NAT", NAT_OPERATION::EQUAL},
      {"ADT_NE_NAT", NAT_OPERATION::NOT_EQUAL},  {"ADT_DF_NAT", NAT_OPERATION::NOT_EQUAL},
      {"ADT_LT_NAT", NAT_OPERATION::LESS},       {"ADT_LE_NAT", NAT_OPERATION::LESS_EQUAL},
      {"ADT_GT_NAT", NAT_OPERATION::GREATER},    {"ADT_GE_NAT", NAT_OPERATION::GREATER_EQUAL},
      {"NAT_MINUS", NAT_OPERATION::MINUS},       {"ADT_MINUS_NAT", NAT_OPERATION::MINUS},
      {"NAT_DIV", NAT_OPERATION::DIV},           {"ADT_DIV_NAT", NAT_OPERATION::DIV},
      {"NAT_MOD", NAT_OPERATION::MOD},           {"ADT_MOD_NAT", NAT_OPERATION::MOD},
      {"ADT_NOT_BOOL", NAT_OPERATION::NOT},
      {"ADT_AND_BOOL", NAT_OPERATION::AND},      {"ADT_AND_THEN_BOOL", NAT_OPERATION::AND_THEN},
      {"ADT_OR_BOOL", NAT_OPERATION::OR},        {"ADT_OR_ELSE_BOOL", NAT_OPERATION::OR_ELSE},
  };
  for (const auto &o : operations) {
    if (std::strcmp(b->IMPLEMENTED_BY, o.implemented_by) == 0) return o.operation;
  }
  return NAT_OPERATION::NONE;
}

// Whether V is a call of COUNT arguments, all values (no "?X"): then
// OPERANDS holds them.
bool value_operands(VALUE v, size_t count, VALUE *operands) {
  if (v->TAG != TAG_V_CALL) return false;
  size_t n = 0;
  for (const ARGUMENT &a : v->V_CALL.ARGUMENTS) {
    if (a.TAG != TAG_A_VALUE || n == count) return false;
    operands[n++] = a.A_VALUE.VALUE;
  }
  return n == count;
}

// Whether T is the predefined NAT.
bool is_nat_type(TYPE t) { return t->BINDING == GET_NAT_TYPE()->BINDING; }

VALUE past_coercions(VALUE v) {
  while (v->TAG == TAG_V_COERCION) v = v->V_COERCION.VALUE;
  return v;
}

// The value of a NAT literal in decimal digits (beyond the NAT range when
// more digits are written).
bool decimal_value(const CONSTANT &k, uint64_t &value) {
  if (k.TAG != TAG_K_NATURAL) return false;
  const char *text = SPELLING_TEXT(k.K_NATURAL.DIGITS);
  value = 0;
  for (const char *c = text; *c != '\0'; ++c) {
    if (*c == '_') continue;
    if (*c < '0' || *c > '9') return false;
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*c - '0'), UINT64_C(1) << 33);
  }
  return true;
}

// A constructor of NAT: 0 without parameters, SUCC with one.
bool is_nat_constructor(FUNCTION f, bool with_parameter) {
  const FUNCTION_BINDING b = f->BINDING;
  return b->CONSTRUCTOR && b->ORIGIN == ORIGIN_PREDEFINED && (b->PARAMETERS->TAG == TAG_CONS) == with_parameter &&
         b->RESULT_TYPE.TAG == TAG_PRESENT && is_nat_type(b->RESULT_TYPE.TYPE);
}

// V, past coercions, when it is a NAT variable read as it is (no ".in" or
// ".out"), else null.
VARIABLE_BINDING nat_variable(VALUE v) {
  v = past_coercions(v);
  if (v->TAG != TAG_V_VARIABLE || v->V_VARIABLE.QUALIFIER != QUALIFIER_NONE) return nullptr;
  const VARIABLE_BINDING x = v->V_VARIABLE.VARIABLE->BINDING;
  return is_nat_type(x->TYPE) ? x : nullptr;
}

// The value of V, past coercions, when it is a NAT literal in decimal
// digits.
bool nat_literal(VALUE v, uint64_t &value) {
  v = past_coercions(v);
  return v->TAG == TAG_V_CONSTANT && decimal_value(v->V_CONSTANT.CONSTANT, value);
}

// What the comparison OPERATION of a variable with the literal K (K first
// when MIRRORED) tells of the variable where it HOLDS or fails: "K op X"
// is "X op' K"; then where "X op K" holds or fails, X is at least K, above
// K, or not K.
NAT_FACT comparison_fact(NAT_OPERATION operation, uint64_t k, bool mirrored, bool holds) {
  if (mirrored) {
    switch (operation) {
    case NAT_OPERATION::LESS: operation = NAT_OPERATION::GREATER; break;
    case NAT_OPERATION::LESS_EQUAL: operation = NAT_OPERATION::GREATER_EQUAL; break;
    case NAT_OPERATION::GREATER: operation = NAT_OPERATION::LESS; break;
    case NAT_OPERATION::GREATER_EQUAL: operation = NAT_OPERATION::LESS_EQUAL; break;
    default: break;
    }
  }
  switch (operation) {
  case NAT_OPERATION::EQUAL: return holds ? NAT_FACT::AT_LEAST(k) : NAT_FACT::NOT_EQUAL(k);
  case NAT_OPERATION::NOT_EQUAL: return holds ? NAT_FACT::NOT_EQUAL(k) : NAT_FACT::AT_LEAST(k);
  case NAT_OPERATION::LESS: return holds ? NAT_FACT() : NAT_FACT::AT_LEAST(k);
  case NAT_OPERATION::LESS_EQUAL: return holds ? NAT_FACT() : NAT_FACT::AT_LEAST(k + 1);
  case NAT_OPERATION::GREATER: return holds ? NAT_FACT::AT_LEAST(k + 1) : NAT_FACT();
  case NAT_OPERATION::GREATER_EQUAL: return holds ? NAT_FACT::AT_LEAST(k) : NAT_FACT();
  default: return NAT_FACT();
  }
}

// What a NAT value shows where pattern P matches it, and where P, which
// holds no "where" condition and may fail, does not.
NAT_FACT matched_fact(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_VARIABLE:
  case TAG_D_LIST: return NAT_FACT();
  case TAG_D_AS: return matched_fact(p->D_AS.PATTERN);
  case TAG_D_COERCION: return matched_fact(p->D_COERCION.PATTERN);
  case TAG_D_CONDITION: return matched_fact(p->D_CONDITION.PATTERN);
  case TAG_D_CONSTANT: {
    uint64_t k = 0;
    return decimal_value(p->D_CONSTANT.CONSTANT, k) ? NAT_FACT::AT_LEAST(k) : NAT_FACT();
  }
  case TAG_D_CALL: {
    const ARGUMENT_LIST a = p->D_CALL.ARGUMENTS;
    if (!is_nat_constructor(p->D_CALL.FUNCTION, true) || a->TAG != TAG_CONS || a->HEAD.TAG != TAG_A_PATTERN) {
      return NAT_FACT();
    }
    return matched_fact(a->HEAD.A_PATTERN.PATTERN).PLUS(1);
  }
  }
  GENERATOR_IMPOSSIBLE();
}

NAT_FACT unmatched_fact(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_VARIABLE:
  case TAG_D_CONDITION:
  case TAG_D_LIST: return NAT_FACT();
  case TAG_D_AS: return unmatched_fact(p->D_AS.PATTERN);
  case TAG_D_COERCION: return unmatched_fact(p->D_COERCION.PATTERN);
  case TAG_D_CONSTANT: {
    uint64_t k = 0;
    return decimal_value(p->D_CONSTANT.CONSTANT, k) ? NAT_FACT::NOT_EQUAL(k) : NAT_FACT();
  }
  case TAG_D_CALL: return is_nat_constructor(p->D_CALL.FUNCTION, false) ? NAT_FACT::NOT_EQUAL(0) : NAT_FACT();
  }
  GENERATOR_IMPOSSIBLE();
}

// ------------------------------------------------------------ the walk

// What a condition shows where it holds and where it fails.
struct CONDITION_FACTS {
  NAT_FACTS WHEN_TRUE, WHEN_FALSE;
};

// The walk: each returns true at a cause of a raise, and notes the
// functions called on the way.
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
      if (is_nat_type(i->I_ASSIGN.VARIABLE->BINDING->TYPE)) state_.SET(i->I_ASSIGN.VARIABLE->BINDING, assigned);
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

  // A call of F on ARGUMENTS whose result shows nothing: F is called, its
  // arguments walked.
  bool call(FUNCTION f, ARGUMENT_LIST arguments) {
    note_callee(f);
    for (const ARGUMENT &a : arguments) {
      NAT_FACT ignored;
      if (a.TAG == TAG_A_VALUE && value(a.A_VALUE.VALUE, ignored)) return true;
    }
    return false;
  }

  bool value(VALUE v) {
    NAT_FACT ignored;
    return value(v, ignored);
  }

  // ------------------------------------------------------------ conditions
  // A condition is walked once, for its facts and for what its operands
  // may raise: a comparison of a NAT variable with a decimal literal, in
  // either operand order, shows a fact of the variable; "not", "and",
  // "or", "and then" and "or else" combine what their operands show;
  // anything else (a comparison of two variables among them) shows
  // nothing and is walked as a value.

  // C walked as a condition: true at a cause of a raise in it, else FACTS
  // is what C shows.
  bool condition(VALUE c, CONDITION_FACTS &facts) {
    facts = CONDITION_FACTS();
    if (c->TAG == TAG_V_COERCION) return condition(c->V_COERCION.VALUE, facts);
    if (c->TAG != TAG_V_CALL) return value(c);
    const NAT_OPERATION operation = nat_operation_of(c->V_CALL.FUNCTION);
    switch (operation) {
    case NAT_OPERATION::NOT: {
      VALUE operand[1];
      if (!value_operands(c, 1, operand)) return call(c->V_CALL.FUNCTION, c->V_CALL.ARGUMENTS);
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
    return value(c);
  }

  // "A and B" holds where both do, fails where A does or A holds and B
  // fails; "A or B" the other way round.  The second operand of "and then"
  // and "or else" is walked where the first one decided nothing (what it
  // shows there may make a division in it safe).
  bool connective(VALUE c, NAT_OPERATION operation, CONDITION_FACTS &facts) {
    VALUE both_operands[2];
    if (!value_operands(c, 2, both_operands)) return call(c->V_CALL.FUNCTION, c->V_CALL.ARGUMENTS);
    const bool conjunction = operation == NAT_OPERATION::AND || operation == NAT_OPERATION::AND_THEN;
    CONDITION_FACTS a, b;
    if (condition(both_operands[0], a)) return true;
    if (operation == NAT_OPERATION::AND_THEN || operation == NAT_OPERATION::OR_ELSE) {
      if (condition_where(both_operands[1], conjunction ? a.WHEN_TRUE : a.WHEN_FALSE, b)) return true;
    } else if (condition(both_operands[1], b)) {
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

  // C walked as a condition where KNOWN holds as well as what holds where
  // the walk is.
  bool condition_where(VALUE c, const NAT_FACTS &known, CONDITION_FACTS &facts) {
    const NAT_FACTS around = state_;
    state_.MEET(known);
    const bool raises = condition(c, facts);
    state_ = around;
    return raises;
  }

  // A comparison of a NAT variable with a literal, either operand first.
  bool comparison(VALUE c, NAT_OPERATION operation, CONDITION_FACTS &facts) {
    if (call(c->V_CALL.FUNCTION, c->V_CALL.ARGUMENTS)) return true;
    VALUE compared[2];
    if (!value_operands(c, 2, compared)) return false;
    uint64_t k = 0;
    for (const bool mirrored : {false, true}) {
      const VARIABLE_BINDING x = nat_variable(compared[mirrored ? 1 : 0]);
      if (x == nullptr || !nat_literal(compared[mirrored ? 0 : 1], k)) continue;
      facts.WHEN_TRUE = NAT_FACTS::ONE(x, comparison_fact(operation, k, mirrored, true));
      facts.WHEN_FALSE = NAT_FACTS::ONE(x, comparison_fact(operation, k, mirrored, false));
      break;
    }
    return false;
  }

  // ---------------------------------------------------------- statements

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
      const VARIABLE_BINDING x = nat_variable(values[n++]);
      if (x != nullptr) state_.SET(x, state_.OF(x).MEET(matched_fact(p)));
    }
    std::vector<std::pair<VARIABLE_BINDING, NAT_FACT>> bound;
    n = 0;
    for (PATTERN p : alternative) {
      const VARIABLE_BINDING x = nat_variable(values[n]);
      const NAT_FACT fact = x != nullptr ? state_.OF(x) : bounds[n].MEET(matched_fact(p));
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
      const VARIABLE_BINDING x = nat_variable(values[n++]);
      if (IS_IRREFUTABLE_PATTERN(p)) continue;
      if (x == nullptr) return NAT_FACTS();
      failed.JOIN(NAT_FACTS::ONE(x, unmatched_fact(p)));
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

  // --------------------------------------------------- values and patterns

  // V walked: true at a cause of a raise; BOUND, what is known of V's
  // value when it is a NAT.
  bool value(VALUE v, NAT_FACT &bound) {
    bound = NAT_FACT();
    uint64_t k = 0;
    switch (v->TAG) {
    case TAG_V_CONSTANT:
      if (nat_literal(v, k)) bound = NAT_FACT::AT_LEAST(k);
      return v->V_CONSTANT.CONSTANT.TAG == TAG_K_STRING;
    case TAG_V_RESULT: return false;
    case TAG_V_VARIABLE: {
      const VARIABLE_BINDING x = nat_variable(v);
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
    const NAT_OPERATION operation = nat_operation_of(v->V_CALL.FUNCTION);
    VALUE operands[2];
    switch (operation) {
    case NAT_OPERATION::MINUS:
    case NAT_OPERATION::DIV:
    case NAT_OPERATION::MOD: {
      if (!value_operands(v, 2, operands)) break;
      NAT_FACT first, second;
      if (value(operands[0], first) || value(operands[1], second)) return true;
      uint64_t k = 0;
      if (operation != NAT_OPERATION::MINUS) {
        if (second.LEAST() >= 1) return false;
      } else if (nat_literal(operands[1], k) && first.LEAST() >= k) {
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

} // namespace

BODY_FACTS WALK_BODY(INSTRUCTION body) {
  BODY_FACTS facts;
  facts.RAISES = BODY_WALK(facts).instruction(body);
  return facts;
}
