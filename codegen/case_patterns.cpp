// The compilation of "case" instructions (see function_section.h).
//
// The matched values are evaluated once, into case temporaries unless a
// value is a plain variable that the case neither declares nor binds.  Each
// alternative is one C "if" over the tests of its patterns, applied to
// access paths of sub-values (a temporary or variable, then constructor
// selectors); the variables it binds are assigned from those paths, or,
// under a "where" condition, first copied so that the condition reads the
// copies.  The code of a branch is written once, under its first
// alternative; later alternatives jump to it.  A case at line 10 of m.kdr
// on a value V with the branches C (x, any) -> S1 and D | E -> S2:
//
//   {
//   T MOLVEN_CASEVAR_10;
//   MOLVEN_CASEVAR_10 = V;
//   {
//   if (MOLVEN_MATCH_C (MOLVEN_CASEVAR_10)) {
//   MOLVEN_VAR_X = MOLVEN_GET_T__C__F1 (MOLVEN_CASEVAR_10);
//   S1
//   goto MOLVEN_CASE_LABEL_10;
//   }
//   if (MOLVEN_MATCH_D (MOLVEN_CASEVAR_10)) {
//   MOLVEN_CASE_LABEL_10_1:
//   S2
//   goto MOLVEN_CASE_LABEL_10;
//   }
//   if (MOLVEN_MATCH_E (MOLVEN_CASEVAR_10)) {
//   goto MOLVEN_CASE_LABEL_10_1;
//   }
//   fprintf (stdout, "%s:%d:error: unexpected case in pattern matching\n", "m.kdr", 10);
//   fflush (stdout);
//   raise (15);
//   MOLVEN_LIB_UNREACHEABLE ();
//   MOLVEN_CASE_LABEL_10: /* empty */ ;
//   }
//   }
//
// A second case on the same line of a function body is named after its
// line and rank ("MOLVEN_CASE_LABEL_10__1"), so that labels stay unique.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "codegen/case_writer.h"
#include "codegen/declarations.h"
#include "codegen/function_section.h"
#include "codegen/pieces.h"
#include "codegen/walk.h"
#include "flow/continuation.h"
#include "flow/occurrences.h"

namespace {

std::unordered_set<uint64_t> upper_names(VARIABLE_LIST variables) {
  std::unordered_set<uint64_t> names;
  for (VARIABLE x : variables) names.insert(x->NAME.UPPER);
  return names;
}

} // namespace

bool MAY_END_NORMALLY(INSTRUCTION i) {
  return IS_EMPTY_CONTINUATION(COMPUTE_INSTRUCTION_CONTINUATION(i, xEVENT_LIST_NIL(), false));
}

namespace {

// The value does not need a temporary: a plain variable that the case
// neither declares nor binds, read in place.
bool is_read_in_place(VALUE v, const CASE_WRITER &c, PATTERN_LIST_LIST_LIST patterns) {
  if (v->TAG != TAG_V_VARIABLE) return false;
  VARIABLE x = v->V_VARIABLE.VARIABLE;
  return c.VARIABLE_NAMES.count(x->NAME.UPPER) == 0 &&
         !IS_VARIABLE_BOUND_IN_PATTERN_LIST_LIST_LIST(x, patterns);
}

} // namespace

// ------------------------------------------------------------ paths

void WRITE_CASE_ACCESS(GENERATOR &g, ACCESS a, const CASE_WRITER &c) {
  switch (a->TAG) {
  case TAG_ACCESS_CASE_X: WRITE_CASE_VARIABLE_NAME(g, c.NAME, a->ACCESS_CASE_X.INDEX); return;
  case TAG_ACCESS_VARIABLE: WRITE_VARIABLE_ACCESS(g, a->ACCESS_VARIABLE.VARIABLE); return;
  case TAG_ACCESS_FIELD:
    WRITE(g, SELECTOR_NAME(a->ACCESS_FIELD.CONSTRUCTOR, a->ACCESS_FIELD.FIELD), " (");
    WRITE_CASE_ACCESS(g, a->ACCESS_FIELD.ACCESS, c);
    WRITE_STRING(g, ")");
    return;
  }
}

namespace {

ACCESS field_access(ACCESS a, FUNCTION constructor, VARIABLE field) {
  return MOLVEN_FUNCTION_ACCESS_FIELD_598(a, constructor, field);
}

// ------------------------------------------------------------ tests

void write_comparison(GENERATOR &g, TYPE t, ACCESS a, const CASE_WRITER &c, PATTERN value) {
  WRITE(g, CMP_NAME(t), " (");
  WRITE_CASE_ACCESS(g, a, c);
  WRITE_STRING(g, ", ");
  if (c.COMPARED != nullptr) {
    c.COMPARED->write_scope(g, value);
  } else {
    WRITE_PATTERN_VALUE(g, value, nullptr);
  }
  WRITE_STRING(g, ")");
}

void write_match_test(GENERATOR &g, ACCESS a, FUNCTION constructor, const CASE_WRITER &c) {
  WRITE(g, MATCH_NAME(constructor), " (");
  WRITE_CASE_ACCESS(g, a, c);
  WRITE_STRING(g, ")");
}

void write_pattern_test(GENERATOR &g, PATTERN p, ACCESS a, const CASE_WRITER &c, std::vector<CASE_BINDING> &bound);

// The sub-patterns of constructor F, on its fields; the constructor's test
// comes first, so every written test follows " &&\n".
void write_argument_pattern_tests(GENERATOR &g, ARGUMENT_LIST arguments, ACCESS a, FUNCTION f, const CASE_WRITER &c,
                                  std::vector<CASE_BINDING> &bound) {
  for (const ARGUMENT &argument : arguments) {
    if (argument.TAG != TAG_A_PATTERN) GENERATOR_IMPOSSIBLE();
    PATTERN q = argument.A_PATTERN.PATTERN;
    if (IS_ANY_PATTERN(q)) continue;
    if (!IS_IRREFUTABLE_PATTERN(q)) WRITE_STRING(g, " &&\n");
    if (argument.A_PATTERN.FORMAL.TAG != TAG_PRESENT) GENERATOR_IMPOSSIBLE();
    write_pattern_test(g, q, field_access(a, f, argument.A_PATTERN.FORMAL.VARIABLE), c, bound);
  }
}

// {P1, ..., Pn} built by CONS and NIL: one parenthesised test per element,
// the element's pattern on the head, the rest on the tail.
void write_list_pattern_test(GENERATOR &g, PATTERN_LIST elements, ACCESS a, FUNCTION cons, FUNCTION nil, TYPE t,
                             const CASE_WRITER &c, std::vector<CASE_BINDING> &bound) {
  if (elements->TAG != TAG_CONS) {
    if (IS_CONSTRUCTOR(nil)) {
      write_match_test(g, a, nil, c);
    } else {
      WRITE(g, CMP_NAME(t), " (");
      WRITE_CASE_ACCESS(g, a, c);
      WRITE(g, ", ", FUNCTION_C_NAME(nil), "())");
    }
    return;
  }
  VARIABLE_LIST fields = cons->BINDING->PARAMETERS;
  if (fields->TAG != TAG_CONS || fields->TAIL->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
  PATTERN head = elements->HEAD;
  WRITE_STRING(g, "(");
  write_match_test(g, a, cons, c);
  if (!IS_ANY_PATTERN(head)) {
    if (!IS_IRREFUTABLE_PATTERN(head)) WRITE_STRING(g, " &&\n");
    write_pattern_test(g, head, field_access(a, cons, fields->HEAD), c, bound);
  }
  WRITE_STRING(g, " &&\n");
  write_list_pattern_test(g, elements->TAIL, field_access(a, cons, fields->TAIL->HEAD), cons, nil, t, c, bound);
  WRITE_STRING(g, ")");
}

void write_pattern_test(GENERATOR &g, PATTERN p, ACCESS a, const CASE_WRITER &c, std::vector<CASE_BINDING> &bound) {
  switch (p->TAG) {
  case TAG_D_ANY: return;
  case TAG_D_CONSTANT: write_comparison(g, TYPE_OF_PATTERN(p), a, c, p); return;
  case TAG_D_VARIABLE: bound.push_back({p->D_VARIABLE.VARIABLE, a}); return;
  case TAG_D_AS:
    write_pattern_test(g, p->D_AS.PATTERN, a, c, bound);
    bound.push_back({p->D_AS.VARIABLE, a});
    return;
  case TAG_D_COERCION: write_pattern_test(g, p->D_COERCION.PATTERN, a, c, bound); return;
  case TAG_D_CONDITION: write_pattern_test(g, p->D_CONDITION.PATTERN, a, c, bound); return;
  case TAG_D_CALL:
    if (!IS_CONSTRUCTOR(p->D_CALL.FUNCTION)) {
      write_comparison(g, TYPE_OF_PATTERN(p), a, c, p);
      return;
    }
    write_match_test(g, a, p->D_CALL.FUNCTION, c);
    write_argument_pattern_tests(g, p->D_CALL.ARGUMENTS, a, p->D_CALL.FUNCTION, c, bound);
    return;
  case TAG_D_LIST: {
    const bool empty = p->D_LIST.ELEMENTS->TAG != TAG_CONS;
    if (!IS_CONSTRUCTOR(empty ? p->D_LIST.NIL : p->D_LIST.CONS)) {
      write_comparison(g, TYPE_OF_PATTERN(p), a, c, p);
      return;
    }
    write_list_pattern_test(g, p->D_LIST.ELEMENTS, a, p->D_LIST.CONS, p->D_LIST.NIL, TYPE_OF_PATTERN(p), c, bound);
    return;
  }
  }
}

// The tests of one alternative, " && " between two written tests.
void write_pattern_list_test(GENERATOR &g, PATTERN_LIST alternative, const CASE_WRITER &c,
                             std::vector<CASE_BINDING> &bound) {
  size_t last_test = 0; // 1 + the position of the last pattern that tests its value
  size_t i = 0;
  for (PATTERN p : alternative) {
    ++i;
    if (!IS_IRREFUTABLE_PATTERN(p)) last_test = i;
  }
  i = 0;
  for (PATTERN p : alternative) {
    if (i >= c.ACCESSES.size()) GENERATOR_IMPOSSIBLE();
    write_pattern_test(g, p, c.ACCESSES[i], c, bound);
    ++i;
    if (i < last_test && !IS_IRREFUTABLE_PATTERN(p)) WRITE_STRING(g, " && ");
  }
}

// ------------------------------------------------------------ bindings

bool is_case_variable(VARIABLE x, const CASE_WRITER &c) { return c.VARIABLE_NAMES.count(x->NAME.UPPER) != 0; }

bool is_used_in_branch(VARIABLE x, INSTRUCTION branch, const CASE_WRITER &c) {
  const auto [used, added] = c.USED.try_emplace({branch.OFFSET(), x->BINDING.OFFSET(), x->NAME.UPPER}, false);
  if (added) used->second = IS_VARIABLE_USED_IN_INSTRUCTION(x, branch, true);
  return used->second;
}

// A variable of the case's own list that the branch does not read is not
// given the value bound to it.
bool is_left_unassigned(VARIABLE x, INSTRUCTION branch, const CASE_WRITER &c) {
  return is_case_variable(x, c) && !is_used_in_branch(x, branch, c);
}

} // namespace

// Without "where": in binding order, the bound variables get their values.
void ASSIGN_BOUND_VARIABLES(GENERATOR &g, const std::vector<CASE_BINDING> &bound, INSTRUCTION branch,
                            const CASE_WRITER &c) {
  for (const CASE_BINDING &b : bound) {
    if (is_left_unassigned(b.BOUND, branch, c)) continue;
    WRITE_VARIABLE_ACCESS(g, b.BOUND);
    WRITE_STRING(g, " = ");
    WRITE_CASE_ACCESS(g, b.PATH, c);
    WRITE_STRING(g, ";\n");
  }
}

namespace {

// With "where": the copies that the condition reads, declared and set (the
// variable bound last first), and, once the condition holds, copied into
// the variables.  A copy that nothing may read is marked used, for the C
// compiler's sake.
void declare_bound_temporaries(GENERATOR &g, const std::vector<CASE_BINDING> &bound, INSTRUCTION branch,
                               const CASE_WRITER &c) {
  for (auto b = bound.rbegin(); b != bound.rend(); ++b) {
    VARIABLE x = b->BOUND;
    WRITE(g, C_NAME(x->BINDING->TYPE), " ", [&](GENERATOR &g) { WRITE_CASE_BOUND_VARIABLE_NAME(g, c.NAME, x); }, ";\n");
  }
  for (auto b = bound.rbegin(); b != bound.rend(); ++b) {
    WRITE_CASE_BOUND_VARIABLE_NAME(g, c.NAME, b->BOUND);
    WRITE_STRING(g, " = ");
    WRITE_CASE_ACCESS(g, b->PATH, c);
    WRITE_STRING(g, ";\n");
  }
  for (auto b = bound.rbegin(); b != bound.rend(); ++b) {
    if (is_left_unassigned(b->BOUND, branch, c)) WRITE(g, "(void) ",
                                                       [&](GENERATOR &g) { WRITE_CASE_BOUND_VARIABLE_NAME(g, c.NAME,
                                                                                                          b->BOUND); },
                                                                                                          ";\n");
  }
}

void copy_bound_temporaries(GENERATOR &g, const std::vector<CASE_BINDING> &bound, INSTRUCTION branch,
                            const CASE_WRITER &c) {
  for (auto b = bound.rbegin(); b != bound.rend(); ++b) {
    VARIABLE x = b->BOUND;
    const bool used = is_used_in_branch(x, branch, c);
    if (!used && is_case_variable(x, c)) continue;
    WRITE_VARIABLE_ACCESS(g, x);
    WRITE_STRING(g, " = ");
    WRITE_CASE_BOUND_VARIABLE_NAME(g, c.NAME, x);
    WRITE_STRING(g, ";\n");
    if (!used) {
      WRITE_STRING(g, "(void) ");
      WRITE_VARIABLE_ACCESS(g, x);
      WRITE_STRING(g, ";\n");
    }
  }
}

VARIABLE_LIST bound_variable_list(const std::vector<CASE_BINDING> &bound) {
  VARIABLE_LIST l = xVARIABLE_LIST_NIL();
  for (const CASE_BINDING &b : bound) l = xVARIABLE_LIST_CONS(b.BOUND, l);
  return l;
}

} // namespace

// ------------------------------------------------------------ branches

void WRITE_BRANCH_LABEL(GENERATOR &g, CASE_WRITER &c, uint32_t n) {
  WRITE_CASE_LABEL(g, c.NAME);
  WRITE(g, "_", n);
}

namespace {

// The alternatives of one branch, each an "if" of its own; the branch's
// code under the first (labelled when later alternatives jump to it).
// Alternatives after one that matches everything are written too, though
// never reached, so that every variable, parameter and event that the
// source reads is read in C as well (else the C compiler warns).
void generate_case_branch(GENERATOR &g, PATTERN_LIST_LIST alternatives, INSTRUCTION branch, uint32_t n,
                          CASE_WRITER &c) {
  const bool several = PATTERN_LIST_LIST_LENGTH(alternatives) != 1;
  bool first_alternative = true;
  for (PATTERN_LIST alternative : alternatives) {
    const bool always = ARE_IRREFUTABLE_PATTERNS(alternative);
    const bool where = HAS_CONDITION_IN_PATTERN_LIST(alternative);
    std::vector<CASE_BINDING> bound;
    uint32_t opened = 0; // blocks and "if"s of the conditions, closed after the branch
    PATTERN_TEMPORARIES compared;
    const bool declared = !always && compared.declare(g, alternative);
    if (declared) c.COMPARED = &compared;
    if (!always) WRITE_STRING(g, "if (");
    write_pattern_list_test(g, alternative, c, bound);
    if (!always) WRITE_STRING(g, ") {\n");
    c.COMPARED = nullptr;
    if (!where) {
      ASSIGN_BOUND_VARIABLES(g, bound, branch, c);
      if (always) c.DONE = true;
    } else {
      if (always) WRITE_STRING(g, "{\n");
      declare_bound_temporaries(g, bound, branch, c);
      opened = WRITE_WHERE_TEST(g, alternative, c, bound_variable_list(bound));
      copy_bound_temporaries(g, bound, branch, c);
    }
    if (first_alternative) {
      if (several) {
        WRITE_BRANCH_LABEL(g, c, n);
        WRITE_STRING(g, ":\n");
      }
      GENERATE_INSTRUCTION(g, branch, false, c.STATE);
      if (MAY_END_NORMALLY(branch)) {
        WRITE(g, "goto ", [&](GENERATOR &g) { WRITE_CASE_LABEL(g, c.NAME); }, ";\n");
        c.END_LABEL_USED = true;
      }
    } else {
      WRITE_STRING(g, "goto ");
      WRITE_BRANCH_LABEL(g, c, n);
      WRITE_STRING(g, ";\n");
    }
    if (where) WRITE_STRING(g, "}\n");
    for (; opened > 0; --opened) WRITE_STRING(g, "}\n");
    if (!always || where) WRITE_STRING(g, "}\n");
    if (declared) WRITE_STRING(g, "}\n");
    first_alternative = false;
  }
}

// The alternative reads the matched value with pattern P: it tests it, or
// gives it to a variable (every bound variable gets a copy under "where").
bool reads_value(PATTERN p, bool where, INSTRUCTION branch, const CASE_WRITER &c) {
  if (!IS_IRREFUTABLE_PATTERN(p)) return true;
  std::vector<VARIABLE> bound;
  WHOLE_VALUE_VARIABLES(p, bound);
  for (VARIABLE x : bound) {
    if (where || !is_left_unassigned(x, branch, c)) return true;
  }
  return false;
}

// The positions of the matched values that some alternative written reads:
// the alternatives up to the first that matches every value without
// condition.  A value that none reads is marked used for the C compiler.
std::vector<bool> read_positions(PATTERN_LIST_LIST_LIST patterns, INSTRUCTION_LIST branches, const CASE_WRITER &c) {
  std::vector<bool> read(c.ACCESSES.size(), false);
  INSTRUCTION_LIST branch = branches;
  for (PATTERN_LIST_LIST alternatives : patterns) {
    if (branch->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
    for (PATTERN_LIST alternative : alternatives) {
      const bool where = HAS_CONDITION_IN_PATTERN_LIST(alternative);
      size_t i = 0;
      for (PATTERN p : alternative) {
        if (i < read.size() && reads_value(p, where, branch->HEAD, c)) read[i] = true;
        ++i;
      }
      if (ARE_IRREFUTABLE_PATTERNS(alternative) && !where) return read;
    }
    branch = branch->TAIL;
  }
  return read;
}

} // namespace

// A value that no alternative matches: the report (unless the pattern check
// found the case exhaustive), then the runtime's end for unreachable code.
void WRITE_NO_MATCH(GENERATOR &g, INSTRUCTION i) {
  const SOURCE_LOCATION at = i->I_CASE.LOCATION;
  if (!i->I_CASE.EXHAUSTIVE) {
    WRITE(g, "fprintf (stdout, \"%s:%d:error: unexpected case in pattern matching\\n\", \"",
          [at](GENERATOR &g) { WRITE_LOCATION_FILE(g, at); }, "\", ",
          [at](GENERATOR &g) { WRITE_LOCATION_LINE(g, at); }, ");\n", "fflush (stdout);\n",
          "raise (15);\n");
  }
  WRITE_STRING(g, "MOLVEN_LIB_UNREACHEABLE ();\n");
}

void GENERATE_CASE(GENERATOR &g, INSTRUCTION i, BODY_STATE &state) {
  const SOURCE_LOCATION at = i->I_CASE.LOCATION;
  CASE_WRITER c{CASE_NAME(at, state.CASES_AT[at]++), i->I_CASE.VARIABLES, state, {}, upper_names(i->I_CASE.VARIABLES)};
  PATTERN_LIST_LIST_LIST patterns = i->I_CASE.PATTERNS;
  INSTRUCTION_LIST branches = i->I_CASE.BRANCHES;

  bool outer_open = false;
  for (INSTRUCTION branch : branches) {
    if (MAY_END_NORMALLY(branch)) outer_open = true;
  }
  if (outer_open) WRITE_STRING(g, "{\n");

  // The temporaries, numbered among themselves, then their values in order.
  std::vector<VALUE> evaluated;
  for (VALUE v : i->I_CASE.VALUES) {
    if (is_read_in_place(v, c, patterns)) {
      c.ACCESSES.push_back(MOLVEN_FUNCTION_ACCESS_VARIABLE_597(v->V_VARIABLE.VARIABLE));
      continue;
    }
    if (!outer_open) WRITE_STRING(g, "{\n");
    outer_open = true;
    const uint32_t k = static_cast<uint32_t>(evaluated.size());
    WRITE(g, C_NAME(TYPE_OF_VALUE(v)), " ", [&](GENERATOR &g) { WRITE_CASE_VARIABLE_NAME(g, c.NAME, k); }, ";\n");
    c.ACCESSES.push_back(MOLVEN_FUNCTION_ACCESS_CASE_X_596(at, k));
    evaluated.push_back(v);
  }
  const std::vector<bool> read = read_positions(patterns, branches, c);
  uint32_t k = 0;
  for (size_t position = 0; position < c.ACCESSES.size(); ++position) {
    if (c.ACCESSES[position]->TAG == TAG_ACCESS_VARIABLE) {
      if (!read[position]) WRITE_UNREAD_VARIABLE_MARK(g, c.ACCESSES[position]->ACCESS_VARIABLE.VARIABLE);
      continue;
    }
    const bool block = OPEN_OPERAND_BLOCK(g, evaluated[k], at);
    WRITE_CASE_VARIABLE_NAME(g, c.NAME, k);
    WRITE_STRING(g, " = ");
    GENERATE_VALUE(g, evaluated[k], xVARIABLE_LIST_NIL(), at);
    WRITE_STRING(g, ";\n");
    CLOSE_OPERAND_BLOCK(g, block);
    if (!read[position]) WRITE(g, "(void) ", [&](GENERATOR &g) { WRITE_CASE_VARIABLE_NAME(g, c.NAME, k); }, ";\n");
    ++k;
  }

  WRITE_STRING(g, "{\n");
  WRITE_CASE_VARIABLE_DECLARATIONS(g, c.VARIABLES, branches);
  const CASE_SWITCHES switches = SWITCHES_OF_CASE(i);
  if (!switches.PLAN.NODES.empty()) {
    WRITE_CASE_TABLE(g, switches, i, c);
    GENERATE_CASE_SWITCHES(g, switches, i, c);
    if (c.END_LABEL_USED) WRITE(g, [&](GENERATOR &g) { WRITE_CASE_LABEL(g, c.NAME); }, ": /* empty */ ;\n");
    WRITE_STRING(g, "}\n");
    if (outer_open) WRITE_STRING(g, "}\n");
    return;
  }
  uint32_t n = 0;
  INSTRUCTION_LIST branch = branches;
  for (PATTERN_LIST_LIST alternatives : patterns) {
    if (branch->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
    generate_case_branch(g, alternatives, branch->HEAD, n, c);
    n += PATTERN_LIST_LIST_LENGTH(alternatives);
    branch = branch->TAIL;
  }
  if (!c.DONE) WRITE_NO_MATCH(g, i);
  if (c.END_LABEL_USED) WRITE(g, [&](GENERATOR &g) { WRITE_CASE_LABEL(g, c.NAME); }, ": /* empty */ ;\n");
  WRITE_STRING(g, "}\n");
  if (outer_open) WRITE_STRING(g, "}\n");
}
