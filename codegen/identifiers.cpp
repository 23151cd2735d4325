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
void write_identifier_text(const char *text) {
  static const char digits[] = "0123456789abcdef";
  const char *run = text;
  for (const char *c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte < 0x80) continue;
    WRITE_BYTES(run, static_cast<size_t>(c - run));
    const char escape[3] = {'x', digits[byte >> 4], digits[byte & 0xF]};
    WRITE_BYTES(escape, sizeof escape);
    run = c + 1;
  }
  WRITE_STRING(run);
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
void write_generated_operation_word(const char *name) {
  if (IS_ALPHABETIC_NAME(name)) {
    write_identifier_text(name);
    return;
  }
  WRITE_STRING("FUNC");
  char other[4];
  for (const char *c = name; *c != '\0'; ++c) {
    WRITE_STRING("_");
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
    WRITE_STRING(word);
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

void write_generated_operation_name(FUNCTION f) {
  const char *name = upper_name(f);
  if (strcmp(name, "STRING") == 0) {
    WRITE_STRING_FUNCTION_NAME(PARAMETER_TYPE(f, 0));
  } else if (IS_COMPARISON_OPERATOR(name)) {
    WRITE_COMPARISON_OPERATOR_NAME(PARAMETER_TYPE(f, 0), name);
  } else if (strcmp(name, "KDR_REVAPPEND") == 0) {
    WRITE_STRING("KDR_REVAPPEND_");
    WRITE_TYPE_C_NAME(PARAMETER_TYPE(f, 0));
  } else {
    WRITE_STRING("MOLVEN_");
    write_generated_operation_word(name);
    WRITE_STRING("_");
    WRITE_TYPE_NAME(owning_type(f));
  }
}

// The name of a type operation that the type may have as a function of its
// own (STRING, the comparison operators): that function's C name when the
// user declared it or gave it a C name; WRITE_GENERATED otherwise.
template <class WRITE_GENERATED>
void write_own_or_generated(TYPE t, const char *name, bool is_string, WRITE_GENERATED write_generated) {
  const FUNCTION_OPTION found = FIND_TYPE_FUNCTION(name, t);
  if (found.TAG == TAG_PRESENT) {
    FUNCTION f = found.FUNCTION;
    if (f->BINDING->ORIGIN == ORIGIN_USER_DEFINED) {
      WRITE_FUNCTION_C_NAME(f);
      return;
    }
    if (!is_empty(f->BINDING->IMPLEMENTED_BY)) {
      if (!is_string) {
        WRITE_STRING(f->BINDING->IMPLEMENTED_BY);
        return;
      }
      if (IS_EXTERNAL_WITH_GUARANTEES(f)) GENERATOR_IMPOSSIBLE();
      WRITE_FUNCTION_C_NAME(f);
      return;
    }
  }
  write_generated();
}

// A name given by a pragma, or PREFIX and T's upper-case name.
void write_pragma_or_prefixed(const char *given, const char *prefix, TYPE t) {
  if (!is_empty(given)) {
    WRITE_STRING(given);
  } else {
    WRITE_STRING(prefix);
    WRITE_TYPE_NAME(t);
  }
}

// The position (from 1) of constructor K among the constructors of its type
// when another constructor of K's name also has a field named like FIELD,
// else 0.
uint32_t constructor_overload_index(FUNCTION k, VARIABLE field) {
  FUNCTION_BINDING b = k->BINDING;
  if (b->RESULT_TYPE.TAG != TAG_PRESENT) GENERATOR_IMPOSSIBLE();
  uint32_t index = 0;
  bool shared = false;
  for (const auto &[position, other] : CONSTRUCTORS_NAMED(b->RESULT_TYPE.TYPE, k)) {
    if (SAME_FUNCTION(other, k, COMPARISON_BINDING)) {
      index = position;
    } else if (HAS_FIELD_NAMED(other, field)) {
      shared = true;
    }
  }
  return shared ? index : 0;
}

void write_function_c_name(FUNCTION f) {
  FUNCTION_BINDING b = f->BINDING;
  if (!is_empty(b->IMPLEMENTED_BY) && !IS_EXTERNAL_WITH_GUARANTEES(f)) {
    WRITE_STRING(b->IMPLEMENTED_BY);
  } else if (is_generated_operation(f)) {
    write_generated_operation_name(f);
  } else {
    WRITE_STRING("MOLVEN_FUNCTION_");
    WRITE_FUNCTION_WORD(upper_name(f));
    WRITE_STRING("_");
    WRITE_NAT(b->NUMBER);
  }
}

// The C names kept (KEPT_TEXTS): of functions by binding number, of types
// by name (and binding), of variables by name alone, and the to-string
// function names of types by name (and binding).  Kept to the end of the
// run, like the tree and NAME_TABLE, whose indexes name one text each for
// the whole run.
KEPT_TEXTS &kept_function_names = *new KEPT_TEXTS;
KEPT_TEXTS &kept_type_names = *new KEPT_TEXTS;
KEPT_TEXTS &kept_variable_names = *new KEPT_TEXTS;
KEPT_TEXTS &kept_string_function_names = *new KEPT_TEXTS;

void write_case_line(CASE_NAME c) {
  WRITE_NAT(LOCATION_LINE(c.LOCATION));
  if (c.RANK != 0) {
    WRITE_STRING("__");
    WRITE_NAT(c.RANK);
  }
}

} // namespace

// ---------------------------------------------------------------- words

void WRITE_FUNCTION_WORD(const char *text) {
  if (IS_ALPHABETIC_NAME(text)) {
    write_identifier_text(text);
  } else {
    WRITE_STRING("FUNC");
  }
}

void WRITE_CONSTRUCTOR_WORD(FUNCTION k) {
  if (IS_ALPHABETIC_NAME(upper_name(k))) {
    write_identifier_text(upper_name(k));
  } else {
    WRITE_STRING("FUNC_");
    WRITE_NAT(k->BINDING->NUMBER);
  }
}

void WRITE_OPERATOR_WORD(const char *text) {
  static const struct {
    const char *op, *word;
  } WORDS[] = {{"0", "ZERO"}, {"==", "EQ"}, {"=", "ID"}, {"!=", "NE"}, {"<>", "DF"},
               {"<", "LT"},   {">", "GT"},  {"<=", "LE"}, {">=", "GE"}};
  for (const auto &w : WORDS) {
    if (strcmp(text, w.op) == 0) {
      WRITE_STRING(w.word);
      return;
    }
  }
  WRITE_STRING(text);
}

void WRITE_SPELLING_TEXT(SPELLING s) { WRITE_STRING(SPELLING_TEXT(s)); }
void WRITE_SPELLING_UPPER(SPELLING s) { write_identifier_text(SPELLING_UPPER(s)); }
void WRITE_SPELLING_UPPER_TEXT(SPELLING s) { WRITE_C_TEXT(SPELLING_UPPER(s)); }
void WRITE_TYPE_NAME(TYPE t) { WRITE_SPELLING_UPPER(t->NAME); }
void WRITE_VARIABLE_NAME(VARIABLE x) { WRITE_SPELLING_UPPER(x->NAME); }
void WRITE_EVENT_NAME(EVENT e) { WRITE_SPELLING_UPPER(e->NAME); }

void WRITE_FUNCTION_NAME(FUNCTION f) { WRITE_SPELLING_UPPER_TEXT(f->NAME); }

void WRITE_FUNCTION_NAME_LENGTH(FUNCTION f, uint32_t addend) {
  WRITE_NAT(static_cast<uint32_t>(strlen(upper_name(f))) + addend);
}

void WRITE_SPELLING_WITH_LOCATION(SPELLING s) {
  WRITE_C_TEXT(SPELLING_TEXT(s));
  WRITE_STRING(" [");
  if (LOCATION_FILE_INDEX(s.LOCATION) == 0) {
    WRITE_STRING("keldar_predefined.kdr");
  } else {
    WRITE_LOCATION_FILE(s.LOCATION);
  }
  WRITE_STRING(":");
  WRITE_LOCATION_LINE(s.LOCATION);
  WRITE_STRING("]");
}

void WRITE_FUNCTION_WITH_LOCATION(FUNCTION f) { WRITE_SPELLING_WITH_LOCATION(f->NAME); }
void WRITE_TYPE_WITH_LOCATION(TYPE t) { WRITE_SPELLING_WITH_LOCATION(t->NAME); }

// ---------------------------------------------------------- identifiers

void WRITE_TYPE_C_NAME(TYPE t) {
  // Written for every declaration, parameter and cast of the type.
  kept_type_names.WRITE(t->NAME.UPPER, t->BINDING, t->NAME.UPPER,
                        [t] { write_pragma_or_prefixed(t->BINDING->IMPLEMENTED_BY, "MOLVEN_TYPE_", t); });
}
void WRITE_CMP_NAME(TYPE t) { write_pragma_or_prefixed(t->BINDING->COMPARED_BY, "MOLVEN_CMP_", t); }
void WRITE_PRINT_NAME(TYPE t) { write_pragma_or_prefixed(t->BINDING->PRINTED_BY, "MOLVEN_PRINT_", t); }

void WRITE_ITERATE_FIRST_NAME(TYPE t) {
  write_pragma_or_prefixed(t->BINDING->ITERATED_BY_FIRST, "MOLVEN_ITERATE_FIRST_", t);
}

void WRITE_ITERATE_NEXT_NAME(TYPE t) {
  write_pragma_or_prefixed(t->BINDING->ITERATED_BY_NEXT, "MOLVEN_ITERATE_NEXT_", t);
}

void WRITE_STRING_FUNCTION_NAME(TYPE t) {
  // Written wherever a value of the type is made a string; finding the
  // type's own STRING function takes a look-up.
  kept_string_function_names.WRITE(t->NAME.UPPER, t->BINDING, t->NAME.UPPER, [t] {
    write_own_or_generated(t, "STRING", true, [t] {
      WRITE_STRING(t->BINDING->ORIGIN == ORIGIN_PREDEFINED ? "ADT_TO_STRING_" : "MOLVEN_STRING_");
      WRITE_TYPE_NAME(t);
    });
  });
}

void WRITE_COMPARISON_OPERATOR_NAME(TYPE t, const char *op) {
  write_own_or_generated(t, op, false, [t, op] {
    WRITE_STRING(t->BINDING->ORIGIN == ORIGIN_PREDEFINED ? "ADT_" : "MOLVEN_");
    WRITE_OPERATOR_WORD(op);
    WRITE_STRING("_");
    WRITE_TYPE_NAME(t);
  });
}

void WRITE_TYPE_OPERATION_NAME(TYPE t, const char *op) {
  WRITE_STRING("MOLVEN_");
  WRITE_OPERATOR_WORD(op);
  WRITE_STRING("_");
  WRITE_TYPE_C_NAME(t);
}

void WRITE_SELECTOR_NAME(TYPE t, VARIABLE field) {
  WRITE_TYPE_OPERATION_NAME(t, "GET");
  WRITE_STRING("__");
  WRITE_VARIABLE_NAME(field);
}

void WRITE_CONSTRUCTOR_SELECTOR_NAME(FUNCTION k, VARIABLE field) {
  if (k->BINDING->RESULT_TYPE.TAG != TAG_PRESENT) GENERATOR_IMPOSSIBLE();
  WRITE_TYPE_OPERATION_NAME(k->BINDING->RESULT_TYPE.TYPE, "GET");
  WRITE_STRING("__");
  WRITE_CONSTRUCTOR_WORD(k);
  const uint32_t index = constructor_overload_index(k, field);
  if (index != 0) {
    WRITE_STRING("__");
    WRITE_NAT(index);
  }
  WRITE_STRING("__");
  WRITE_VARIABLE_NAME(field);
}

void WRITE_UPDATER_NAME(TYPE t, VARIABLE field) {
  WRITE_TYPE_OPERATION_NAME(t, "UPDATE");
  WRITE_STRING("__");
  WRITE_VARIABLE_NAME(field);
}

void WRITE_FUNCTION_C_NAME(FUNCTION f) {
  // Written at the function's declaration, its definition and each call;
  // making it asks its pragmas, whether it is an operation generated for a
  // type and that type's own functions.
  kept_function_names.WRITE(f->BINDING->NUMBER, f->BINDING, f->NAME.UPPER, [f] { write_function_c_name(f); });
}

void WRITE_ENUMERATION_VALUE_NAME(FUNCTION k) {
  WRITE_STRING("MOLVEN_ENUMVAL_");
  WRITE_FUNCTION_C_NAME(k);
}

void WRITE_MATCH_NAME(FUNCTION k) {
  WRITE_STRING("MOLVEN_MATCH_");
  if (k->BINDING->ORIGIN == ORIGIN_PREDEFINED) {
    WRITE_STRING("ADT_");
    WRITE_OPERATOR_WORD(upper_name(k));
  } else {
    WRITE_FUNCTION_C_NAME(k);
  }
}

void WRITE_EVENT_C_NAME(EVENT e) {
  WRITE_STRING("MOLVEN_EVENT_");
  WRITE_EVENT_NAME(e);
  WRITE_STRING("_");
  WRITE_NAT(e->BINDING->NUMBER);
}

void WRITE_BREAK_LABEL(LOOP l) {
  WRITE_STRING("MOLVEN_BREAK_");
  WRITE_SPELLING_UPPER(l->NAME);
  WRITE_STRING("_");
  WRITE_NAT(l->BINDING->NUMBER);
}

void WRITE_VARIABLE_C_NAME(VARIABLE x) {
  // Written for every occurrence of the variable; it depends on the name
  // alone.
  kept_variable_names.WRITE(x->NAME.UPPER, &kept_variable_names, x->NAME.UPPER, [x] {
    WRITE_STRING("MOLVEN_VAR_");
    WRITE_VARIABLE_NAME(x);
  });
}

void WRITE_IN_PARAMETER_NAME(VARIABLE x) {
  WRITE_STRING("MOLVEN_IN_");
  WRITE_VARIABLE_NAME(x);
}

void WRITE_CASE_VARIABLE_NAME(CASE_NAME at, uint32_t k) {
  WRITE_STRING("MOLVEN_CASEVAR_");
  write_case_line(at);
  if (k != 0) {
    WRITE_STRING("_");
    WRITE_NAT(k);
  }
}

void WRITE_CASE_BOUND_VARIABLE_NAME(CASE_NAME at, VARIABLE x) {
  WRITE_STRING("MOLVEN_CASEVAR_");
  write_case_line(at);
  WRITE_STRING("_");
  WRITE_VARIABLE_NAME(x);
}

void WRITE_CASE_LABEL(CASE_NAME at) {
  WRITE_STRING("MOLVEN_CASE_LABEL_");
  write_case_line(at);
}

void WRITE_RESULT_NAME() { WRITE_STRING("MOLVEN_RETURN"); }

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
