// What the parts of the case compiler (GENERATE_CASE, function_section.h)
// share: the state of the case being written and the pieces that more
// than one part writes.
//
//   case_patterns.cpp       the entry, the matched values, access paths,
//                           the tests and bindings of the chain of "if"
//   case_operand_order.cpp  patterns compared as a whole and "where"
//                           conditions, their operands computed first in
//                           order
//   case_switches.cpp       a case as switches: its rows, the numbers of
//                           its constants, the plan written
//   case_tables.cpp         the table of a case of switches, looked up
//                           before them
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "codegen/case_switch_plan.h"
#include "codegen/function_section.h"
#include "codegen/operand_order.h"
#include "tree/tree.h"

// A variable bound by an alternative, with the path of its value.
struct CASE_BINDING {
  VARIABLE BOUND;
  ACCESS PATH;
};

class PATTERN_TEMPORARIES;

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
  // The temporaries of the patterns that the alternative being written
  // compares as a whole, when some need them.
  PATTERN_TEMPORARIES *COMPARED = nullptr;
};

inline bool IS_CONSTRUCTOR(FUNCTION f) { return f->BINDING->CONSTRUCTOR; }

// The branch may reach its end (the flow analysis's summary of it is
// empty): its code is followed by a jump to the end of the case.
bool MAY_END_NORMALLY(INSTRUCTION i);

// ------------------------------------------------------------ paths, bindings, branches

// The C of access path A: a case temporary or variable, then selectors.
void WRITE_CASE_ACCESS(GENERATOR &g, ACCESS a, const CASE_WRITER &c);
// Without "where": in binding order, the bound variables get their values.
void ASSIGN_BOUND_VARIABLES(GENERATOR &g, const std::vector<CASE_BINDING> &bound, INSTRUCTION branch,
                            const CASE_WRITER &c);
// The label of the code of branch N (numbered by its first alternative).
void WRITE_BRANCH_LABEL(GENERATOR &g, CASE_WRITER &c, uint32_t n);
// A value that no alternative matches: the report (unless the pattern check
// found the case exhaustive), then the runtime's end for unreachable code.
void WRITE_NO_MATCH(GENERATOR &g, INSTRUCTION i);

// ------------------------------------------------------------ patterns compared as a whole, "where"

// The operands computed first in the patterns that one alternative
// compares as a whole, each with its temporary.
class PATTERN_TEMPORARIES {
public:
  // Plans the temporaries of ALTERNATIVE; when there are some, "{\n" and
  // their declarations, and true (the block closes after the alternative).
  bool declare(GENERATOR &g, PATTERN_LIST alternative);
  // P as a value, its operands computed first in order where they must.
  void write_scope(GENERATOR &g, PATTERN p);
  // The name of P's temporary when it was assigned.
  bool write_assigned(GENERATOR &g, PATTERN p);

private:
  void plan_scope(GENERATOR &g, PATTERN p);
  void plan_node(GENERATOR &g, PATTERN p, std::vector<PATTERN> &scope);

  std::unordered_map<PATTERN, ORDER> orders_; // the order of evaluation's answers (operand_order.h)
  std::unordered_map<PATTERN, std::vector<PATTERN>> scopes_;
  std::unordered_map<PATTERN, uint32_t> numbers_;
  std::unordered_set<PATTERN> assigned_;
  std::vector<PATTERN> declared_; // in the order of their numbers
};

// A pattern compared as a whole, as a value; TEMPORARIES, when not null,
// those of its alternative.
void WRITE_PATTERN_VALUE(GENERATOR &g, PATTERN p, PATTERN_TEMPORARIES *temporaries);
// "if (", the "where" conditions of the alternative, ") {\n"; the number of
// blocks and "if"s opened before the last "if", which close after the
// branch.  BOUND: the variables whose copies the conditions read.
uint32_t WRITE_WHERE_TEST(GENERATOR &g, PATTERN_LIST alternative, const CASE_WRITER &c, VARIABLE_LIST bound);

// ------------------------------------------------------------ switches

// The alternative and branch of a row of the planner.
struct CASE_ROW {
  PATTERN_LIST ALTERNATIVE;
  INSTRUCTION BRANCH;
};

// A case written as switches: its rows, with the alternative and branch of
// each, the constructor that each constant of an enumeration's value
// stands for (per value), and the plan (empty: the chain of "if").
struct CASE_SWITCHES {
  std::vector<SWITCH_ROW> ROWS;
  std::vector<CASE_ROW> SOURCES;
  std::vector<std::unordered_map<int64_t, FUNCTION>> CONSTRUCTORS;
  SWITCH_PLAN PLAN;
};

// The rows of the case and their switches, when its patterns allow them;
// an empty plan otherwise.
CASE_SWITCHES SWITCHES_OF_CASE(INSTRUCTION i);
// The switches, then the code of each branch that some arm jumps to after
// its label, then the report of a value that nothing matches when some path
// leads there.
void GENERATE_CASE_SWITCHES(GENERATOR &g, const CASE_SWITCHES &s, INSTRUCTION i, CASE_WRITER &c);

inline bool IS_PREDEFINED_TYPE(TYPE t, TYPE predefined) { return t->BINDING == predefined->BINDING; }

// T is an enumeration of the program, whose values are the positions of
// its constructors.
inline bool IS_USER_ENUMERATION(TYPE t) {
  const TYPE_BINDING b = t->BINDING;
  return b->KIND == KIND_ENUMERATION && b->ORIGIN == ORIGIN_USER_DEFINED && !b->EXTERNAL;
}

// The positions of the constructors of the enumerations that a case
// matches, each type's counted once.
using CONSTRUCTOR_POSITIONS = std::unordered_map<TYPE_BINDING, std::unordered_map<FUNCTION_BINDING, int64_t>>;

// The position of F among the constructors of B, -1 when it is none.
int64_t CONSTRUCTOR_POSITION(FUNCTION f, TYPE_BINDING b, CONSTRUCTOR_POSITIONS &positions);
// A constant of NAT, INT or CHAR, with a value of its type.
bool CONSTANT_SWITCH_TEST(CONSTANT k, TYPE t, SWITCH_TEST &test);
// A constructor of an enumeration, its fields matched by "any", stands for
// its position (CONSTRUCTOR is then F); the constructor 0 of NAT for 0.
bool CONSTRUCTOR_SWITCH_TEST(FUNCTION f, ARGUMENT_LIST arguments, TYPE t, SWITCH_TEST &test, FUNCTION &constructor,
                             CONSTRUCTOR_POSITIONS &positions);

// ------------------------------------------------------------ tables

// The table of the case of switches S and its look-up, before the
// switches, when the case has one.
void WRITE_CASE_TABLE(GENERATOR &g, const CASE_SWITCHES &s, INSTRUCTION i, const CASE_WRITER &c);
