// C identifiers of generated code (see identifiers.h).
#include "codegen/identifiers.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/location.h"
#include "base/string_tables.h"
#include "checks/function_lookup.h"
#include "codegen/type_section.h"
#include "codegen/walk.h"
#include "codegen/writers.h"

namespace {

const char *upper_name(FUNCTION f) { return SPELLING_UPPER(f->NAME); }

bool is_empty(const char *text) { return text == nullptr || text[0] == '\0'; }

// The six predefined types, recognised by name.
bool is_predefined_name(TYPE t) {
  for (const char *name : {"BOOL", "NAT", "INT", "REAL", "CHAR", "STRING"}) {
    if (strcmp(SPELLING_UPPER(t->NAME), name) == 0) return true;
  }
  return false;
}

// A KELDAR name's upper-case text as part of a C identifier.  The text holds
// letters, digits and single underscores; its letters outside ASCII (the
// Latin-1 letters, bytes 0xC0 to 0xFF) cannot stand in a C identifier, so
// each such byte is written "x" and its two hexadecimal digits in lower
// case (0xE9 as "xe9").  Upper-case texts hold no lower-case ASCII letter,
// so no name gives the text of another, and the escapes add no underscore.
void write_identifier_text(GENERATOR &g, const char *text) {
  static const char digits[] = "0123456789abcdef";
  const char *run = text;
  for (const char *c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte < 0x80) continue;
    WRITE_BYTES(g, run, static_cast<size_t>(c - run));
    const char escape[3] = {'x', digits[byte >> 4], digits[byte & 0xF]};
    WRITE_BYTES(g, escape, sizeof escape);
    run = c + 1;
  }
  WRITE_STRING(g, run);
}

// The words of the characters of operator symbols, in the names of
// operations generated for a type: each character gives a word, the words
// joined by "_", so that two symbols never give one name.
const char *symbol_character_word(char c) {
  switch (c) {
  case '#': return "HASH";
  case '%': return "PERCENT";
  case '&': return "AMPERSAND";
  case '*': return "STAR";
  case '+': return "PLUS";
  case '-': return "MINUS";
  case '/': return "SLASH";
  case '<': return "LESS";
  case '=': return "EQUAL";
  case '>': return "GREATER";
  case '@': return "AT";
  case '\\': return "BACKSLASH";
  case '^': return "CARET";
  case '~': return "TILDE";
  case '!': return "BANG";
  case '|': return "BAR";
  case ':': return "COLON";
  case '.': return "DOT";
  case '?': return "QUESTION";
  case '$': return "DOLLAR";
  default: return nullptr;
  }
}

// The word of an operation generated for a type: its name when alphabetic,
// else "FUNC" followed by the words of its characters.
void write_generated_operation_word(GENERATOR &g, const char *name) {
  if (IS_ALPHABETIC_NAME(name)) {
    write_identifier_text(g, name);
    return;
  }
  WRITE_STRING(g, "FUNC");
  char other[4];
  for (const char *c = name; *c != '\0'; ++c) {
    WRITE_STRING(g, "_");
    const char *word = symbol_character_word(*c);
    if (word == nullptr) {
      // A digit or a letter stands for itself; any other byte by its code.
      if (isalnum(static_cast<unsigned char>(*c))) {
        snprintf(other, sizeof other, "%c", *c);
      } else {
        snprintf(other, sizeof other, "%u", static_cast<unsigned char>(*c));
      }
      word = other;
    }
    WRITE_STRING(g, word);
  }
}

// The type that owns an operation generated for a type: its result type;
// when that is predefined, the type of its first parameter; when that is
// too, the type of its second.
TYPE owning_type(FUNCTION f) {
  FUNCTION_BINDING b = f->BINDING;
  if (b->RESULT_TYPE.TAG != TAG_PRESENT) GENERATOR_IMPOSSIBLE();
  TYPE owner = b->RESULT_TYPE.TYPE;
  if (!is_predefined_name(owner)) return owner;
  owner = PARAMETER_TYPE(f, 0);
  if (!is_predefined_name(owner)) return owner;
  return PARAMETER_TYPE(f, 1);
}

// Rule 2: an operation that expansion generated for a type ("with"
// functions, scheme functions), except the list constructor and selectors.
bool is_generated_operation(FUNCTION f) {
  FUNCTION_BINDING b = f->BINDING;
  if (b->ORIGIN != ORIGIN_GENERATED || b->PARAMETERS->TAG != TAG_CONS) return false;
  const char *name = upper_name(f);
  return !IS_CONS_FUNCTION(f) && strcmp(name, "HEAD") != 0 && strcmp(name, "TAIL") != 0;
}

void write_generated_operation_name(GENERATOR &g, FUNCTION f) {
  const char *name = upper_name(f);
  if (strcmp(name, "STRING") == 0) {
    WRITE_STRING_FUNCTION_NAME(g, PARAMETER_TYPE(f, 0));
  } else if (IS_COMPARISON_OPERATOR(name)) {
    WRITE_COMPARISON_OPERATOR_NAME(g, PARAMETER_TYPE(f, 0), name);
  } else if (strcmp(name, "KDR_REVAPPEND") == 0) {
    WRITE_STRING(g, "KDR_REVAPPEND_");
    WRITE_TYPE_C_NAME(g, PARAMETER_TYPE(f, 0));
  } else {
    WRITE_STRING(g, "MOLVEN_");
    write_generated_operation_word(g, name);
    WRITE_STRING(g, "_");
    WRITE_TYPE_NAME(g, owning_type(f));
  }
}

// The name of a type operation that the type may have as a function of its
// own (STRING, the comparison operators): that function's C name when the
// user declared it or gave it a C name; WRITE_GENERATED otherwise.
template <class WRITE_GENERATED>
void write_own_or_generated(GENERATOR &g, TYPE t, const char *name, bool is_string, WRITE_GENERATED write_generated) {
  const FUNCTION_OPTION found = FIND_TYPE_FUNCTION(name, t);
  if (found.TAG == TAG_PRESENT) {
    FUNCTION f = found.FUNCTION;
    if (f->BINDING->ORIGIN == ORIGIN_USER_DEFINED) {
      WRITE_FUNCTION_C_NAME(g, f);
      return;
    }
    if (!is_empty(f->BINDING->IMPLEMENTED_BY)) {
      if (!is_string) {
        WRITE_STRING(g, f->BINDING->IMPLEMENTED_BY);
        return;
      }
      if (IS_EXTERNAL_WITH_GUARANTEES(f)) GENERATOR_IMPOSSIBLE();
      WRITE_FUNCTION_C_NAME(g, f);
      return;
    }
  }
  write_generated(g);
}

// A name given by a pragma, or PREFIX and T's upper-case name.
void write_pragma_or_prefixed(GENERATOR &g, const char *given, const char *prefix, TYPE t) {
  if (!is_empty(given)) {
    WRITE_STRING(g, given);
  } else {
    WRITE_STRING(g, prefix);
    WRITE_TYPE_NAME(g, t);
  }
}

// The position (from 1) of constructor K among the constructors of its type
// when another constructor of K's name also has a field named like FIELD,
// else 0.
uint32_t constructor_overload_index(GENERATOR &g, FUNCTION k, VARIABLE field) {
  FUNCTION_BINDING b = k->BINDING;
  if (b->RESULT_TYPE.TAG != TAG_PRESENT) GENERATOR_IMPOSSIBLE();
  uint32_t index = 0;
  bool shared = false;
  for (const auto &[position, other] : CONSTRUCTORS_NAMED(g, b->RESULT_TYPE.TYPE, k)) {
    if (SAME_FUNCTION(other, k, COMPARISON_BINDING)) {
      index = position;
    } else if (HAS_FIELD_NAMED(g, other, field)) {
      shared = true;
    }
  }
  return shared ? index : 0;
}

void write_function_c_name(GENERATOR &g, FUNCTION f) {
  FUNCTION_BINDING b = f->BINDING;
  if (!is_empty(b->IMPLEMENTED_BY) && !IS_EXTERNAL_WITH_GUARANTEES(f)) {
    WRITE_STRING(g, b->IMPLEMENTED_BY);
  } else if (is_generated_operation(f)) {
    write_generated_operation_name(g, f);
  } else {
    WRITE_STRING(g, "MOLVEN_FUNCTION_");
    WRITE_FUNCTION_WORD(g, upper_name(f));
    WRITE_STRING(g, "_");
    WRITE_NAT(g, b->NUMBER);
  }
}

void write_case_line(GENERATOR &g, CASE_NAME c) {
  WRITE_NAT(g, LOCATION_LINE(c.LOCATION));
  if (c.RANK != 0) {
    WRITE_STRING(g, "__");
    WRITE_NAT(g, c.RANK);
  }
}

} // namespace

// ---------------------------------------------------------------- words

void WRITE_FUNCTION_WORD(GENERATOR &g, const char *text) {
  if (IS_ALPHABETIC_NAME(text)) {
    write_identifier_text(g, text);
  } else {
    WRITE_STRING(g, "FUNC");
  }
}

void WRITE_CONSTRUCTOR_WORD(GENERATOR &g, FUNCTION k) {
  if (IS_ALPHABETIC_NAME(upper_name(k))) {
    write_identifier_text(g, upper_name(k));
  } else {
    WRITE_STRING(g, "FUNC_");
    WRITE_NAT(g, k->BINDING->NUMBER);
  }
}

void WRITE_OPERATOR_WORD(GENERATOR &g, const char *text) {
  static const struct {
    const char *op, *word;
  } WORDS[] = {{"0", "ZERO"}, {"==", "EQ"}, {"=", "ID"}, {"!=", "NE"}, {"<>", "DF"},
               {"<", "LT"},   {">", "GT"},  {"<=", "LE"}, {">=", "GE"}};
  for (const auto &w : WORDS) {
    if (strcmp(text, w.op) == 0) {
      WRITE_STRING(g, w.word);
      return;
    }
  }
  WRITE_STRING(g, text);
}

void WRITE_SPELLING_TEXT(GENERATOR &g, SPELLING s) { WRITE_STRING(g, SPELLING_TEXT(s)); }
void WRITE_SPELLING_UPPER(GENERATOR &g, SPELLING s) { write_identifier_text(g, SPELLING_UPPER(s)); }
void WRITE_SPELLING_UPPER_TEXT(GENERATOR &g, SPELLING s) { WRITE_C_TEXT(g, SPELLING_UPPER(s)); }
void WRITE_TYPE_NAME(GENERATOR &g, TYPE t) { WRITE_SPELLING_UPPER(g, t->NAME); }
void WRITE_VARIABLE_NAME(GENERATOR &g, VARIABLE x) { WRITE_SPELLING_UPPER(g, x->NAME); }
void WRITE_EVENT_NAME(GENERATOR &g, EVENT e) { WRITE_SPELLING_UPPER(g, e->NAME); }

void WRITE_FUNCTION_NAME(GENERATOR &g, FUNCTION f) { WRITE_SPELLING_UPPER_TEXT(g, f->NAME); }

void WRITE_FUNCTION_NAME_LENGTH(GENERATOR &g, FUNCTION f, uint32_t addend) {
  WRITE_NAT(g, static_cast<uint32_t>(strlen(upper_name(f))) + addend);
}

void WRITE_SPELLING_WITH_LOCATION(GENERATOR &g, SPELLING s) {
  WRITE_C_TEXT(g, SPELLING_TEXT(s));
  WRITE_STRING(g, " [");
  if (LOCATION_FILE_INDEX(s.LOCATION) == 0) {
    WRITE_STRING(g, "keldar_predefined.kdr");
  } else {
    WRITE_LOCATION_FILE(g, s.LOCATION);
  }
  WRITE_STRING(g, ":");
  WRITE_LOCATION_LINE(g, s.LOCATION);
  WRITE_STRING(g, "]");
}

void WRITE_FUNCTION_WITH_LOCATION(GENERATOR &g, FUNCTION f) { WRITE_SPELLING_WITH_LOCATION(g, f->NAME); }
void WRITE_TYPE_WITH_LOCATION(GENERATOR &g, TYPE t) { WRITE_SPELLING_WITH_LOCATION(g, t->NAME); }

// ---------------------------------------------------------- identifiers

void WRITE_TYPE_C_NAME(GENERATOR &g, TYPE t) {
  // Written for every declaration, parameter and cast of the type.
  g.KEPT.TYPES.WRITE(g, t->NAME.UPPER, t->BINDING, t->NAME.UPPER,
                     [t](GENERATOR &g) { write_pragma_or_prefixed(g, t->BINDING->IMPLEMENTED_BY, "MOLVEN_TYPE_", t); });
}
void WRITE_CMP_NAME(GENERATOR &g, TYPE t) { write_pragma_or_prefixed(g, t->BINDING->COMPARED_BY, "MOLVEN_CMP_", t); }
void WRITE_PRINT_NAME(GENERATOR &g, TYPE t) { write_pragma_or_prefixed(g, t->BINDING->PRINTED_BY, "MOLVEN_PRINT_", t); }

void WRITE_ITERATE_FIRST_NAME(GENERATOR &g, TYPE t) {
  write_pragma_or_prefixed(g, t->BINDING->ITERATED_BY_FIRST, "MOLVEN_ITERATE_FIRST_", t);
}

void WRITE_ITERATE_NEXT_NAME(GENERATOR &g, TYPE t) {
  write_pragma_or_prefixed(g, t->BINDING->ITERATED_BY_NEXT, "MOLVEN_ITERATE_NEXT_", t);
}

void WRITE_STRING_FUNCTION_NAME(GENERATOR &g, TYPE t) {
  // Written wherever a value of the type is made a string; finding the
  // type's own STRING function takes a look-up.
  g.KEPT.STRING_FUNCTIONS.WRITE(g, t->NAME.UPPER, t->BINDING, t->NAME.UPPER, [t](GENERATOR &g) {
    write_own_or_generated(g, t, "STRING", true, [t](GENERATOR &g) {
      WRITE_STRING(g, t->BINDING->ORIGIN == ORIGIN_PREDEFINED ? "ADT_TO_STRING_" : "MOLVEN_STRING_");
      WRITE_TYPE_NAME(g, t);
    });
  });
}

void WRITE_COMPARISON_OPERATOR_NAME(GENERATOR &g, TYPE t, const char *op) {
  write_own_or_generated(g, t, op, false, [t, op](GENERATOR &g) {
    WRITE_STRING(g, t->BINDING->ORIGIN == ORIGIN_PREDEFINED ? "ADT_" : "MOLVEN_");
    WRITE_OPERATOR_WORD(g, op);
    WRITE_STRING(g, "_");
    WRITE_TYPE_NAME(g, t);
  });
}

void WRITE_TYPE_OPERATION_NAME(GENERATOR &g, TYPE t, const char *op) {
  WRITE_STRING(g, "MOLVEN_");
  WRITE_OPERATOR_WORD(g, op);
  WRITE_STRING(g, "_");
  WRITE_TYPE_C_NAME(g, t);
}

void WRITE_SELECTOR_NAME(GENERATOR &g, TYPE t, VARIABLE field) {
  WRITE_TYPE_OPERATION_NAME(g, t, "GET");
  WRITE_STRING(g, "__");
  WRITE_VARIABLE_NAME(g, field);
}

void WRITE_CONSTRUCTOR_SELECTOR_NAME(GENERATOR &g, FUNCTION k, VARIABLE field) {
  if (k->BINDING->RESULT_TYPE.TAG != TAG_PRESENT) GENERATOR_IMPOSSIBLE();
  WRITE_TYPE_OPERATION_NAME(g, k->BINDING->RESULT_TYPE.TYPE, "GET");
  WRITE_STRING(g, "__");
  WRITE_CONSTRUCTOR_WORD(g, k);
  const uint32_t index = constructor_overload_index(g, k, field);
  if (index != 0) {
    WRITE_STRING(g, "__");
    WRITE_NAT(g, index);
  }
  WRITE_STRING(g, "__");
  WRITE_VARIABLE_NAME(g, field);
}

void WRITE_UPDATER_NAME(GENERATOR &g, TYPE t, VARIABLE field) {
  WRITE_TYPE_OPERATION_NAME(g, t, "UPDATE");
  WRITE_STRING(g, "__");
  WRITE_VARIABLE_NAME(g, field);
}

void WRITE_FUNCTION_C_NAME(GENERATOR &g, FUNCTION f) {
  // Written at the function's declaration, its definition and each call;
  // making it asks its pragmas, whether it is an operation generated for a
  // type and that type's own functions.
  g.KEPT.FUNCTIONS.WRITE(g, f->BINDING->NUMBER, f->BINDING, f->NAME.UPPER,
                         [f](GENERATOR &g) { write_function_c_name(g, f); });
}

void WRITE_ENUMERATION_VALUE_NAME(GENERATOR &g, FUNCTION k) {
  WRITE_STRING(g, "MOLVEN_ENUMVAL_");
  WRITE_FUNCTION_C_NAME(g, k);
}

void WRITE_MATCH_NAME(GENERATOR &g, FUNCTION k) {
  WRITE_STRING(g, "MOLVEN_MATCH_");
  if (k->BINDING->ORIGIN == ORIGIN_PREDEFINED) {
    WRITE_STRING(g, "ADT_");
    WRITE_OPERATOR_WORD(g, upper_name(k));
  } else {
    WRITE_FUNCTION_C_NAME(g, k);
  }
}

void WRITE_EVENT_C_NAME(GENERATOR &g, EVENT e) {
  WRITE_STRING(g, "MOLVEN_EVENT_");
  WRITE_EVENT_NAME(g, e);
  WRITE_STRING(g, "_");
  WRITE_NAT(g, e->BINDING->NUMBER);
}

void WRITE_BREAK_LABEL(GENERATOR &g, LOOP l) {
  WRITE_STRING(g, "MOLVEN_BREAK_");
  WRITE_SPELLING_UPPER(g, l->NAME);
  WRITE_STRING(g, "_");
  WRITE_NAT(g, l->BINDING->NUMBER);
}

void WRITE_VARIABLE_C_NAME(GENERATOR &g, VARIABLE x) {
  // Written for every occurrence of the variable; it depends on the name
  // alone.
  g.KEPT.VARIABLES.WRITE(g, x->NAME.UPPER, &g.KEPT.VARIABLES, x->NAME.UPPER, [x](GENERATOR &g) {
    WRITE_STRING(g, "MOLVEN_VAR_");
    WRITE_VARIABLE_NAME(g, x);
  });
}

void WRITE_IN_PARAMETER_NAME(GENERATOR &g, VARIABLE x) {
  WRITE_STRING(g, "MOLVEN_IN_");
  WRITE_VARIABLE_NAME(g, x);
}

void WRITE_CASE_VARIABLE_NAME(GENERATOR &g, CASE_NAME at, uint32_t k) {
  WRITE_STRING(g, "MOLVEN_CASEVAR_");
  write_case_line(g, at);
  if (k != 0) {
    WRITE_STRING(g, "_");
    WRITE_NAT(g, k);
  }
}

void WRITE_CASE_BOUND_VARIABLE_NAME(GENERATOR &g, CASE_NAME at, VARIABLE x) {
  WRITE_STRING(g, "MOLVEN_CASEVAR_");
  write_case_line(g, at);
  WRITE_STRING(g, "_");
  WRITE_VARIABLE_NAME(g, x);
}

void WRITE_CASE_LABEL(GENERATOR &g, CASE_NAME at) {
  WRITE_STRING(g, "MOLVEN_CASE_LABEL_");
  write_case_line(g, at);
}

void WRITE_CASE_TABLE_NAME(GENERATOR &g, CASE_NAME at) {
  WRITE_STRING(g, "MOLVEN_CASE_TABLE_");
  write_case_line(g, at);
}

void WRITE_RESULT_NAME(GENERATOR &g) { WRITE_STRING(g, "MOLVEN_RETURN"); }

// ---------------------------------------------------------------- queries

bool IS_EXTERNAL_WITH_GUARANTEES(FUNCTION f) {
  FUNCTION_BINDING b = f->BINDING;
  return b->EXTERNAL && (b->REQUIRE->TAG == TAG_CONS || b->ENSURE->TAG == TAG_CONS);
}

// A "with" function (ORIGIN_GENERATED) without body is its type kind's; one
// that is external is defined only as a module function, with clauses.  A
// function named STRING or like a comparison operator may be its type's own
// operation, which the type section declares.
bool IS_STATIC_ROUTINE(FUNCTION f) {
  FUNCTION_BINDING b = f->BINDING;
  if (b->CONSTRUCTOR || strcmp(upper_name(f), "STRING") == 0 || IS_COMPARISON_OPERATOR(SPELLING_TEXT(f->NAME))) {
    return false;
  }
  if (b->ORIGIN == ORIGIN_GENERATED) return !b->EXTERNAL && !IS_NULL_INSTRUCTION(b->BODY) && is_empty(b->IMPLEMENTED_BY);
  if (b->EXTERNAL) return IS_EXTERNAL_WITH_GUARANTEES(f);
  return is_empty(b->IMPLEMENTED_BY);
}

FUNCTION_OPTION FIND_TYPE_FUNCTION(const char *text, TYPE t) {
  const uint64_t n = static_cast<uint64_t>(qz_string_save(&NAME_TABLE, text, static_cast<QZINT>(strlen(text))));
  const FUNCTION_OPTION found = FIND_FUNCTION_BY_NUMBER(t->BINDING->WITH_FUNCTIONS, n);
  if (found.TAG == TAG_PRESENT) return found;
  return FIND_FUNCTION_BY_NUMBER(t->BINDING->TYPE_FUNCTIONS, n);
}

TYPE PARAMETER_TYPE(FUNCTION f, uint32_t i) {
  VARIABLE_LIST l = f->BINDING->PARAMETERS;
  for (; i > 0 && l->TAG == TAG_CONS; --i) l = l->TAIL;
  if (l->TAG != TAG_CONS) GENERATOR_IMPOSSIBLE();
  return l->HEAD->BINDING->TYPE;
}

bool IS_COMPARISON_OPERATOR(const char *text) {
  for (const char *op : {"==", "=", "!=", "<>", "<", ">", "<=", ">="}) {
    if (strcmp(text, op) == 0) return true;
  }
  return false;
}
