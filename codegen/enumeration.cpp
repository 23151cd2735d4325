// Enumeration types: two or more constructors whose fields are all of
// singleton types.  The k-th constructor (from 0) is the number k:
//
//   typedef unsigned char MOLVEN_TYPE_COLOR;
//   #define MOLVEN_BITS_MOLVEN_TYPE_COLOR : 2
//   #define MOLVEN_MAX_MOLVEN_TYPE_COLOR 2      (the largest value)
//   #define MOLVEN_FUNCTION_GREEN_7() ((MOLVEN_TYPE_COLOR) 1)
//   #define MOLVEN_MATCH_MOLVEN_FUNCTION_GREEN_7(MOLVEN_0) ((MOLVEN_0) == 1)
//
// Fields carry no information: a selector yields the singleton value, a
// setter the value unchanged (or raises its event for a constructor
// without the field).
#include "codegen/pieces.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"

namespace {

// The type of a field name: that of its first occurrence.
TYPE field_type(VARIABLE field) { return field->BINDING->TYPE; }

// Per field name: the forward declaration of the get function (with get),
// then the selector macros of the constructors that have the field.
void write_field_block_t2(TYPE t) {
  for (VARIABLE field : DISTINCT_FIELDS(t)) {
    if (t->BINDING->WITH_GET) WRITE_SELECTOR_PROTOTYPE(t, field, PHASE_T2);
    for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
      if (!HAS_FIELD_NAMED(k, field)) continue;
      TYPE type = field_type(field);
      WRITE("#define ", SELECTOR_NAME(k, field), "(MOLVEN_0) (molven_use (MOLVEN_0), (", C_NAME(type), ") ",
            [type] { WRITE_SINGLETON_CONSTRUCTOR_CALL(type); }, ")\n");
    }
  }
}

void write_get_functions(TYPE t) {
  for (VARIABLE field : DISTINCT_FIELDS(t)) {
    TYPE type = field_type(field);
    WRITE_SELECTOR_PROTOTYPE(t, field, PHASE_T3);
    WRITE("{\n", "if (", [t, field] { WRITE_FIELD_MATCH_DISJUNCTION("MOLVEN_0", t, field); }, ")\n", "return ",
          [type] { WRITE_SINGLETON_CONSTRUCTOR_CALL(type); }, ";\n", "else\n");
    WRITE_FINAL_RAISE("MOLVEN_1");
    WRITE_STRING("}\n");
  }
}

void write_set_functions(TYPE t) {
  for (VARIABLE field : DISTINCT_FIELDS(t)) {
    WRITE_STRING("\n");
    WRITE_UPDATER_PROTOTYPE(t, field, PHASE_T3);
    WRITE("{\n", "molven_use (MOLVEN_1);\n", "if (",
          [t, field] { WRITE_FIELD_MATCH_DISJUNCTION("MOLVEN_0", t, field); }, ")\n", "return MOLVEN_0;\n",
          "else\n");
    WRITE_FINAL_RAISE("MOLVEN_2");
    WRITE_STRING("}\n");
  }
}

uint32_t largest_value(TYPE t) { return FUNCTION_LIST_LENGTH(t->BINDING->CONSTRUCTORS) - 1; }

void generate_t0(TYPE t) {
  const uint32_t n = FUNCTION_LIST_LENGTH(t->BINDING->CONSTRUCTORS);
  if (n < 2) GENERATOR_IMPOSSIBLE();
  WRITE_EQUAL_SEPARATOR();
  WRITE("\ntypedef ", [n] { WRITE_UNSIGNED_TYPE_FOR_COUNT(n); }, " ", C_NAME(t), ";\n", "\n#define MOLVEN_SCALAR_",
        C_NAME(t), "\n\n#ifndef lint", "\n#define MOLVEN_BITS_", C_NAME(t), " : ", COMPUTE_BIT_WIDTH(n),
        "\n#endif\n", "\n#define MOLVEN_MAX_", C_NAME(t), " ", largest_value(t), "\n");
}

void generate_t2(TYPE t) {
  WRITE_EQUAL_SEPARATOR();
  uint32_t k = 0;
  for (FUNCTION c : t->BINDING->CONSTRUCTORS) {
    WRITE("\n#define ", FUNCTION_C_NAME(c), "(", [c] { WRITE_NUMBERED_PARAMETERS(c); }, ") (",
          [c] { WRITE_UNUSED_NUMBERED_ARGUMENTS(c); }, "(", C_NAME(t), ") ", k++, ")\n");
  }
  WRITE_DASH_SEPARATOR();
  k = 0;
  for (FUNCTION c : t->BINDING->CONSTRUCTORS) {
    WRITE("\n#define ", MATCH_NAME(c), "(MOLVEN_0) ((MOLVEN_0) == ", k++, ")\n");
  }
  WRITE_DASH_SEPARATOR();
  if (HAS_CONSTRUCTOR_WITH_PARAMETERS(t)) {
    write_field_block_t2(t);
    WRITE_DASH_SEPARATOR();
    WRITE_STRING("\n");
    if (t->BINDING->WITH_SET) {
      WRITE_SET_FORWARDS(t);
      WRITE_DASH_SEPARATOR();
    }
  }
  WRITE("\n#define ", CMP_NAME(t), "(MOLVEN_1,MOLVEN_2) ((MOLVEN_1) == (MOLVEN_2))\n");
  WRITE_OUTPUT_FORWARDS(t);
  WRITE_COUNTING_ITERATORS(t, largest_value(t));
}

void write_print_function(TYPE t) {
  WRITE_EQUAL_SEPARATOR();
  WRITE_STRING("\n");
  WRITE_PRINT_PROTOTYPE(t, PHASE_T3);
  WRITE_STRING("{\nswitch (MOLVEN_0) {\n");
  uint32_t k = 0;
  for (FUNCTION c : t->BINDING->CONSTRUCTORS) {
    WRITE("case ", k++, ":\n", "fprintf (MOLVEN_FILE, \"%s\", \"", PRINTED_NAME(c), "\");\n");
    if (c->BINDING->PARAMETERS->TAG == TAG_CONS) {
      WRITE_STRING("fprintf (MOLVEN_FILE, \" (\");\n");
      WRITE_SINGLETON_FIELD_PRINTS(c->BINDING->PARAMETERS);
      WRITE_STRING("fprintf (MOLVEN_FILE, \")\");\n");
    }
    WRITE_STRING("break;\n");
  }
  WRITE_STRING("}\n}\n");
}

void write_string_function(TYPE t) {
  WRITE_DASH_SEPARATOR();
  WRITE_STRING("\n");
  WRITE_STRING_PROTOTYPE(t, PHASE_T3);
  WRITE_STRING("{\nADT_STRING MOLVEN_RESULT;\n");
  WRITE_TMP_DECLARATIONS(MAX_CONSTRUCTOR_ARITY(t->BINDING->CONSTRUCTORS), "ADT_STRING");
  WRITE_STRING("switch (MOLVEN_0) {\n");
  uint32_t k = 0;
  for (FUNCTION c : t->BINDING->CONSTRUCTORS) {
    WRITE("case ", k++, ":\n");
    WRITE_TMP_SINGLETON_STRINGS(c);
    WRITE_CONSTRUCTOR_STRING(t, c, VARIABLE_LIST_LENGTH(c->BINDING->PARAMETERS));
    WRITE_TMP_FREES(c);
    WRITE_STRING("break;\n");
  }
  WRITE("default:\n", "ADT_ALLOC_STRING (MOLVEN_RESULT, 2, \"", STRING_NAME(t), "\");\n",
        "sprintf (MOLVEN_RESULT, \"?\");\n", "break;\n", "}\nreturn MOLVEN_RESULT;\n}\n");
}

void generate_t3(TYPE t) {
  write_print_function(t);
  if (STRING_IS_GENERATED(t)) write_string_function(t);
  if (HAS_CONSTRUCTOR_WITH_PARAMETERS(t)) {
    WRITE_DASH_SEPARATOR();
    WRITE_STRING("\n");
    if (t->BINDING->WITH_GET) write_get_functions(t);
    WRITE_DASH_SEPARATOR();
    WRITE_STRING("\n");
    if (t->BINDING->WITH_SET) {
      write_set_functions(t);
      WRITE_STRING("\n");
    }
  }
}

} // namespace

void GENERATE_ENUMERATION_TYPE(TYPE t, PHASE_TYPE pass) {
  WRITE_PASS(pass, t, generate_t0, nullptr, generate_t2, generate_t3);
}

void GENERATE_ENUMERATION_FUNCTION(FUNCTION f, TYPE t, PHASE_FUNCTION pass) {
  if (pass == PHASE_F0) GENERATE_NUMBER_FUNCTION(f, t, false);
}
