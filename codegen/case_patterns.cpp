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
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "codegen/declarations.h"
#include "codegen/function_section.h"
#include "codegen/pieces.h"
#include "codegen/walk.h"
#include "expansion_binding/bind.h"
#include "flow/continuation.h"
#include "flow/occurrences.h"

namespace {

// A variable bound by an alternative, with the path of its value.
struct BINDING {
  VARIABLE BOUND;
  ACCESS PATH;
};

// What the writers of one case share.
struct CASE_WRITER {
  CASE_NAME NAME;
  VARIABLE_LIST VARIABLES; // those the case declares
  BODY_STATE &STATE;
  std::vector<ACCESS> ACCESSES; // one per matched value
  std::unordered_set<uint64_t> VARIABLE_NAMES; // the upper-case names of VARIABLES
  bool END_LABEL_USED = false;
  bool DONE = false; // an alternative matches every value: no fallback
  // The branches (by number) whose code some switch arm jumps to; a branch
  // that every arm leading to it returns in place is not written again.
  std::unordered_set<uint32_t> JUMPED_TO = {};
  // Whether a branch reads a variable bound to it (by the branch's and the
  // variable's binding and name), asked once: many alternatives of one
  // branch may bind the same variable.
  mutable std::map<std::tuple<uint32_t, uint32_t, uint64_t>, bool> USED = {};
};

std::unordered_set<uint64_t> upper_names(VARIABLE_LIST variables) {
  std::unordered_set<uint64_t> names;
  for (VARIABLE x : variables) names.insert(x->NAME.UPPER);
  return names;
}

bool is_constructor(FUNCTION f) { return f->BINDING->CONSTRUCTOR; }

bool may_end_normally(INSTRUCTION i) {
  return IS_EMPTY_CONTINUATION(COMPUTE_INSTRUCTION_CONTINUATION(i, xEVENT_LIST_NIL(), false));
}

// The value does not need a temporary: a plain variable that the case
// neither declares nor binds, read in place.
bool is_read_in_place(VALUE v, const CASE_WRITER &c, PATTERN_LIST_LIST_LIST patterns) {
  if (v->TAG != TAG_V_VARIABLE) return false;
  VARIABLE x = v->V_VARIABLE.VARIABLE;
  return c.VARIABLE_NAMES.count(x->NAME.UPPER) == 0 &&
         !IS_VARIABLE_BOUND_IN_PATTERN_LIST_LIST_LIST(x, patterns);
}

// ------------------------------------------------------------ paths

void write_access(ACCESS a, const CASE_WRITER &c) {
  switch (a->TAG) {
  case TAG_ACCESS_CASE_X: WRITE_CASE_VARIABLE_NAME(c.NAME, a->ACCESS_CASE_X.INDEX); return;
  case TAG_ACCESS_VARIABLE: WRITE_VARIABLE_ACCESS(a->ACCESS_VARIABLE.VARIABLE); return;
  case TAG_ACCESS_FIELD:
    WRITE(SELECTOR_NAME(a->ACCESS_FIELD.CONSTRUCTOR, a->ACCESS_FIELD.FIELD), " (");
    write_access(a->ACCESS_FIELD.ACCESS, c);
    WRITE_STRING(")");
    return;
  }
}

ACCESS field_access(ACCESS a, FUNCTION constructor, VARIABLE field) {
  return MOLVEN_FUNCTION_ACCESS_FIELD_598(a, constructor, field);
}

// ------------------------------------------------------------ patterns as values

void write_pattern_value(PATTERN p);

void write_pattern_argument_values(ARGUMENT_LIST arguments) {
  WRITE_STRING(" (");
  for (ARGUMENT_LIST l = arguments; l->TAG == TAG_CONS; l = l->TAIL) {
    if (l->HEAD.TAG != TAG_A_PATTERN) GENERATOR_IMPOSSIBLE();
    write_pattern_value(l->HEAD.A_PATTERN.PATTERN);
    if (l->TAIL->TAG == TAG_CONS) WRITE_STRING(", ");
  }
  WRITE_STRING(")");
}

// A pattern compared as a whole: a constant, a call of a function that is
// no constructor, a brace list whose functions are none.
void write_pattern_value(PATTERN p) {
  switch (p->TAG) {
  case TAG_D_CONSTANT: GENERATE_CONSTANT(p->D_CONSTANT.CONSTANT); return;
  case TAG_D_COERCION: write_pattern_value(p->D_COERCION.PATTERN); return;
  case TAG_D_CALL:
    WRITE_FUNCTION_C_NAME(p->D_CALL.FUNCTION);
    write_pattern_argument_values(p->D_CALL.ARGUMENTS);
    return;
  case TAG_D_LIST: {
    uint32_t open = 0;
    for (PATTERN element : p->D_LIST.ELEMENTS) {
      WRITE(FUNCTION_C_NAME(p->D_LIST.CONS), " (");
      write_pattern_value(element);
      WRITE_STRING(", ");
      ++open;
    }
    WRITE(FUNCTION_C_NAME(p->D_LIST.NIL), "()");
    for (; open > 0; --open) WRITE_STRING(")");
    return;
  }
  case TAG_D_ANY:
  case TAG_D_VARIABLE:
  case TAG_D_AS:
  case TAG_D_CONDITION: GENERATOR_IMPOSSIBLE();
  }
}

// ------------------------------------------------------------ tests

void write_comparison(TYPE t, ACCESS a, const CASE_WRITER &c, PATTERN value) {
  WRITE(CMP_NAME(t), " (");
  write_access(a, c);
  WRITE_STRING(", ");
  write_pattern_value(value);
  WRITE_STRING(")");
}

void write_match_test(ACCESS a, FUNCTION constructor, const CASE_WRITER &c) {
  WRITE(MATCH_NAME(constructor), " (");
  write_access(a, c);
  WRITE_STRING(")");
}

void write_pattern_test(PATTERN p, ACCESS a, const CASE_WRITER &c, std::vector<BINDING> &bound);

// The sub-patterns of constructor F, on its fields; the constructor's test
// comes first, so every written test follows " &&\n".
void write_argument_pattern_tests(ARGUMENT_LIST arguments, ACCESS a, FUNCTION f, const CASE_WRITER &c,
                                  std::vector<BINDING> &bound) {
  for (const ARGUMENT &argument : arguments) {
    if (argument.TAG != TAG_A_PATTERN) GENERATOR_IMPOSSIBLE();
    PATTERN q = argument.A_PATTERN.PATTERN;
    if (IS_ANY_PATTERN(q)) continue;
    if (!IS_IRREFUTABLE_PATTERN(q)) WRITE_STRING(" &&\n");
    if (argument.A_PATTERN.FORMAL.TAG != TAG_PRESENT) GENERATOR_IMPOSSIBLE();
    write_pattern_test(q, field_access(a, f, argument.A_PATTERN.FORMAL.VARIABLE), c, bound);
  }
}

// {P1, ..., Pn} built by CONS and NIL: one parenthesised test per element,
// the element's pattern on the head, the rest on the tail.
void write_list_pattern_test(PATTERN_LIST elements, ACCESS a, FUNCTION cons, FUNCTION nil, TYPE t,
                             const CASE_WRITER &c, std::vector<BINDING> &bound) {
  if (elements->TAG != TAG_CONS) {
    if (is_constructor(nil)) {
      write_match_test(a, nil, c);
    } else {
      WRITE(CMP_NAME(t), " (");
      write_access(a, c);
      WRITE(", ", FUNCTION_C_NAME(nil), "())");
    }
    return;
  }
  VARIABLE_LIST fields = cons->BINDING->PARAMETERS;
  if (fields->TAG != TAG_CONS || fields->TAIL->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
  PATTERN head = elements->HEAD;
  WRITE_STRING("(");
  write_match_test(a, cons, c);
  if (!IS_ANY_PATTERN(head)) {
    if (!IS_IRREFUTABLE_PATTERN(head)) WRITE_STRING(" &&\n");
    write_pattern_test(head, field_access(a, cons, fields->HEAD), c, bound);
  }
  WRITE_STRING(" &&\n");
  write_list_pattern_test(elements->TAIL, field_access(a, cons, fields->TAIL->HEAD), cons, nil, t, c, bound);
  WRITE_STRING(")");
}

void write_pattern_test(PATTERN p, ACCESS a, const CASE_WRITER &c, std::vector<BINDING> &bound) {
  switch (p->TAG) {
  case TAG_D_ANY: return;
  case TAG_D_CONSTANT: write_comparison(TYPE_OF_PATTERN(p), a, c, p); return;
  case TAG_D_VARIABLE: bound.push_back({p->D_VARIABLE.VARIABLE, a}); return;
  case TAG_D_AS:
    write_pattern_test(p->D_AS.PATTERN, a, c, bound);
    bound.push_back({p->D_AS.VARIABLE, a});
    return;
  case TAG_D_COERCION: write_pattern_test(p->D_COERCION.PATTERN, a, c, bound); return;
  case TAG_D_CONDITION: write_pattern_test(p->D_CONDITION.PATTERN, a, c, bound); return;
  case TAG_D_CALL:
    if (!is_constructor(p->D_CALL.FUNCTION)) {
      write_comparison(TYPE_OF_PATTERN(p), a, c, p);
      return;
    }
    write_match_test(a, p->D_CALL.FUNCTION, c);
    write_argument_pattern_tests(p->D_CALL.ARGUMENTS, a, p->D_CALL.FUNCTION, c, bound);
    return;
  case TAG_D_LIST: {
    const bool empty = p->D_LIST.ELEMENTS->TAG != TAG_CONS;
    if (!is_constructor(empty ? p->D_LIST.NIL : p->D_LIST.CONS)) {
      write_comparison(TYPE_OF_PATTERN(p), a, c, p);
      return;
    }
    write_list_pattern_test(p->D_LIST.ELEMENTS, a, p->D_LIST.CONS, p->D_LIST.NIL, TYPE_OF_PATTERN(p), c, bound);
    return;
  }
  }
}

// The tests of one alternative, " && " between two written tests.
void write_pattern_list_test(PATTERN_LIST alternative, const CASE_WRITER &c, std::vector<BINDING> &bound) {
  size_t last_test = 0; // 1 + the position of the last pattern that tests its value
  size_t i = 0;
  for (PATTERN p : alternative) {
    ++i;
    if (!IS_IRREFUTABLE_PATTERN(p)) last_test = i;
  }
  i = 0;
  for (PATTERN p : alternative) {
    if (i >= c.ACCESSES.size()) GENERATOR_IMPOSSIBLE();
    write_pattern_test(p, c.ACCESSES[i], c, bound);
    ++i;
    if (i < last_test && !IS_IRREFUTABLE_PATTERN(p)) WRITE_STRING(" && ");
  }
}

// ------------------------------------------------------------ "where"

void write_where_conditions(PATTERN_LIST patterns, const CASE_WRITER &c, VARIABLE_LIST bound, bool &first);

void write_pattern_where_conditions(PATTERN p, const CASE_WRITER &c, VARIABLE_LIST bound, bool &first) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_CONSTANT:
  case TAG_D_VARIABLE: return;
  case TAG_D_AS: write_pattern_where_conditions(p->D_AS.PATTERN, c, bound, first); return;
  case TAG_D_COERCION: write_pattern_where_conditions(p->D_COERCION.PATTERN, c, bound, first); return;
  case TAG_D_CONDITION:
    write_pattern_where_conditions(p->D_CONDITION.PATTERN, c, bound, first);
    if (!first) WRITE_STRING(" && ");
    first = false;
    GENERATE_VALUE(p->D_CONDITION.CONDITION, bound, c.NAME);
    return;
  case TAG_D_CALL:
    if (!is_constructor(p->D_CALL.FUNCTION)) return;
    for (const ARGUMENT &a : p->D_CALL.ARGUMENTS) {
      if (a.TAG != TAG_A_PATTERN) GENERATOR_IMPOSSIBLE();
      write_pattern_where_conditions(a.A_PATTERN.PATTERN, c, bound, first);
    }
    return;
  case TAG_D_LIST: write_where_conditions(p->D_LIST.ELEMENTS, c, bound, first); return;
  }
}

void write_where_conditions(PATTERN_LIST patterns, const CASE_WRITER &c, VARIABLE_LIST bound, bool &first) {
  for (PATTERN p : patterns) write_pattern_where_conditions(p, c, bound, first);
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

// Without "where": in binding order, the bound variables get their values.
void assign_bound_variables(const std::vector<BINDING> &bound, INSTRUCTION branch, const CASE_WRITER &c) {
  for (const BINDING &b : bound) {
    if (is_left_unassigned(b.BOUND, branch, c)) continue;
    WRITE_VARIABLE_ACCESS(b.BOUND);
    WRITE_STRING(" = ");
    write_access(b.PATH, c);
    WRITE_STRING(";\n");
  }
}

// With "where": the copies that the condition reads, declared and set (the
// variable bound last first), and, once the condition holds, copied into
// the variables.  A copy that nothing may read is marked used, for the C
// compiler's sake.
void declare_bound_temporaries(const std::vector<BINDING> &bound, INSTRUCTION branch, const CASE_WRITER &c) {
  for (auto b = bound.rbegin(); b != bound.rend(); ++b) {
    VARIABLE x = b->BOUND;
    WRITE(C_NAME(x->BINDING->TYPE), " ", [&] { WRITE_CASE_BOUND_VARIABLE_NAME(c.NAME, x); }, ";\n");
  }
  for (auto b = bound.rbegin(); b != bound.rend(); ++b) {
    WRITE_CASE_BOUND_VARIABLE_NAME(c.NAME, b->BOUND);
    WRITE_STRING(" = ");
    write_access(b->PATH, c);
    WRITE_STRING(";\n");
  }
  for (auto b = bound.rbegin(); b != bound.rend(); ++b) {
    if (is_left_unassigned(b->BOUND, branch, c)) WRITE("(void) ", [&] { WRITE_CASE_BOUND_VARIABLE_NAME(c.NAME, b->BOUND); }, ";\n");
  }
}

void copy_bound_temporaries(const std::vector<BINDING> &bound, INSTRUCTION branch, const CASE_WRITER &c) {
  for (auto b = bound.rbegin(); b != bound.rend(); ++b) {
    VARIABLE x = b->BOUND;
    const bool used = is_used_in_branch(x, branch, c);
    if (!used && is_case_variable(x, c)) continue;
    WRITE_VARIABLE_ACCESS(x);
    WRITE_STRING(" = ");
    WRITE_CASE_BOUND_VARIABLE_NAME(c.NAME, x);
    WRITE_STRING(";\n");
    if (!used) {
      WRITE_STRING("(void) ");
      WRITE_VARIABLE_ACCESS(x);
      WRITE_STRING(";\n");
    }
  }
}

VARIABLE_LIST bound_variable_list(const std::vector<BINDING> &bound) {
  VARIABLE_LIST l = xVARIABLE_LIST_NIL();
  for (const BINDING &b : bound) l = xVARIABLE_LIST_CONS(b.BOUND, l);
  return l;
}

// ------------------------------------------------------------ branches

void write_branch_label(CASE_WRITER &c, uint32_t n) {
  WRITE_CASE_LABEL(c.NAME);
  WRITE("_", n);
}

// The alternatives of one branch, each an "if" of its own; the branch's
// code under the first (labelled when later alternatives jump to it).
// Alternatives after one that matches everything are written too, though
// never reached, so that every variable, parameter and event that the
// source reads is read in C as well (else the C compiler warns).
void generate_case_branch(PATTERN_LIST_LIST alternatives, INSTRUCTION branch, uint32_t n, CASE_WRITER &c) {
  const bool several = PATTERN_LIST_LIST_LENGTH(alternatives) != 1;
  bool first_alternative = true;
  for (PATTERN_LIST alternative : alternatives) {
    const bool always = ARE_IRREFUTABLE_PATTERNS(alternative);
    const bool where = HAS_CONDITION_IN_PATTERN_LIST(alternative);
    std::vector<BINDING> bound;
    if (!always) WRITE_STRING("if (");
    write_pattern_list_test(alternative, c, bound);
    if (!always) WRITE_STRING(") {\n");
    if (!where) {
      assign_bound_variables(bound, branch, c);
      if (always) c.DONE = true;
    } else {
      if (always) WRITE_STRING("{\n");
      declare_bound_temporaries(bound, branch, c);
      WRITE_STRING("if (");
      bool first = true;
      write_where_conditions(alternative, c, bound_variable_list(bound), first);
      WRITE_STRING(") {\n");
      copy_bound_temporaries(bound, branch, c);
    }
    if (first_alternative) {
      if (several) {
        write_branch_label(c, n);
        WRITE_STRING(":\n");
      }
      GENERATE_INSTRUCTION(branch, false, c.STATE);
      if (may_end_normally(branch)) {
        WRITE("goto ", [&] { WRITE_CASE_LABEL(c.NAME); }, ";\n");
        c.END_LABEL_USED = true;
      }
    } else {
      WRITE_STRING("goto ");
      write_branch_label(c, n);
      WRITE_STRING(";\n");
    }
    if (where) WRITE_STRING("}\n");
    if (!always || where) WRITE_STRING("}\n");
    first_alternative = false;
  }
}

// The variables that an irrefutable pattern binds to the whole value.
void bind_whole_value(PATTERN p, std::vector<VARIABLE> &bound) {
  switch (p->TAG) {
  case TAG_D_VARIABLE: bound.push_back(p->D_VARIABLE.VARIABLE); return;
  case TAG_D_AS:
    bound.push_back(p->D_AS.VARIABLE);
    bind_whole_value(p->D_AS.PATTERN, bound);
    return;
  case TAG_D_COERCION: bind_whole_value(p->D_COERCION.PATTERN, bound); return;
  case TAG_D_CONDITION: bind_whole_value(p->D_CONDITION.PATTERN, bound); return;
  case TAG_D_ANY:
  case TAG_D_CONSTANT:
  case TAG_D_CALL:
  case TAG_D_LIST: return;
  }
}

// The alternative reads the matched value with pattern P: it tests it, or
// gives it to a variable (every bound variable gets a copy under "where").
bool reads_value(PATTERN p, bool where, INSTRUCTION branch, const CASE_WRITER &c) {
  if (!IS_IRREFUTABLE_PATTERN(p)) return true;
  std::vector<VARIABLE> bound;
  bind_whole_value(p, bound);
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

// A value that no alternative matches: the report (unless the pattern check
// found the case exhaustive), then the runtime's end for unreachable code.
void write_no_match(INSTRUCTION i) {
  const SOURCE_LOCATION at = i->I_CASE.LOCATION;
  if (!i->I_CASE.EXHAUSTIVE) {
    WRITE("fprintf (stdout, \"%s:%d:error: unexpected case in pattern matching\\n\", \"",
          [at] { WRITE_LOCATION_FILE(at); }, "\", ", [at] { WRITE_LOCATION_LINE(at); }, ");\n", "fflush (stdout);\n",
          "raise (15);\n");
  }
  WRITE_STRING("MOLVEN_LIB_UNREACHEABLE ();\n");
}

// ------------------------------------------------------------ switches
//
// A case whose patterns compare scalar values with constants only (the
// numerals of NAT and INT, the characters of CHAR, the constructors without
// fields of enumerations and the constructor 0 of NAT) or match any value,
// without "where", is written as switches.  The first alternative decides
// which value: the first one it tests.  When the first alternatives test
// that value alone, a switch has an arm for each of their constants and its
// default decides the alternatives after them, the value still unknown
// (so the alternatives are tried in the order written); otherwise the
// switch has an arm for every constant that some alternative compares that
// value with, each arm deciding the alternatives that match it, and a
// default for those that match any value.  Where the first alternative
// left tests no value, its variables get their values and a jump leads to
// its branch's code, which stands after the switches, labelled (as does
// the report of a value that nothing matches); a branch that is one
// "return" of a constant, in a routine that returns directly
// (IS_DIRECT_RETURN), is written in the arm itself, as a hand-written
// switch returns (gcc and clang make the same table or arithmetic of both
// forms; a branch that returns a variable stays shared, since clang's code
// for a copy of it in every arm was much faster for some programs and much
// slower for others).  Constants whose arms only lead to one place share
// one arm.  A case with an alternative that no path reaches and that binds
// a variable or tests a value no switch reads, or whose switches would
// copy too many alternatives, keeps the chain of "if".  A case at line 30
// on values S and G with the branches any, RESET -> S1 and IDLE, SEND ->
// S2 and any, any -> S3:
//
//   switch (MOLVEN_VAR_G) {
//   case 5: /* RESET */
//   goto MOLVEN_CASE_LABEL_30_0;
//   default:
//   switch (MOLVEN_VAR_S) {
//   case 0: /* IDLE */
//   switch (MOLVEN_VAR_G) {
//   case 1: /* SEND */
//   goto MOLVEN_CASE_LABEL_30_1;
//   default:
//   goto MOLVEN_CASE_LABEL_30_2;
//   }
//   default:
//   goto MOLVEN_CASE_LABEL_30_2;
//   }
//   }
//   MOLVEN_CASE_LABEL_30_0:
//   S1
//   goto MOLVEN_CASE_LABEL_30;
//   ...
//
// For a given number of values, planning the switches takes time n log n
// and memory linear in the alternatives, and writing them time linear in
// what they hold.  The alternatives that a decision decides are parts of
// a few runs, and what a run gives a switch on a value (where each of its
// constants first appears, where its alternatives stop testing that value
// alone, the runs it splits into for an arm per constant) is computed
// once, when first asked: the arms of a switch share the alternatives
// that match any value without copying them or looking at them again, and
// a decision costs the parts it holds and a logarithm for each constant it
// finds.  An alternative is in one run per order in which switches with
// an arm for every constant take the values.  What a row binds and where
// an arm jumps are computed once.

// The variables that a pattern of a switch binds, in the order in which
// write_pattern_test binds them.
void bind_flat_pattern(PATTERN p, ACCESS a, std::vector<BINDING> &bound) {
  switch (p->TAG) {
  case TAG_D_VARIABLE: bound.push_back({p->D_VARIABLE.VARIABLE, a}); return;
  case TAG_D_AS:
    bind_flat_pattern(p->D_AS.PATTERN, a, bound);
    bound.push_back({p->D_AS.VARIABLE, a});
    return;
  case TAG_D_COERCION: bind_flat_pattern(p->D_COERCION.PATTERN, a, bound); return;
  case TAG_D_ANY:
  case TAG_D_CONSTANT:
  case TAG_D_CALL:
  case TAG_D_CONDITION:
  case TAG_D_LIST: return;
  }
}

// What one pattern asks of its value in a switch: equality with NUMBER
// (CONSTRUCTOR being the enumeration's constructor that stands for it), or
// nothing.
struct SWITCH_TEST {
  bool TESTS = false;
  int64_t NUMBER = 0;
  FUNCTION CONSTRUCTOR = nullptr;
};

// One alternative of the case, with its branch.
struct SWITCH_ROW {
  PATTERN_LIST ALTERNATIVE;
  INSTRUCTION BRANCH;
  uint32_t BRANCH_NUMBER; // the number in the branch's label
  std::vector<SWITCH_TEST> TESTS;
  bool BINDS = false; // its patterns bind a variable
};

// A switch on the value COLUMN, or a leaf where ROW matches (none: -1).
struct DECISION {
  int32_t COLUMN = -1;
  int32_t ROW = -1;
  std::vector<std::pair<SWITCH_TEST, size_t>> ARMS; // a constant and its decision
  size_t OTHERWISE = 0;
};

struct SWITCH_PLAN {
  std::vector<SWITCH_ROW> ROWS;
  std::vector<DECISION> NODES; // the first is the root
};

// The switch trees of a case hold at most this many decisions per
// alternative, plus this many: beyond, alternatives that match any value
// are copied into too many arms.
constexpr size_t SWITCH_DECISIONS_PER_ALTERNATIVE = 8;

bool is_predefined(TYPE t, TYPE predefined) { return t->BINDING == predefined->BINDING; }

// The value of the numeral TEXT ("42", "1_000", "0x1F", "0o17", "0b101"),
// when it is at most LIMIT.
bool numeral_value(const char *text, uint64_t limit, uint64_t &value) {
  uint32_t base = 10;
  if (text[0] == '0' && text[1] != '\0' && strchr("xXoObB", text[1]) != nullptr) {
    base = text[1] == 'x' || text[1] == 'X' ? 16 : text[1] == 'o' || text[1] == 'O' ? 8 : 2;
    text += 2;
  }
  value = 0;
  bool digits = false;
  for (; *text != '\0'; ++text) {
    const unsigned char c = static_cast<unsigned char>(*text);
    if (c == '_') continue;
    if (!IS_DIGIT_IN_BASE(c, base)) return false;
    const uint32_t digit = isdigit(c) ? c - '0' : static_cast<uint32_t>(tolower(c) - 'a' + 10);
    value = value * base + digit;
    if (value > limit) return false;
    digits = true;
  }
  return digits;
}

// A constant of NAT, INT or CHAR, with a value of its type.
bool constant_test(CONSTANT k, TYPE t, SWITCH_TEST &test) {
  uint64_t value = 0;
  if (is_predefined(t, GET_CHAR_TYPE())) {
    if (k.TAG != TAG_K_CHARACTER) return false;
    test.NUMBER = CHARACTER_CONSTANT_VALUE(k);
  } else if (is_predefined(t, GET_NAT_TYPE())) {
    if (k.TAG != TAG_K_NATURAL && k.TAG != TAG_K_INTEGER) return false;
    if (k.TAG == TAG_K_INTEGER && k.K_INTEGER.SIGN.TEXT != SYMBOL_PLUS()) return false;
    const SPELLING digits = k.TAG == TAG_K_NATURAL ? k.K_NATURAL.DIGITS : k.K_INTEGER.DIGITS;
    if (!numeral_value(SPELLING_TEXT(digits), UINT32_MAX, value)) return false;
    test.NUMBER = static_cast<int64_t>(value);
  } else if (is_predefined(t, GET_INT_TYPE())) {
    if (k.TAG != TAG_K_NATURAL && k.TAG != TAG_K_INTEGER) return false;
    const bool negative = k.TAG == TAG_K_INTEGER && k.K_INTEGER.SIGN.TEXT != SYMBOL_PLUS();
    const SPELLING digits = k.TAG == TAG_K_NATURAL ? k.K_NATURAL.DIGITS : k.K_INTEGER.DIGITS;
    if (!numeral_value(SPELLING_TEXT(digits), negative ? uint64_t{INT32_MAX} + 1 : uint64_t{INT32_MAX}, value)) {
      return false;
    }
    test.NUMBER = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  } else {
    return false;
  }
  test.TESTS = true;
  return true;
}

// The positions of the constructors of the enumerations that a case
// matches, each type's counted once.
using CONSTRUCTOR_POSITIONS = std::unordered_map<TYPE_BINDING, std::unordered_map<FUNCTION_BINDING, int64_t>>;

// The position of F among the constructors of B, -1 when it is none.
int64_t constructor_position(FUNCTION f, TYPE_BINDING b, CONSTRUCTOR_POSITIONS &positions) {
  auto [found, added] = positions.try_emplace(b);
  if (added) {
    int64_t position = 0;
    for (FUNCTION c : b->CONSTRUCTORS) found->second.try_emplace(c->BINDING, position++);
  }
  const auto p = found->second.find(f->BINDING);
  return p == found->second.end() ? -1 : p->second;
}

// A constructor of an enumeration, its fields matched by "any", stands for
// its position; the constructor 0 of NAT for 0.
bool constructor_test(FUNCTION f, ARGUMENT_LIST arguments, TYPE t, SWITCH_TEST &test,
                      CONSTRUCTOR_POSITIONS &positions) {
  if (!is_constructor(f)) return false;
  for (const ARGUMENT &a : arguments) {
    if (a.TAG != TAG_A_PATTERN || !IS_ANY_PATTERN(a.A_PATTERN.PATTERN)) return false;
  }
  TYPE_BINDING b = t->BINDING;
  if (is_predefined(t, GET_NAT_TYPE())) {
    if (f->BINDING->PARAMETERS->TAG == TAG_CONS) return false;
    test.NUMBER = 0;
  } else if (b->KIND == KIND_ENUMERATION && b->ORIGIN == ORIGIN_USER_DEFINED && !b->EXTERNAL) {
    const int64_t position = constructor_position(f, b, positions);
    if (position < 0) return false;
    test.NUMBER = position;
    test.CONSTRUCTOR = f;
  } else {
    return false;
  }
  test.TESTS = true;
  return true;
}

// The test of pattern P on a value of type T; false when P asks more than
// one comparison with a constant.
bool switch_test(PATTERN p, TYPE t, SWITCH_TEST &test, CONSTRUCTOR_POSITIONS &positions) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_VARIABLE: return true;
  case TAG_D_AS: return switch_test(p->D_AS.PATTERN, t, test, positions);
  case TAG_D_COERCION: return switch_test(p->D_COERCION.PATTERN, t, test, positions);
  case TAG_D_CONSTANT: return constant_test(p->D_CONSTANT.CONSTANT, t, test);
  case TAG_D_CALL: return constructor_test(p->D_CALL.FUNCTION, p->D_CALL.ARGUMENTS, t, test, positions);
  case TAG_D_CONDITION:
  case TAG_D_LIST: return false;
  }
  return false;
}

// ROW tests COLUMN and no other value not RESOLVED yet.
bool tests_alone(const SWITCH_ROW &row, const std::vector<bool> &resolved, size_t column) {
  for (size_t c = 0; c < resolved.size(); ++c) {
    if (!resolved[c] && row.TESTS[c].TESTS != (c == column)) return false;
  }
  return true;
}

constexpr size_t NEVER = SIZE_MAX;

// What a run of rows gives the switches on one value, each part computed
// once, when first asked.
struct RUN_COLUMN {
  // A tree whose leaves (from LEAVES on) hold, per position, 1 + the last
  // earlier position that compares the value with the same constant (0:
  // none; NEVER for a row matching any value), and each node the least of
  // its leaves.
  std::vector<size_t> LEAST;
  size_t LEAVES = 0;
  // The runs that the rows of each constant and those matching any value
  // make, for a switch with an arm for every constant.
  bool SPLIT = false;
  std::unordered_map<int64_t, size_t> RUN_OF;
  size_t ANY = NEVER; // none when no row matches any value
  // Per position, the first at or after it whose row does not test the
  // value alone, the values of ALONE_RESOLVED known (the run's size: none).
  std::vector<size_t> APART;
  std::vector<bool> ALONE_RESOLVED;
};

// Rows (indexes into PLAN.ROWS) in increasing order, never changed once
// made.
struct RUN {
  std::vector<size_t> ROWS;
  std::vector<std::unique_ptr<RUN_COLUMN>> COLUMNS; // one per value, made when first asked
};

// The rows of a run from position FROM on.
struct RUN_PART {
  size_t RUN;
  size_t FROM;
};

// The rows that a decision decides, in increasing order: the merge of a
// few parts of runs.  A switch with an arm for every constant splits each
// run (once per value) into the runs of its constants and the run of the
// rows that match any value, which all its arms share; since what a run
// gives a switch is computed once, an arm costs its parts and the
// decisions it makes, not the rows it shares with the other arms.
using ROW_SET = std::vector<RUN_PART>;

// What the decisions of one plan share while they are made: the values
// known on the path being decided, the most decisions the plan holds, and
// the runs.
struct PLANNER {
  SWITCH_PLAN &PLAN;
  std::vector<bool> RESOLVED;
  size_t LIMIT;
  std::deque<RUN> RUNS; // never moved once made
};

size_t new_run(PLANNER &p, std::vector<size_t> rows) {
  p.RUNS.push_back({std::move(rows), {}});
  p.RUNS.back().COLUMNS.resize(p.RESOLVED.size());
  return p.RUNS.size() - 1;
}

RUN_COLUMN &run_column(PLANNER &p, size_t run, size_t column) {
  std::unique_ptr<RUN_COLUMN> &index = p.RUNS[run].COLUMNS[column];
  if (!index) index = std::make_unique<RUN_COLUMN>();
  return *index;
}

// The first position of PART whose row is ROW or after it.
size_t position_from(const PLANNER &p, RUN_PART part, size_t row) {
  const std::vector<size_t> &rows = p.RUNS[part.RUN].ROWS;
  return static_cast<size_t>(std::lower_bound(rows.begin() + static_cast<std::ptrdiff_t>(part.FROM), rows.end(), row) -
                             rows.begin());
}

// The part of RUN (if any) from the first of its rows that is ROW or after
// it.
void add_part_from(const PLANNER &p, size_t run, size_t row, ROW_SET &rows) {
  if (run == NEVER) return;
  const size_t from = position_from(p, {run, 0}, row);
  if (from < p.RUNS[run].ROWS.size()) rows.push_back({run, from});
}

const SWITCH_TEST &test_of(const PLANNER &p, size_t row, size_t column) { return p.PLAN.ROWS[row].TESTS[column]; }

// PART holds one row, the last of its run: it needs no index.
bool is_last(const PLANNER &p, RUN_PART part) { return part.FROM + 1 == p.RUNS[part.RUN].ROWS.size(); }

// A part of at most this many rows is looked at row by row, which costs
// less than making its run's index.
constexpr size_t SCANNED_ROWS = 8;

bool is_scanned(const PLANNER &p, RUN_PART part) { return p.RUNS[part.RUN].ROWS.size() - part.FROM <= SCANNED_ROWS; }

RUN_COLUMN &constants_of(PLANNER &p, size_t run, size_t column) {
  RUN_COLUMN &index = run_column(p, run, column);
  if (index.LEAVES != 0) return index;
  const std::vector<size_t> &rows = p.RUNS[run].ROWS;
  index.LEAVES = 1;
  while (index.LEAVES < rows.size()) index.LEAVES *= 2;
  index.LEAST.assign(2 * index.LEAVES, NEVER);
  std::unordered_map<int64_t, size_t> last;
  for (size_t at = 0; at < rows.size(); ++at) {
    const SWITCH_TEST &test = test_of(p, rows[at], column);
    if (!test.TESTS) continue;
    size_t &earlier = last[test.NUMBER];
    index.LEAST[index.LEAVES + at] = earlier;
    earlier = at + 1;
  }
  for (size_t n = index.LEAVES - 1; n > 0; --n) index.LEAST[n] = std::min(index.LEAST[2 * n], index.LEAST[2 * n + 1]);
  return index;
}

// The positions from LOW to HIGH (excluded) of the tree NODE, which spans
// FROM to TO, whose constants no earlier position from LOW on compares
// with, in order.
void first_positions(const RUN_COLUMN &index, size_t node, size_t from, size_t to, size_t low, size_t high,
                     std::vector<size_t> &found) {
  if (to <= low || high <= from || index.LEAST[node] > low) return;
  if (to - from == 1) {
    found.push_back(from);
    return;
  }
  const size_t middle = from + (to - from) / 2;
  first_positions(index, 2 * node, from, middle, low, high, found);
  first_positions(index, 2 * node + 1, middle, to, low, high, found);
}

// The first row of ROWS before row BELOW that compares COLUMN with each
// constant, in order: each part gives those of its own, each found in
// time logarithmic in its run (or row by row in a small part).
std::vector<size_t> first_rows(PLANNER &p, const ROW_SET &rows, size_t column, size_t below) {
  std::vector<size_t> found;
  for (const RUN_PART &part : rows) {
    const std::vector<size_t> &run = p.RUNS[part.RUN].ROWS;
    const auto merged = static_cast<std::ptrdiff_t>(found.size()); // the rows of the parts before, in order
    if (is_scanned(p, part)) {
      const size_t own = found.size();
      for (size_t at = part.FROM; at < run.size() && run[at] < below; ++at) {
        const SWITCH_TEST &test = test_of(p, run[at], column);
        bool earlier = !test.TESTS;
        for (size_t k = own; k < found.size() && !earlier; ++k) earlier = test_of(p, found[k], column).NUMBER == test.NUMBER;
        if (!earlier) found.push_back(run[at]);
      }
    } else {
      const RUN_COLUMN &index = constants_of(p, part.RUN, column);
      std::vector<size_t> positions;
      first_positions(index, 1, 0, index.LEAVES, part.FROM, position_from(p, part, below), positions);
      for (size_t at : positions) found.push_back(run[at]);
    }
    std::inplace_merge(found.begin(), found.begin() + merged, found.end());
  }
  if (rows.size() == 1) return found; // the constants of one part are told apart already
  std::unordered_set<int64_t> seen;
  std::vector<size_t> firsts;
  for (size_t r : found) {
    if (seen.insert(test_of(p, r, column).NUMBER).second) firsts.push_back(r);
  }
  return firsts;
}

// The first row of PART that does not test COLUMN alone, NEVER when none.
size_t first_row_apart(PLANNER &p, RUN_PART part, size_t column) {
  const std::vector<size_t> &rows = p.RUNS[part.RUN].ROWS;
  if (is_scanned(p, part)) {
    for (size_t at = part.FROM; at < rows.size(); ++at) {
      if (!tests_alone(p.PLAN.ROWS[rows[at]], p.RESOLVED, column)) return rows[at];
    }
    return NEVER;
  }
  RUN_COLUMN &index = run_column(p, part.RUN, column);
  if (index.APART.empty() || index.ALONE_RESOLVED != p.RESOLVED) {
    index.ALONE_RESOLVED = p.RESOLVED;
    index.APART.resize(rows.size() + 1);
    index.APART[rows.size()] = rows.size();
    for (size_t at = rows.size(); at-- > 0;) {
      index.APART[at] = tests_alone(p.PLAN.ROWS[rows[at]], p.RESOLVED, column) ? index.APART[at + 1] : at;
    }
  }
  const size_t at = index.APART[part.FROM];
  return at < rows.size() ? rows[at] : NEVER;
}

RUN_COLUMN &split_run(PLANNER &p, size_t run, size_t column) {
  if (run_column(p, run, column).SPLIT) return run_column(p, run, column);
  std::unordered_map<int64_t, std::vector<size_t>> compared;
  std::vector<int64_t> order;
  std::vector<size_t> any;
  for (size_t r : p.RUNS[run].ROWS) {
    const SWITCH_TEST &test = test_of(p, r, column);
    if (!test.TESTS) {
      any.push_back(r);
      continue;
    }
    auto [rows, added] = compared.try_emplace(test.NUMBER);
    if (added) order.push_back(test.NUMBER);
    rows->second.push_back(r);
  }
  std::unordered_map<int64_t, size_t> run_of;
  for (int64_t number : order) run_of.emplace(number, new_run(p, std::move(compared[number])));
  const size_t any_run = any.empty() ? NEVER : new_run(p, std::move(any));
  RUN_COLUMN &index = run_column(p, run, column);
  index.RUN_OF = std::move(run_of);
  index.ANY = any_run;
  index.SPLIT = true;
  return index;
}

// A new decision, false when the plan would grow beyond its limit.
bool new_decision(PLANNER &p, size_t &node) {
  if (p.PLAN.NODES.size() >= p.LIMIT) return false;
  node = p.PLAN.NODES.size();
  p.PLAN.NODES.emplace_back();
  return true;
}

bool decide(PLANNER &p, const ROW_SET &rows, size_t &node);

// The rows before row APART test COLUMN alone: an arm for each of their
// constants, a leaf at the first row that compares the value with it (the
// value then known, it tests no other); the default decides the rows from
// APART on, the value still unknown.
bool decide_prefix(PLANNER &p, const ROW_SET &rows, size_t apart, size_t column, size_t node) {
  for (size_t r : first_rows(p, rows, column, apart)) {
    size_t leaf = 0;
    if (!new_decision(p, leaf)) return false;
    p.PLAN.NODES[leaf].ROW = static_cast<int32_t>(r);
    p.PLAN.NODES[node].ARMS.emplace_back(test_of(p, r, column), leaf);
  }
  ROW_SET rest;
  for (const RUN_PART &part : rows) {
    const size_t from = position_from(p, part, apart);
    if (from < p.RUNS[part.RUN].ROWS.size()) rest.push_back({part.RUN, from});
  }
  size_t child = 0;
  if (!decide(p, rest, child)) return false;
  p.PLAN.NODES[node].OTHERWISE = child;
  return true;
}

// An arm for every constant that some row compares COLUMN with, deciding
// the rows that compare it with that constant or match any value, in
// order; the default decides those that match any value.  The value is
// known in all of them.  A switch whose arms alone would pass the limit is
// given up before any is decided.
bool decide_every_constant(PLANNER &p, const ROW_SET &rows, size_t column, size_t node) {
  const std::vector<size_t> firsts = first_rows(p, rows, column, NEVER);
  if (p.PLAN.NODES.size() + firsts.size() + 1 > p.LIMIT) return false;
  p.RESOLVED[column] = true;
  // A part of one row goes whole to its arm or to the default.
  std::vector<const RUN_COLUMN *> splits;
  ROW_SET any;
  for (const RUN_PART &part : rows) {
    const size_t first = p.RUNS[part.RUN].ROWS[part.FROM];
    if (is_last(p, part)) {
      splits.push_back(nullptr);
      if (!test_of(p, first, column).TESTS) any.push_back(part);
      continue;
    }
    const RUN_COLUMN &split = split_run(p, part.RUN, column);
    splits.push_back(&split);
    add_part_from(p, split.ANY, first, any);
  }
  for (size_t r : firsts) {
    const SWITCH_TEST &test = test_of(p, r, column);
    ROW_SET arm = any;
    for (size_t k = 0; k < rows.size(); ++k) {
      const size_t first = p.RUNS[rows[k].RUN].ROWS[rows[k].FROM];
      if (splits[k] == nullptr) {
        const SWITCH_TEST &own = test_of(p, first, column);
        if (own.TESTS && own.NUMBER == test.NUMBER) arm.push_back(rows[k]);
        continue;
      }
      const auto run = splits[k]->RUN_OF.find(test.NUMBER);
      if (run != splits[k]->RUN_OF.end()) add_part_from(p, run->second, first, arm);
    }
    size_t child = 0;
    if (!decide(p, arm, child)) return false;
    p.PLAN.NODES[node].ARMS.emplace_back(test, child);
  }
  size_t child = 0;
  if (!decide(p, any, child)) return false;
  p.PLAN.NODES[node].OTHERWISE = child;
  p.RESOLVED[column] = false;
  return true;
}

// The decision for ROWS, the values of P.RESOLVED known; false when the
// plan grows beyond its limit.  The first row decides which value: the
// first one it tests.  When the first rows test that value alone and
// others follow, the switch is theirs; otherwise it has an arm for every
// constant.
bool decide(PLANNER &p, const ROW_SET &rows, size_t &node) {
  if (!new_decision(p, node)) return false;
  if (rows.empty()) return true;
  size_t front = NEVER;
  for (const RUN_PART &part : rows) front = std::min(front, p.RUNS[part.RUN].ROWS[part.FROM]);
  const SWITCH_ROW &first = p.PLAN.ROWS[front];
  size_t column = 0;
  while (column < p.RESOLVED.size() && (p.RESOLVED[column] || !first.TESTS[column].TESTS)) ++column;
  if (column == p.RESOLVED.size()) {
    p.PLAN.NODES[node].ROW = static_cast<int32_t>(front);
    return true;
  }
  p.PLAN.NODES[node].COLUMN = static_cast<int32_t>(column);
  if (tests_alone(first, p.RESOLVED, column)) {
    size_t apart = NEVER;
    for (const RUN_PART &part : rows) apart = std::min(apart, first_row_apart(p, part, column));
    if (apart != NEVER) return decide_prefix(p, rows, apart, column, node);
  }
  return decide_every_constant(p, rows, column, node);
}

// The switches read in C whatever the chain of "if" would: each branch is
// reached, and an alternative that no path reaches (a constant repeated)
// binds nothing and tests only values that some switch reads.
bool every_alternative_written(const SWITCH_PLAN &plan, size_t columns) {
  std::vector<bool> reached(plan.ROWS.size(), false), switched(columns, false);
  std::vector<bool> branch_reached(plan.ROWS.size(), false); // by branch number
  for (const DECISION &d : plan.NODES) {
    if (d.COLUMN >= 0) switched[static_cast<size_t>(d.COLUMN)] = true;
    if (d.COLUMN < 0 && d.ROW >= 0) {
      reached[static_cast<size_t>(d.ROW)] = true;
      branch_reached[plan.ROWS[static_cast<size_t>(d.ROW)].BRANCH_NUMBER] = true;
    }
  }
  for (size_t r = 0; r < plan.ROWS.size(); ++r) {
    if (reached[r]) continue;
    const SWITCH_ROW &row = plan.ROWS[r];
    if (!branch_reached[row.BRANCH_NUMBER] || row.BINDS) return false;
    for (size_t column = 0; column < columns; ++column) {
      if (row.TESTS[column].TESTS && !switched[column]) return false;
    }
  }
  return true;
}

// The switches of the case, when its patterns allow them; an empty plan
// otherwise.
SWITCH_PLAN plan_switches(INSTRUCTION i) {
  SWITCH_PLAN plan;
  CONSTRUCTOR_POSITIONS positions;
  std::vector<TYPE> types;
  for (VALUE v : i->I_CASE.VALUES) types.push_back(TYPE_OF_VALUE(v));
  uint32_t number = 0;
  INSTRUCTION_LIST branch = i->I_CASE.BRANCHES;
  bool tests = false;
  for (PATTERN_LIST_LIST alternatives : i->I_CASE.PATTERNS) {
    if (branch->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
    for (PATTERN_LIST alternative : alternatives) {
      SWITCH_ROW row{alternative, branch->HEAD, number, {}};
      size_t column = 0;
      for (PATTERN p : alternative) {
        if (column >= types.size()) GENERATOR_IMPOSSIBLE();
        SWITCH_TEST test;
        if (!switch_test(p, types[column++], test, positions)) return {};
        tests = tests || test.TESTS;
        row.TESTS.push_back(test);
      }
      if (column != types.size()) GENERATOR_IMPOSSIBLE();
      std::vector<BINDING> bound;
      for (PATTERN p : alternative) bind_flat_pattern(p, nullptr, bound);
      row.BINDS = !bound.empty();
      plan.ROWS.push_back(row);
    }
    number += PATTERN_LIST_LIST_LENGTH(alternatives);
    branch = branch->TAIL;
  }
  if (!tests) return {};
  std::vector<size_t> rows(plan.ROWS.size());
  for (size_t r = 0; r < rows.size(); ++r) rows[r] = r;
  const size_t limit = SWITCH_DECISIONS_PER_ALTERNATIVE * (rows.size() + 1);
  PLANNER planner{plan, std::vector<bool>(types.size(), false), limit, {}};
  const ROW_SET all{{new_run(planner, std::move(rows)), 0}};
  size_t root = 0;
  if (!decide(planner, all, root)) return {};
  return every_alternative_written(plan, types.size()) ? plan : SWITCH_PLAN{};
}

void write_no_match_label(CASE_WRITER &c) {
  WRITE_CASE_LABEL(c.NAME);
  WRITE_STRING("_NONE");
}

// A constant as a case label: the number, and the enumeration's constructor
// in a comment.
void write_case_constant(const SWITCH_TEST &test) {
  WRITE_STRING(test.NUMBER < 0 ? "case -" : "case ");
  WRITE_NAT(static_cast<uint32_t>(test.NUMBER < 0 ? -test.NUMBER : test.NUMBER));
  WRITE_STRING(":");
  if (test.CONSTRUCTOR != nullptr) WRITE(" /* ", [&] { WRITE_SPELLING_UPPER_TEXT(test.CONSTRUCTOR->NAME); }, " */");
  WRITE_STRING("\n");
}

// Where the decision NODE only jumps: the number of a branch whose
// alternative binds nothing, -1 for the report of no match; NO_SINGLE_JUMP
// when it does more.
constexpr int64_t NO_SINGLE_JUMP = -2;

int64_t jump_target(const SWITCH_PLAN &plan, size_t node) {
  const DECISION &d = plan.NODES[node];
  if (d.COLUMN >= 0) return NO_SINGLE_JUMP;
  if (d.ROW < 0) return -1;
  const SWITCH_ROW &row = plan.ROWS[static_cast<size_t>(d.ROW)];
  return row.BINDS ? NO_SINGLE_JUMP : row.BRANCH_NUMBER;
}

// A leaf gives the variables of its alternative their values and jumps to
// the branch's code, or to the report of a value that nothing matches.
void write_decision(const SWITCH_PLAN &plan, size_t node, CASE_WRITER &c, bool &no_match) {
  const DECISION &d = plan.NODES[node];
  if (d.COLUMN < 0) {
    if (d.ROW < 0) {
      no_match = true;
      WRITE("goto ", [&] { write_no_match_label(c); }, ";\n");
      return;
    }
    const SWITCH_ROW &row = plan.ROWS[static_cast<size_t>(d.ROW)];
    std::vector<BINDING> bound;
    size_t column = 0;
    for (PATTERN p : row.ALTERNATIVE) bind_flat_pattern(p, c.ACCESSES[column++], bound);
    assign_bound_variables(bound, row.BRANCH, c);
    if (IS_DIRECT_RETURN(row.BRANCH, c.STATE)) {
      GENERATE_INSTRUCTION(row.BRANCH, false, c.STATE);
      return;
    }
    c.JUMPED_TO.insert(row.BRANCH_NUMBER);
    WRITE("goto ", [&] { write_branch_label(c, row.BRANCH_NUMBER); }, ";\n");
    return;
  }
  WRITE_STRING("switch (");
  write_access(c.ACCESSES[static_cast<size_t>(d.COLUMN)], c);
  WRITE_STRING(") {\n");
  // Constants whose arms only jump to one place share one arm, which C
  // compilers need to see to make a table of values: the arm of the first,
  // where the constants of all are written.
  std::vector<int64_t> targets(d.ARMS.size());
  std::unordered_map<int64_t, std::vector<size_t>> sharing; // the arms of each target
  for (size_t a = 0; a < d.ARMS.size(); ++a) {
    targets[a] = jump_target(plan, d.ARMS[a].second);
    if (targets[a] != NO_SINGLE_JUMP) sharing[targets[a]].push_back(a);
  }
  std::vector<bool> written(d.ARMS.size(), false);
  for (size_t a = 0; a < d.ARMS.size(); ++a) {
    if (written[a]) continue;
    if (targets[a] == NO_SINGLE_JUMP) {
      write_case_constant(d.ARMS[a].first);
    } else {
      for (size_t b : sharing[targets[a]]) {
        write_case_constant(d.ARMS[b].first);
        written[b] = true;
      }
    }
    write_decision(plan, d.ARMS[a].second, c, no_match);
  }
  WRITE_STRING("default:\n");
  write_decision(plan, d.OTHERWISE, c, no_match);
  WRITE_STRING("}\n");
}

// The switches, then the code of each branch that some arm jumps to after
// its label, then the report of a value that nothing matches when some path
// leads there.
void generate_case_switches(const SWITCH_PLAN &plan, INSTRUCTION i, CASE_WRITER &c) {
  bool no_match = false;
  write_decision(plan, 0, c, no_match);
  const SWITCH_ROW *previous = nullptr;
  for (const SWITCH_ROW &row : plan.ROWS) {
    if (previous != nullptr && previous->BRANCH_NUMBER == row.BRANCH_NUMBER) continue;
    previous = &row;
    if (c.JUMPED_TO.count(row.BRANCH_NUMBER) == 0) continue;
    WRITE([&] { write_branch_label(c, row.BRANCH_NUMBER); }, ":\n");
    GENERATE_INSTRUCTION(row.BRANCH, false, c.STATE);
    if (may_end_normally(row.BRANCH)) {
      WRITE("goto ", [&] { WRITE_CASE_LABEL(c.NAME); }, ";\n");
      c.END_LABEL_USED = true;
    }
  }
  if (no_match) {
    WRITE([&] { write_no_match_label(c); }, ":\n");
    write_no_match(i);
  }
}

} // namespace

void GENERATE_CASE(INSTRUCTION i, BODY_STATE &state) {
  const SOURCE_LOCATION at = i->I_CASE.LOCATION;
  CASE_WRITER c{CASE_NAME(at, state.CASES_AT[at]++), i->I_CASE.VARIABLES, state, {}, upper_names(i->I_CASE.VARIABLES)};
  PATTERN_LIST_LIST_LIST patterns = i->I_CASE.PATTERNS;
  INSTRUCTION_LIST branches = i->I_CASE.BRANCHES;

  bool outer_open = false;
  for (INSTRUCTION branch : branches) {
    if (may_end_normally(branch)) outer_open = true;
  }
  if (outer_open) WRITE_STRING("{\n");

  // The temporaries, numbered among themselves, then their values in order.
  std::vector<VALUE> evaluated;
  for (VALUE v : i->I_CASE.VALUES) {
    if (is_read_in_place(v, c, patterns)) {
      c.ACCESSES.push_back(MOLVEN_FUNCTION_ACCESS_VARIABLE_597(v->V_VARIABLE.VARIABLE));
      continue;
    }
    if (!outer_open) WRITE_STRING("{\n");
    outer_open = true;
    const uint32_t k = static_cast<uint32_t>(evaluated.size());
    WRITE(C_NAME(TYPE_OF_VALUE(v)), " ", [&] { WRITE_CASE_VARIABLE_NAME(c.NAME, k); }, ";\n");
    c.ACCESSES.push_back(MOLVEN_FUNCTION_ACCESS_CASE_X_596(at, k));
    evaluated.push_back(v);
  }
  const std::vector<bool> read = read_positions(patterns, branches, c);
  uint32_t k = 0;
  for (size_t position = 0; position < c.ACCESSES.size(); ++position) {
    if (c.ACCESSES[position]->TAG == TAG_ACCESS_VARIABLE) {
      if (!read[position]) WRITE_UNREAD_VARIABLE_MARK(c.ACCESSES[position]->ACCESS_VARIABLE.VARIABLE);
      continue;
    }
    const bool block = OPEN_OPERAND_BLOCK(evaluated[k], at);
    WRITE_CASE_VARIABLE_NAME(c.NAME, k);
    WRITE_STRING(" = ");
    GENERATE_VALUE(evaluated[k], xVARIABLE_LIST_NIL(), at);
    WRITE_STRING(";\n");
    CLOSE_OPERAND_BLOCK(block);
    if (!read[position]) WRITE("(void) ", [&] { WRITE_CASE_VARIABLE_NAME(c.NAME, k); }, ";\n");
    ++k;
  }

  WRITE_STRING("{\n");
  WRITE_CASE_VARIABLE_DECLARATIONS(c.VARIABLES, branches);
  const SWITCH_PLAN plan = plan_switches(i);
  if (!plan.ROWS.empty()) {
    generate_case_switches(plan, i, c);
    if (c.END_LABEL_USED) WRITE([&] { WRITE_CASE_LABEL(c.NAME); }, ": /* empty */ ;\n");
    WRITE_STRING("}\n");
    if (outer_open) WRITE_STRING("}\n");
    return;
  }
  uint32_t n = 0;
  INSTRUCTION_LIST branch = branches;
  for (PATTERN_LIST_LIST alternatives : patterns) {
    if (branch->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
    generate_case_branch(alternatives, branch->HEAD, n, c);
    n += PATTERN_LIST_LIST_LENGTH(alternatives);
    branch = branch->TAIL;
  }
  if (!c.DONE) write_no_match(i);
  if (c.END_LABEL_USED) WRITE([&] { WRITE_CASE_LABEL(c.NAME); }, ": /* empty */ ;\n");
  WRITE_STRING("}\n");
  if (outer_open) WRITE_STRING("}\n");
}
