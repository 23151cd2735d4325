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
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "codegen/case_switch_plan.h"
#include "codegen/case_writer.h"
#include "codegen/declarations.h"
#include "codegen/function_section.h"
#include "codegen/pieces.h"
#include "codegen/walk.h"
#include "expansion_binding/bind.h"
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

namespace {

// ------------------------------------------------------------ switches
//
// A case whose patterns compare scalar values with constants only (the
// numerals of NAT and INT, the characters of CHAR, the constructors without
// fields of enumerations and the constructor 0 of NAT) or match any value,
// without "where", is written as switches: each alternative is a row of
// the planner (case_switch_plan.h), its constants as numbers, and the plan
// is written as it stands.  At a leaf, the variables of its alternative get
// their values and a jump leads to its branch's code, which stands after
// the switches, labelled (as does the report of a value that nothing
// matches); a branch that is one "return", without value or of a constant,
// in a routine that returns directly (IS_DIRECT_RETURN), is written in the
// arm itself, as a hand-written switch returns (gcc and clang make the
// same table or arithmetic of both forms; a branch that returns a variable
// stays shared, since clang's code for a copy of it in every arm was much
// faster for some programs and much slower for others).  Constants whose
// arms only lead to one place share one arm.  A case that the planner gives no plan keeps the
// chain of "if".  A case at line 30 on values S and G with the branches
// any, RESET -> S1 and IDLE, SEND -> S2 and any, any -> S3:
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
// Writing the switches takes time linear in what they hold.  What a row
// binds and where an arm jumps are computed once.

// The variables that a pattern of a switch binds, in the order in which
// write_pattern_test binds them.
void bind_flat_pattern(PATTERN p, ACCESS a, std::vector<CASE_BINDING> &bound) {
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

} // namespace

// A constant of NAT, INT or CHAR, with a value of its type.
bool CONSTANT_SWITCH_TEST(CONSTANT k, TYPE t, SWITCH_TEST &test) {
  uint64_t value = 0;
  if (IS_PREDEFINED_TYPE(t, GET_CHAR_TYPE())) {
    if (k.TAG != TAG_K_CHARACTER) return false;
    test.NUMBER = CHARACTER_CONSTANT_VALUE(k);
  } else if (IS_PREDEFINED_TYPE(t, GET_NAT_TYPE())) {
    if (k.TAG != TAG_K_NATURAL && k.TAG != TAG_K_INTEGER) return false;
    if (k.TAG == TAG_K_INTEGER && k.K_INTEGER.SIGN.TEXT != SYMBOL_PLUS()) return false;
    const SPELLING digits = k.TAG == TAG_K_NATURAL ? k.K_NATURAL.DIGITS : k.K_INTEGER.DIGITS;
    if (!numeral_value(SPELLING_TEXT(digits), UINT32_MAX, value)) return false;
    test.NUMBER = static_cast<int64_t>(value);
  } else if (IS_PREDEFINED_TYPE(t, GET_INT_TYPE())) {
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

// The position of F among the constructors of B, -1 when it is none.
int64_t CONSTRUCTOR_POSITION(FUNCTION f, TYPE_BINDING b, CONSTRUCTOR_POSITIONS &positions) {
  auto [found, added] = positions.try_emplace(b);
  if (added) {
    int64_t position = 0;
    for (FUNCTION c : b->CONSTRUCTORS) found->second.try_emplace(c->BINDING, position++);
  }
  const auto p = found->second.find(f->BINDING);
  return p == found->second.end() ? -1 : p->second;
}

// A constructor of an enumeration, its fields matched by "any", stands for
// its position (CONSTRUCTOR is then F); the constructor 0 of NAT for 0.
bool CONSTRUCTOR_SWITCH_TEST(FUNCTION f, ARGUMENT_LIST arguments, TYPE t, SWITCH_TEST &test, FUNCTION &constructor,
                             CONSTRUCTOR_POSITIONS &positions) {
  if (!IS_CONSTRUCTOR(f)) return false;
  for (const ARGUMENT &a : arguments) {
    if (a.TAG != TAG_A_PATTERN || !IS_ANY_PATTERN(a.A_PATTERN.PATTERN)) return false;
  }
  TYPE_BINDING b = t->BINDING;
  if (IS_PREDEFINED_TYPE(t, GET_NAT_TYPE())) {
    if (f->BINDING->PARAMETERS->TAG == TAG_CONS) return false;
    test.NUMBER = 0;
  } else if (IS_USER_ENUMERATION(t)) {
    const int64_t position = CONSTRUCTOR_POSITION(f, b, positions);
    if (position < 0) return false;
    test.NUMBER = position;
    constructor = f;
  } else {
    return false;
  }
  test.TESTS = true;
  return true;
}

namespace {

// The test of pattern P on a value of type T, with the enumeration's
// constructor that stands for its number (else CONSTRUCTOR stays null);
// false when P asks more than one comparison with a constant.
bool switch_test(PATTERN p, TYPE t, SWITCH_TEST &test, FUNCTION &constructor, CONSTRUCTOR_POSITIONS &positions) {
  switch (p->TAG) {
  case TAG_D_ANY:
  case TAG_D_VARIABLE: return true;
  case TAG_D_AS: return switch_test(p->D_AS.PATTERN, t, test, constructor, positions);
  case TAG_D_COERCION: return switch_test(p->D_COERCION.PATTERN, t, test, constructor, positions);
  case TAG_D_CONSTANT: return CONSTANT_SWITCH_TEST(p->D_CONSTANT.CONSTANT, t, test);
  case TAG_D_CALL:
    return CONSTRUCTOR_SWITCH_TEST(p->D_CALL.FUNCTION, p->D_CALL.ARGUMENTS, t, test, constructor, positions);
  case TAG_D_CONDITION:
  case TAG_D_LIST: return false;
  }
  return false;
}

} // namespace

// The rows of the case and their switches, when its patterns allow them;
// an empty plan otherwise.
CASE_SWITCHES SWITCHES_OF_CASE(INSTRUCTION i) {
  CASE_SWITCHES s;
  CONSTRUCTOR_POSITIONS positions;
  std::vector<TYPE> types;
  for (VALUE v : i->I_CASE.VALUES) types.push_back(TYPE_OF_VALUE(v));
  s.CONSTRUCTORS.resize(types.size());
  uint32_t number = 0;
  INSTRUCTION_LIST branch = i->I_CASE.BRANCHES;
  for (PATTERN_LIST_LIST alternatives : i->I_CASE.PATTERNS) {
    if (branch->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
    for (PATTERN_LIST alternative : alternatives) {
      SWITCH_ROW row{{}, number};
      size_t column = 0;
      for (PATTERN p : alternative) {
        if (column >= types.size()) GENERATOR_IMPOSSIBLE();
        SWITCH_TEST test;
        FUNCTION constructor = nullptr;
        if (!switch_test(p, types[column], test, constructor, positions)) return {};
        if (constructor != nullptr) s.CONSTRUCTORS[column].try_emplace(test.NUMBER, constructor);
        row.TESTS.push_back(test);
        ++column;
      }
      if (column != types.size()) GENERATOR_IMPOSSIBLE();
      std::vector<CASE_BINDING> bound;
      for (PATTERN p : alternative) bind_flat_pattern(p, nullptr, bound);
      row.BINDS = !bound.empty();
      s.ROWS.push_back(std::move(row));
      s.SOURCES.push_back({alternative, branch->HEAD});
    }
    number += PATTERN_LIST_LIST_LENGTH(alternatives);
    branch = branch->TAIL;
  }
  s.PLAN = PLAN_CASE_SWITCHES(s.ROWS, types.size());
  return s;
}

namespace {

void write_no_match_label(GENERATOR &g, CASE_WRITER &c) {
  WRITE_CASE_LABEL(g, c.NAME);
  WRITE_STRING(g, "_NONE");
}

// A constant of a switch on the value COLUMN as a case label: the number,
// and the enumeration's constructor in a comment.
void write_case_constant(GENERATOR &g, const CASE_SWITCHES &s, int32_t column, int64_t number) {
  WRITE_STRING(g, number < 0 ? "case -" : "case ");
  WRITE_NAT(g, static_cast<uint32_t>(number < 0 ? -number : number));
  WRITE_STRING(g, ":");
  const std::unordered_map<int64_t, FUNCTION> &constructors = s.CONSTRUCTORS[static_cast<size_t>(column)];
  const auto named = constructors.find(number);
  if (named != constructors.end()) WRITE(g, " /* ",
                                         [&](GENERATOR &g) { WRITE_SPELLING_UPPER_TEXT(g, named->second->NAME); },
                                         " */");
  WRITE_STRING(g, "\n");
}

// Where the decision NODE only leads to one place (a jump, or a direct
// return written in place): the number of a branch whose alternative binds
// nothing, -1 for the report of no match; NO_SINGLE_JUMP when it does more.
constexpr int64_t NO_SINGLE_JUMP = -2;

int64_t jump_target(const CASE_SWITCHES &s, size_t node) {
  const SWITCH_DECISION &d = s.PLAN.NODES[node];
  if (d.COLUMN >= 0) return NO_SINGLE_JUMP;
  if (d.ROW < 0) return -1;
  const SWITCH_ROW &row = s.ROWS[static_cast<size_t>(d.ROW)];
  return row.BINDS ? NO_SINGLE_JUMP : row.BRANCH_NUMBER;
}

// A leaf gives the variables of its alternative their values and jumps to
// the branch's code, or to the report of a value that nothing matches.
void write_decision(GENERATOR &g, const CASE_SWITCHES &s, size_t node, CASE_WRITER &c, bool &no_match) {
  const SWITCH_DECISION &d = s.PLAN.NODES[node];
  if (d.COLUMN < 0) {
    if (d.ROW < 0) {
      no_match = true;
      WRITE(g, "goto ", [&](GENERATOR &g) { write_no_match_label(g, c); }, ";\n");
      return;
    }
    const size_t r = static_cast<size_t>(d.ROW);
    const CASE_ROW &row = s.SOURCES[r];
    std::vector<CASE_BINDING> bound;
    size_t column = 0;
    for (PATTERN p : row.ALTERNATIVE) bind_flat_pattern(p, c.ACCESSES[column++], bound);
    ASSIGN_BOUND_VARIABLES(g, bound, row.BRANCH, c);
    if (IS_DIRECT_RETURN(row.BRANCH, c.STATE)) {
      GENERATE_INSTRUCTION(g, row.BRANCH, false, c.STATE);
      return;
    }
    const uint32_t number = s.ROWS[r].BRANCH_NUMBER;
    c.JUMPED_TO.insert(number);
    WRITE(g, "goto ", [&](GENERATOR &g) { WRITE_BRANCH_LABEL(g, c, number); }, ";\n");
    return;
  }
  WRITE_STRING(g, "switch (");
  WRITE_CASE_ACCESS(g, c.ACCESSES[static_cast<size_t>(d.COLUMN)], c);
  WRITE_STRING(g, ") {\n");
  // Constants whose arms only jump to one place share one arm, which C
  // compilers need to see to make a table of values: the arm of the first,
  // where the constants of all are written.
  std::vector<int64_t> targets(d.ARMS.size());
  std::unordered_map<int64_t, std::vector<size_t>> sharing; // the arms of each target
  for (size_t a = 0; a < d.ARMS.size(); ++a) {
    targets[a] = jump_target(s, d.ARMS[a].DECISION);
    if (targets[a] != NO_SINGLE_JUMP) sharing[targets[a]].push_back(a);
  }
  std::vector<bool> written(d.ARMS.size(), false);
  for (size_t a = 0; a < d.ARMS.size(); ++a) {
    if (written[a]) continue;
    if (targets[a] == NO_SINGLE_JUMP) {
      write_case_constant(g, s, d.COLUMN, d.ARMS[a].NUMBER);
    } else {
      for (size_t b : sharing[targets[a]]) {
        write_case_constant(g, s, d.COLUMN, d.ARMS[b].NUMBER);
        written[b] = true;
      }
    }
    write_decision(g, s, d.ARMS[a].DECISION, c, no_match);
  }
  WRITE_STRING(g, "default:\n");
  write_decision(g, s, d.OTHERWISE, c, no_match);
  WRITE_STRING(g, "}\n");
}

} // namespace

// The switches, then the code of each branch that some arm jumps to after
// its label, then the report of a value that nothing matches when some path
// leads there.
void GENERATE_CASE_SWITCHES(GENERATOR &g, const CASE_SWITCHES &s, INSTRUCTION i, CASE_WRITER &c) {
  bool no_match = false;
  write_decision(g, s, 0, c, no_match);
  for (size_t r = 0; r < s.ROWS.size(); ++r) {
    const uint32_t number = s.ROWS[r].BRANCH_NUMBER;
    if (r > 0 && s.ROWS[r - 1].BRANCH_NUMBER == number) continue;
    if (c.JUMPED_TO.count(number) == 0) continue;
    const INSTRUCTION branch = s.SOURCES[r].BRANCH;
    WRITE(g, [&](GENERATOR &g) { WRITE_BRANCH_LABEL(g, c, number); }, ":\n");
    GENERATE_INSTRUCTION(g, branch, false, c.STATE);
    if (MAY_END_NORMALLY(branch)) {
      WRITE(g, "goto ", [&](GENERATOR &g) { WRITE_CASE_LABEL(g, c.NAME); }, ";\n");
      c.END_LABEL_USED = true;
    }
  }
  if (no_match) {
    WRITE(g, [&](GENERATOR &g) { write_no_match_label(g, c); }, ":\n");
    WRITE_NO_MATCH(g, i);
  }
}

namespace {

// ------------------------------------------------------------ tables
//
// A case of switches on enumerations alone, in a routine that returns
// directly, where every combination of the values' constants reaches a
// branch "return V" whose alternative binds nothing, V a constant of NAT,
// INT, CHAR, BOOL or an enumeration, or one of the matched values read in
// place, is first a look-up in a table of V per combination: gcc and clang
// both compile it to one load, where clang's code for the switches of such
// a case on two values, inlined into a loop, took twice its time (bit tests
// and jump tables, the state moved through several registers and switched
// on again after them).  The switches follow, for a
// value that is none of its type's constants, which only C of the user's
// own can make: it takes the branch that it takes without the table.  A
// case at line 15 on S (8 constructors) and C (4):
//
//   {
//   static const MOLVEN_TYPE_STATE MOLVEN_CASE_TABLE_15[8][4] = {
//   {1, 2, 0, 4},
//   ...
//   {7, 7, 0, 7}
//   };
//   if (!MOLVEN_LIB_UNLIKELY (MOLVEN_VAR_S >= 8 || MOLVEN_VAR_C >= 4)) {
//   return MOLVEN_LIB_BELOW (MOLVEN_CASE_TABLE_15[MOLVEN_VAR_S][MOLVEN_VAR_C], 8);
//   }
//   }
//   switch (MOLVEN_VAR_S) {
//   ...
//
// An enumeration's constant is written as its number (the C of the
// constructor is no constant expression when the constructor has fields),
// as is a matched value returned (the number of the combination's constant
// there); a constant of a predefined type as the branch writes it, in the
// narrowest C type that holds every element when they are NATs or INTs
// ("static const unsigned char MOLVEN_CASE_TABLE_40[8] = {3, 8, ...}").
//
// The switches alone, inlined into a loop that compares the result with
// constants, let gcc thread each arm's constant into the comparisons, the
// state then held by the place in the code: fewer instructions than the
// table, but a branch on every input, which costs more where the inputs
// follow no pattern (gcc ran lexer_states' switches at 0.98 of its twin,
// its table at 0.75); where they follow one, the table costs the same
// time once the C types of its elements say what the arms' constants said
// (vending_states: 1.00 of its twin with gcc, the switches 0.99).

// The most elements of a case's table: more combinations keep the switches
// alone (a table of all the combinations of large enumerations would grow
// the program more than switches on the constants that the case names).
constexpr size_t CASE_TABLE_ELEMENTS_MAX = 1024;

// Elements of the last dimension written on one line.
constexpr uint32_t TABLE_ELEMENTS_PER_LINE = 16;

// What a branch returns, for each combination of the values: a constant of
// a predefined type (with its number when it is one of NAT or INT), an
// enumeration's constant by its number, or the value matched at COLUMN.
struct TABLE_ELEMENT {
  VALUE CONSTANT = nullptr;
  std::optional<int64_t> CONSTANT_NUMBER = std::nullopt;
  int64_t NUMBER = -1;
  int32_t COLUMN = -1;
};

bool is_table_result_type(TYPE t) {
  return IS_USER_ENUMERATION(t) || IS_PREDEFINED_TYPE(t, GET_NAT_TYPE()) || IS_PREDEFINED_TYPE(t, GET_INT_TYPE()) ||
         IS_PREDEFINED_TYPE(t, GET_CHAR_TYPE()) || IS_PREDEFINED_TYPE(t, GET_BOOL_TYPE());
}

VALUE without_coercions(VALUE v) {
  while (v->TAG == TAG_V_COERCION) v = v->V_COERCION.VALUE;
  return v;
}

// The element of value V, of type RESULT, for a case matching values of
// TYPES through C's accesses; false when V is none that a table holds.
bool table_element(VALUE v, TYPE result, const std::vector<TYPE> &types, const CASE_WRITER &c,
                   CONSTRUCTOR_POSITIONS &positions, TABLE_ELEMENT &element) {
  v = without_coercions(v);
  if (TYPE_OF_VALUE(v)->BINDING != result->BINDING) return false;
  switch (v->TAG) {
  case TAG_V_VARIABLE:
    for (size_t column = 0; column < c.ACCESSES.size(); ++column) {
      const ACCESS a = c.ACCESSES[column];
      if (a->TAG == TAG_ACCESS_VARIABLE && a->ACCESS_VARIABLE.VARIABLE->BINDING == v->V_VARIABLE.VARIABLE->BINDING &&
          types[column]->BINDING == result->BINDING) {
        element.COLUMN = static_cast<int32_t>(column);
        return true;
      }
    }
    return false;
  case TAG_V_CONSTANT: {
    const CONSTANT_TAG tag = v->V_CONSTANT.CONSTANT.TAG;
    if (IS_USER_ENUMERATION(result) || (tag != TAG_K_NATURAL && tag != TAG_K_INTEGER && tag != TAG_K_CHARACTER)) {
      return false;
    }
    element.CONSTANT = v;
    SWITCH_TEST test;
    if (!IS_PREDEFINED_TYPE(result, GET_CHAR_TYPE()) && CONSTANT_SWITCH_TEST(v->V_CONSTANT.CONSTANT, result, test)) {
      element.CONSTANT_NUMBER = test.NUMBER;
    }
    return true;
  }
  case TAG_V_CALL:
    if (!IS_CONSTANT_VALUE(v)) return false;
    if (!IS_USER_ENUMERATION(result)) {
      element.CONSTANT = v; // FALSE, TRUE, 0: constant macros of the predefined header
      SWITCH_TEST test;
      FUNCTION constructor = nullptr;
      if (CONSTRUCTOR_SWITCH_TEST(v->V_CALL.FUNCTION, v->V_CALL.ARGUMENTS, result, test, constructor, positions)) {
        element.CONSTANT_NUMBER = test.NUMBER;
      }
      return true;
    }
    element.NUMBER = CONSTRUCTOR_POSITION(v->V_CALL.FUNCTION, result->BINDING, positions);
    return element.NUMBER >= 0;
  case TAG_V_RESULT:
  case TAG_V_ARRAY:
  case TAG_V_FIELD:
  case TAG_V_UPDATE:
  case TAG_V_COERCION:
  case TAG_V_LIST: return false;
  }
  return false;
}

// The table of a case: its result type (and the narrower C type of its
// elements, when there is one), the sizes of its values, per combination
// the row reached, and per row reached what it returns.
struct CASE_TABLE {
  TYPE RESULT = nullptr;
  const char *ELEMENT_C_TYPE = nullptr;
  std::vector<uint32_t> SIZES;
  std::vector<int32_t> ROWS;
  std::unordered_map<int32_t, TABLE_ELEMENT> ELEMENTS;
};

// The narrowest C type of the elements of a table of NATs or INTs, from
// LOW to HIGH; null when none is narrower than the result's.  A C compiler
// that reads an element knows its range from its type, as it knows that of
// a constant returned by a switch's arm: gcc, knowing a weight below 256,
// took a sum of weights modulo a prime in 10 instructions instead of 12,
// with a shorter dependency from one step of the loop to the next
// (vending_states: 1.16 of its twin with an ADT_NAT table, 1.01).
const char *narrow_element_type(int64_t low, int64_t high) {
  if (low >= 0 && high <= UINT8_MAX) return "unsigned char";
  if (low >= 0 && high <= UINT16_MAX) return "unsigned short";
  if (low >= INT8_MIN && high <= INT8_MAX) return "signed char";
  if (low >= INT16_MIN && high <= INT16_MAX) return "short";
  return nullptr;
}

// The narrower C type of the elements of T, when they are NATs or INTs
// whose numbers are all known.
const char *element_c_type(const CASE_TABLE &t) {
  if (!IS_PREDEFINED_TYPE(t.RESULT, GET_NAT_TYPE()) && !IS_PREDEFINED_TYPE(t.RESULT, GET_INT_TYPE())) return nullptr;
  int64_t low = INT64_MAX, high = INT64_MIN;
  for (const auto &[row, element] : t.ELEMENTS) {
    if (!element.CONSTANT_NUMBER) return nullptr;
    low = std::min(low, *element.CONSTANT_NUMBER);
    high = std::max(high, *element.CONSTANT_NUMBER);
  }
  return narrow_element_type(low, high);
}

// The table of the case of switches S, when it has one (RESULT is null
// otherwise).
CASE_TABLE case_table(const CASE_SWITCHES &s, INSTRUCTION i, const CASE_WRITER &c) {
  CASE_TABLE t;
  if (!c.STATE.RETURNS_DIRECTLY) return {};
  std::vector<TYPE> types;
  size_t elements = 1;
  for (VALUE v : i->I_CASE.VALUES) {
    const TYPE type = TYPE_OF_VALUE(v);
    if (!IS_USER_ENUMERATION(type)) return {};
    types.push_back(type);
    t.SIZES.push_back(FUNCTION_LIST_LENGTH(type->BINDING->CONSTRUCTORS));
    elements *= t.SIZES.back();
    if (elements > CASE_TABLE_ELEMENTS_MAX) return {};
  }
  t.ROWS = PLAN_TABLE_ROWS(s.PLAN, t.SIZES);
  CONSTRUCTOR_POSITIONS positions;
  for (int32_t row : t.ROWS) {
    if (row < 0) return {};
    if (t.ELEMENTS.count(row) != 0) continue;
    const size_t r = static_cast<size_t>(row);
    if (s.ROWS[r].BINDS) return {};
    const VALUE v = DIRECTLY_RETURNED_VALUE(s.SOURCES[r].BRANCH, c.STATE);
    if (v == nullptr) return {};
    if (t.RESULT == nullptr) t.RESULT = TYPE_OF_VALUE(without_coercions(v));
    if (!is_table_result_type(t.RESULT)) return {};
    TABLE_ELEMENT element;
    if (!table_element(v, t.RESULT, types, c, positions, element)) return {};
    t.ELEMENTS.emplace(row, element);
  }
  t.ELEMENT_C_TYPE = element_c_type(t);
  return t;
}

// The elements of the table from combination FIRST on, for the values from
// COLUMN on, in nested braces.
void write_table_elements(GENERATOR &g, const CASE_TABLE &t, size_t column, size_t first, const CASE_WRITER &c) {
  size_t step = 1;
  for (size_t k = column + 1; k < t.SIZES.size(); ++k) step *= t.SIZES[k];
  const bool last = column + 1 == t.SIZES.size();
  WRITE_STRING(g, last ? "{" : "{\n");
  for (uint32_t value = 0; value < t.SIZES[column]; ++value) {
    if (value > 0) WRITE_STRING(g, !last || value % TABLE_ELEMENTS_PER_LINE == 0 ? ",\n" : ", ");
    const size_t cell = first + value * step;
    if (!last) {
      write_table_elements(g, t, column + 1, cell, c);
      continue;
    }
    const TABLE_ELEMENT &e = t.ELEMENTS.at(t.ROWS[cell]);
    if (e.CONSTANT != nullptr) {
      GENERATE_VALUE(g, e.CONSTANT, xVARIABLE_LIST_NIL(), c.NAME);
    } else if (e.COLUMN >= 0) {
      size_t below = 1;
      for (size_t k = static_cast<size_t>(e.COLUMN) + 1; k < t.SIZES.size(); ++k) below *= t.SIZES[k];
      WRITE_NAT(g, static_cast<uint32_t>(cell / below % t.SIZES[static_cast<size_t>(e.COLUMN)]));
    } else {
      WRITE_NAT(g, static_cast<uint32_t>(e.NUMBER));
    }
  }
  WRITE_STRING(g, last ? "}" : "\n}");
}

// An enumeration of 256 constants is an unsigned char, which holds no
// other value: the test of its bound would be always true.
bool holds_other_values(uint32_t size) { return size != 256; }

// The table and its look-up in a block of their own, before the switches.
// The test of the values' bounds is marked unlikely: without the mark, gcc
// laid out traffic_lights' loop around the switches that follow and ran it
// 6 % slower than the switches alone.  An element of an enumeration is
// returned through MOLVEN_LIB_BELOW, which tells gcc and clang that it is
// one of the type's constants, as the arms of the switches did: where the
// result is matched again (the next step of a state machine, a case on
// it), its bound test goes (vending_states: 282 to 267 million
// instructions with gcc, 412 to 381 million with clang).
void write_case_table(GENERATOR &g, const CASE_TABLE &t, const CASE_WRITER &c) {
  WRITE_STRING(g, "{\n");
  if (t.ELEMENT_C_TYPE != nullptr) {
    WRITE(g, "static const ", t.ELEMENT_C_TYPE, " ");
  } else {
    WRITE(g, "static const ", C_NAME(t.RESULT), " ");
  }
  WRITE_CASE_TABLE_NAME(g, c.NAME);
  for (uint32_t size : t.SIZES) WRITE(g, "[", size, "]");
  WRITE_STRING(g, " = ");
  write_table_elements(g, t, 0, 0, c);
  WRITE_STRING(g, ";\n");
  bool tested = false;
  for (size_t column = 0; column < t.SIZES.size(); ++column) {
    if (!holds_other_values(t.SIZES[column])) continue;
    WRITE_STRING(g, tested ? " || " : "if (!MOLVEN_LIB_UNLIKELY (");
    tested = true;
    WRITE_CASE_ACCESS(g, c.ACCESSES[column], c);
    WRITE(g, " >= ", t.SIZES[column]);
  }
  if (tested) WRITE_STRING(g, ")) {\n");
  const bool enumeration = IS_USER_ENUMERATION(t.RESULT);
  WRITE_STRING(g, enumeration ? "return MOLVEN_LIB_BELOW (" : "return ");
  WRITE_CASE_TABLE_NAME(g, c.NAME);
  for (const ACCESS a : c.ACCESSES) {
    WRITE_STRING(g, "[");
    WRITE_CASE_ACCESS(g, a, c);
    WRITE_STRING(g, "]");
  }
  if (enumeration) WRITE(g, ", ", FUNCTION_LIST_LENGTH(t.RESULT->BINDING->CONSTRUCTORS), ")");
  WRITE_STRING(g, ";\n");
  if (tested) WRITE_STRING(g, "}\n");
  WRITE_STRING(g, "}\n");
}

} // namespace

void WRITE_CASE_TABLE(GENERATOR &g, const CASE_SWITCHES &s, INSTRUCTION i, const CASE_WRITER &c) {
  const CASE_TABLE table = case_table(s, i, c);
  if (table.RESULT != nullptr) write_case_table(g, table, c);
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
