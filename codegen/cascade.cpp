// Cascade types: two or more constructors whose fields are of singleton or
// enumeration types.  A value is one unsigned number, a mixed-radix code:
// each constructor owns a range of codes starting at its bound, and within
// it the arguments are the digits, the first parameter the most
// significant (an enumeration field of N values has radix N, a singleton
// field radix 1):
//
//   #define MOLVEN_BOUND_SQUARE_12 3
//   #define MOLVEN_FUNCTION_SQUARE_12(MOLVEN_0, MOLVEN_1) ((MOLVEN_TYPE_SHAPE)
//     (MOLVEN_BOUND_SQUARE_12 + (MOLVEN_1) + (MOLVEN_MAX_MOLVEN_TYPE_SIZE + 1u) * (MOLVEN_0)))
//
// Tests are range comparisons and selectors decode the digits by division
// and remainder, in unsigned int whatever the field's type.  The get and
// set functions raise their event for a constructor without the field,
// singleton-typed fields included.
#include <vector>

#include "codegen/pieces.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"
#include "types/kinds.h"

namespace {

bool is_singleton(TYPE type) { return type->BINDING->KIND == KIND_SINGLETON; }

// The number of values of the type (M, at most CASCADE_CODES), with every
// constructor's bound set: each bound is below M, so it fits a NAT.
uint64_t set_bounds(TYPE t) {
  uint64_t sum = 0;
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    k->BINDING->BOUND = static_cast<uint32_t>(sum);
    sum += COUNT_CONSTRUCTOR_VALUES(k);
  }
  return sum;
}

uint32_t largest_value(TYPE t) {
  const uint64_t m = COUNT_CASCADE_VALUES(t);
  if (m == 0 || m > CASCADE_CODES) GENERATOR_IMPOSSIBLE();
  return static_cast<uint32_t>(m - 1);
}

auto BOUND_NAME(FUNCTION k) {
  // The word of the constructor's own C name: FUNC for an operator symbol.
  return [k](GENERATOR &g) {
    WRITE(g, "MOLVEN_BOUND_", [k](GENERATOR &g) { WRITE_FUNCTION_WORD(g, SPELLING_UPPER(k->NAME)); }, "_",
          k->BINDING->NUMBER);
  };
}

// The radix of a non-singleton parameter's type, as C text.
auto RADIX(TYPE type) { return [type](GENERATOR &g) { WRITE(g, "(MOLVEN_MAX_", C_NAME(type), " + 1u)"); }; }

// " * (MOLVEN_MAX_X + 1u)" for each parameter of K after FIELD whose type is
// not a singleton type: the place value of FIELD's digit.
void write_place_value(GENERATOR &g, FUNCTION k, VARIABLE field) {
  bool after = false;
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    if (after && !is_singleton(x->BINDING->TYPE)) WRITE(g, " * ", RADIX(x->BINDING->TYPE));
    after = after || x == field;
  }
}

// " + E(0)" of the constructor's numbered parameters: each digit times the
// radices of the parameters after it, nested from the last parameter:
// E(n-1) is "(MOLVEN_n-1)", E(i) is E(i+1), " + ", the radix of parameter
// i+1 and " * " unless it is a singleton, then "((MOLVEN_i)" ("(MOLVEN_0"
// for i = 0), and one ")" per parameter but the last closes them all.
void write_encoding(GENERATOR &g, VARIABLE_LIST parameters) {
  std::vector<VARIABLE> p;
  for (VARIABLE x : parameters) p.push_back(x);
  const uint32_t n = static_cast<uint32_t>(p.size());
  if (n == 0) return;
  WRITE(g, " + (MOLVEN_", n - 1, ")");
  for (uint32_t i = n - 1; i-- > 0;) {
    WRITE_STRING(g, " + ");
    if (!is_singleton(p[i + 1]->BINDING->TYPE)) WRITE(g, RADIX(p[i + 1]->BINDING->TYPE), " * ");
    WRITE(g, i != 0 ? "((MOLVEN_" : "(MOLVEN_", i, i != 0 ? ")" : "");
  }
  for (uint32_t i = 0; i + 1 < n; ++i) WRITE_STRING(g, ")");
}

void generate_t0(GENERATOR &g, TYPE t) {
  const uint64_t m = set_bounds(t);
  if (m != static_cast<uint64_t>(largest_value(t)) + 1) GENERATOR_IMPOSSIBLE();
  WRITE_EQUAL_SEPARATOR(g);
  WRITE(g, "\ntypedef ", [m](GENERATOR &g) { WRITE_UNSIGNED_TYPE_FOR_COUNT(g, m); }, " ", C_NAME(t), ";\n",
        "\n#define MOLVEN_SCALAR_",
        C_NAME(t), "\n\n#ifndef lint", "\n#define MOLVEN_BITS_", C_NAME(t), " : ", COMPUTE_BIT_WIDTH(m),
        "\n#endif\n");
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) WRITE(g, "\n#define ", BOUND_NAME(k), " ", k->BINDING->BOUND, "u\n");
  WRITE(g, "\n#define MOLVEN_MAX_", C_NAME(t), " ", largest_value(t), "\n");
}

void write_match_macros(GENERATOR &g, TYPE t) {
  FUNCTION_LIST constructors = t->BINDING->CONSTRUCTORS;
  for (FUNCTION_LIST l = constructors; l->TAG == TAG_CONS; l = l->TAIL) {
    FUNCTION k = l->HEAD;
    const bool first = l == constructors;
    WRITE(g, "\n#define ", MATCH_NAME(k), "(MOLVEN_0) (");
    if (COUNT_CONSTRUCTOR_VALUES(k) == 1) {
      WRITE(g, "(MOLVEN_0) == ", BOUND_NAME(k));
    } else if (l->TAIL->TAG == TAG_CONS) {
      if (!first) WRITE(g, "((MOLVEN_0) >= ", BOUND_NAME(k), ") && (");
      WRITE(g, "(MOLVEN_0) < ", BOUND_NAME(l->TAIL->HEAD));
      if (!first) WRITE_STRING(g, ")");
    } else {
      WRITE(g, "(MOLVEN_0) >= ", BOUND_NAME(k));
    }
    WRITE_STRING(g, ")\n");
  }
}

// A selector decodes one digit: the code minus the constructor's bound,
// divided by the place value, modulo the radix.
void write_selector_function(GENERATOR &g, TYPE t, FUNCTION k, VARIABLE field) {
  TYPE type = field->BINDING->TYPE;
  const bool first = k == t->BINDING->CONSTRUCTORS->HEAD;
  WRITE(g, C_NAME(type), " ", SELECTOR_NAME(k, field), " (", C_NAME(t), " MOLVEN_0)\n{\n",
        "unsigned int MOLVEN_RESULT, MOLVEN_TMP;\n", "MOLVEN_RESULT = MOLVEN_0");
  if (!first) WRITE(g, " - ", BOUND_NAME(k));
  WRITE_STRING(g, ";\nMOLVEN_TMP = 1;\n");
  bool after = false;
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    if (after && !is_singleton(x->BINDING->TYPE)) WRITE(g, "MOLVEN_TMP = MOLVEN_TMP * ", RADIX(x->BINDING->TYPE),
                                                        ";\n");
    after = after || x == field;
  }
  WRITE_STRING(g, "MOLVEN_RESULT = MOLVEN_RESULT / MOLVEN_TMP;\n");
  if (!is_singleton(type)) WRITE(g, "MOLVEN_RESULT = MOLVEN_RESULT % ", RADIX(type), ";\n");
  WRITE(g, "return (", C_NAME(type), ") MOLVEN_RESULT;\n}\n");
}

void write_field_block_t2(GENERATOR &g, TYPE t) {
  for (VARIABLE field : DISTINCT_FIELDS(g, t)) {
    if (t->BINDING->WITH_GET) {
      WRITE_STRING(g, "\n");
      WRITE_SELECTOR_PROTOTYPE(g, t, field, PHASE_T2);
    }
    WRITE_STRING(g, "\n");
    for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
      for (VARIABLE x : k->BINDING->PARAMETERS) {
        if (SAME_VARIABLE(x, field, COMPARISON_SPELLING)) write_selector_function(g, t, k, x);
      }
    }
  }
}

void generate_t2(GENERATOR &g, TYPE t) {
  const uint32_t largest = largest_value(t);
  WRITE_EQUAL_SEPARATOR(g);
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    WRITE(g, "\n#define ", FUNCTION_C_NAME(k), "(", [k](GENERATOR &g) { WRITE_NUMBERED_PARAMETERS(g, k); }, ") ((",
          C_NAME(t), ") (",
          BOUND_NAME(k), [k](GENERATOR &g) { write_encoding(g, k->BINDING->PARAMETERS); }, "))\n");
  }
  WRITE_DASH_SEPARATOR(g);
  write_match_macros(g, t);
  WRITE_DASH_SEPARATOR(g);
  if (HAS_CONSTRUCTOR_WITH_PARAMETERS(t)) {
    write_field_block_t2(g, t);
    WRITE_DASH_SEPARATOR(g);
    if (t->BINDING->WITH_SET) {
      WRITE_SET_FORWARDS(g, t);
      WRITE_DASH_SEPARATOR(g);
    }
  }
  WRITE(g, "\n", "#define ", CMP_NAME(t), "(MOLVEN_1,MOLVEN_2) ((MOLVEN_1) == (MOLVEN_2))\n");
  WRITE_OUTPUT_FORWARDS(g, t);
  WRITE_COUNTING_ITERATORS(g, t, largest);
}

void write_print_function(GENERATOR &g, TYPE t) {
  WRITE_EQUAL_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  WRITE_PRINT_PROTOTYPE(g, t, PHASE_T3);
  WRITE_STRING(g, "{\n");
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    WRITE(g, "if (", MATCH_NAME(k), " (MOLVEN_0)) {\n", "fprintf (MOLVEN_FILE, \"%s\", \"", PRINTED_NAME(k), "\");\n");
    if (k->BINDING->PARAMETERS->TAG == TAG_CONS) {
      WRITE_STRING(g, "fprintf (MOLVEN_FILE, \" (\");\n");
      for (VARIABLE_LIST l = k->BINDING->PARAMETERS; l->TAG == TAG_CONS; l = l->TAIL) {
        TYPE type = l->HEAD->BINDING->TYPE;
        WRITE(g, PRINT_NAME(type), " (MOLVEN_FILE, ");
        if (is_singleton(type)) {
          WRITE(g, "(", C_NAME(type), ") MOLVEN_SINGLETON);\n");
        } else {
          WRITE(g, SELECTOR_NAME(k, l->HEAD), " (MOLVEN_0));\n");
        }
        if (l->TAIL->TAG == TAG_CONS) WRITE_STRING(g, "fprintf (MOLVEN_FILE, \", \");\n");
      }
      WRITE_STRING(g, "fprintf (MOLVEN_FILE, \")\");\n");
    }
    WRITE_STRING(g, "}\nelse\n");
  }
  WRITE_STRING(g, "return;\n}\n");
}

void write_string_function(GENERATOR &g, TYPE t) {
  WRITE_STRING_FUNCTION_OPENING(g, t, MAX_CONSTRUCTOR_ARITY(t->BINDING->CONSTRUCTORS));
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    WRITE(g, "if (", MATCH_NAME(k), " (MOLVEN_0)) {\n");
    WRITE_TMP_FIELD_STRINGS(g, k, 1);
    WRITE_CONSTRUCTOR_STRING(g, t, k, VARIABLE_LIST_LENGTH(k->BINDING->PARAMETERS));
    WRITE_TMP_FREES(g, k);
    WRITE_STRING(g, "}\nelse ");
  }
  WRITE(g, "\n{\nADT_ALLOC_STRING (MOLVEN_RESULT, 2, \"", STRING_NAME(t), "\");\n",
        "sprintf (MOLVEN_RESULT, \"?\");\n}\n",
        "return MOLVEN_RESULT;\n}\n");
}

void write_get_functions(GENERATOR &g, TYPE t) {
  for (VARIABLE field : DISTINCT_FIELDS(g, t)) {
    WRITE_STRING(g, "\n");
    WRITE_SELECTOR_PROTOTYPE(g, t, field, PHASE_T3);
    WRITE_STRING(g, "{\n");
    TYPE type = field->BINDING->TYPE;
    if (is_singleton(type)) {
      // The singleton value, for the constructors that have the field.
      WRITE(g, "if (", [t, field](GENERATOR &g) { WRITE_FIELD_MATCH_DISJUNCTION(g, "MOLVEN_0", t, field); }, ")\n",
            "return ",
            [type](GENERATOR &g) { WRITE_SINGLETON_CONSTRUCTOR_CALL(g, type); }, ";\n", "else\n");
      WRITE_FINAL_RAISE(g, "MOLVEN_1");
    } else {
      for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
        if (!HAS_FIELD_NAMED(g, k, field)) continue;
        WRITE(g, "if (", MATCH_NAME(k), " (MOLVEN_0)) {\nreturn ", SELECTOR_NAME(k, field), " (MOLVEN_0);\n}\nelse\n");
      }
      WRITE_FINAL_RAISE(g, "MOLVEN_1");
    }
    WRITE_STRING(g, "}\n");
  }
}

// Setting a digit adds its change times its place value to the code.
void write_set_functions(GENERATOR &g, TYPE t) {
  for (VARIABLE field : DISTINCT_FIELDS(g, t)) {
    WRITE_STRING(g, "\n");
    WRITE_UPDATER_PROTOTYPE(g, t, field, PHASE_T3);
    WRITE_STRING(g, "{\n");
    if (is_singleton(field->BINDING->TYPE)) {
      // The value unchanged, for the constructors that have the field.
      WRITE(g, "molven_use (MOLVEN_1);\n", "if (",
            [t, field](GENERATOR &g) { WRITE_FIELD_MATCH_DISJUNCTION(g, "MOLVEN_0", t, field); },
            ")\n", "return MOLVEN_0;\n", "else\n");
      WRITE_FINAL_RAISE(g, "MOLVEN_2");
      WRITE_STRING(g, "}\n");
      continue;
    }
    for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
      for (VARIABLE x : k->BINDING->PARAMETERS) {
        if (!SAME_VARIABLE(x, field, COMPARISON_SPELLING)) continue;
        WRITE(g, "if (", MATCH_NAME(k), " (MOLVEN_0))\nreturn (", C_NAME(t),
              ") ((unsigned int) MOLVEN_0 + ((unsigned int) MOLVEN_1 - (unsigned int) ", SELECTOR_NAME(k, x),
              " (MOLVEN_0))", [k, x](GENERATOR &g) { write_place_value(g, k, x); }, ");\n", "else\n");
      }
    }
    WRITE_FINAL_RAISE(g, "MOLVEN_2");
    WRITE_STRING(g, "}\n");
  }
}

void generate_t3(GENERATOR &g, TYPE t) {
  write_print_function(g, t);
  if (STRING_IS_GENERATED(t)) write_string_function(g, t);
  if (t->BINDING->WITH_GET) {
    WRITE_DASH_SEPARATOR(g);
    write_get_functions(g, t);
  }
  if (t->BINDING->WITH_SET) {
    WRITE_DASH_SEPARATOR(g);
    write_set_functions(g, t);
    WRITE_STRING(g, "\n");
  }
}

} // namespace

void GENERATE_CASCADE_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass) {
  WRITE_PASS(g, pass, t, generate_t0, nullptr, generate_t2, generate_t3);
}

void GENERATE_CASCADE_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass) {
  if (pass == PHASE_F0) GENERATE_NUMBER_FUNCTION(g, f, t, false);
}
