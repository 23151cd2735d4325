// Variable occurrences in values, arguments, patterns, behaviours and
// instructions: one function per node family, each a switch on the tag.
// What a statement, an argument list or a pattern writes is the tree's
// query (tree/written_variables.h); the walks here add the paths through
// nested statements.
#include "flow/flow_internal.h"
#include "flow/occurrences.h"
#include "tree/written_variables.h"

using namespace flow;

namespace {

// Membership is decided by the COMPARISON_SPELLING mode of VARIABLE_LIST_MEMBER, while single
// variables in this code are compared with same_variable. The lists tested here are those of
// declarations and of "use" statements.
bool named_in(VARIABLE x, VARIABLE_LIST l) { return VARIABLE_LIST_MEMBER(x, l, COMPARISON_SPELLING); }

// The tag is tested first, so VALUE is looked at only when the option is present; an absent clause
// reads nothing.
bool reads_option(VARIABLE x, VALUE_OPTION o) {
  return o.TAG == TAG_PRESENT && IS_VARIABLE_USED_IN_VALUE(x, o.VALUE);
}

// For the write queries: a write of X.  In a behaviour the result variable
// of "eval X := F (...)" is not counted.
auto writes_of(VARIABLE x) {
  // X is captured by value: the predicate is returned and run after this call has ended, when a
  // reference to the parameter would dangle.
  return [x](VARIABLE y, WRITE) { return same_variable(y, x); };
}
auto behaviour_writes_of(VARIABLE x) {
  return [x](VARIABLE y, WRITE how) { return how != WRITE_CALL_RESULT && same_variable(y, x); };
}

} // namespace

// ------------------------------------------- values, arguments, patterns

bool IS_VARIABLE_USED_IN_VALUE(VARIABLE x, VALUE v) {
  switch (v->TAG) {
  case TAG_V_CONSTANT:
  case TAG_V_RESULT: return false;
  case TAG_V_VARIABLE: return same_variable(v->V_VARIABLE.VARIABLE, x);
  case TAG_V_ARRAY:
    return IS_VARIABLE_USED_IN_VALUE(x, v->V_ARRAY.VALUE) || IS_VARIABLE_USED_IN_VALUE(x, v->V_ARRAY.INDEX);
  case TAG_V_FIELD: return IS_VARIABLE_USED_IN_VALUE(x, v->V_FIELD.VALUE);
  case TAG_V_UPDATE:
    return IS_VARIABLE_USED_IN_VALUE(x, v->V_UPDATE.VALUE) ||
           IS_VARIABLE_USED_IN_ARGUMENT_LIST(x, v->V_UPDATE.ARGUMENTS, true);
  case TAG_V_COERCION: return IS_VARIABLE_USED_IN_VALUE(x, v->V_COERCION.VALUE);
  case TAG_V_CALL: return IS_VARIABLE_USED_IN_ARGUMENT_LIST(x, v->V_CALL.ARGUMENTS, true);
  case TAG_V_LIST: return IS_VARIABLE_USED_IN_VALUE_LIST(x, v->V_LIST.ELEMENTS);
  }
  FLOW_IMPOSSIBLE();
}

bool IS_VARIABLE_USED_IN_VALUE_LIST(VARIABLE x, VALUE_LIST l) {
  return some(l, [&](VALUE v) { return IS_VARIABLE_USED_IN_VALUE(x, v); });
}

bool IS_VARIABLE_USED_IN_GUARANTEE_LIST(VARIABLE x, GUARANTEE_LIST l) {
  return some(l, [&](GUARANTEE g) { return IS_VARIABLE_USED_IN_VALUE(x, g.CONDITION); });
}

// Does the list read X? When any_occurrence is false and some argument writes X, the conditions
// inside the pattern arguments are left out, because X there can stand for the value just
// received. Example: a pattern binding X under the condition X > 0 is a use with true and none
// with false. Plain value arguments count in both modes, so a list that passes X as a value and
// also binds X still reads it.
bool IS_VARIABLE_USED_IN_ARGUMENT_LIST(VARIABLE x, ARGUMENT_LIST l, bool any_occurrence) {
  // Computed once for the whole list, not per argument: a binding in one pattern also silences the
  // conditions of its neighbours.
  const bool conditions = any_occurrence || !IS_VARIABLE_MODIFIED_IN_ARGUMENT_LIST(x, l);
  return some(l, [&](ARGUMENT a) {
    switch (a.TAG) {
    case TAG_A_VALUE: return IS_VARIABLE_USED_IN_VALUE(x, a.A_VALUE.VALUE);
    case TAG_A_RESULT: return false;
    // Such an argument both passes X in and receives it back, so it counts as a read here although
    // it is a write too.
    case TAG_A_VALUE_RESULT: return same_variable(a.A_VALUE_RESULT.VARIABLE, x);
    case TAG_A_PATTERN: return IS_VARIABLE_USED_IN_PATTERN(x, a.A_PATTERN.PATTERN, conditions);
    }
    FLOW_IMPOSSIBLE();
  });
}

// A variable in a pattern is a binding, hence a write and never a use; only conditions and the
// arguments of calls can read X. The flag "conditions" is the caller's verdict on whether
// conditions count: this function does not itself check whether P binds X.
// IS_VARIABLE_FREE_IN_PATTERN is the query that makes that check.
bool IS_VARIABLE_USED_IN_PATTERN(VARIABLE x, PATTERN p, bool conditions) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_CONSTANT:
  case TAG_D_VARIABLE: return false;
  case TAG_D_AS: return IS_VARIABLE_USED_IN_PATTERN(x, p->D_AS.PATTERN, conditions);
  case TAG_D_COERCION: return IS_VARIABLE_USED_IN_PATTERN(x, p->D_COERCION.PATTERN, conditions);
  case TAG_D_CONDITION:
    return IS_VARIABLE_USED_IN_PATTERN(x, p->D_CONDITION.PATTERN, conditions) ||
           (conditions && IS_VARIABLE_USED_IN_VALUE(x, p->D_CONDITION.CONDITION));
  case TAG_D_CALL: return IS_VARIABLE_USED_IN_ARGUMENT_LIST(x, p->D_CALL.ARGUMENTS, conditions);
  case TAG_D_LIST: return IS_VARIABLE_USED_IN_PATTERN_LIST(x, p->D_LIST.ELEMENTS, conditions);
  }
  FLOW_IMPOSSIBLE();
}

// Same rule as for argument lists: unless any occurrence is wanted, a binding of X anywhere in the
// list makes the conditions of all its patterns refer to the bound X, so they are skipped.
bool IS_VARIABLE_USED_IN_PATTERN_LIST(VARIABLE x, PATTERN_LIST l, bool any_occurrence) {
  const bool conditions = any_occurrence || !IS_VARIABLE_BOUND_IN_PATTERN_LIST(x, l);
  return some(l, [&](PATTERN p) { return IS_VARIABLE_USED_IN_PATTERN(x, p, conditions); });
}

// The flag goes down unchanged and each inner list looks at its own bindings. X bound in one
// alternative therefore does not hide a condition on X in another.
bool IS_VARIABLE_USED_IN_PATTERN_LIST_LIST(VARIABLE x, PATTERN_LIST_LIST l, bool any_occurrence) {
  return some(l, [&](PATTERN_LIST e) { return IS_VARIABLE_USED_IN_PATTERN_LIST(x, e, any_occurrence); });
}

bool IS_VARIABLE_USED_IN_PATTERN_LIST_LIST_LIST(VARIABLE x, PATTERN_LIST_LIST_LIST l, bool any_occurrence) {
  return some(
      l, [&](PATTERN_LIST_LIST e) { return IS_VARIABLE_USED_IN_PATTERN_LIST_LIST(x, e, any_occurrence); });
}

bool IS_VARIABLE_MODIFIED_IN_ARGUMENT_LIST(VARIABLE x, ARGUMENT_LIST l) {
  return SOME_VARIABLE_WRITTEN(l, writes_of(x));
}

// SOME_VARIABLE_BOUND enumerates what P binds and writes_of keeps X. The list forms below need a
// single binding anywhere to answer true; they do not say that every alternative binds X.
bool IS_VARIABLE_BOUND_IN_PATTERN(VARIABLE x, PATTERN p) { return SOME_VARIABLE_BOUND(p, writes_of(x)); }

bool IS_VARIABLE_BOUND_IN_PATTERN_LIST(VARIABLE x, PATTERN_LIST l) {
  return some(l, [&](PATTERN p) { return IS_VARIABLE_BOUND_IN_PATTERN(x, p); });
}

bool IS_VARIABLE_BOUND_IN_PATTERN_LIST_LIST(VARIABLE x, PATTERN_LIST_LIST l) {
  return some(l, [&](PATTERN_LIST e) { return IS_VARIABLE_BOUND_IN_PATTERN_LIST(x, e); });
}

bool IS_VARIABLE_BOUND_IN_PATTERN_LIST_LIST_LIST(VARIABLE x, PATTERN_LIST_LIST_LIST l) {
  return some(l, [&](PATTERN_LIST_LIST e) { return IS_VARIABLE_BOUND_IN_PATTERN_LIST_LIST(x, e); });
}

// Does P read the X that existed before the match? A condition counts only if the pattern it
// guards does not bind X: with "X where X > 0" X is not free, with "Y where X > 0" it is.
bool IS_VARIABLE_FREE_IN_PATTERN(VARIABLE x, PATTERN p) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_CONSTANT:
  case TAG_D_VARIABLE: return false;
  case TAG_D_AS: return IS_VARIABLE_FREE_IN_PATTERN(x, p->D_AS.PATTERN);
  case TAG_D_COERCION: return IS_VARIABLE_FREE_IN_PATTERN(x, p->D_COERCION.PATTERN);
  case TAG_D_CONDITION:
    return IS_VARIABLE_FREE_IN_PATTERN(x, p->D_CONDITION.PATTERN) ||
           (!IS_VARIABLE_BOUND_IN_PATTERN(x, p->D_CONDITION.PATTERN) &&
            IS_VARIABLE_USED_IN_VALUE(x, p->D_CONDITION.CONDITION));
  // Here any occurrence in the arguments counts, including a condition on an X bound by the same
  // arguments, so the answer leans towards "free".
  case TAG_D_CALL: return IS_VARIABLE_USED_IN_ARGUMENT_LIST(x, p->D_CALL.ARGUMENTS, true);
  case TAG_D_LIST: return IS_VARIABLE_FREE_IN_PATTERN_LIST(x, p->D_LIST.ELEMENTS);
  }
  FLOW_IMPOSSIBLE();
}

// Each pattern is judged alone. In the list (X, Y where X > 0) the second pattern makes X free
// although the first binds it; IS_VARIABLE_USED_IN_PATTERN_LIST with any_occurrence false would
// answer false for the same list.
bool IS_VARIABLE_FREE_IN_PATTERN_LIST(VARIABLE x, PATTERN_LIST l) {
  return some(l, [&](PATTERN p) { return IS_VARIABLE_FREE_IN_PATTERN(x, p); });
}

bool IS_VARIABLE_FREE_IN_PATTERN_LIST_LIST(VARIABLE x, PATTERN_LIST_LIST l) {
  return some(l, [&](PATTERN_LIST e) { return IS_VARIABLE_FREE_IN_PATTERN_LIST(x, e); });
}

// --------------------------------------------- behaviours (process bodies)

bool IS_VARIABLE_USED_IN_BEHAVIOUR(VARIABLE x, BEHAVIOUR b, bool any_occurrence) {
  auto reads = [&](VALUE v) { return IS_VARIABLE_USED_IN_VALUE(x, v); };
  auto body_reads = [&](BEHAVIOUR body) { return IS_VARIABLE_USED_IN_BEHAVIOUR(x, body, any_occurrence); };
  auto branches_read = [&](BEHAVIOUR_LIST l) {
    return IS_VARIABLE_USED_IN_BEHAVIOUR_LIST(x, l, any_occurrence);
  };
  switch (b->TAG) {
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_BREAK:
  case TAG_B_RAISE:
  case TAG_B_ACCESS: return false;
  case TAG_B_ASSERT: return reads(b->B_ASSERT.VALUE);
  case TAG_B_ASSIGN: return reads(b->B_ASSIGN.VALUE);
  // Only the index and the value count as reads; the assigned array is not reported as used.
  case TAG_B_ARRAY_ASSIGN: return reads(b->B_ARRAY_ASSIGN.INDEX) || reads(b->B_ARRAY_ASSIGN.VALUE);
  case TAG_B_USE: return named_in(x, b->B_USE.VARIABLES);
  case TAG_B_ANY:
    // The "where" clause is evaluated on the value just chosen. If the chosen variable is X, the
    // clause speaks of the new X and counts only when any occurrence is wanted.
    return (any_occurrence || !same_variable(b->B_ANY.VARIABLE, x)) && reads_option(x, b->B_ANY.WHERE);
  case TAG_B_ACTION:
    // The offers are searched first, then the "where" clause, which sees the variables the offers
    // receive. If an offer writes X, a clause such as X > 0 is a use only with any_occurrence
    // true.
    return IS_VARIABLE_USED_IN_ARGUMENT_LIST(x, b->B_ACTION.OFFERS, any_occurrence) ||
           ((any_occurrence || !IS_VARIABLE_MODIFIED_IN_ARGUMENT_LIST(x, b->B_ACTION.OFFERS)) &&
            reads_option(x, b->B_ACTION.WHERE));
  case TAG_B_VAR: return body_reads(b->B_VAR.BODY);
  case TAG_B_HIDE: return body_reads(b->B_HIDE.BODY);
  case TAG_B_LOOP: return body_reads(b->B_LOOP.BODY);
  case TAG_B_SEQUENCE: return branches_read(b->B_SEQUENCE.BEHAVIOURS);
  case TAG_B_IF:
    return IS_VARIABLE_USED_IN_VALUE_LIST(x, b->B_IF.CONDITIONS) || branches_read(b->B_IF.BRANCHES);
  case TAG_B_ALT: return branches_read(b->B_ALT.BRANCHES);
  case TAG_B_PAR: return branches_read(b->B_PAR.BRANCHES);
  case TAG_B_CASE:
    return IS_VARIABLE_USED_IN_VALUE_LIST(x, b->B_CASE.VALUES) ||
           IS_VARIABLE_USED_IN_PATTERN_LIST_LIST_LIST(x, b->B_CASE.PATTERNS, any_occurrence) ||
           branches_read(b->B_CASE.BRANCHES);
  case TAG_B_TRAP: return body_reads(b->B_TRAP.BODY) || branches_read(b->B_TRAP.BRANCHES);
  case TAG_B_WHILE: return reads(b->B_WHILE.CONDITION) || body_reads(b->B_WHILE.BODY);
  case TAG_B_FOR:
    return body_reads(b->B_FOR.INIT) || reads(b->B_FOR.CONDITION) || body_reads(b->B_FOR.BODY) ||
           body_reads(b->B_FOR.STEP);
  case TAG_B_DISRUPT: return body_reads(b->B_DISRUPT.BODY) || body_reads(b->B_DISRUPT.DISRUPTING);
  case TAG_B_CALL: return IS_VARIABLE_USED_IN_ARGUMENT_LIST(x, b->B_CALL.ARGUMENTS, true);
  case TAG_B_PROCESS: return IS_VARIABLE_USED_IN_ARGUMENT_LIST(x, b->B_PROCESS.ARGUMENTS, any_occurrence);
  }
  FLOW_IMPOSSIBLE();
}

bool IS_VARIABLE_USED_IN_BEHAVIOUR_LIST(VARIABLE x, BEHAVIOUR_LIST l, bool any_occurrence) {
  return some(l, [&](BEHAVIOUR b) { return IS_VARIABLE_USED_IN_BEHAVIOUR(x, b, any_occurrence); });
}

namespace {

// B writes X itself, or a behaviour inside it may.
bool modified_in(VARIABLE x, BEHAVIOUR b) {
  // Writes made by B itself are tested first, then the walk descends. Recursion is on modified_in
  // and not on the public query, so assigned_in_branch is asked only about the behaviour the
  // caller named.
  if (SOME_VARIABLE_WRITTEN_HERE(b, behaviour_writes_of(x))) return true;
  bool found = false;
  // The second lambda accepts and ignores children that are not behaviours. Once found is set the
  // remaining children are still visited, but the short circuit stops any further descent.
  VISIT_CHILDREN(b, VISITOR{[&](BEHAVIOUR inner) { found = found || modified_in(x, inner); }, [](auto &&) {}});
  return found;
}

} // namespace

// The body of a process and the branches of its "par" are answered from the
// places kept by the walk of the process (unused.cpp).
bool IS_VARIABLE_MODIFIED_IN_BEHAVIOUR(VARIABLE x, BEHAVIOUR b) {
  // The flag carries an answer only when assigned_in_branch returns true; otherwise it is
  // disregarded and the tree is walked.
  bool assigned = false;
  return assigned_in_branch(x, b, assigned) ? assigned : modified_in(x, b);
}

bool IS_VARIABLE_MODIFIED_IN_BEHAVIOUR_LIST(VARIABLE x, BEHAVIOUR_LIST l) {
  return some(l, [&](BEHAVIOUR b) { return IS_VARIABLE_MODIFIED_IN_BEHAVIOUR(x, b); });
}

// ----------------------------------------- instructions (function bodies)

bool IS_VARIABLE_USED_IN_INSTRUCTION(VARIABLE x, INSTRUCTION i, bool any_occurrence) {
  auto reads = [&](VALUE v) { return IS_VARIABLE_USED_IN_VALUE(x, v); };
  auto body_reads = [&](INSTRUCTION body) {
    return IS_VARIABLE_USED_IN_INSTRUCTION(x, body, any_occurrence);
  };
  auto branches_read = [&](INSTRUCTION_LIST l) {
    return IS_VARIABLE_USED_IN_INSTRUCTION_LIST(x, l, any_occurrence);
  };
  switch (i->TAG) {
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_BREAK:
  case TAG_I_RAISE:
  case TAG_I_ACCESS: return false;
  case TAG_I_RESULT: return reads(i->I_RESULT.VALUE);
  case TAG_I_ASSERT: return reads(i->I_ASSERT.VALUE);
  case TAG_I_ASSIGN: return reads(i->I_ASSIGN.VALUE);
  case TAG_I_ARRAY_ASSIGN: return reads(i->I_ARRAY_ASSIGN.INDEX) || reads(i->I_ARRAY_ASSIGN.VALUE);
  case TAG_I_USE: return named_in(x, i->I_USE.VARIABLES);
  // If X is declared here, the X of the body is another variable, so nothing in the body counts
  // for the outer one.
  case TAG_I_VAR: return !named_in(x, i->I_VAR.VARIABLES) && body_reads(i->I_VAR.BODY);
  case TAG_I_SEQUENCE: return branches_read(i->I_SEQUENCE.INSTRUCTIONS);
  case TAG_I_IF:
    return IS_VARIABLE_USED_IN_VALUE_LIST(x, i->I_IF.CONDITIONS) || branches_read(i->I_IF.BRANCHES);
  case TAG_I_CASE:
    // The examined values lie outside the scope of the variables the "case" declares, so they are
    // searched before the scope test; patterns and branches lie inside it.
    return IS_VARIABLE_USED_IN_VALUE_LIST(x, i->I_CASE.VALUES) ||
           (!named_in(x, i->I_CASE.VARIABLES) &&
            (IS_VARIABLE_USED_IN_PATTERN_LIST_LIST_LIST(x, i->I_CASE.PATTERNS, any_occurrence) ||
             branches_read(i->I_CASE.BRANCHES)));
  case TAG_I_TRAP: return body_reads(i->I_TRAP.BODY) || branches_read(i->I_TRAP.BRANCHES);
  case TAG_I_LOOP: return body_reads(i->I_LOOP.BODY);
  case TAG_I_WHILE: return reads(i->I_WHILE.CONDITION) || body_reads(i->I_WHILE.BODY);
  case TAG_I_FOR:
    return body_reads(i->I_FOR.INIT) || reads(i->I_FOR.CONDITION) || body_reads(i->I_FOR.BODY) ||
           body_reads(i->I_FOR.STEP);
  case TAG_I_CALL: return IS_VARIABLE_USED_IN_ARGUMENT_LIST(x, i->I_CALL.ARGUMENTS, true);
  }
  FLOW_IMPOSSIBLE();
}

bool IS_VARIABLE_USED_IN_INSTRUCTION_LIST(VARIABLE x, INSTRUCTION_LIST l, bool any_occurrence) {
  return some(l, [&](INSTRUCTION i) { return IS_VARIABLE_USED_IN_INSTRUCTION(x, i, any_occurrence); });
}

namespace {

// Every branch of a "case" binds X in its pattern alternatives or certainly
// assigns X in its body (the pattern and branch lists walked together).
bool case_certainly_assigns(VARIABLE x, PATTERN_LIST_LIST_LIST patterns, INSTRUCTION_LIST branches) {
  bool every_branch = true;
  const bool paired = for_pairs(patterns, branches, [&](PATTERN_LIST_LIST alternatives, INSTRUCTION branch) {
    every_branch = every_branch && (IS_VARIABLE_BOUND_IN_PATTERN_LIST_LIST(x, alternatives) ||
                                    IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, branch, true));
  });
  if (!paired) FLOW_IMPOSSIBLE();
  return every_branch;
}

// The weak counterpart: a single binding in any pattern or a single possible assignment in any
// branch suffices.
bool case_may_assign(VARIABLE x, INSTRUCTION i) {
  return IS_VARIABLE_BOUND_IN_PATTERN_LIST_LIST_LIST(x, i->I_CASE.PATTERNS) ||
         IS_VARIABLE_MODIFIED_IN_INSTRUCTION_LIST(x, i->I_CASE.BRANCHES, false);
}

} // namespace

bool IS_VARIABLE_MODIFIED_IN_INSTRUCTION(VARIABLE x, INSTRUCTION i, bool on_every_path) {
  auto body = [&](INSTRUCTION e) { return IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, e, on_every_path); };
  auto branches = [&](INSTRUCTION_LIST l) {
    return IS_VARIABLE_MODIFIED_IN_INSTRUCTION_LIST(x, l, on_every_path);
  };
  switch (i->TAG) {
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_RESULT:
  case TAG_I_BREAK:
  case TAG_I_RAISE:
  case TAG_I_ASSERT:
  case TAG_I_USE:
  case TAG_I_ACCESS:
  case TAG_I_ASSIGN:
  case TAG_I_ARRAY_ASSIGN:
  case TAG_I_CALL: return SOME_VARIABLE_WRITTEN_HERE(i, writes_of(x));
  case TAG_I_VAR: return !named_in(x, i->I_VAR.VARIABLES) && body(i->I_VAR.BODY);
  case TAG_I_SEQUENCE:
    // One element that assigns X makes the sequence assign it, possibly or
    // certainly alike.
    return some(i->I_SEQUENCE.INSTRUCTIONS, body);
  case TAG_I_IF:
    // Without an "else", the path on which no condition holds skips all branches. "if C then X :=
    // 1 end if" may assign X but does not certainly do so.
    if (on_every_path && !HAS_ELSE_INSTRUCTION(i->I_IF.CONDITIONS, i->I_IF.BRANCHES)) return false;
    return branches(i->I_IF.BRANCHES);
  case TAG_I_CASE:
    if (named_in(x, i->I_CASE.VARIABLES)) return false;
    return on_every_path ? case_certainly_assigns(x, i->I_CASE.PATTERNS, i->I_CASE.BRANCHES)
                         : case_may_assign(x, i);
  case TAG_I_TRAP:
    // Control can finish through the body or through a handler, so certainty asks for an
    // assignment in the body and in each handler, while possibility asks for one in either.
    return on_every_path ? body(i->I_TRAP.BODY) && branches(i->I_TRAP.BRANCHES)
                         : body(i->I_TRAP.BODY) || branches(i->I_TRAP.BRANCHES);
  // The body of a plain loop is entered at least once, so the flag passes through; the body of a
  // "while" may run zero times and can never give certainty.
  case TAG_I_LOOP: return body(i->I_LOOP.BODY);
  case TAG_I_WHILE: return !on_every_path && body(i->I_WHILE.BODY);
  case TAG_I_FOR:
    // INIT runs whatever the condition says, so it alone can make the assignment certain. BODY and
    // STEP are skipped if the condition fails at once.
    return body(i->I_FOR.INIT) || (!on_every_path && (body(i->I_FOR.BODY) || body(i->I_FOR.STEP)));
  }
  FLOW_IMPOSSIBLE();
}

// The elements are taken as alternative branches, hence "every" for certainty. Do not use this for
// the elements of a sequence, which all run in turn: there one certain assignment is enough, as
// the sequence case above has it.
bool IS_VARIABLE_MODIFIED_IN_INSTRUCTION_LIST(VARIABLE x, INSTRUCTION_LIST l, bool on_every_path) {
  auto assigns = [&](INSTRUCTION i) { return IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, i, on_every_path); };
  return on_every_path ? every(l, assigns) : some(l, assigns);
}

namespace {

// The instructions of a sequence in order: true at the first that reads X
// before assigning it, false at the first that certainly assigns X.
bool sequence_uses_before_modified(VARIABLE x, INSTRUCTION_LIST l) {
  for (; is_cons(l); l = l->TAIL) {
    // The read is tested before the write because one instruction can do both: "X := X + 1" must
    // answer true. Only a certain assignment ends the walk; after "if C then X := 1 end if" a
    // later read of X may still see the old value and is reported.
    if (IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION(x, l->HEAD)) return true;
    if (IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, l->HEAD, true)) return false;
  }
  return false;
}

// Follows the order of evaluation: the examined values first, still outside the scope of the
// declared variables, then for each branch its patterns, then its body. A body is searched only if
// its patterns do not bind X, since otherwise it reads the matched value.
bool case_uses_before_modified(VARIABLE x, INSTRUCTION i) {
  if (IS_VARIABLE_USED_IN_VALUE_LIST(x, i->I_CASE.VALUES)) return true;
  if (named_in(x, i->I_CASE.VARIABLES)) return false;
  PATTERN_LIST_LIST_LIST patterns = i->I_CASE.PATTERNS;
  INSTRUCTION_LIST branches = i->I_CASE.BRANCHES;
  for (; is_cons(patterns) && is_cons(branches); patterns = patterns->TAIL, branches = branches->TAIL) {
    if (IS_VARIABLE_FREE_IN_PATTERN_LIST_LIST(x, patterns->HEAD)) return true;
    if (!IS_VARIABLE_BOUND_IN_PATTERN_LIST_LIST(x, patterns->HEAD) &&
        IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION(x, branches->HEAD))
      return true;
  }
  // Reached only when no branch gave an early "true"; the pattern and branch lists must then have
  // ended together.
  if (is_cons(patterns) || is_cons(branches)) FLOW_IMPOSSIBLE();
  return false;
}

// Follows the first pass: INIT, CONDITION, BODY, STEP. A certain assignment in INIT settles the
// matter: with X := 0, X < 10 and X := X + 1 the old X is not read. Otherwise the condition and
// the body are searched, and the step only if the body does not certainly assign X.
bool for_uses_before_modified(VARIABLE x, INSTRUCTION i) {
  auto used = [&](INSTRUCTION e) { return IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION(x, e); };
  auto certain = [&](INSTRUCTION e) { return IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, e, true); };
  return used(i->I_FOR.INIT) || (!certain(i->I_FOR.INIT) &&
                                 (IS_VARIABLE_USED_IN_VALUE(x, i->I_FOR.CONDITION) || used(i->I_FOR.BODY) ||
                                  (!certain(i->I_FOR.BODY) && used(i->I_FOR.STEP))));
}

} // namespace

bool IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION(VARIABLE x, INSTRUCTION i) {
  auto reads = [&](VALUE v) { return IS_VARIABLE_USED_IN_VALUE(x, v); };
  auto body = [&](INSTRUCTION e) { return IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION(x, e); };
  switch (i->TAG) {
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_BREAK:
  case TAG_I_RAISE:
  case TAG_I_ACCESS: return false;
  case TAG_I_RESULT: return reads(i->I_RESULT.VALUE);
  case TAG_I_ASSERT: return reads(i->I_ASSERT.VALUE);
  case TAG_I_USE: return named_in(x, i->I_USE.VARIABLES);
  case TAG_I_ASSIGN: return reads(i->I_ASSIGN.VALUE);
  // This differs from IS_VARIABLE_USED_IN_INSTRUCTION, which ignores the array itself: A[0] := 1
  // keeps the other elements of A, so the earlier value of A still matters here.
  case TAG_I_ARRAY_ASSIGN:
    // An element assignment reads the whole array.
    return same_variable(i->I_ARRAY_ASSIGN.VARIABLE, x) || reads(i->I_ARRAY_ASSIGN.INDEX) ||
           reads(i->I_ARRAY_ASSIGN.VALUE);
  case TAG_I_VAR: return !named_in(x, i->I_VAR.VARIABLES) && body(i->I_VAR.BODY);
  case TAG_I_SEQUENCE: return sequence_uses_before_modified(x, i->I_SEQUENCE.INSTRUCTIONS);
  case TAG_I_IF:
    return IS_VARIABLE_USED_IN_VALUE_LIST(x, i->I_IF.CONDITIONS) ||
           IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION_LIST(x, i->I_IF.BRANCHES);
  case TAG_I_CASE: return case_uses_before_modified(x, i);
  case TAG_I_TRAP:
    return body(i->I_TRAP.BODY) ||
           (!IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, i->I_TRAP.BODY, true) &&
            IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION_LIST(x, i->I_TRAP.BRANCHES));
  // The first pass is enough: later passes start after it, with whatever it left in X. For "while"
  // the condition comes before the body and is searched as well.
  case TAG_I_LOOP: return body(i->I_LOOP.BODY);
  case TAG_I_WHILE: return reads(i->I_WHILE.CONDITION) || body(i->I_WHILE.BODY);
  case TAG_I_FOR: return for_uses_before_modified(x, i);
  case TAG_I_CALL: return IS_VARIABLE_USED_IN_ARGUMENT_LIST(x, i->I_CALL.ARGUMENTS, true);
  }
  FLOW_IMPOSSIBLE();
}

// For alternative branches, each entered with the same incoming X, so one that reads it suffices.
// Assignments in earlier elements are not considered; the elements of a sequence go through
// sequence_uses_before_modified instead.
bool IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION_LIST(VARIABLE x, INSTRUCTION_LIST l) {
  return some(l, [&](INSTRUCTION i) { return IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION(x, i); });
}
