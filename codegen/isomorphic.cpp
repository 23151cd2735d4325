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

void generate_t0(GENERATOR &g, TYPE t, TYPE base) {
  WRITE_EQUAL_SEPARATOR(g);
  WRITE(g, "\n#define ", C_NAME(t), " ", C_NAME(base), "\n", "\n#ifdef MOLVEN_SCALAR_", C_NAME(base),
        "\n#define MOLVEN_SCALAR_", C_NAME(t), "\n#endif\n", "\n#if defined (MOLVEN_POINTER_", C_NAME(base),
        ") && !defined (MOLVEN_POINTER_", C_NAME(t), ")\n", "\n#define MOLVEN_POINTER_", C_NAME(t), "\n#endif\n",
        "\n#ifdef MOLVEN_BITS_", C_NAME(base), "\n#define MOLVEN_BITS_", C_NAME(t), " MOLVEN_BITS_", C_NAME(base),
        "\n#endif\n");
}

// The value of field X inside a value of T: the singleton value, or the
// value itself.
void write_field_value(GENERATOR &g, VARIABLE x) {
  WRITE_STRING(g, IS_SINGLETON_TYPED(x) ? "(molven_use (MOLVEN_0), MOLVEN_SINGLETON)" : "(MOLVEN_0)");
}

void generate_t2(GENERATOR &g, TYPE t, TYPE base) {
  FUNCTION k = only_constructor(t);
  VARIABLE_LIST parameters = k->BINDING->PARAMETERS;
  const uint32_t n = VARIABLE_LIST_LENGTH(parameters);
  const uint32_t j = COUNT_LEADING_SINGLETON_PARAMETERS(parameters);
  WRITE_EQUAL_SEPARATOR(g);
  WRITE(g, "\n#define ", FUNCTION_C_NAME(k), "(", [k](GENERATOR &g) { WRITE_NUMBERED_PARAMETERS(g, k); }, ") (");
  if (n == 1) {
    WRITE(g, "MOLVEN_", j);
  } else {
    WRITE_UNUSED_NUMBERED_ARGUMENTS(g, k, j);
    WRITE(g, "(MOLVEN_", j, ")");
  }
  WRITE_STRING(g, ")\n");
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\n#define ", MATCH_NAME(k), "(MOLVEN_0) (molven_use (MOLVEN_0), ADT_TRUE ())\n");
  WRITE_DASH_SEPARATOR(g);
  for (VARIABLE x : parameters) {
    if (t->BINDING->WITH_GET) {
      WRITE(g, "\n#define ", GET_NAME(t, x), "(MOLVEN_0, MOLVEN_1) (molven_use (MOLVEN_1), ",
            [x](GENERATOR &g) { write_field_value(g, x); }, ")\n");
    }
    WRITE(g, "\n#define ", SELECTOR_NAME(k, x), "(MOLVEN_0) ", [x](GENERATOR &g) { write_field_value(g, x); }, "\n");
  }
  WRITE_DASH_SEPARATOR(g);
  if (t->BINDING->WITH_SET) {
    for (VARIABLE x : parameters) {
      WRITE(g, "\n#define ", UPDATE_NAME(t, x), "(MOLVEN_0, MOLVEN_1, MOLVEN_2) (molven_use (MOLVEN_2), ");
      // A singleton field changes nothing: the value stays as it is.
      WRITE_STRING(g, IS_SINGLETON_TYPED(x) ? "molven_use (MOLVEN_1), (MOLVEN_0))\n"
                                         : "molven_use (MOLVEN_0), (MOLVEN_1))\n");
    }
    WRITE_DASH_SEPARATOR(g);
  }
  WRITE(g, "\n#define ", CMP_NAME(t), "(MOLVEN_1,MOLVEN_2) ", CMP_NAME(base), "(MOLVEN_1, MOLVEN_2)\n");
  WRITE_OUTPUT_FORWARDS(g, t);
  WRITE(g, "\n#define ", FIRST_NAME(t), "() ", FIRST_NAME(base), " ()\n\n", "#define ", NEXT_NAME(t), "(MOLVEN_0) ",
        NEXT_NAME(base), " (MOLVEN_0)\n");
}

void generate_t3(GENERATOR &g, TYPE t) {
  FUNCTION k = only_constructor(t);
  VARIABLE_LIST parameters = k->BINDING->PARAMETERS;
  const uint32_t n = VARIABLE_LIST_LENGTH(parameters);
  WRITE_EQUAL_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  WRITE_PRINT_PROTOTYPE(g, t, PHASE_T3);
  WRITE(g, "{\nfprintf (MOLVEN_FILE, \"%s\", \"", PRINTED_NAME(k), " (\");\n");
  for (VARIABLE_LIST l = parameters; l->TAG == TAG_CONS; l = l->TAIL) {
    TYPE type = l->HEAD->BINDING->TYPE;
    WRITE(g, PRINT_NAME(type), " (MOLVEN_FILE, ");
    if (IS_SINGLETON_TYPED(l->HEAD)) {
      WRITE_SINGLETON_CONSTRUCTOR_CALL(g, type);
    } else {
      WRITE_STRING(g, "MOLVEN_0");
    }
    WRITE_STRING(g, ");\n");
    if (l->TAIL->TAG == TAG_CONS) WRITE_STRING(g, "fprintf (MOLVEN_FILE, \", \");\n");
  }
  WRITE_STRING(g, "fprintf (MOLVEN_FILE, \")\");\n}\n");
  if (!STRING_IS_GENERATED(t)) return;
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  WRITE_STRING_PROTOTYPE(g, t, PHASE_T3);
  WRITE_STRING(g, "{\nADT_STRING MOLVEN_RESULT;\n");
  WRITE_TMP_DECLARATIONS(g, n, "ADT_STRING");
  WRITE_TMP_FIELD_STRINGS(g, k, 1);
  WRITE_CONSTRUCTOR_STRING(g, t, k, n);
  WRITE_TMP_FREES(g, k);
  WRITE_STRING(g, "return MOLVEN_RESULT;\n}\n");
}

} // namespace

void GENERATE_ISOMORPHIC_TYPE(GENERATOR &g, TYPE t, TYPE base, PHASE_TYPE pass) {
  switch (pass) {
  case PHASE_T0: generate_t0(g, t, base); return;
  case PHASE_T1: return;
  case PHASE_T2: generate_t2(g, t, base); return;
  case PHASE_T3: generate_t3(g, t); return;
  }
  GENERATOR_IMPOSSIBLE();
}

void GENERATE_ISOMORPHIC_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass) {
  if (pass != PHASE_F0) return;
  TYPE base = GET_ISOMORPHIC_BASE_TYPE(t);
  const char *op = SPELLING_TEXT(f->NAME);
  const char *name = SPELLING_UPPER(f->NAME);
  if (IS_COMPARISON_OPERATOR(op)) {
    // The base type's operator, or its comparison function when it defines
    // no such operator.
    WRITE(g, "\n#define ", OPERATOR_NAME(t, name), "(MOLVEN_1,MOLVEN_2) ");
    WRITE_VALUE_COMPARISON(g, base, name, [](GENERATOR &g) { WRITE_STRING(g, "(MOLVEN_1)"); },
                           [](GENERATOR &g) { WRITE_STRING(g, "(MOLVEN_2)"); });
    WRITE_STRING(g, "\n");
    return;
  }
  for (const char *alias : {"HASH", "ORD", "PRED", "SUCC"}) {
    if (strcmp(name, alias) != 0) continue;
    const FUNCTION_OPTION own = FIND_TYPE_FUNCTION(name, base);
    if (own.TAG == TAG_PRESENT) {
      WRITE_DASH_SEPARATOR(g);
      WRITE(g, "\n#define ", FUNCTION_C_NAME(f), " ", FUNCTION_C_NAME(own.FUNCTION), "\n");
    } else if (strcmp(name, "HASH") == 0 || strcmp(name, "ORD") == 0) {
      // The base has none (no predefined type has): the function is called
      // all the same, so it is defined on the base value.
      WRITE_DASH_SEPARATOR(g);
      WRITE(g, "\n#define ", FUNCTION_C_NAME(f), "(MOLVEN_0) ", [base](GENERATOR &g) { WRITE_VALUE_CODE(g, base); },
            "\n");
    }
  }
}
