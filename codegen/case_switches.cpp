// The switches of a case (case_writer.h).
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
#include <cctype>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "codegen/case_switch_plan.h"
#include "codegen/case_writer.h"
#include "codegen/function_section.h"
#include "codegen/pieces.h"
#include "codegen/walk.h"
#include "expansion_binding/bind.h"

namespace {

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
