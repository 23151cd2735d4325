// Numeral types: base constructors (fields of singleton types only) and one
// recursive constructor R with a field of the type itself, like a zero and
// a successor.  A value is an ADT_INT: R applied k times to the base
// constructor numbered b is k * STEP + b, STEP being the number of base
// constructors; R raises UNEXPECTED where the sum would pass ADT_INT_MAX,
// as INT_SUCC does:
//
//   typedef ADT_INT MOLVEN_TYPE_N;
//   #define MOLVEN_STEP_MOLVEN_TYPE_N 1
//   extern MOLVEN_LIB_EVENT MOLVEN_EVENT_UNEXPECTED_0;
//   #define MOLVEN_FUNCTION_ZERO_3() (0)
//   #define MOLVEN_FUNCTION_SUCC_4(MOLVEN_0) (MOLVEN_NUMERAL_PLUS ((MOLVEN_0),
//     MOLVEN_STEP_MOLVEN_TYPE_N, MOLVEN_EVENT_UNEXPECTED_0))
//
// A list, set or sorted list of a single-value type is one too (NIL and
// CONS (HEAD, TAIL)): its value is its length.
//
// A value built by R prints as R's name, "^", the count and the base value
// in parentheses: SUCC^3 (ZERO).
#include <cstring>

#include "codegen/declarations.h"
#include "codegen/pieces.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"

namespace {

bool is_recursive_constructor(FUNCTION k, TYPE t) {
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    if (SAME_TYPE(x->BINDING->TYPE, t, COMPARISON_SPELLING)) return true;
  }
  return false;
}

FUNCTION recursive_constructor(TYPE t) {
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    if (is_recursive_constructor(k, t)) return k;
  }
  GENERATOR_IMPOSSIBLE();
}

uint32_t step(TYPE t) {
  const uint32_t n = FUNCTION_LIST_LENGTH(t->BINDING->CONSTRUCTORS);
  if (n == 0) GENERATOR_IMPOSSIBLE();
  return n - 1;
}

auto STEP(TYPE t) { return [t](GENERATOR &g) { WRITE(g, "MOLVEN_STEP_", C_NAME(t)); }; }

// The base constructors with their numbers, R skipped wherever it stands.
template <class VISIT> void for_each_base(TYPE t, VISIT visit) {
  FUNCTION r = recursive_constructor(t);
  uint32_t b = 0;
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    if (k != r) visit(k, b++);
  }
}

// The singleton value, or the value inside a value built by R.
void write_field_value(GENERATOR &g, TYPE t, TYPE field_type) {
  if (field_type->BINDING->KIND == KIND_SINGLETON) {
    WRITE_SINGLETON_CONSTRUCTOR_CALL(g, field_type);
  } else {
    WRITE(g, "(MOLVEN_0 - ", STEP(t), ")");
  }
}

void generate_t0(GENERATOR &g, TYPE t) {
  WRITE_EQUAL_SEPARATOR(g);
  // The event is declared here for R and the set function, which the type
  // section and the user's C files use before the function section.
  WRITE(g, "\ntypedef ADT_INT ", C_NAME(t), ";\n", "\n#define MOLVEN_SCALAR_", C_NAME(t), "\n\n#define MOLVEN_STEP_",
        C_NAME(t), " ", step(t), "\n\nextern MOLVEN_LIB_EVENT ", UNEXPECTED_EVENT, ";\n\n");
}

void write_constructor_macros(GENERATOR &g, TYPE t) {
  FUNCTION r = recursive_constructor(t);
  const uint32_t recursive_field = COUNT_LEADING_SINGLETON_PARAMETERS(r->BINDING->PARAMETERS);
  uint32_t b = 0;
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    if (k == r) {
      WRITE(g, "\n#define ", FUNCTION_C_NAME(k), "(", [k](GENERATOR &g) { WRITE_NUMBERED_PARAMETERS(g, k); }, ") (",
            [&](GENERATOR &g) { WRITE_UNUSED_NUMBERED_ARGUMENTS(g, k, recursive_field); },
            "MOLVEN_NUMERAL_PLUS ((MOLVEN_",
            recursive_field, "), ", STEP(t), ", ", UNEXPECTED_EVENT, "))\n");
    } else {
      // A base constructor's arguments carry nothing but are evaluated.
      WRITE(g, "\n#define ", FUNCTION_C_NAME(k), "(",
            [k](GENERATOR &g) { WRITE_PARAMETER_NAMES(g, k->BINDING->PARAMETERS); }, ") (");
      for (VARIABLE x : k->BINDING->PARAMETERS) WRITE(g, "molven_use (", VARIABLE_C_NAME(x), "), ");
      WRITE(g, b++, ")\n");
    }
  }
}

void write_match_macros(GENERATOR &g, TYPE t) {
  FUNCTION r = recursive_constructor(t);
  uint32_t b = 0;
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    if (k == r) {
      WRITE(g, "\n#define ", MATCH_NAME(k), "(MOLVEN_0) ((MOLVEN_0) >= ", STEP(t), ")\n");
    } else {
      WRITE(g, "\n#define ", MATCH_NAME(k), "(MOLVEN_0) ((MOLVEN_0) == ", b++, ")\n");
    }
  }
}

void write_selectors(GENERATOR &g, TYPE t) {
  for (VARIABLE field : DISTINCT_FIELDS(g, t)) {
    TYPE type = field->BINDING->TYPE;
    if (t->BINDING->WITH_GET) {
      WRITE_STRING(g, "\n");
      WRITE_SELECTOR_PROTOTYPE(g, t, field, PHASE_T3);
      WRITE(g, "{\n", "if (", [t, field](GENERATOR &g) { WRITE_FIELD_MATCH_DISJUNCTION(g, "MOLVEN_0", t, field); },
            ")\n", "return ",
            [t, type](GENERATOR &g) { write_field_value(g, t, type); }, ";\n", "else\n");
      WRITE_FINAL_RAISE(g, "MOLVEN_1");
      WRITE_STRING(g, "}\n");
    }
    for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
      if (!HAS_FIELD_NAMED(g, k, field)) continue;
      WRITE(g, "#define ", SELECTOR_NAME(k, field), "(MOLVEN_0) ((", C_NAME(type), ") ");
      if (type->BINDING->KIND == KIND_SINGLETON) {
        WRITE(g, "(molven_use (MOLVEN_0), ", [type](GENERATOR &g) { WRITE_SINGLETON_CONSTRUCTOR_CALL(g, type); },
              "))\n");
      } else {
        WRITE(g, "((MOLVEN_0) - ", STEP(t), "))\n");
      }
    }
  }
}

void write_updaters(GENERATOR &g, TYPE t) {
  for (VARIABLE field : DISTINCT_FIELDS(g, t)) {
    const bool singleton = field->BINDING->TYPE->BINDING->KIND == KIND_SINGLETON;
    WRITE_STRING(g, "\n");
    WRITE_UPDATER_PROTOTYPE(g, t, field, PHASE_T3);
    WRITE_STRING(g, "{\n");
    if (singleton) WRITE_STRING(g, "molven_use (MOLVEN_1);\n");
    WRITE(g, "if (", [t, field](GENERATOR &g) { WRITE_FIELD_MATCH_DISJUNCTION(g, "MOLVEN_0", t, field); }, ")\n",
          "return ");
    if (singleton) {
      WRITE_STRING(g, "MOLVEN_0;\n");
    } else {
      WRITE(g, "MOLVEN_NUMERAL_PLUS (MOLVEN_1, ", STEP(t), ", ", UNEXPECTED_EVENT, ");\n");
    }
    WRITE_STRING(g, "else\n");
    WRITE_FINAL_RAISE(g, "MOLVEN_2");
    WRITE_STRING(g, "}\n");
    WRITE_DASH_SEPARATOR(g);
    WRITE_STRING(g, "\n");
  }
}

void generate_t2(GENERATOR &g, TYPE t) {
  WRITE_EQUAL_SEPARATOR(g);
  write_constructor_macros(g, t);
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  write_match_macros(g, t);
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  write_selectors(g, t);
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  if (t->BINDING->WITH_SET) write_updaters(g, t);
  WRITE(g, "#define ", CMP_NAME(t), "(MOLVEN_1,MOLVEN_2) ((MOLVEN_1) == (MOLVEN_2))\n");
  WRITE_OUTPUT_FORWARDS(g, t);
  WRITE(g, "\n", "#ifndef ", FIRST_NAME(t), "\n#define ", FIRST_NAME(t), "() (0)\n", "#endif\n");
  // The largest value is ADT_INT_MAX, which the next-iterator yields and
  // never passes, as the INT one.
  WRITE(g, "\n#ifndef ", NEXT_NAME(t), "\n#define ", NEXT_NAME(t),
        "(MOLVEN_0) ((MOLVEN_0) < ADT_INT_MAX ? ((MOLVEN_0)++, 1) : 0)\n", "#endif\n");
}

// The count of R in a value, as an unsigned number (the value is never
// negative).
const char *const COUNT = "(unsigned int) MOLVEN_0 / (unsigned int) ";
const char *const BASE = "(unsigned int) MOLVEN_0 % (unsigned int) ";

void write_print_function(GENERATOR &g, TYPE t) {
  FUNCTION r = recursive_constructor(t);
  WRITE_STRING(g, "\n");
  WRITE_PRINT_PROTOTYPE(g, t, PHASE_T3);
  WRITE(g, "{\n", "if (MOLVEN_0 >= ", STEP(t), ")\n", "fprintf (MOLVEN_FILE, \"%s^%u (\", \"", PRINTED_NAME(r), "\", ",
        COUNT, STEP(t), ");\n", "switch (", BASE, STEP(t), ") {\n");
  for_each_base(t, [&](FUNCTION k, uint32_t b) {
    WRITE(g, "case ", b, ":\n", "fprintf (MOLVEN_FILE, \"%s\", \"", PRINTED_NAME(k), "\");\n");
    if (k->BINDING->PARAMETERS->TAG == TAG_CONS) {
      WRITE_STRING(g, "fprintf (MOLVEN_FILE, \" (\");\n");
      WRITE_SINGLETON_FIELD_PRINTS(g, k->BINDING->PARAMETERS);
      WRITE_STRING(g, "fprintf (MOLVEN_FILE, \")\");\n");
    }
    WRITE_STRING(g, "break;\n");
  });
  WRITE(g, "}\nif (MOLVEN_0 >= ", STEP(t), ")\n", "fprintf (MOLVEN_FILE, \")\");\n}\n");
}

// The string of a value built by R lists all of R's parameters, the
// recursive one as the string of the base value; its count takes at most
// ten digits.
void write_string_function(GENERATOR &g, TYPE t) {
  FUNCTION r = recursive_constructor(t);
  const uint32_t n = VARIABLE_LIST_LENGTH(r->BINDING->PARAMETERS);
  WRITE_STRING_FUNCTION_OPENING(g, t, MAX_CONSTRUCTOR_ARITY(t->BINDING->CONSTRUCTORS));
  WRITE(g, "if (MOLVEN_0 >= ", STEP(t), ") {\n");
  uint32_t i = 0;
  for (VARIABLE x : r->BINDING->PARAMETERS) {
    TYPE type = x->BINDING->TYPE;
    WRITE(g, "MOLVEN_TMP_", ++i, " = ", STRING_NAME(type), " (");
    if (type->BINDING->KIND == KIND_SINGLETON) {
      WRITE(g, "(", C_NAME(type), ") MOLVEN_SINGLETON);\n");
    } else {
      WRITE(g, "(", C_NAME(type), ") (", BASE, STEP(t), "));\n");
    }
  }
  WRITE(g, "ADT_ALLOC_STRING (MOLVEN_RESULT, ", [n](GENERATOR &g) { WRITE_TMP_STRLEN_SUM(g, n); }, " + ",
        NAME_LENGTH(r, 2 * n + 13),
        ", \"", STRING_NAME(t), "\");\n", "sprintf (MOLVEN_RESULT, \"%s^%u (",
        [n](GENERATOR &g) { WRITE_PERCENT_S_LIST(g, n); },
        ")\", \"", PRINTED_NAME(r), "\", ", COUNT, STEP(t), ", ", [n](GENERATOR &g) { WRITE_TMP_LIST(g, n); }, ");\n");
  WRITE_TMP_FREES(g, r);
  WRITE(g, "} else {\n", "switch (", BASE, STEP(t), ") {\n");
  for_each_base(t, [&](FUNCTION k, uint32_t b) {
    WRITE(g, "case ", b, ":\n");
    WRITE_TMP_SINGLETON_STRINGS(g, k);
    WRITE_CONSTRUCTOR_STRING(g, t, k, VARIABLE_LIST_LENGTH(k->BINDING->PARAMETERS));
    WRITE_TMP_FREES(g, k);
    WRITE_STRING(g, "break;\n");
  });
  WRITE(g, "default:\n", "ADT_ALLOC_STRING (MOLVEN_RESULT, 2, \"", STRING_NAME(t),
        "\");\nsprintf (MOLVEN_RESULT, \"?\");\nbreak;\n",
        "}\n}\nreturn MOLVEN_RESULT;\n}\n\n");
}

void generate_t3(GENERATOR &g, TYPE t) {
  WRITE_EQUAL_SEPARATOR(g);
  write_print_function(g, t);
  if (STRING_IS_GENERATED(t)) write_string_function(g, t);
}

} // namespace

bool IS_NUMERAL_RECURSIVE_CONSTRUCTOR(FUNCTION k) {
  const FUNCTION_BINDING b = k->BINDING;
  return b->CONSTRUCTOR && b->RESULT_TYPE.TAG == TAG_PRESENT && b->RESULT_TYPE.TYPE->BINDING->KIND == KIND_NUMERAL &&
         is_recursive_constructor(k, b->RESULT_TYPE.TYPE);
}

void GENERATE_NUMERAL_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass) {
  WRITE_PASS(g, pass, t, generate_t0, nullptr, generate_t2, generate_t3);
}

void GENERATE_NUMERAL_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass) {
  if (pass == PHASE_F0) GENERATE_NUMBER_FUNCTION(g, f, t, true);
}
