// The table of a case's results, looked up before its switches
// (case_writer.h).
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
#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "codegen/case_switch_plan.h"
#include "codegen/case_writer.h"
#include "codegen/function_section.h"
#include "codegen/pieces.h"
#include "codegen/walk.h"
#include "expansion_binding/bind.h"

namespace {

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
