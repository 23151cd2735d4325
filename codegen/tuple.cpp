// Tuple types: one constructor with two or more fields that are not of
// singleton types, a plain struct held by value or through a pointer:
//
//   typedef struct MOLVEN_STRUCT_C MOLVEN_STAR_C (C);       (PHASE_T0)
//   typedef struct MOLVEN_STRUCT_C { ... } MOLVEN_BODY_C;    (PHASE_T1)
//   #define MOLVEN_GET_C__K__X(MOLVEN_0) (MOLVEN_STAR_C (MOLVEN_0).MOLVEN_FIELD_X)
//
// With !bits or !card values are hash-consed: the constructor returns the
// stored copy of its value (the address of the struct inside its bucket's
// item), so that equality is the equality of addresses.
#include <cstring>

#include "codegen/declarations.h"
#include "codegen/pieces.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"

namespace {

// A tuple type has one constructor, so the head of the list is taken and a tail is not looked at.
// An empty list cannot belong to a tuple and ends in GENERATOR_IMPOSSIBLE.
FUNCTION only_constructor(TYPE t) {
  if (t->BINDING->CONSTRUCTORS->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
  return t->BINDING->CONSTRUCTORS->HEAD;
}

// Returns a writer, not text: the access is written when WRITE or WRITE_VALUE_COMPARISON calls it.
// The lambda keeps the EXPRESSION pointer, not its characters, so the string must outlive the
// writer; the callers here pass literals. MOLVEN_STAR_C hides the representation: applied to
// MOLVEN_1 it expands to (*(MOLVEN_1)) for a pointer and to (MOLVEN_1) for a struct held by value.
auto FIELD_ACCESS(TYPE t, const char *expression, VARIABLE x) {
  return [=](GENERATOR &g) { WRITE(g, "MOLVEN_STAR_", C_NAME(t), " (", expression, ").MOLVEN_FIELD_", FIELD_NAME(x)); };
}

// TARGET.MOLVEN_FIELD_F = <selector of F> (MOLVEN_0), for every field.
void write_field_copies(GENERATOR &g, FUNCTION k, const char *target) {
  // TARGET must name a struct, since its member is reached with a plain dot. In
  // write_field_assignments TARGET is a value of the C type instead, possibly a pointer, and goes
  // through FIELD_ACCESS.
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    WRITE(g, target, ".MOLVEN_FIELD_", FIELD_NAME(x), " = ", SELECTOR_NAME(k, x), " (MOLVEN_0);\n");
  }
}

void write_field_assignments(GENERATOR &g, TYPE t, FUNCTION k, const char *target) {
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    WRITE(g, FIELD_ACCESS(t, target, x), " = ", VARIABLE_C_NAME(x), ";\n");
  }
}

// The bucket of MOLVEN_TMP (or EXPRESSION): the stored copy, or EXPRESSION
// stored.
void write_hash_lookup(GENERATOR &g, TYPE t, const char *value) {
  // Writes the bucket index only; the LOOKUP and STORE calls are written by the callers. The
  // modulus MOLVEN_HASH_C is the table size, which HASH_TABLE_SIZE keeps at 1 or more, so the
  // index lies in 0 to size - 1. The function being written must have declared MOLVEN_HASH.
  WRITE(g, "MOLVEN_HASH = MOLVEN_HASHVAL_", C_NAME(t), " (", value, ") % MOLVEN_HASH_", C_NAME(t), ";\n");
}

void generate_t1(GENERATOR &g, TYPE t) {
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRUCT_OPENING(g, t);
  WRITE_STRUCT_FIELDS(g, only_constructor(t));
  WRITE(g, "} MOLVEN_BODY_", C_NAME(t), ";\n");
  // The item of a hashed type holds the struct itself, not a pointer to it, so the struct has to
  // be complete before this text. The table starts as NULL and is allocated by the first
  // constructor call.
  if (!IS_HASHED_TYPE(t)) return;
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\ntypedef struct MOLVEN_ITEMSTRUCT_", C_NAME(t), "\n{\n", "struct MOLVEN_STRUCT_", C_NAME(t),
        " MOLVEN_DATA;\n", "struct MOLVEN_ITEMSTRUCT_", C_NAME(t), " *MOLVEN_NEXT;\n} MOLVEN_ITEM_", C_NAME(t),
        ";\n\nstatic MOLVEN_ITEM_", C_NAME(t), " **MOLVEN_TABLE_", C_NAME(t), " = NULL;\n");
}

void generate_t2(GENERATOR &g, TYPE t) {
  FUNCTION k = only_constructor(t);
  TYPE_BINDING b = t->BINDING;
  WRITE_EQUAL_SEPARATOR(g);
  // These functions are defined in PHASE_T3 after the constructor function that calls them, so C
  // needs their declarations here.
  if (IS_HASHED_TYPE(t)) {
    WRITE(g, "\n/* forward */ static ", C_NAME(t), " MOLVEN_LOOKUP_", C_NAME(t), " (", C_NAME(t), ", unsigned int);\n",
          "\n/* forward */ static ", C_NAME(t), " MOLVEN_STORE_", C_NAME(t), " (", C_NAME(t), ", unsigned int);\n");
    WRITE_HASH_FUNCTION_FORWARD(g, t);
    WRITE_DASH_SEPARATOR(g);
  }
  WRITE_FUNCTION_FORWARD_DECLARATION(g, k);
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\n#define ", MATCH_NAME(k), "(MOLVEN_0) (molven_use (MOLVEN_0), ADT_TRUE ())\n");
  WRITE_DASH_SEPARATOR(g);
  // The get macro accepts the event MOLVEN_1 and drops it: with a single constructor no field can
  // be absent, so there is nothing to raise.
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    if (b->WITH_GET) WRITE(g, "\n#define ", GET_NAME(t, x), "(MOLVEN_0,MOLVEN_1) (", FIELD_ACCESS(t, "MOLVEN_0", x),
                           ")\n");
    WRITE(g, "\n#define ", SELECTOR_NAME(k, x), "(MOLVEN_0) (", FIELD_ACCESS(t, "MOLVEN_0", x), ")\n");
  }
  WRITE_DASH_SEPARATOR(g);
  if (b->WITH_SET) WRITE_SET_FORWARDS(g, t);
  WRITE_DASH_SEPARATOR(g);
  if (IS_HASHED_TYPE(t)) {
    WRITE(g, "\n#define ", CMP_NAME(t), "(MOLVEN_1,MOLVEN_2) ((MOLVEN_1) == (MOLVEN_2))\n");
  } else {
    WRITE(g, "\n/* forward */ ADT_BOOL ", CMP_NAME(t), " (", C_NAME(t), ", ", C_NAME(t), ");\n");
  }
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  WRITE_PRINT_PROTOTYPE(g, t, PHASE_T2);
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  WRITE_STRING_PROTOTYPE(g, t, PHASE_T2);
  WRITE_DASH_SEPARATOR(g);
  WRITE_ITERATOR_STUBS(g, t);
  for (const char *name : {"ORD", "SUCC", "PRED", "HASH"}) WRITE_TYPE_FUNCTION_FORWARD(g, t, name);
}

void write_constructor_function(GENERATOR &g, TYPE t, FUNCTION k) {
  WRITE_EQUAL_SEPARATOR(g);
  WRITE(g, "\n", C_NAME(t), " ", FUNCTION_C_NAME(k), " (");
  WRITE_PARAMETER_DECLARATIONS_OR_VOID(g, k->BINDING->PARAMETERS);
  WRITE(g, ")\n", "{\n", C_NAME(t), " MOLVEN_RESULT;\n");
  // The order of the written steps matters: the table must exist before LOOKUP indexes it, and the
  // fields must be set before the hash reads them. The temporary is freed once on either path:
  // here when an equal value is already stored, otherwise inside STORE.
  if (IS_HASHED_TYPE(t)) {
    // The stored copy is shared: it is returned as it is.
    WRITE(g, C_NAME(t), " MOLVEN_TMP = NULL;\n", "unsigned int MOLVEN_HASH;\n", "MOLVEN_RESULT = NULL;\n");
    WRITE_BODY_ALLOCATION(g, t, k, "MOLVEN_TMP");
    WRITE_HASH_TABLE_ALLOCATION(g, t, "tuple");
    write_field_assignments(g, t, k, "MOLVEN_TMP");
    write_hash_lookup(g, t, "MOLVEN_TMP");
    WRITE(g, "MOLVEN_RESULT = (", C_NAME(t), ") MOLVEN_LOOKUP_", C_NAME(t), " (MOLVEN_TMP, MOLVEN_HASH);\n",
          "if (MOLVEN_RESULT == NULL)\n", "MOLVEN_RESULT = MOLVEN_STORE_", C_NAME(t), " (MOLVEN_TMP, MOLVEN_HASH);\n",
          "else\nfree (MOLVEN_TMP);\n");
  } else {
    // The C preprocessor makes the choice: with MOLVEN_POINTER_C defined the body is allocated,
    // without it MOLVEN_RESULT is the struct itself, and the same assignments fill either.
    WRITE(g, "#ifdef MOLVEN_POINTER_", C_NAME(t), "\nMOLVEN_RESULT = NULL;\n");
    WRITE_BODY_ALLOCATION(g, t, k, "MOLVEN_RESULT");
    WRITE_STRING(g, "#endif\n");
    write_field_assignments(g, t, k, "MOLVEN_RESULT");
  }
  WRITE_STRING(g, "return MOLVEN_RESULT;\n}\n");
}

// The written loop walks one bucket and returns the address of the first item whose fields all
// compare equal under their types' CMP, or NULL. This works only if equal values hash alike, which
// is why field_hash leaves out types whose equal values may differ in their bytes; the comparison
// here sorts out the collisions that causes.
void write_lookup_function(GENERATOR &g, TYPE t, FUNCTION k) {
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\nstatic ", C_NAME(t), " MOLVEN_LOOKUP_", C_NAME(t), " (", C_NAME(t),
        " MOLVEN_0, unsigned int MOLVEN_HASH)\n",
        "{\n", "MOLVEN_ITEM_", C_NAME(t), " *MOLVEN_1;\n", "for (MOLVEN_1 = MOLVEN_TABLE_", C_NAME(t),
        " [MOLVEN_HASH]; MOLVEN_1 != NULL; MOLVEN_1 = MOLVEN_1->MOLVEN_NEXT)\n", "if (");
  const char *separator = "";
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    WRITE(g, separator, "(", CMP_NAME(x->BINDING->TYPE), " (", SELECTOR_NAME(k, x), " (MOLVEN_0), ",
          "MOLVEN_1->MOLVEN_DATA.MOLVEN_FIELD_", FIELD_NAME(x), "))");
    separator = " &&\n";
  }
  WRITE(g, ")\nreturn &(MOLVEN_1->MOLVEN_DATA);\n", "return NULL;\n", "}\n");
}

// STORE does not look for a duplicate, so it may be called only after LOOKUP returned NULL. It
// copies MOLVEN_0 into a new item and frees it, so the caller must go on with the returned address
// and not with the pointer it passed.
void write_store_function(GENERATOR &g, TYPE t, FUNCTION k) {
  const auto item = [t](GENERATOR &g) { WRITE(g, "MOLVEN_ITEM_", C_NAME(t)); };
  const auto bucket = [t](GENERATOR &g) { WRITE(g, "MOLVEN_TABLE_", C_NAME(t), " [MOLVEN_HASH]"); };
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\nstatic ", C_NAME(t), " MOLVEN_STORE_", C_NAME(t), " (", C_NAME(t),
        " MOLVEN_0, unsigned int MOLVEN_HASH)\n",
        "{\n", item, " *MOLVEN_1, *MOLVEN_2;\n", "if (", bucket, " == NULL) {\n", "MOLVEN_ALLOC (", bucket, ", ", item,
        ", ", item, " *, \"internal\", ", "\"MOLVEN_STORE_", C_NAME(t), "\");\n");
  // The fields copied into the new head of the bucket.
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    WRITE(g, bucket, "->MOLVEN_DATA.MOLVEN_FIELD_", FIELD_NAME(x), " = ", SELECTOR_NAME(k, x), " (MOLVEN_0);\n");
  }
  // MOLVEN_0 is freed only after the selectors above have read it. A bucket in use grows at its
  // tail: MOLVEN_1 stops at the last item, and MOLVEN_2 is linked in once it is filled.
  WRITE(g, bucket, "->MOLVEN_NEXT = NULL;\nfree (MOLVEN_0);\nreturn &(", bucket, "->MOLVEN_DATA);\n", "} else {\n",
        "for (MOLVEN_1 = ", bucket, "; MOLVEN_1->MOLVEN_NEXT != NULL; MOLVEN_1 = MOLVEN_1->MOLVEN_NEXT);\n",
        "MOLVEN_ALLOC (MOLVEN_2, ", item, ", ", item, " *, \"internal\", ", "\"MOLVEN_STORE_", C_NAME(t), "\");\n");
  write_field_copies(g, k, "MOLVEN_2->MOLVEN_DATA");
  WRITE(g, "MOLVEN_2->MOLVEN_NEXT = NULL;\nfree (MOLVEN_0);\n",
        "MOLVEN_1->MOLVEN_NEXT = MOLVEN_2;\nreturn &(MOLVEN_2->MOLVEN_DATA);\n}\n", "}\n");
}

void write_comparison_function(GENERATOR &g, TYPE t, FUNCTION k) {
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\nADT_BOOL ", CMP_NAME(t), " (", C_NAME(t), " MOLVEN_1, ", C_NAME(t), " MOLVEN_2)\n{\nreturn ");
  const char *separator = "";
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    WRITE(g, separator, "(", CMP_NAME(x->BINDING->TYPE), " (", FIELD_ACCESS(t, "MOLVEN_1", x), ", ",
          FIELD_ACCESS(t, "MOLVEN_2", x), "))");
    separator = " &&\n";
  }
  WRITE_STRING(g, ";\n}\n");
}

// The written updater leaves MOLVEN_0 unchanged, since its body may be shared, and builds a second
// value. To update B of fields A and B it copies A, copies B, then assigns MOLVEN_1 to B, so that
// assignment must come after the copies.
void write_set_function(GENERATOR &g, TYPE t, FUNCTION k, VARIABLE field) {
  const bool hashed = IS_HASHED_TYPE(t);
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  WRITE_UPDATER_PROTOTYPE(g, t, field, PHASE_T3);
  WRITE(g, "{\n", C_NAME(t), " MOLVEN_RESULT;\n", "molven_use (MOLVEN_2);\n");
  if (hashed) {
    WRITE(g, C_NAME(t), " MOLVEN_TMP;\n", "unsigned int MOLVEN_HASH;\n");
    WRITE_BODY_ALLOCATION(g, t, k, "MOLVEN_RESULT");
  } else {
    WRITE(g, "#ifdef MOLVEN_POINTER_", C_NAME(t), "\n");
    WRITE_BODY_ALLOCATION(g, t, k, "MOLVEN_RESULT");
    WRITE_STRING(g, "#endif\n");
  }
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    WRITE(g, FIELD_ACCESS(t, "MOLVEN_RESULT", x), " = ", SELECTOR_NAME(k, x), " (MOLVEN_0);\n");
  }
  WRITE(g, FIELD_ACCESS(t, "MOLVEN_RESULT", field), " = MOLVEN_1;\n");
  // The changed copy must go through the table too, or two equal values would have different
  // addresses and CMP would call them different. No table allocation is written here: MOLVEN_0
  // came from the constructor, which has created the table.
  if (hashed) {
    write_hash_lookup(g, t, "MOLVEN_RESULT");
    WRITE(g, "MOLVEN_TMP = (", C_NAME(t), ") MOLVEN_LOOKUP_", C_NAME(t), " (MOLVEN_RESULT, ",
          "MOLVEN_HASH);\nif (MOLVEN_TMP == NULL) {\n", "MOLVEN_RESULT = MOLVEN_STORE_", C_NAME(t),
          " (MOLVEN_RESULT, MOLVEN_HASH);\n", "return MOLVEN_RESULT;\n} else {\nfree (MOLVEN_RESULT);\nreturn MOLVEN_TMP;\n}\n");
  } else {
    WRITE_STRING(g, "return MOLVEN_RESULT;\n");
  }
  WRITE_STRING(g, "}\n");
}

void write_print_function(GENERATOR &g, TYPE t, FUNCTION k) {
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\n");
  WRITE_PRINT_PROTOTYPE(g, t, PHASE_T3);
  WRITE(g, "{\nfprintf (MOLVEN_FILE, \"%s\", \"", PRINTED_NAME(k), " (\");\n");
  for (VARIABLE_LIST l = k->BINDING->PARAMETERS; l->TAG == TAG_CONS; l = l->TAIL) {
    WRITE(g, PRINT_NAME(l->HEAD->BINDING->TYPE), " (MOLVEN_FILE, ", SELECTOR_NAME(k, l->HEAD), " (MOLVEN_0));\n");
    if (l->TAIL->TAG == TAG_CONS) WRITE_STRING(g, "fprintf (MOLVEN_FILE, \", \");\n");
  }
  WRITE_STRING(g, "fprintf (MOLVEN_FILE, \")\");\n}\n");
}

void write_string_function(GENERATOR &g, TYPE t, FUNCTION k) {
  const uint32_t n = VARIABLE_LIST_LENGTH(k->BINDING->PARAMETERS);
  WRITE_STRING_FUNCTION_OPENING(g, t, n);
  // A NULL pointer is shown as "?", which takes 2 bytes with its final zero. The else stands
  // inside the #ifdef, so for a struct held by value the braces that follow are a plain block.
  WRITE(g, "\n#ifdef MOLVEN_POINTER_", C_NAME(t), "\nif (MOLVEN_0 == NULL) {\n",
        "ADT_ALLOC_STRING (MOLVEN_RESULT, 2, \"",
        STRING_NAME(t), "\");\n", "sprintf (MOLVEN_RESULT, \"?\");\n} else\n", "#endif\n", "{\n");
  WRITE_TMP_FIELD_STRINGS(g, k, 1);
  WRITE_CONSTRUCTOR_STRING(g, t, k, n);
  WRITE_TMP_FREES(g, k);
  WRITE_STRING(g, "}\nreturn MOLVEN_RESULT;\n}\n");
}

void generate_t3(GENERATOR &g, TYPE t) {
  FUNCTION k = only_constructor(t);
  const bool hashed = IS_HASHED_TYPE(t);
  write_constructor_function(g, t, k);
  if (hashed) {
    WRITE_HASH_FUNCTION(g, t);
    write_lookup_function(g, t, k);
    write_store_function(g, t, k);
  } else {
    write_comparison_function(g, t, k);
  }
  if (t->BINDING->WITH_SET) {
    for (VARIABLE x : k->BINDING->PARAMETERS) write_set_function(g, t, k, x);
  }
  write_print_function(g, t, k);
  if (STRING_IS_GENERATED(t)) write_string_function(g, t, k);
}

// ------------------------------------------------------------ "with" functions

bool is_equality_or_difference(const char *op) {
  return strcmp(op, "==") == 0 || strcmp(op, "=") == 0 || strcmp(op, "!=") == 0 || strcmp(op, "<>") == 0;
}

// Equality joins the field equalities with &&, difference joins the field differences with ||, so
// the C code stops at the first field that decides.
void write_fieldwise_comparison(GENERATOR &g, FUNCTION f, TYPE t, const char *op) {
  FUNCTION k = only_constructor(t);
  const bool difference = strcmp(op, "!=") == 0 || strcmp(op, "<>") == 0;
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\nADT_BOOL ", FUNCTION_C_NAME(f), " (", C_NAME(t), " MOLVEN_1, ", C_NAME(t), " MOLVEN_2)\n{\nreturn ");
  const char *separator = "";
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    WRITE(g, separator, "(");
    WRITE_VALUE_COMPARISON(g, x->BINDING->TYPE, op, FIELD_ACCESS(t, "MOLVEN_1", x), FIELD_ACCESS(t, "MOLVEN_2", x));
    WRITE_STRING(g, ")");
    separator = difference ? " ||\n" : " &&\n";
  }
  WRITE_STRING(g, ";\n}\n");
}

// Compares lexicographically, in field order. For < each field but the last is tested both ways:
// (1, 5) < (1, 7) finds neither 1 < 1 nor its reverse, so it moves on and 5 < 7 gives true. A test
// with <= also holds on a tie and decides nothing, so it is negated: if a <= b fails the answer is
// false, and if b <= a fails it is true.
void write_order_function(GENERATOR &g, TYPE t, const char *op) {
  FUNCTION k = only_constructor(t);
  const bool strict = strcmp(op, "<") == 0 || strcmp(op, ">") == 0;
  const char *negation = strict ? "" : "!";
  WRITE_EQUAL_SEPARATOR(g);
  WRITE(g, "\nADT_BOOL ", OPERATOR_NAME(t, op), " (", C_NAME(t), " MOLVEN_1, ", C_NAME(t), " MOLVEN_2)\n", "{\n",
        "#ifdef MOLVEN_POINTER_", C_NAME(t), "\nassert ((MOLVEN_1 != NULL) && (MOLVEN_2 != NULL));\n", "#endif\n");
  for (VARIABLE_LIST l = k->BINDING->PARAMETERS; l->TAG == TAG_CONS; l = l->TAIL) {
    TYPE type = l->HEAD->BINDING->TYPE;
    const auto a = FIELD_ACCESS(t, "MOLVEN_1", l->HEAD), b = FIELD_ACCESS(t, "MOLVEN_2", l->HEAD);
    // The last field is compared with OP itself, so two equal tuples give false for < and true for
    // <=.
    if (l->TAIL->TAG != TAG_CONS) {
      WRITE_STRING(g, "return ");
      WRITE_VALUE_COMPARISON(g, type, op, a, b);
      WRITE_STRING(g, ";\n}\n");
      return;
    }
    WRITE(g, "if (", negation);
    WRITE_VALUE_COMPARISON(g, type, op, a, b);
    WRITE(g, ")\nreturn ", strict ? "ADT_TRUE ();\n" : "ADT_FALSE ();\n", "if (", negation);
    WRITE_VALUE_COMPARISON(g, type, op, b, a);
    WRITE(g, ")\nreturn ", strict ? "ADT_FALSE ();\n" : "ADT_TRUE ();\n");
  }
  GENERATOR_IMPOSSIBLE(); // a tuple always has a field
}

// Serves both HASH and ORD: every value gives 1, and NULL gives (ADT_NAT) -1 where
// MOLVEN_POINTER_C is defined.
void write_hash_function(GENERATOR &g, FUNCTION f, TYPE t) {
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\nADT_NAT ", FUNCTION_C_NAME(f), " (", C_NAME(t), " MOLVEN_0)\n", "{\n", "#ifndef MOLVEN_POINTER_",
        C_NAME(t),
        "\n", "molven_use (MOLVEN_0);\n", "#else\n", "if (MOLVEN_0 == NULL)\nreturn (ADT_NAT) -1;\n", "#endif\n",
        "return (ADT_NAT) 1;\n", "}\n");
}

} // namespace

void GENERATE_TUPLE_TYPE(GENERATOR &g, TYPE t, PHASE_TYPE pass) {
  WRITE_PASS(g, pass, t, WRITE_STRUCT_TYPEDEF, generate_t1, generate_t2, generate_t3);
}

void GENERATE_TUPLE_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass) {
  const char *op = SPELLING_TEXT(f->NAME);
  const uint64_t name = f->NAME.UPPER;
  const bool hashed = IS_HASHED_TYPE(t);
  if (IS_COMPARISON_OPERATOR(op)) {
    const bool equality_or_difference = is_equality_or_difference(op);
    // For a hashed type the macro is the whole operator, so no branch below writes a definition of
    // equality or difference in the later pass.
    if (pass == PHASE_F0 && hashed && equality_or_difference) {
      WRITE_COMPARISON_MACRO(g, t, op);
    } else if (pass == PHASE_F0) {
      WRITE_COMPARISON_FORWARD(g, t, op);
    } else if (equality_or_difference && !hashed) {
      write_fieldwise_comparison(g, f, t, op);
    } else if (!equality_or_difference) {
      write_order_function(g, t, op);
    }
  } else if (name == NAME_HASH() || name == NAME_ORD()) {
    if (pass == PHASE_F0) {
      WRITE_DASH_SEPARATOR(g);
      WRITE(g, "\n/* forward */ ADT_NAT ", FUNCTION_C_NAME(f), " (", C_NAME(t), ");\n");
    } else {
      write_hash_function(g, f, t);
    }
  }
}
