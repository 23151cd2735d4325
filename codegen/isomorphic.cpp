// Isomorphic types: one constructor K whose fields are of singleton types
// but one, of the base type B.  The type is B in C: its C type is a macro
// for B's, it takes over B's scalar, pointer and bit-width marks, its
// comparison and iteration are B's, its constructor returns the argument
// that is not a singleton, and an update of a singleton field gives the
// value as it is:
//
//   #define MOLVEN_TYPE_T MOLVEN_TYPE_B
//   #define MOLVEN_FUNCTION_K_9(MOLVEN_0, MOLVEN_1) (molven_use (MOLVEN_0), (MOLVEN_1))
//
// Only printing and conversion to string are its own: they show K's name
// around the value.
#include <cstring>

#include "codegen/pieces.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"
#include "types/kinds.h"

namespace {

FUNCTION only_constructor(TYPE t) {
  if (t->BINDING->CONSTRUCTORS->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
  return t->BINDING->CONSTRUCTORS->HEAD;
}

void generate_t0(TYPE t, TYPE base) {
  WRITE_EQUAL_SEPARATOR();
  WRITE("\n#define ", C_NAME(t), " ", C_NAME(base), "\n", "\n#ifdef MOLVEN_SCALAR_", C_NAME(base),
        "\n#define MOLVEN_SCALAR_", C_NAME(t), "\n#endif\n", "\n#if defined (MOLVEN_POINTER_", C_NAME(base),
        ") && !defined (MOLVEN_POINTER_", C_NAME(t), ")\n", "\n#define MOLVEN_POINTER_", C_NAME(t), "\n#endif\n",
        "\n#ifdef MOLVEN_BITS_", C_NAME(base), "\n#define MOLVEN_BITS_", C_NAME(t), " MOLVEN_BITS_", C_NAME(base),
        "\n#endif\n");
}

// The value of field X inside a value of T: the singleton value, or the
// value itself.
void write_field_value(VARIABLE x) {
  WRITE_STRING(IS_SINGLETON_TYPED(x) ? "(molven_use (MOLVEN_0), MOLVEN_SINGLETON)" : "(MOLVEN_0)");
}

void generate_t2(TYPE t, TYPE base) {
  FUNCTION k = only_constructor(t);
  VARIABLE_LIST parameters = k->BINDING->PARAMETERS;
  const uint32_t n = VARIABLE_LIST_LENGTH(parameters);
  const uint32_t j = COUNT_LEADING_SINGLETON_PARAMETERS(parameters);
  WRITE_EQUAL_SEPARATOR();
  WRITE("\n#define ", FUNCTION_C_NAME(k), "(", [k] { WRITE_NUMBERED_PARAMETERS(k); }, ") (");
  if (n == 1) {
    WRITE("MOLVEN_", j);
  } else {
    WRITE_UNUSED_NUMBERED_ARGUMENTS(k, j);
    WRITE("(MOLVEN_", j, ")");
  }
  WRITE_STRING(")\n");
  WRITE_DASH_SEPARATOR();
  WRITE("\n#define ", MATCH_NAME(k), "(MOLVEN_0) (molven_use (MOLVEN_0), ADT_TRUE ())\n");
  WRITE_DASH_SEPARATOR();
  for (VARIABLE x : parameters) {
    if (t->BINDING->WITH_GET) {
      WRITE("\n#define ", GET_NAME(t, x), "(MOLVEN_0, MOLVEN_1) (molven_use (MOLVEN_1), ",
            [x] { write_field_value(x); }, ")\n");
    }
    WRITE("\n#define ", SELECTOR_NAME(k, x), "(MOLVEN_0) ", [x] { write_field_value(x); }, "\n");
  }
  WRITE_DASH_SEPARATOR();
  if (t->BINDING->WITH_SET) {
    for (VARIABLE x : parameters) {
      WRITE("\n#define ", UPDATE_NAME(t, x), "(MOLVEN_0, MOLVEN_1, MOLVEN_2) (molven_use (MOLVEN_2), ");
      // A singleton field changes nothing: the value stays as it is.
      WRITE_STRING(IS_SINGLETON_TYPED(x) ? "molven_use (MOLVEN_1), (MOLVEN_0))\n"
                                         : "molven_use (MOLVEN_0), (MOLVEN_1))\n");
    }
    WRITE_DASH_SEPARATOR();
  }
  WRITE("\n#define ", CMP_NAME(t), "(MOLVEN_1,MOLVEN_2) ", CMP_NAME(base), "(MOLVEN_1, MOLVEN_2)\n");
  WRITE_OUTPUT_FORWARDS(t);
  WRITE("\n#define ", FIRST_NAME(t), "() ", FIRST_NAME(base), " ()\n\n", "#define ", NEXT_NAME(t), "(MOLVEN_0) ",
        NEXT_NAME(base), " (MOLVEN_0)\n");
}

void generate_t3(TYPE t) {
  FUNCTION k = only_constructor(t);
  VARIABLE_LIST parameters = k->BINDING->PARAMETERS;
  const uint32_t n = VARIABLE_LIST_LENGTH(parameters);
  WRITE_EQUAL_SEPARATOR();
  WRITE_STRING("\n");
  WRITE_PRINT_PROTOTYPE(t, PHASE_T3);
  WRITE("{\nfprintf (MOLVEN_FILE, \"%s\", \"", PRINTED_NAME(k), " (\");\n");
  for (VARIABLE_LIST l = parameters; l->TAG == TAG_CONS; l = l->TAIL) {
    TYPE type = l->HEAD->BINDING->TYPE;
    WRITE(PRINT_NAME(type), " (MOLVEN_FILE, ");
    if (IS_SINGLETON_TYPED(l->HEAD)) {
      WRITE_SINGLETON_CONSTRUCTOR_CALL(type);
    } else {
      WRITE_STRING("MOLVEN_0");
    }
    WRITE_STRING(");\n");
    if (l->TAIL->TAG == TAG_CONS) WRITE_STRING("fprintf (MOLVEN_FILE, \", \");\n");
  }
  WRITE_STRING("fprintf (MOLVEN_FILE, \")\");\n}\n");
  if (!STRING_IS_GENERATED(t)) return;
  WRITE_DASH_SEPARATOR();
  WRITE_STRING("\n");
  WRITE_STRING_PROTOTYPE(t, PHASE_T3);
  WRITE_STRING("{\nADT_STRING MOLVEN_RESULT;\n");
  WRITE_TMP_DECLARATIONS(n, "ADT_STRING");
  WRITE_TMP_FIELD_STRINGS(k, 1);
  WRITE_CONSTRUCTOR_STRING(t, k, n);
  WRITE_TMP_FREES(k);
  WRITE_STRING("return MOLVEN_RESULT;\n}\n");
}

} // namespace

void GENERATE_ISOMORPHIC_TYPE(TYPE t, TYPE base, PHASE_TYPE pass) {
  switch (pass) {
  case PHASE_T0: generate_t0(t, base); return;
  case PHASE_T1: return;
  case PHASE_T2: generate_t2(t, base); return;
  case PHASE_T3: generate_t3(t); return;
  }
  GENERATOR_IMPOSSIBLE();
}

void GENERATE_ISOMORPHIC_FUNCTION(FUNCTION f, TYPE t, PHASE_FUNCTION pass) {
  if (pass != PHASE_F0) return;
  TYPE base = GET_ISOMORPHIC_BASE_TYPE(t);
  const char *op = SPELLING_TEXT(f->NAME);
  const char *name = SPELLING_UPPER(f->NAME);
  if (IS_COMPARISON_OPERATOR(op)) {
    // The base type's operator, or its comparison function when it defines
    // no such operator.
    WRITE("\n#define ", OPERATOR_NAME(t, name), "(MOLVEN_1,MOLVEN_2) ");
    WRITE_VALUE_COMPARISON(base, name, [] { WRITE_STRING("(MOLVEN_1)"); }, [] { WRITE_STRING("(MOLVEN_2)"); });
    WRITE_STRING("\n");
    return;
  }
  for (const char *alias : {"HASH", "ORD", "PRED", "SUCC"}) {
    if (strcmp(name, alias) != 0) continue;
    const FUNCTION_OPTION g = FIND_TYPE_FUNCTION(name, base);
    if (g.TAG == TAG_PRESENT) {
      WRITE_DASH_SEPARATOR();
      WRITE("\n#define ", FUNCTION_C_NAME(f), " ", FUNCTION_C_NAME(g.FUNCTION), "\n");
    } else if (strcmp(name, "HASH") == 0 || strcmp(name, "ORD") == 0) {
      // The base has none (no predefined type has): the function is called
      // all the same, so it is defined on the base value.
      WRITE_DASH_SEPARATOR();
      WRITE("\n#define ", FUNCTION_C_NAME(f), "(MOLVEN_0) ", [base] { WRITE_VALUE_CODE(base); }, "\n");
    }
  }
}
