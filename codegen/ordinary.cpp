// Ordinary types: a tag and a union of one record per constructor with
// fields, held by value or through a pointer (boxing.h).  With !bits or
// !card the type is hash-consed: every constructor call returns the one
// stored copy of its value, so that equal values are the same pointer.
//
//   #define MOLVEN_POINTER_C                     (PHASE_T0, boxed)
//   typedef struct MOLVEN_STRUCT_C MOLVEN_STAR_C (C);
//
//   #define MOLVEN_ENUMVAL_K ((unsigned char) 0) (PHASE_T1)
//   typedef struct MOLVEN_STRUCT_C {
//   #define MOLVEN_TAG_C unsigned int MOLVEN_ENUM_C : 1   (unsigned char for lint)
//   union { struct { MOLVEN_TAG_C; } MOLVEN_TAG;
//   struct { MOLVEN_TAG_C; <fields> } MOLVEN_RECORD_K;
//   ...
//   } MOLVEN_UNION_C;
//   } MOLVEN_BODY_C;
//
// The tag opens every record, which C lets the tag alone (MOLVEN_TAG) read
// whatever the record (their common initial sequence); a constructor with
// fields writes it in its record.  Fields of at most 32 bits come first in
// a record, next to the tag, so that they fill the room the tag leaves
// before the wider ones: a tree node with two pointers and a NAT takes 24
// bytes, not 32.
//
//   forward declarations, selector and test macros  (PHASE_T2)
//   constructors, comparison, printing, conversion   (PHASE_T3)
#include "codegen/ordinary.h"

#include <cstring>

#include "codegen/pieces.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"

namespace {

uint32_t constructor_count(TYPE t) { return FUNCTION_LIST_LENGTH(t->BINDING->CONSTRUCTORS); }

// ---------------------------------------------------------------- PHASE_T1

void write_tag_values(GENERATOR &g, TYPE t) {
  uint32_t i = 0;
  const uint32_t n = constructor_count(t);
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    WRITE(g, "#define ", TAG_NAME(k), " ((", [n](GENERATOR &g) { WRITE_UNSIGNED_TYPE_FOR_COUNT(g, n); }, ") ", i++,
          ")\n");
  }
}

// The tag's member, which opens every record, is the macro MOLVEN_TAG_C,
// defined before the union.
void write_tag_macro(GENERATOR &g, TYPE t) {
  const uint32_t n = constructor_count(t);
  WRITE(g, "#ifndef lint\n", "#define MOLVEN_TAG_", C_NAME(t), " unsigned int MOLVEN_ENUM_", C_NAME(t), " : ",
        COMPUTE_BIT_WIDTH(n), "\n", "#else\n", "#define MOLVEN_TAG_", C_NAME(t), " ",
        [n](GENERATOR &g) { WRITE_UNSIGNED_TYPE_FOR_COUNT(g, n); }, " MOLVEN_ENUM_", C_NAME(t), "\n", "#endif\n");
}

// A field whose C type takes at most 32 bits: a scalar of the predefined
// types but REAL and STRING, or of a kind held as a number.
bool is_narrow_field(VARIABLE x) {
  const TYPE type = x->BINDING->TYPE;
  const TYPE_BINDING b = type->BINDING;
  if (b->ORIGIN == ORIGIN_PREDEFINED) {
    const char *name = SPELLING_UPPER(type->NAME);
    for (const char *narrow : {"BOOL", "NAT", "INT", "CHAR"}) {
      if (strcmp(name, narrow) == 0) return true;
    }
    return false;
  }
  if (b->ORIGIN != ORIGIN_USER_DEFINED || b->EXTERNAL || b->IMPLEMENTED_BY[0] != '\0') return false;
  switch (b->KIND) {
  case KIND_SINGLETON:
  case KIND_ENUMERATION:
  case KIND_CASCADE:
  case KIND_NUMERAL: return true;
  case KIND_ORDINARY:
  case KIND_TUPLE:
  case KIND_ISOMORPHIC: return false;
  }
  return false;
}

void write_record(GENERATOR &g, TYPE t, FUNCTION k) {
  WRITE(g, "struct { MOLVEN_TAG_", C_NAME(t), ";\n");
  for (bool narrow : {true, false}) {
    for (VARIABLE x : k->BINDING->PARAMETERS) {
      if (is_narrow_field(x) == narrow) WRITE_STRUCT_FIELD(g, x);
    }
  }
  WRITE(g, "} MOLVEN_RECORD_", FUNCTION_C_NAME(k), ";\n");
}

void write_body(GENERATOR &g, TYPE t) {
  WRITE_STRUCT_OPENING(g, t);
  write_tag_macro(g, t);
  const bool fields = HAS_CONSTRUCTOR_WITH_PARAMETERS(t);
  WRITE(g, "union {", fields ? " " : "\n", "struct { MOLVEN_TAG_", C_NAME(t), "; } MOLVEN_TAG;\n");
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    if (k->BINDING->PARAMETERS->TAG == TAG_CONS) write_record(g, t, k);
  }
  WRITE(g, "} MOLVEN_UNION_", C_NAME(t), ";\n", "} MOLVEN_BODY_", C_NAME(t), ";\n");
}

void write_hash_table(GENERATOR &g, TYPE t) {
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\ntypedef struct MOLVEN_ITEMSTRUCT_", C_NAME(t), "\n{\n", C_NAME(t), " MOLVEN_DATA;\n",
        "struct MOLVEN_ITEMSTRUCT_", C_NAME(t), " *MOLVEN_NEXT;\n} MOLVEN_ITEM_", C_NAME(t), ";\n",
        "\nstatic MOLVEN_ITEM_", C_NAME(t), " **MOLVEN_TABLE_", C_NAME(t), " = NULL;\n\n");
}

void generate_t1(GENERATOR &g, TYPE t) {
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  write_tag_values(g, t);
  write_body(g, t);
  if (IS_HASHED_TYPE(t)) write_hash_table(g, t);
}

// ---------------------------------------------------------------- PHASE_T2

void write_lookup_store_forwards(GENERATOR &g, TYPE t) {
  WRITE(g, "\n/* forward */ static ", C_NAME(t), " MOLVEN_LOOKUP_", C_NAME(t), " (", C_NAME(t), ", unsigned int);\n",
        "\n/* forward */ static ", C_NAME(t), " MOLVEN_STORE_", C_NAME(t), " (", C_NAME(t), ", unsigned int);\n\n");
  WRITE_HASH_FUNCTION_FORWARD(g, t);
}

void generate_t2(GENERATOR &g, TYPE t) {
  TYPE_BINDING b = t->BINDING;
  WRITE_EQUAL_SEPARATOR(g);
  for (FUNCTION k : b->CONSTRUCTORS) WRITE_FUNCTION_FORWARD_DECLARATION(g, k);
  WRITE_DASH_SEPARATOR(g);
  if (IS_HASHED_TYPE(t)) {
    WRITE(g, "\n#define ", CMP_NAME(t), "(MOLVEN_1,MOLVEN_2) ((MOLVEN_1) == (MOLVEN_2))\n");
  } else {
    WRITE(g, "\n/* forward */ ADT_BOOL ", CMP_NAME(t), " (", C_NAME(t), " MOLVEN_1, ", C_NAME(t), " MOLVEN_2);\n");
  }
  WRITE_DASH_SEPARATOR(g);
  WRITE_ITERATOR_STUBS(g, t);
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\n/* forward */ void ", PRINT_NAME(t), " (FILE *, ", C_NAME(t), ");\n");
  if (b->WITH_GET) {
    WRITE_DASH_SEPARATOR(g);
    WRITE_ORDINARY_SELECTORS(g, t, PHASE_T2);
  }
  WRITE_DASH_SEPARATOR(g);
  WRITE_ORDINARY_ALL_SELECTOR_MACROS(g, t);
  WRITE_DASH_SEPARATOR(g);
  for (FUNCTION k : b->CONSTRUCTORS) {
    WRITE(g, "\n#define ", MATCH_NAME(k), "(MOLVEN_0) (", TAG_OF(t, "MOLVEN_0"), " == ", TAG_NAME(k), ")\n");
  }
  if (b->WITH_SET) {
    WRITE_DASH_SEPARATOR(g);
    WRITE_ORDINARY_UPDATERS(g, t, PHASE_T2);
  }
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\n/* forward */ ADT_STRING ", STRING_NAME(t), " (", C_NAME(t), ");\n");
  if (b->FINITE) {
    WRITE_DASH_SEPARATOR(g);
    WRITE_TYPE_FUNCTION_FORWARD(g, t, "SUCC");
    WRITE_TYPE_FUNCTION_FORWARD(g, t, "PRED");
  }
  if (IS_HASHED_TYPE(t)) write_lookup_store_forwards(g, t);
}

// ---------------------------------------------------------------- PHASE_T3

// The body of a constructor of a hash-consed type: a new body, looked up
// in its bucket; the stored copy when there is one (the new body freed),
// else the new body stored.
void write_hash_consing(GENERATOR &g, TYPE t, FUNCTION k, VARIABLE_LIST parameters) {
  WRITE(g, C_NAME(t), " MOLVEN_RESULT = NULL;\n", "unsigned int MOLVEN_HASH;\n", "MOLVEN_0 = NULL;\n");
  WRITE_HASH_TABLE_ALLOCATION(g, t, "ordinary");
  WRITE_BODY_ALLOCATION(g, t, k, "MOLVEN_RESULT");
  WRITE(g, [&](GENERATOR &g) { WRITE_ORDINARY_CONSTRUCTOR_TAG(g, t, "MOLVEN_RESULT", k); }, " = ", TAG_NAME(k), ";\n");
  WRITE_ORDINARY_FIELD_ASSIGNMENTS(g, t, k, parameters, "MOLVEN_RESULT");
  WRITE(g, "MOLVEN_HASH = MOLVEN_HASHVAL_", C_NAME(t), " (MOLVEN_RESULT) % MOLVEN_HASH_", C_NAME(t), ";\n",
        "MOLVEN_0 = (", C_NAME(t), ") MOLVEN_LOOKUP_", C_NAME(t), " (MOLVEN_RESULT, ",
        "MOLVEN_HASH);\nif (MOLVEN_0 == NULL)\n", "MOLVEN_0 = MOLVEN_STORE_", C_NAME(t),
        " (MOLVEN_RESULT, MOLVEN_HASH);\n", "else\nfree (MOLVEN_RESULT);\n");
}

void write_constructor_function(GENERATOR &g, TYPE t, FUNCTION k) {
  VARIABLE_LIST parameters = k->BINDING->PARAMETERS;
  const bool constant = parameters->TAG != TAG_CONS;
  const bool hashed = IS_HASHED_TYPE(t);
  WRITE(g, "\n", C_NAME(t), " ", FUNCTION_C_NAME(k), " (");
  WRITE_PARAMETER_DECLARATIONS_OR_VOID(g, parameters);
  WRITE(g, ")\n", "{\n");
  if (constant && !hashed) {
    // A boxed constant is built once and shared; an unboxed one is built
    // on every call.
    WRITE(g, "#if defined (MOLVEN_POINTER_", C_NAME(t), ")\n", "static ", C_NAME(t), " MOLVEN_0 = NULL;\n",
          "if (MOLVEN_0 == NULL) {\n", "#else\n", "static ", C_NAME(t), " MOLVEN_0;\n", "{\n", "#endif\n");
  } else if (constant) {
    WRITE(g, "static ", C_NAME(t), " MOLVEN_0;\n", "{\n");
  } else {
    WRITE(g, C_NAME(t), " MOLVEN_0;\n");
  }
  if (hashed) {
    write_hash_consing(g, t, k, parameters);
  } else {
    WRITE(g, "#ifdef MOLVEN_POINTER_", C_NAME(t), "\n");
    WRITE_BODY_ALLOCATION(g, t, k, "MOLVEN_0");
    WRITE(g, "#else\n", "MOLVEN_CLEAR (MOLVEN_0, MOLVEN_BODY_", C_NAME(t), ");\n#endif\n",
          [&](GENERATOR &g) { WRITE_ORDINARY_CONSTRUCTOR_TAG(g, t, "MOLVEN_0", k); }, " = ",
          TAG_NAME(k), ";\n");
    WRITE_ORDINARY_FIELD_ASSIGNMENTS(g, t, k, parameters, "MOLVEN_0");
  }
  if (constant) WRITE_STRING(g, "}\n");
  WRITE_STRING(g, "return MOLVEN_0;\n}\n");
}

void write_lookup_function(GENERATOR &g, TYPE t) {
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\nstatic ", C_NAME(t), " MOLVEN_LOOKUP_", C_NAME(t), " (", C_NAME(t),
        " MOLVEN_0, unsigned int MOLVEN_HASH)\n{\n", "MOLVEN_ITEM_", C_NAME(t), " *MOLVEN_1;\n",
        "for (MOLVEN_1 = MOLVEN_TABLE_", C_NAME(t),
        " [MOLVEN_HASH]; MOLVEN_1 != NULL; MOLVEN_1 = MOLVEN_1->MOLVEN_NEXT) {\n", "if (",
        TAG_OF(t, "MOLVEN_1->MOLVEN_DATA"), " != (", TAG_OF(t, "MOLVEN_0"), "))\ncontinue;\n", "switch (",
        TAG_OF(t, "MOLVEN_0"), ") {\n");
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    WRITE(g, "case ", TAG_NAME(k), ":\n");
    if (k->BINDING->PARAMETERS->TAG == TAG_CONS) {
      // Comparisons that are macros come parenthesised: one more pair
      // around a lone equality would draw a warning.
      WRITE_STRING(g, "if (");
      const char *separator = "";
      for (VARIABLE x : k->BINDING->PARAMETERS) {
        WRITE(g, separator, CMP_NAME(x->BINDING->TYPE), " (", SELECTOR_NAME(k, x), " (MOLVEN_0), ", SELECTOR_NAME(k, x),
              " (MOLVEN_1->MOLVEN_DATA))");
        separator = " &&\n";
      }
      WRITE_STRING(g, ")\n");
    }
    WRITE_STRING(g, "return MOLVEN_1->MOLVEN_DATA;\nbreak;\n");
  }
  WRITE_STRING(g, "}\n}\nreturn NULL;\n}\n");
}

void write_store_function(GENERATOR &g, TYPE t) {
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\nstatic ", C_NAME(t), " MOLVEN_STORE_", C_NAME(t), " (", C_NAME(t),
        " MOLVEN_0, unsigned int MOLVEN_HASH)\n{\n", "MOLVEN_ITEM_", C_NAME(t), " *MOLVEN_1, *MOLVEN_2;\n",
        "if (MOLVEN_TABLE_", C_NAME(t), " [MOLVEN_HASH] == NULL) {\n", "MOLVEN_ALLOC (MOLVEN_TABLE_", C_NAME(t),
        " [MOLVEN_HASH], MOLVEN_ITEM_", C_NAME(t), ", MOLVEN_ITEM_", C_NAME(t), " *, \"internal\", ",
        "\"MOLVEN_STORE_", C_NAME(t), "\");\n", "MOLVEN_TABLE_", C_NAME(t), " [MOLVEN_HASH]->MOLVEN_DATA = MOLVEN_0;\n",
        "MOLVEN_TABLE_", C_NAME(t), " [MOLVEN_HASH]->MOLVEN_NEXT = NULL;\nreturn MOLVEN_TABLE_", C_NAME(t),
        " [MOLVEN_HASH]->MOLVEN_DATA;\n} else {\n", "for (MOLVEN_1 = MOLVEN_TABLE_", C_NAME(t),
        " [MOLVEN_HASH]; MOLVEN_1->MOLVEN_NEXT != NULL; MOLVEN_1 = MOLVEN_1->MOLVEN_NEXT);\n",
        "MOLVEN_ALLOC (MOLVEN_2, MOLVEN_ITEM_", C_NAME(t), ", MOLVEN_ITEM_", C_NAME(t), " *, \"internal\", ",
        "\"MOLVEN_STORE_", C_NAME(t), "\");\n", "MOLVEN_2->MOLVEN_DATA = MOLVEN_0;\nMOLVEN_2->MOLVEN_NEXT = NULL;\n",
        "MOLVEN_1->MOLVEN_NEXT = MOLVEN_2;\nreturn MOLVEN_2->MOLVEN_DATA;\n}\n}\n");
}

void generate_t3(GENERATOR &g, TYPE t) {
  TYPE_BINDING b = t->BINDING;
  WRITE_EQUAL_SEPARATOR(g);
  const char *separator = "";
  for (FUNCTION k : b->CONSTRUCTORS) {
    if (separator[0] != '\0') WRITE_DASH_SEPARATOR(g);
    separator = "-";
    write_constructor_function(g, t, k);
  }
  if (!IS_HASHED_TYPE(t)) WRITE_ORDINARY_COMPARISON_FUNCTION(g, t, "CMP");
  WRITE_ORDINARY_PRINT_FUNCTION(g, t, b->CONSTRUCTORS);
  if (b->WITH_GET) WRITE_ORDINARY_SELECTORS(g, t, PHASE_T3);
  if (b->WITH_SET) WRITE_ORDINARY_UPDATERS(g, t, PHASE_T3);
  if (STRING_IS_GENERATED(t)) WRITE_ORDINARY_STRING_FUNCTION(g, t);
  if (IS_HASHED_TYPE(t)) {
    WRITE_HASH_FUNCTION(g, t);
    write_lookup_function(g, t);
    write_store_function(g, t);
  }
}

} // namespace

void GENERATE_ORDINARY_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass) {
  WRITE_PASS(g, pass, t, WRITE_STRUCT_TYPEDEF, generate_t1, generate_t2, generate_t3);
}

void WRITE_ORDINARY_TAG(GENERATOR &g, TYPE t, const char *expression) {
  WRITE(g, "MOLVEN_STAR_", C_NAME(t), " (", expression, ").MOLVEN_UNION_", C_NAME(t), ".MOLVEN_TAG.MOLVEN_ENUM_",
        C_NAME(t));
}

void WRITE_ORDINARY_CONSTRUCTOR_TAG(GENERATOR &g, TYPE t, const char *expression, FUNCTION k) {
  if (k->BINDING->PARAMETERS->TAG != TAG_CONS) {
    WRITE_ORDINARY_TAG(g, t, expression);
    return;
  }
  WRITE(g, "MOLVEN_STAR_", C_NAME(t), " (", expression, ").MOLVEN_UNION_", C_NAME(t), ".MOLVEN_RECORD_",
        FUNCTION_C_NAME(k), ".MOLVEN_ENUM_", C_NAME(t));
}

void WRITE_ORDINARY_FIELD(GENERATOR &g, TYPE t, const char *expression, FUNCTION k, VARIABLE field) {
  WRITE(g, "MOLVEN_STAR_", C_NAME(t), " (", expression, ").MOLVEN_UNION_", C_NAME(t), ".MOLVEN_RECORD_",
        FUNCTION_C_NAME(k), ".MOLVEN_FIELD_", FIELD_NAME(field));
}

void WRITE_ORDINARY_FIELD_ASSIGNMENTS(GENERATOR &g, TYPE t, FUNCTION k, VARIABLE_LIST parameters, const char *target) {
  for (VARIABLE x : parameters) {
    WRITE(g, FIELD_OF(t, target, k, x), " = ", VARIABLE_C_NAME(x), ";\n");
  }
}

void WRITE_ORDINARY_SELECTOR_MACROS(GENERATOR &g, TYPE t, VARIABLE field) {
  for (const FIELD_OCCURRENCE &o : FIELDS_NAMED(g, t, field)) {
    const FUNCTION k = o.constructor;
    const VARIABLE x = o.field;
    WRITE(g, "\n#define ", SELECTOR_NAME(k, x), "(MOLVEN_0) (", FIELD_OF(t, "MOLVEN_0", k, x), ")\n");
  }
}

void WRITE_ORDINARY_ALL_SELECTOR_MACROS(GENERATOR &g, TYPE t) {
  for (VARIABLE field : DISTINCT_FIELDS(g, t)) WRITE_ORDINARY_SELECTOR_MACROS(g, t, field);
}
