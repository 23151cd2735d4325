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
void write_field_block_t2(GENERATOR &g, TYPE t) {
  // A field name shared by two constructors gives one get prototype but two selector macros, since
  // the macros are named by constructor and field.
  for (VARIABLE field : DISTINCT_FIELDS(g, t)) {
    if (t->BINDING->WITH_GET) WRITE_SELECTOR_PROTOTYPE(g, t, field, PHASE_T2);
    for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
      if (!HAS_FIELD_NAMED(g, k, field)) continue;
      TYPE type = field_type(field);
      // The macro is a comma expression: its argument goes to molven_use, and its value is the
      // singleton, whatever the argument was.
      WRITE(g, "#define ", SELECTOR_NAME(k, field), "(MOLVEN_0) (molven_use (MOLVEN_0), (", C_NAME(type), ") ",
            [type](GENERATOR &g) { WRITE_SINGLETON_CONSTRUCTOR_CALL(g, type); }, ")\n");
    }
  }
}

// Each function tests its value against the constructors that have the field. The number alone
// decides whether the field exists, so no field content is read.
void write_get_functions(GENERATOR &g, TYPE t) {
  for (VARIABLE field : DISTINCT_FIELDS(g, t)) {
    TYPE type = field_type(field);
    WRITE_SELECTOR_PROTOTYPE(g, t, field, PHASE_T3);
    WRITE(g, "{\n", "if (", [t, field](GENERATOR &g) { WRITE_FIELD_MATCH_DISJUNCTION(g, "MOLVEN_0", t, field); }, ")\n",
          "return ",
          [type](GENERATOR &g) { WRITE_SINGLETON_CONSTRUCTOR_CALL(g, type); }, ";\n", "else\n");
    // Forms the branch of the "else" just written. The event is MOLVEN_1 here but MOLVEN_2 in the
    // set functions, where the new field value takes the place of MOLVEN_1.
    WRITE_FINAL_RAISE(g, "MOLVEN_1");
    WRITE_STRING(g, "}\n");
  }
}

void write_set_functions(GENERATOR &g, TYPE t) {
  for (VARIABLE field : DISTINCT_FIELDS(g, t)) {
    WRITE_STRING(g, "\n");
    WRITE_UPDATER_PROTOTYPE(g, t, field, PHASE_T3);
    // The new field value is only handed to molven_use: a singleton type has one value, so setting
    // the field cannot change the number.
    WRITE(g, "{\n", "molven_use (MOLVEN_1);\n", "if (",
          [t, field](GENERATOR &g) { WRITE_FIELD_MATCH_DISJUNCTION(g, "MOLVEN_0", t, field); }, ")\n",
          "return MOLVEN_0;\n",
          "else\n");
    WRITE_FINAL_RAISE(g, "MOLVEN_2");
    WRITE_STRING(g, "}\n");
  }
}

// The numbers start at 0, so three constructors give 2. The subtraction is unsigned and relies on
// a list that is not empty, which generate_t0 checks.
uint32_t largest_value(TYPE t) { return FUNCTION_LIST_LENGTH(t->BINDING->CONSTRUCTORS) - 1; }

void generate_t0(GENERATOR &g, TYPE t) {
  const uint32_t n = FUNCTION_LIST_LENGTH(t->BINDING->CONSTRUCTORS);
  // A type with fewer than two constructors must never be sent here; the type and its width are
  // chosen from this count.
  if (n < 2) GENERATOR_IMPOSSIBLE();
  WRITE_EQUAL_SEPARATOR(g);
  // The width is computed from the count, the maximum is one less than the count: three
  // constructors give " : 2" and 2. The colon belongs to the width macro, which is left undefined
  // under lint.
  WRITE(g, "\ntypedef ", [n](GENERATOR &g) { WRITE_UNSIGNED_TYPE_FOR_COUNT(g, n); }, " ", C_NAME(t), ";\n",
        "\n#define MOLVEN_SCALAR_",
        C_NAME(t), "\n\n#ifndef lint", "\n#define MOLVEN_BITS_", C_NAME(t), " : ", COMPUTE_BIT_WIDTH(n),
        "\n#endif\n", "\n#define MOLVEN_MAX_", C_NAME(t), " ", largest_value(t), "\n");
}

// The numbers are not stored anywhere: every loop here and in the print and string functions
// counts the same constructor list from 0. All of them must keep that order, or a constructor
// would match or print as another one.
void generate_t2(GENERATOR &g, TYPE t) {
  WRITE_EQUAL_SEPARATOR(g);
  uint32_t k = 0;
  for (FUNCTION c : t->BINDING->CONSTRUCTORS) {
    // A constructor with fields still takes its arguments as macro parameters, but the number it
    // yields depends on its position only.
    WRITE(g, "\n#define ", FUNCTION_C_NAME(c), "(", [c](GENERATOR &g) { WRITE_NUMBERED_PARAMETERS(g, c); }, ") (",
          [c](GENERATOR &g) { WRITE_UNUSED_NUMBERED_ARGUMENTS(g, c); }, "(", C_NAME(t), ") ", k++, ")\n");
  }
  WRITE_DASH_SEPARATOR(g);
  k = 0;
  for (FUNCTION c : t->BINDING->CONSTRUCTORS) {
    WRITE(g, "\n#define ", MATCH_NAME(c), "(MOLVEN_0) ((MOLVEN_0) == ", k++, ")\n");
  }
  WRITE_DASH_SEPARATOR(g);
  // When no constructor has fields, there is nothing to select or set, and the whole block is left
  // out.
  if (HAS_CONSTRUCTOR_WITH_PARAMETERS(t)) {
    write_field_block_t2(g, t);
    WRITE_DASH_SEPARATOR(g);
    WRITE_STRING(g, "\n");
    if (t->BINDING->WITH_SET) {
      WRITE_SET_FORWARDS(g, t);
      WRITE_DASH_SEPARATOR(g);
    }
  }
  // Comparing the numbers is enough: two values of the same constructor can differ in no field, as
  // each field has a singleton type.
  WRITE(g, "\n#define ", CMP_NAME(t), "(MOLVEN_1,MOLVEN_2) ((MOLVEN_1) == (MOLVEN_2))\n");
  WRITE_OUTPUT_FORWARDS(g, t);
  // The iterators receive the largest value, not the count: 2 for three constructors.
  WRITE_COUNTING_ITERATORS(g, t, largest_value(t));
}

// The generated switch has one case per constructor and no default, so a number outside the range
// prints nothing.
void write_print_function(GENERATOR &g, TYPE t) {
  WRITE_EQUAL_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  WRITE_PRINT_PROTOTYPE(g, t, PHASE_T3);
  WRITE_STRING(g, "{\nswitch (MOLVEN_0) {\n");
  uint32_t k = 0;
  for (FUNCTION c : t->BINDING->CONSTRUCTORS) {
    // The name is an argument of "%s" and not the format itself, so a percent sign in it would be
    // printed as it stands.
    WRITE(g, "case ", k++, ":\n", "fprintf (MOLVEN_FILE, \"%s\", \"", PRINTED_NAME(c), "\");\n");
    if (c->BINDING->PARAMETERS->TAG == TAG_CONS) {
      WRITE_STRING(g, "fprintf (MOLVEN_FILE, \" (\");\n");
      WRITE_SINGLETON_FIELD_PRINTS(g, c->BINDING->PARAMETERS);
      WRITE_STRING(g, "fprintf (MOLVEN_FILE, \")\");\n");
    }
    WRITE_STRING(g, "break;\n");
  }
  WRITE_STRING(g, "}\n}\n");
}

void write_string_function(GENERATOR &g, TYPE t) {
  // One function serves all the constructors, so its opening is given the largest arity among
  // them, while each case below uses the arity of its own constructor.
  WRITE_STRING_FUNCTION_OPENING(g, t, MAX_CONSTRUCTOR_ARITY(t->BINDING->CONSTRUCTORS));
  WRITE_STRING(g, "switch (MOLVEN_0) {\n");
  uint32_t k = 0;
  for (FUNCTION c : t->BINDING->CONSTRUCTORS) {
    WRITE(g, "case ", k++, ":\n");
    // The order matters: the strings of the fields come first, the constructor's string is built
    // next, and the temporaries are freed only after that.
    WRITE_TMP_SINGLETON_STRINGS(g, c);
    WRITE_CONSTRUCTOR_STRING(g, t, c, VARIABLE_LIST_LENGTH(c->BINDING->PARAMETERS));
    WRITE_TMP_FREES(g, c);
    WRITE_STRING(g, "break;\n");
  }
  // A number that is no constructor's gives "?", for which 2 characters are allocated: the mark
  // and the terminating null. MOLVEN_RESULT is thus set on this path too before it is returned.
  WRITE(g, "default:\n", "ADT_ALLOC_STRING (MOLVEN_RESULT, 2, \"", STRING_NAME(t), "\");\n",
        "sprintf (MOLVEN_RESULT, \"?\");\n", "break;\n", "}\nreturn MOLVEN_RESULT;\n}\n");
}

void generate_t3(GENERATOR &g, TYPE t) {
  write_print_function(g, t);
  if (STRING_IS_GENERATED(t)) write_string_function(g, t);
  if (HAS_CONSTRUCTOR_WITH_PARAMETERS(t)) {
    WRITE_DASH_SEPARATOR(g);
    WRITE_STRING(g, "\n");
    // The same WITH_GET and WITH_SET flags guard the forward declarations in generate_t2. The
    // conditions must change together, so that each declared function also gets its definition.
    if (t->BINDING->WITH_GET) write_get_functions(g, t);
    WRITE_DASH_SEPARATOR(g);
    WRITE_STRING(g, "\n");
    if (t->BINDING->WITH_SET) {
      write_set_functions(g, t);
      WRITE_STRING(g, "\n");
    }
  }
}

} // namespace

void GENERATE_ENUMERATION_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass) {
  // The null entry is the pass between generate_t0 and generate_t2, for which an enumeration has
  // no writer.
  WRITE_PASS(g, pass, t, generate_t0, nullptr, generate_t2, generate_t3);
}

void GENERATE_ENUMERATION_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass) {
  // The constructors are already complete as macros of the type section; a function of the type
  // gets its code in PHASE_F0, and any other pass writes nothing.
  if (pass == PHASE_F0) GENERATE_NUMBER_FUNCTION(g, f, t, false);
}
