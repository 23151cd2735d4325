// Operations of ordinary types: comparison, printing, conversion to
// string, get and set functions, and the bodiless "with" functions
// (comparison operators, HASH, ORD, PRED, SUCC, KDR_REVAPPEND).
//
// Values of different constructors compare by the constructors' positions,
// values of one constructor field by field in parameter order
// (lexicographically for the order operators):
//
//   ADT_BOOL MOLVEN_CMP_C (C MOLVEN_1, C MOLVEN_2)
//   {
//   if (<tag 1> == <tag 2>) {
//   switch (<tag 1>) {
//   case MOLVEN_ENUMVAL_K: return MOLVEN_CMP_X (<field 1>, <field 2>) && ...;
//   }
//   }
//   else
//   return ADT_FALSE ();
//   ...
#include <cstring>

#include "codegen/identifiers.h"
#include "codegen/ordinary.h"
#include "codegen/pieces.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"

namespace {

enum class OPERATOR_CLASS { EQUALITY, DIFFERENCE, STRICT_ORDER, WIDE_ORDER };

OPERATOR_CLASS class_of(const char *op) {
  for (const char *e : {"==", "=", "CMP"}) {
    if (strcmp(op, e) == 0) return OPERATOR_CLASS::EQUALITY;
  }
  for (const char *d : {"!=", "<>"}) {
    if (strcmp(op, d) == 0) return OPERATOR_CLASS::DIFFERENCE;
  }
  for (const char *s : {"<", ">"}) {
    if (strcmp(op, s) == 0) return OPERATOR_CLASS::STRICT_ORDER;
  }
  for (const char *w : {"<=", ">="}) {
    if (strcmp(op, w) == 0) return OPERATOR_CLASS::WIDE_ORDER;
  }
  GENERATOR_IMPOSSIBLE();
}

bool is_order(OPERATOR_CLASS c) { return c == OPERATOR_CLASS::STRICT_ORDER || c == OPERATOR_CLASS::WIDE_ORDER; }

// The comparison of field F of the values A and B, built by K: the field
// type's comparison function for "CMP", else its function of operator OP.
void write_field_test(GENERATOR &g, TYPE t, FUNCTION k, VARIABLE field, const char *op, const char *a, const char *b) {
  TYPE type = field->BINDING->TYPE;
  if (strcmp(op, "CMP") == 0) {
    WRITE(g, CMP_NAME(type), " (", FIELD_OF(t, a, k, field), ", ", FIELD_OF(t, b, k, field), ")");
  } else {
    WRITE_VALUE_COMPARISON(g, type, op, FIELD_OF(t, a, k, field), FIELD_OF(t, b, k, field));
  }
}

// The tests of the fields of K joined by "&&" (by "||" for a difference),
// the field SKIPPED left out.
void write_fieldwise_comparison(GENERATOR &g, TYPE t, FUNCTION k, const char *op, VARIABLE skipped = nullptr) {
  const char *joint = class_of(op) == OPERATOR_CLASS::DIFFERENCE ? " ||\n" : " &&\n";
  const char *separator = "";
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    if (x == skipped) continue;
    WRITE_STRING(g, separator);
    write_field_test(g, t, k, x, op, "MOLVEN_1", "MOLVEN_2");
    separator = joint;
  }
}

// A field that decides the order when its values differ.
void write_order_step(GENERATOR &g, TYPE t, FUNCTION k, VARIABLE x, const char *op) {
  const bool strict = class_of(op) == OPERATOR_CLASS::STRICT_ORDER;
  const char *negation = strict ? "" : "!";
  WRITE(g, "if (", negation);
  write_field_test(g, t, k, x, op, "MOLVEN_1", "MOLVEN_2");
  WRITE(g, ")\nreturn ", strict ? "ADT_TRUE ();\n" : "ADT_FALSE ();\n", "if (", negation);
  write_field_test(g, t, k, x, op, "MOLVEN_2", "MOLVEN_1");
  WRITE(g, ")\nreturn ", strict ? "ADT_FALSE ();\n" : "ADT_TRUE ();\n");
}

// Lexicographic order on the fields: the first field that decides.
void write_fieldwise_order(GENERATOR &g, TYPE t, FUNCTION k, const char *op) {
  for (VARIABLE_LIST l = k->BINDING->PARAMETERS; l->TAG == TAG_CONS; l = l->TAIL) {
    VARIABLE x = l->HEAD;
    if (l->TAIL->TAG != TAG_CONS) {
      WRITE_STRING(g, "return ");
      write_field_test(g, t, k, x, op, "MOLVEN_1", "MOLVEN_2");
      WRITE_STRING(g, ";\n");
      return;
    }
    write_order_step(g, t, k, x, op);
  }
  GENERATOR_IMPOSSIBLE(); // an order over no field
}

// ------------------------------------------------------------ chains
//
// A constructor whose last field, and no other, is of the type itself
// chains its values like the cells of a list.  The comparison, printing
// and to-string functions follow such a chain in a loop rather than by a
// call per cell, so that a long list takes no stack per cell:
//
//   case MOLVEN_ENUMVAL_CONS:
//   if (!(MOLVEN_CMP_E (<head 1>, <head 2>)))
//   return ADT_FALSE ();
//   MOLVEN_1 = <tail 1>;
//   MOLVEN_2 = <tail 2>;
//   continue;

// The field of K that chains to the next value, or null.
VARIABLE chain_field(TYPE t, FUNCTION k) {
  VARIABLE last = nullptr;
  uint32_t own = 0;
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    last = x;
    own += SAME_TYPE(x->BINDING->TYPE, t, COMPARISON_BINDING) ? 1 : 0;
  }
  const bool chains = own == 1 && SAME_TYPE(last->BINDING->TYPE, t, COMPARISON_BINDING);
  return chains ? last : nullptr;
}

bool has_chain(TYPE t) {
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    if (chain_field(t, k) != nullptr) return true;
  }
  return false;
}

// Whether the comparison of two fields of the type itself calls the
// function of OP being written (an equality or difference of a type
// without that operator compares with the type's comparison function).
bool compares_by_itself(TYPE t, const char *op) {
  const OPERATOR_CLASS c = class_of(op);
  return strcmp(op, "CMP") == 0 || is_order(c) || HAS_COMPARISON_OPERATOR(t, op);
}

// The case of a chaining constructor in the comparison function: the
// other fields decide as in the call-per-cell form, then the loop goes on
// with the next values.
void write_chain_comparison(GENERATOR &g, TYPE t, FUNCTION k, VARIABLE own, const char *op) {
  const OPERATOR_CLASS c = class_of(op);
  const bool others = VARIABLE_LIST_LENGTH(k->BINDING->PARAMETERS) > 1;
  if (is_order(c)) {
    for (VARIABLE x : k->BINDING->PARAMETERS) {
      if (x != own) write_order_step(g, t, k, x, op);
    }
  } else if (others) {
    const bool difference = c == OPERATOR_CLASS::DIFFERENCE;
    WRITE_STRING(g, difference ? "if (" : "if (!(");
    write_fieldwise_comparison(g, t, k, op, own);
    WRITE_STRING(g, difference ? ")\nreturn ADT_TRUE ();\n" : "))\nreturn ADT_FALSE ();\n");
  }
  WRITE(g, "MOLVEN_1 = ", FIELD_OF(t, "MOLVEN_1", k, own), ";\n", "MOLVEN_2 = ", FIELD_OF(t, "MOLVEN_2", k, own),
        ";\n", "continue;\n");
}

void write_comparison_head(GENERATOR &g, TYPE t, const char *op) {
  WRITE_DASH_SEPARATOR(g);
  WRITE_STRING(g, "\nADT_BOOL ");
  if (strcmp(op, "CMP") == 0) {
    WRITE_CMP_NAME(g, t);
  } else {
    WRITE_COMPARISON_OPERATOR_NAME(g, t, op);
  }
  WRITE(g, " (", C_NAME(t), " MOLVEN_1, ", C_NAME(t), " MOLVEN_2)\n", "{\n");
}

// ------------------------------------------------------------ printing

// The element and the rest field of a list form's cell.
void list_fields(TYPE t, FUNCTION k, VARIABLE &element, VARIABLE &rest) {
  VARIABLE_LIST p = k->BINDING->PARAMETERS;
  if (VARIABLE_LIST_LENGTH(p) != 2) GENERATOR_IMPOSSIBLE();
  VARIABLE first = p->HEAD, second = p->TAIL->HEAD;
  const bool second_is_rest = SAME_TYPE(second->BINDING->TYPE, t, COMPARISON_BINDING);
  element = second_is_rest ? first : second;
  rest = second_is_rest ? second : first;
}

void write_constructor_print(GENERATOR &g, TYPE t, FUNCTION k) {
  VARIABLE_LIST p = k->BINDING->PARAMETERS;
  if (p->TAG != TAG_CONS) {
    WRITE(g, "fprintf (MOLVEN_FILE, \"%s\", \"", PRINTED_NAME(k), "\");\n");
    return;
  }
  WRITE(g, "fprintf (MOLVEN_FILE, \"%s\", \"", PRINTED_NAME(k), " (\");\n");
  for (VARIABLE_LIST l = p; l->TAG == TAG_CONS; l = l->TAIL) {
    WRITE(g, PRINT_NAME(l->HEAD->BINDING->TYPE), " (MOLVEN_FILE, ", FIELD_OF(t, "MOLVEN_0", k, l->HEAD), ");\n");
    WRITE_STRING(g, l->TAIL->TAG == TAG_CONS ? "fprintf (MOLVEN_FILE, \", \");\n" : "fprintf (MOLVEN_FILE, \")\");\n");
  }
}

// The case of a chaining constructor in the printing function: its name
// and the other fields, then the loop goes on with the next value; the
// closing parentheses come after the last value.
void write_chain_print(GENERATOR &g, TYPE t, FUNCTION k, VARIABLE own) {
  WRITE(g, "fprintf (MOLVEN_FILE, \"%s\", \"", PRINTED_NAME(k), " (\");\n");
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    if (x == own) continue;
    WRITE(g, PRINT_NAME(x->BINDING->TYPE), " (MOLVEN_FILE, ", FIELD_OF(t, "MOLVEN_0", k, x), ");\n",
          "fprintf (MOLVEN_FILE, \", \");\n");
  }
  WRITE(g, "MOLVEN_0 = ", FIELD_OF(t, "MOLVEN_0", k, own), ";\n", "++MOLVEN_DEPTH;\n", "continue;\n");
}

void write_list_print(GENERATOR &g, TYPE t, FUNCTION k) {
  if (k->BINDING->PARAMETERS->TAG != TAG_CONS) {
    WRITE_STRING(g, "MOLVEN_END = 1;\n");
    return;
  }
  VARIABLE element = nullptr, rest = nullptr;
  list_fields(t, k, element, rest);
  WRITE(g, "if (MOLVEN_START) {\n", "MOLVEN_START = 0;\n", "} else {\n", "fprintf (MOLVEN_FILE, \", \");\n", "}\n",
        PRINT_NAME(element->BINDING->TYPE), " (MOLVEN_FILE, ", FIELD_OF(t, "MOLVEN_0", k, element), ");\n",
        "MOLVEN_0 = ", FIELD_OF(t, "MOLVEN_0", k, rest), ";\n");
}

// ------------------------------------------------------------ get and set

// The field's value, from the record of the value's constructor; a value of
// a constructor without the field raises the event.
void write_get_function(GENERATOR &g, TYPE t, VARIABLE field) {
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\n", C_NAME(field->BINDING->TYPE), " ", GET_NAME(t, field), " (", C_NAME(t), " MOLVEN_0, ",
        "MOLVEN_LIB_EVENT MOLVEN_1)\n{\n", C_NAME(field->BINDING->TYPE), " MOLVEN_RESULT;\n", "#ifdef MOLVEN_POINTER_",
        C_NAME(t), "\n", "if (MOLVEN_0 == NULL)\n");
  WRITE_EVENT_RAISE(g, "MOLVEN_1");
  WRITE(g, "#endif\n", "switch (", TAG_OF(t, "MOLVEN_0"), ") {\n");
  for (const FIELD_OCCURRENCE &o : FIELDS_NAMED(g, t, field)) {
    const FUNCTION k = o.constructor;
    WRITE(g, "case ", TAG_NAME(k), ":\n", "MOLVEN_RESULT = ", FIELD_OF(t, "MOLVEN_0", k, o.field), ";\nbreak;\n");
  }
  WRITE_STRING(g, "default:\n");
  WRITE_EVENT_RAISE(g, "MOLVEN_1");
  WRITE_STRING(g, "}\nreturn MOLVEN_RESULT;\n}\n");
}

void write_update_cases(GENERATOR &g, TYPE t, VARIABLE field) {
  FUNCTION previous = nullptr;
  for (const FIELD_OCCURRENCE &o : FIELDS_NAMED(g, t, field)) {
    if (o.constructor == previous) continue; // a constructor once
    const FUNCTION k = previous = o.constructor;
    WRITE(g, "case ", TAG_NAME(k), ":\n", "MOLVEN_RESULT = ", FUNCTION_C_NAME(k), " (");
    const char *separator = "";
    for (VARIABLE x : k->BINDING->PARAMETERS) {
      WRITE_STRING(g, separator);
      if (SAME_VARIABLE(x, field, COMPARISON_SPELLING)) {
        WRITE_STRING(g, "MOLVEN_1");
      } else {
        WRITE_ORDINARY_FIELD(g, t, "MOLVEN_0", k, x);
      }
      separator = ", ";
    }
    WRITE_STRING(g, ");\nbreak;\n");
  }
}

void write_set_function(GENERATOR &g, TYPE t, VARIABLE field) {
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\n", C_NAME(t), " ", UPDATE_NAME(t, field), " (", C_NAME(t), " MOLVEN_0, ", C_NAME(field->BINDING->TYPE),
        " MOLVEN_1, ", "MOLVEN_LIB_EVENT MOLVEN_2)\n", "{\n", C_NAME(t), " MOLVEN_RESULT;\n", "molven_use (MOLVEN_1);\n",
        "#ifdef MOLVEN_POINTER_",
        C_NAME(t), "\n", "if (MOLVEN_0 == NULL)\nreturn MOLVEN_0;\nelse\n", "#endif\n", "switch (",
        TAG_OF(t, "MOLVEN_0"), ") {\n");
  write_update_cases(g, t, field);
  WRITE_STRING(g, "default:\n");
  WRITE_EVENT_RAISE(g, "MOLVEN_2");
  WRITE_STRING(g, "}\nreturn MOLVEN_RESULT;\n}\n");
}

// ------------------------------------------------------------ "with" functions

void write_hash_function(GENERATOR &g, FUNCTION f, TYPE t) {
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\nADT_NAT ", FUNCTION_C_NAME(f), " (", C_NAME(t), " MOLVEN_0)\n", "{\n", "#ifdef MOLVEN_POINTER_",
        C_NAME(t),
        "\n", "if (MOLVEN_0 == NULL)\nreturn (ADT_NAT) -1;\nelse\n", "#endif\n", "return (ADT_NAT) (",
        TAG_OF(t, "MOLVEN_0"), ");\n", "}\n");
}

// The list of the first argument turned around in front of the second, in
// new cells made by the list constructor: the list given may be shared, or
// hash-consed (one cell for equal lists), so its cells are never changed.
void write_reverse_append(GENERATOR &g, FUNCTION f, TYPE t) {
  FUNCTION_LIST constructors = t->BINDING->CONSTRUCTORS;
  if (FUNCTION_LIST_LENGTH(constructors) != 2) GENERATOR_IMPOSSIBLE();
  FUNCTION cell = constructors->TAIL->HEAD;
  VARIABLE_LIST p = cell->BINDING->PARAMETERS;
  if (VARIABLE_LIST_LENGTH(p) != 2) GENERATOR_IMPOSSIBLE();
  const auto head = SELECTOR_NAME(cell, p->HEAD);
  const auto rest = SELECTOR_NAME(cell, p->TAIL->HEAD);
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\nvoid ", FUNCTION_C_NAME(f), " (", C_NAME(t), " *MOLVEN_1, ", C_NAME(t), " MOLVEN_2)\n{\n", C_NAME(t),
        " MOLVEN_PREV, MOLVEN_CURR;\n", "MOLVEN_PREV = MOLVEN_2;\n", "MOLVEN_CURR = *MOLVEN_1;\n", "while (",
        MATCH_NAME(cell), " (MOLVEN_CURR)) {\n", "MOLVEN_PREV = ", FUNCTION_C_NAME(cell), " (", head,
        " (MOLVEN_CURR), MOLVEN_PREV);\n", "MOLVEN_CURR = ", rest, " (MOLVEN_CURR);\n", "}\n",
        "*MOLVEN_1 = MOLVEN_PREV;\n", "}\n");
}

// ------------------------------------------------------------ to-string

// MOLVEN_TMP_i := the strings of the fields of a value built by K, the
// field SKIPPED left out; answers how many.
uint32_t write_field_strings(GENERATOR &g, TYPE t, FUNCTION k, VARIABLE skipped = nullptr) {
  uint32_t i = 0;
  for (VARIABLE x : k->BINDING->PARAMETERS) {
    if (x == skipped) continue;
    WRITE(g, "MOLVEN_TMP_", ++i, " = ", STRING_NAME(x->BINDING->TYPE), " (", FIELD_OF(t, "MOLVEN_0", k, x), ");\n");
  }
  return i;
}

// MOLVEN_RESULT := the string of a value built by K, from the strings of
// its fields.
void write_constructor_string(GENERATOR &g, TYPE t, FUNCTION k) {
  WRITE_CONSTRUCTOR_STRING(g, t, k, write_field_strings(g, t, k));
  WRITE_TMP_FREES(g, k);
}

// MOLVEN_RESULT := what the string of a value built by the chaining K
// holds before the string of its next value: "K (", the other fields
// each followed by ", ".
void write_chain_string(GENERATOR &g, TYPE t, FUNCTION k, VARIABLE own) {
  const uint32_t m = write_field_strings(g, t, k, own);
  WRITE_STRING(g, "ADT_ALLOC_STRING (MOLVEN_RESULT, ");
  if (m > 0) {
    WRITE_TMP_STRLEN_SUM(g, m);
    WRITE_STRING(g, " + ");
  }
  WRITE(g, NAME_LENGTH(k, 2 * m + 3), ", \"", STRING_NAME(t), "\");\n", "sprintf (MOLVEN_RESULT, \"%s (");
  for (uint32_t j = 0; j < m; ++j) WRITE_STRING(g, "%s, ");
  WRITE(g, "\", \"", PRINTED_NAME(k), "\"");
  for (uint32_t j = 1; j <= m; ++j) WRITE(g, ", MOLVEN_TMP_", j);
  WRITE_STRING(g, ");\n");
  WRITE_TMP_FREES(g, k, own);
  WRITE(g, "MOLVEN_0 = ", FIELD_OF(t, "MOLVEN_0", k, own), ";\n", "MOLVEN_MORE = 1;\n");
}

// The to-string function of a type with a chaining constructor: the
// pieces of a chain are appended to one growing text (its room doubled
// when short), and the closing parentheses of the chain's values come
// after the string of its last value:
//
//   do {
//   MOLVEN_MORE = 0;
//   switch (<tag>) { ... MOLVEN_RESULT := piece; MOLVEN_0 := next value ... }
//   <MOLVEN_RESULT appended to MOLVEN_TEXT>
//   } while (MOLVEN_MORE);
//   <MOLVEN_DEPTH times ")">
void write_chain_string_function(GENERATOR &g, TYPE t) {
  uint32_t temporaries = 0;
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    const uint32_t n = VARIABLE_LIST_LENGTH(k->BINDING->PARAMETERS);
    const uint32_t used = chain_field(t, k) != nullptr ? n - 1 : n;
    if (used > temporaries) temporaries = used;
  }
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\nADT_STRING ", STRING_NAME(t), " (", C_NAME(t), " MOLVEN_0)\n", "{\n", "ADT_STRING MOLVEN_RESULT;\n");
  WRITE_TMP_DECLARATIONS(g, temporaries, "ADT_STRING");
  WRITE(g, "ADT_STRING MOLVEN_TEXT = NULL;\n",
        "size_t MOLVEN_LENGTH = 0, MOLVEN_ROOM = 0, MOLVEN_PIECE, MOLVEN_DEPTH = 0;\n",
        "int MOLVEN_MORE;\n", "do {\n", "MOLVEN_MORE = 0;\n", "#ifdef MOLVEN_POINTER_", C_NAME(t), "\n",
        "if (MOLVEN_0 == NULL)\nMOLVEN_RESULT = ADT_STRING_NEW (\"?\");\nelse\n", "#endif\n", "switch (",
        TAG_OF(t, "MOLVEN_0"), ") {\n");
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    WRITE(g, "case ", TAG_NAME(k), ":\n");
    VARIABLE own = chain_field(t, k);
    if (own != nullptr) {
      write_chain_string(g, t, k, own);
    } else {
      write_constructor_string(g, t, k);
    }
    WRITE_STRING(g, "break;\n");
  }
  WRITE(g, "default: /* NOTREACHED */\n", "MOLVEN_RESULT = ADT_STRING_NEW (\"?\");\n", "}\n",
        "MOLVEN_PIECE = strlen (MOLVEN_RESULT);\n", "if (MOLVEN_MORE)\n++MOLVEN_DEPTH;\n",
        "if (MOLVEN_LENGTH + MOLVEN_PIECE + MOLVEN_DEPTH >= MOLVEN_ROOM) {\n",
        "MOLVEN_ROOM = 2 * (MOLVEN_LENGTH + MOLVEN_PIECE + MOLVEN_DEPTH + 1);\n",
        "MOLVEN_TEXT = (ADT_STRING) realloc (MOLVEN_TEXT, MOLVEN_ROOM);\n", "if (MOLVEN_TEXT == NULL)\n",
        "ADT_MEMORY_SHORTAGE (\"", STRING_NAME(t), "\", __FILE__, __LINE__);\n", "}\n",
        "memcpy (MOLVEN_TEXT + MOLVEN_LENGTH, MOLVEN_RESULT, MOLVEN_PIECE);\n", "MOLVEN_LENGTH += MOLVEN_PIECE;\n",
        "free (MOLVEN_RESULT);\n", "} while (MOLVEN_MORE);\n", "memset (MOLVEN_TEXT + MOLVEN_LENGTH, ')', MOLVEN_DEPTH);\n",
        "MOLVEN_TEXT [MOLVEN_LENGTH + MOLVEN_DEPTH] = '\\0';\n", "return MOLVEN_TEXT;\n}\n");
}

void write_function_forward(GENERATOR &g, FUNCTION f, TYPE t, const char *result) {
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\n/* forward */ ", result, " ", FUNCTION_C_NAME(f), " (", C_NAME(t), ");\n");
}

} // namespace

void WRITE_ORDINARY_COMPARISON_FUNCTION(GENERATOR &g, TYPE t, const char *op) {
  const OPERATOR_CLASS c = class_of(op);
  const bool loop = compares_by_itself(t, op) && has_chain(t);
  write_comparison_head(g, t, op);
  if (loop) WRITE_STRING(g, "for (;;) {\n");
  WRITE(g, "#ifdef MOLVEN_POINTER_", C_NAME(t), "\n");
  if (is_order(c)) {
    WRITE_STRING(g, "assert ((MOLVEN_1 != NULL) && (MOLVEN_2 != NULL));\n");
  } else {
    WRITE(g, "if ((MOLVEN_1 == NULL) || (MOLVEN_2 == NULL))\n", "return (MOLVEN_1 ",
          c == OPERATOR_CLASS::EQUALITY ? "==" : "!=", " MOLVEN_2);\n");
  }
  WRITE(g, "#endif\n", "if (", TAG_OF(t, "MOLVEN_1"), " == ", TAG_OF(t, "MOLVEN_2"), ") {\n", "switch (",
        TAG_OF(t, "MOLVEN_1"), ") {\n");
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    WRITE(g, "case ", TAG_NAME(k), ":\n");
    VARIABLE own = loop ? chain_field(t, k) : nullptr;
    if (k->BINDING->PARAMETERS->TAG != TAG_CONS) {
      const bool holds = c == OPERATOR_CLASS::EQUALITY || c == OPERATOR_CLASS::WIDE_ORDER;
      WRITE(g, "return ", holds ? "ADT_TRUE ();\n" : "ADT_FALSE ();\n");
    } else if (own != nullptr) {
      write_chain_comparison(g, t, k, own, op);
    } else if (is_order(c)) {
      write_fieldwise_order(g, t, k, op);
    } else {
      WRITE_STRING(g, "return ");
      write_fieldwise_comparison(g, t, k, op);
      WRITE_STRING(g, ";\n");
    }
  }
  WRITE_STRING(g, "}\n");
  if (c == OPERATOR_CLASS::EQUALITY) {
    WRITE_STRING(g, "}\nelse\nreturn ADT_FALSE ();\n");
  } else if (c == OPERATOR_CLASS::DIFFERENCE) {
    WRITE_STRING(g, "}\nelse\nreturn ADT_TRUE ();\n");
  } else {
    WRITE(g, "} else if (", TAG_OF(t, "MOLVEN_1"), " ", op, " ", TAG_OF(t, "MOLVEN_2"), ")\n",
          "return ADT_TRUE ();\nelse\nreturn ADT_FALSE ();\n");
  }
  WRITE_STRING(g, "/* NOTREACHED */\nreturn ADT_FALSE ();\n");
  if (loop) WRITE_STRING(g, "}\n");
  WRITE_STRING(g, "}\n");
}

void WRITE_ORDINARY_PRINT_FUNCTION(GENERATOR &g, TYPE t, FUNCTION_LIST constructors) {
  const bool list = t->BINDING->LIST;
  const bool loop = !list && has_chain(t);
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\nvoid ", PRINT_NAME(t), " (", "FILE *MOLVEN_FILE, ", C_NAME(t), " MOLVEN_0)\n", "{\n");
  if (list) WRITE_STRING(g, "int MOLVEN_START, MOLVEN_END;\n");
  if (loop) WRITE_STRING(g, "size_t MOLVEN_DEPTH = 0;\nfor (;;) {\n");
  WRITE(g, "#ifdef MOLVEN_POINTER_", C_NAME(t), "\nif (MOLVEN_0 == NULL)\nfprintf (MOLVEN_FILE, \"?\");\nelse\n",
        "#endif\n");
  if (list) {
    WRITE(g, "{\n", "MOLVEN_START = 1;\n", "MOLVEN_END = 0;\n", "fprintf (MOLVEN_FILE, \"{\");\n",
          "while (!MOLVEN_END) {\n");
  }
  WRITE(g, "switch (", TAG_OF(t, "MOLVEN_0"), ") {\n");
  for (FUNCTION k : constructors) {
    WRITE(g, "case ", TAG_NAME(k), ":\n");
    VARIABLE own = loop ? chain_field(t, k) : nullptr;
    if (own != nullptr) {
      write_chain_print(g, t, k, own);
      continue;
    }
    if (list) {
      write_list_print(g, t, k);
    } else {
      write_constructor_print(g, t, k);
    }
    WRITE_STRING(g, "break;\n");
  }
  WRITE_STRING(g, "}\n");
  if (loop) {
    WRITE_STRING(g, "break;\n}\nwhile (MOLVEN_DEPTH > 0) {\n--MOLVEN_DEPTH;\nfprintf (MOLVEN_FILE, \")\");\n}\n");
  }
  WRITE_STRING(g, list ? "}\nfprintf (MOLVEN_FILE, \"}\");\n}\nreturn;\n}\n" : "return;\n}\n");
}

void WRITE_ORDINARY_STRING_FUNCTION(GENERATOR &g, TYPE t) {
  if (has_chain(t)) {
    write_chain_string_function(g, t);
    return;
  }
  const uint32_t arity = MAX_CONSTRUCTOR_ARITY(t->BINDING->CONSTRUCTORS);
  WRITE_DASH_SEPARATOR(g);
  WRITE(g, "\nADT_STRING ", STRING_NAME(t), " (", C_NAME(t), " MOLVEN_0)\n", "{\n", "ADT_STRING MOLVEN_RESULT;\n");
  WRITE_TMP_DECLARATIONS(g, arity, "ADT_STRING");
  WRITE(g, "#ifdef MOLVEN_POINTER_", C_NAME(t), "\n", "if (MOLVEN_0 == NULL)\nreturn ADT_STRING_NEW (\"?\");\n",
        "#endif\n", "switch (", TAG_OF(t, "MOLVEN_0"), ") {\n");
  for (FUNCTION k : t->BINDING->CONSTRUCTORS) {
    WRITE(g, "case ", TAG_NAME(k), ":\n");
    write_constructor_string(g, t, k);
    WRITE_STRING(g, "return MOLVEN_RESULT;\n");
  }
  WRITE_STRING(g, "default: /* NOTREACHED */\n" "return ADT_STRING_NEW (\"?\");\n" "}\n" "}\n");
}

void WRITE_ORDINARY_SELECTORS(GENERATOR &g, TYPE t, PHASE_TYPE pass) {
  const bool one_constructor = FUNCTION_LIST_LENGTH(t->BINDING->CONSTRUCTORS) == 1;
  for (VARIABLE field : DISTINCT_FIELDS(g, t)) {
    if (pass == PHASE_T2 && !one_constructor) {
      WRITE_STRING(g, "\n");
      WRITE_SELECTOR_PROTOTYPE(g, t, field, PHASE_T2);
    } else if (pass == PHASE_T3 && one_constructor) {
      WRITE_DASH_SEPARATOR(g);
      WRITE(g, "\n#define ", GET_NAME(t, field), "(MOLVEN_0,MOLVEN_1) (",
            FIELD_OF(t, "MOLVEN_0", t->BINDING->CONSTRUCTORS->HEAD, field), ")\n");
    } else if (pass == PHASE_T3) {
      write_get_function(g, t, field);
    }
  }
}

void WRITE_ORDINARY_UPDATERS(GENERATOR &g, TYPE t, PHASE_TYPE pass) {
  if (pass == PHASE_T2) WRITE_SET_FORWARDS(g, t);
  if (pass != PHASE_T3) return;
  for (VARIABLE field : DISTINCT_FIELDS(g, t)) write_set_function(g, t, field);
}

void GENERATE_ORDINARY_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass) {
  const char *op = SPELLING_TEXT(f->NAME);
  const char *name = SPELLING_UPPER(f->NAME);
  const bool hashed = IS_HASHED_TYPE(t);
  if (IS_COMPARISON_OPERATOR(op)) {
    const bool equality_or_difference = !is_order(class_of(op));
    if (pass == PHASE_F0 && hashed && equality_or_difference) {
      WRITE_COMPARISON_MACRO(g, t, op);
    } else if (pass == PHASE_F0) {
      WRITE_COMPARISON_FORWARD(g, t, op);
    } else if (!(hashed && equality_or_difference)) {
      WRITE_ORDINARY_COMPARISON_FUNCTION(g, t, op);
    }
  } else if (strcmp(name, "HASH") == 0 || strcmp(name, "ORD") == 0) {
    if (pass == PHASE_F0) {
      write_function_forward(g, f, t, "ADT_NAT");
    } else {
      write_hash_function(g, f, t);
    }
  } else if (strcmp(name, "KDR_REVAPPEND") == 0) {
    if (pass == PHASE_F0) {
      WRITE_DASH_SEPARATOR(g);
      WRITE(g, "\n/* forward */ void ", FUNCTION_C_NAME(f), " (", C_NAME(t), " *X1, ", C_NAME(t), " X2);\n");
    } else {
      write_reverse_append(g, f, t);
    }
  } else if ((strcmp(name, "PRED") == 0 || strcmp(name, "SUCC") == 0) && pass == PHASE_F0) {
    WRITE_DASH_SEPARATOR(g);
    WRITE(g, "\n/* forward */ ", C_NAME(t), " ", FUNCTION_C_NAME(f), " (", C_NAME(t), ");\n");
  }
}
