// Singleton types: one constructor whose fields are all of singleton types,
// so one value.  The C type holds no information:
//
//   typedef unsigned char MOLVEN_TYPE_T;
//   #define MOLVEN_SCALAR_MOLVEN_TYPE_T
//   #define MOLVEN_BITS_MOLVEN_TYPE_T : 1      (a field of it takes one bit)
//   #define MOLVEN_SINGLETON 0                  (its value)
//
// and almost every operation is a macro that uses its arguments and yields
// a constant.
#include <cstring>

#include "codegen/pieces.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"

namespace {

// Returns the head of the constructor list and stops the generator on an empty one. It does not
// look for a second constructor: the caller must already have settled that T is a singleton.
FUNCTION only_constructor(TYPE t) {
  if (t->BINDING->CONSTRUCTORS->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
  return t->BINDING->CONSTRUCTORS->HEAD;
}

// Each singleton type writes this text, so MOLVEN_SINGLETON is guarded by #ifndef and defined
// once, while the other names carry the C name of T.
void generate_t0(GENERATOR &g, TYPE t) {
  WRITE_EQUAL_SEPARATOR(g);
  WRITE(g, "\ntypedef unsigned char ", C_NAME(t), ";\n", "\n#define MOLVEN_SCALAR_", C_NAME(t), "\n\n#ifndef lint",
        "\n#define MOLVEN_BITS_", C_NAME(t), " : 1\n#endif\n",
        "\n#ifndef MOLVEN_SINGLETON\n#define MOLVEN_SINGLETON 0\n#endif\n");
}

// Each macro is a comma expression: arguments go through molven_use, and the last operand is the
// result. The value is known beforehand, but the argument expressions still appear in the
// expansion.
void generate_t2(GENERATOR &g, TYPE t) {
  FUNCTION k = only_constructor(t);
  VARIABLE_LIST parameters = k->BINDING->PARAMETERS;
  WRITE_EQUAL_SEPARATOR(g);
  WRITE(g, "\n#define ", FUNCTION_C_NAME(k), "(", [k](GENERATOR &g) { WRITE_NUMBERED_PARAMETERS(g, k); }, ") (");
  const uint32_t n = VARIABLE_LIST_LENGTH(parameters);
  // With two fields the body becomes "(molven_use (MOLVEN_0), molven_use (MOLVEN_1), (T)
  // MOLVEN_SINGLETON)"; with none, just the cast constant. The numbers must agree with the
  // parameter names written above.
  for (uint32_t i = 0; i < n; ++i) WRITE(g, "molven_use (MOLVEN_", i, "), ");
  WRITE(g, "(", C_NAME(t), ") MOLVEN_SINGLETON)\n");
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\n#define ", MATCH_NAME(k), "(MOLVEN_0) (molven_use (MOLVEN_0), ADT_TRUE ())\n");
  if (n > 0) WRITE_DASH_SEPARATOR(g);
  for (VARIABLE x : parameters) {
    if (t->BINDING->WITH_GET) {
      WRITE(g, "\n#define ", GET_NAME(t, x), "(MOLVEN_0, MOLVEN_1) (molven_use (MOLVEN_0), molven_use (MOLVEN_1), ",
            "MOLVEN_SINGLETON)\n");
    }
    // Written for each field whether or not the type has WITH_GET, unlike the two-argument getter
    // above.
    WRITE(g, "\n#define ", SELECTOR_NAME(k, x), "(MOLVEN_0) (molven_use (MOLVEN_0), MOLVEN_SINGLETON)\n");
  }
  if (t->BINDING->WITH_SET) {
    if (n > 0) WRITE_DASH_SEPARATOR(g);
    for (VARIABLE x : parameters) {
      // The new field value can only equal the old one, so the update yields its first argument
      // unchanged.
      WRITE(g, "\n#define ", UPDATE_NAME(t, x), "(MOLVEN_0,MOLVEN_1,MOLVEN_2) (molven_use (MOLVEN_1), ",
            "molven_use (MOLVEN_2), (MOLVEN_0))\n");
    }
  }
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\n#define ", CMP_NAME(t), "(MOLVEN_1,MOLVEN_2) ",
        "(molven_use (MOLVEN_1), molven_use (MOLVEN_2), ADT_TRUE ())\n");
  WRITE_DASH_SEPARATOR(g);
  // Without fields, printing is one fprintf and fits a macro. With fields it takes several
  // statements, so only a prototype is written here and generate_t3 writes the body; both must
  // test N the same way.
  if (n == 0) {
    WRITE(g, "\n#define ", PRINT_NAME(t), "(MOLVEN_FILE, MOLVEN_0) (molven_use (MOLVEN_0), ",
          "fprintf (MOLVEN_FILE, \"%s\", \"", PRINTED_NAME(k), "\"))\n");
  } else {
    WRITE_STRING(g, "\n");
    WRITE_PRINT_PROTOTYPE(g, t, PHASE_T2);
  }
  WRITE_STRING(g, "\n");
  WRITE_STRING_PROTOTYPE(g, t, PHASE_T2);
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\n#ifndef ", FIRST_NAME(t), "\n#define ", FIRST_NAME(t), "() (MOLVEN_SINGLETON)\n", "#endif\n");
  // There is no second value to step to, so the result is 0 whatever the argument.
  WRITE(g, "\n#ifndef ", NEXT_NAME(t), "\n#define ", NEXT_NAME(t), "(MOLVEN_0) (molven_use (MOLVEN_0), 0)\n",
        "#endif\n");
}

// For a constructor K with fields printing as A and B, the generated function prints "K (A, B)".
void generate_t3(GENERATOR &g, TYPE t) {
  FUNCTION k = only_constructor(t);
  VARIABLE_LIST parameters = k->BINDING->PARAMETERS;
  const uint32_t n = VARIABLE_LIST_LENGTH(parameters);
  WRITE_EQUAL_SEPARATOR(g);
  if (n > 0) {
    WRITE_STRING(g, "\n");
    WRITE_PRINT_PROTOTYPE(g, t, PHASE_T3);
    WRITE(g, "{\n", "molven_use (MOLVEN_0);\n", "fprintf (MOLVEN_FILE, \"%s\", \"", PRINTED_NAME(k), " (\");\n");
    for (VARIABLE_LIST l = parameters; l->TAG == TAG_CONS; l = l->TAIL) {
      TYPE type = l->HEAD->BINDING->TYPE;
      // The field is not read from MOLVEN_0, which stores none: its type is a singleton too, so
      // the constant cast to that type is its value.
      WRITE(g, PRINT_NAME(type), " (MOLVEN_FILE, (", C_NAME(type), ") MOLVEN_SINGLETON);\n");
      if (l->TAIL->TAG == TAG_CONS) WRITE_STRING(g, "fprintf (MOLVEN_FILE, \", \");\n");
    }
    WRITE_STRING(g, "fprintf (MOLVEN_FILE, \")\");\n}\n");
    WRITE_DASH_SEPARATOR(g);
  }
  // This return must follow the print function, which a type with fields needs even when its
  // STRING function is not generated here.
  if (!STRING_IS_GENERATED(t)) return;
  WRITE_STRING(g, "\n");
  WRITE_STRING_PROTOTYPE(g, t, PHASE_T3);
  WRITE_STRING(g, "{\nADT_STRING MOLVEN_RESULT;\nmolven_use (MOLVEN_0);\n");
  if (n > 0) {
    // One temporary string per field: declared, filled, used to build the result, then freed
    // before the return.
    WRITE_TMP_DECLARATIONS(g, n, "ADT_STRING");
    WRITE_TMP_SINGLETON_STRINGS(g, k);
  }
  WRITE_CONSTRUCTOR_STRING(g, t, k, n);
  if (n > 0) WRITE_TMP_FREES(g, k);
  WRITE_STRING(g, "return MOLVEN_RESULT;\n}\n");
}

} // namespace

// The null entry stands for the pass between generate_t0 and generate_t2, in which a singleton
// type writes nothing.
void GENERATE_SINGLETON_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass) {
  WRITE_PASS(g, pass, t, generate_t0, nullptr, generate_t2, generate_t3);
}

// Everything here is a macro, complete in PHASE_F0, so other passes write nothing. A function
// matching none of the names below is passed over silently.
void GENERATE_SINGLETON_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass) {
  if (pass != PHASE_F0) return;
  const uint64_t text = f->NAME.TEXT, name = f->NAME.UPPER;
  // Both operands are the same value, so comparisons that admit equality are constantly true, and
  // those that exclude it, in the next branch, constantly false.
  if (text == SYMBOL_EQUAL_EQUAL() || text == SYMBOL_EQUAL() || text == SYMBOL_LESS_EQUAL() ||
      text == SYMBOL_GREATER_EQUAL()) {
    WRITE(g, "\n#define ", OPERATOR_NAME(t, SPELLING_TEXT(f->NAME)), "(MOLVEN_1,MOLVEN_2) ",
          "(molven_use (MOLVEN_1), molven_use (MOLVEN_2), ADT_TRUE ())\n");
  } else if (text == SYMBOL_BANG_EQUAL() || text == SYMBOL_LESS_GREATER() || text == SYMBOL_LESS() ||
             text == SYMBOL_GREATER()) {
    WRITE(g, "\n#define ", OPERATOR_NAME(t, SPELLING_TEXT(f->NAME)), "(MOLVEN_1,MOLVEN_2) ",
          "(molven_use (MOLVEN_1), molven_use (MOLVEN_2), ADT_FALSE ())\n");
  } else if (name == NAME_FIRST() || name == NAME_LAST()) {
    WRITE_DASH_SEPARATOR(g);
    WRITE(g, "\n#define ", FUNCTION_C_NAME(f), "() (MOLVEN_SINGLETON)\n");
  } else if (name == NAME_HASH() || name == NAME_ORD()) {
    WRITE_DASH_SEPARATOR(g);
    WRITE(g, "\n#define ", FUNCTION_C_NAME(f), "(MOLVEN_0) (molven_use (MOLVEN_0), 0)\n");
  }
}
