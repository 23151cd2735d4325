// Pragmas into the attributes of binding records.
//
// Every pragma list of a module, a type, a constructor, a function and a
// process is read once (READ_PRAGMAS): each pragma is validated wherever it
// stands (duplicates 41, incompatible pairs 62, ill values 64 and 65,
// unsupported language prefixes 66, and the C and LOTOS names it gives,
// pragma_identifiers.cpp) and recorded, the last occurrence winning.  The
// consumers then store what takes effect on their construct and check that
// external and non-external declarations agree with their definitions:
//   module:   !update                          -> MODULE_BINDING.UPDATE
//   type:     !external, C or LOTOS name, comparison, printing and
//             iteration names, representation, !list -> TYPE_BINDING
//   function: !external, C or LOTOS name       -> FUNCTION_BINDING
//   process:  C or LOTOS name                  -> PROCESS_BINDING
// A value already in the binding record (a name a library function brought)
// counts as an earlier occurrence.  The numeric "!int_", "!nat_", "!num_"
// and "!string_card" pragmas are checked but not stored here.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/options.h"
#include "expansion_binding/expand.h"
#include "base/messages.h"

namespace {

constexpr const char *SILENCING_UPDATE = "2021-b";

// What one pragma list says; "" and -1 mark what no pragma gave.
struct PRAGMA_ATTRIBUTES {
  bool EXTERNAL = false;
  const char *C_NAME = "";
  const char *LOTOS_NAME = "";
  const char *COMPARED_BY = "";
  const char *PRINTED_BY = "";
  const char *ITERATED_BY_FIRST = "";
  const char *ITERATED_BY_NEXT = "";
  ::REPRESENTATION REPRESENTATION = REPRESENTATION_DEFAULT();
  bool LIST = false;
  int32_t INT_BITS = -1, INT_CHECK = -1, NAT_BITS = -1, NAT_CHECK = -1;
  int32_t NUM_BITS = -1, NUM_CARD = -1, STRING_CARD = -1;
  bool INT_INF = false, INT_SUP = false, NAT_INF = false, NAT_SUP = false;
  const char *UPDATE = "";
};

// The construct that carries a pragma list, for the LOTOS name check.
struct PRAGMA_OWNER {
  FUNCTION_OPTION FUNCTION = ABSENT_FUNCTION();
  PROCESS_OPTION PROCESS = ABSENT_PROCESS();
  TYPE_OPTION TYPE = ABSENT_TYPE();
};

bool given(const char *text) { return text[0] != '\0'; }

// The word of a representation (ORDER REPRESENTATION_TAG).
const char *representation_word(const REPRESENTATION &r) {
  switch (r.TAG) {
  case TAG_REPRESENTATION_DEFAULT: break;
  case TAG_REPRESENTATION_NOPOINTER: return "nopointer";
  case TAG_REPRESENTATION_POINTER: return "pointer";
  case TAG_REPRESENTATION_HASHED_BITS: return "bits";
  case TAG_REPRESENTATION_HASHED_CARD: return "card";
  }
  MOLVEN_LIB_UNREACHEABLE();
  return "";
}

// C and C without prefix pass; LOTOS passes only where allowed; any other
// prefix is refused.
void check_pragma_language(const LANGUAGE &language, SOURCE_LOCATION location, const char *pragma_text,
                           bool lotos_allowed) {
  switch (language.TAG) {
  case TAG_LANGUAGE_C:
  case TAG_LANGUAGE_DEFAULT_C: return;
  case TAG_LANGUAGE_LOTOS:
    if (!lotos_allowed) REPORT(MSG_UNSUPPORTED_PRAGMA_LANGUAGE, location, "LOTOS", pragma_text);
    return;
  case TAG_LANGUAGE_UNKNOWN: REPORT(MSG_UNSUPPORTED_PRAGMA_LANGUAGE, location, language.LANGUAGE_UNKNOWN.NAME, pragma_text); return;
  }
  MOLVEN_LIB_UNREACHEABLE();
}

void read_implementedby(const PRAGMA &p, const PRAGMA_OWNER &owner, PRAGMA_ATTRIBUTES &a) {
  const auto &pragma = p.PRAGMA_IMPLEMENTEDBY;
  check_pragma_language(pragma.LANGUAGE, pragma.LOCATION, "!implementedby", true);
  switch (pragma.LANGUAGE.TAG) {
  case TAG_LANGUAGE_C:
  case TAG_LANGUAGE_DEFAULT_C:
    CHECK_C_IDENTIFIER(pragma.NAME, pragma.LOCATION, "implementedby");
    if (given(a.C_NAME)) REPORT(MSG_PRAGMA_ALREADY_PRESENT, pragma.LOCATION, "implementedby", " \"C:...\"");
    a.C_NAME = pragma.NAME;
    return;
  case TAG_LANGUAGE_LOTOS:
    CHECK_LOTOS_IDENTIFIER(pragma.NAME, pragma.LOCATION, owner.FUNCTION, owner.PROCESS, owner.TYPE);
    if (given(a.LOTOS_NAME)) REPORT(MSG_PRAGMA_ALREADY_PRESENT, pragma.LOCATION, "implementedby", " \"LOTOS:...\"");
    a.LOTOS_NAME = pragma.NAME;
    return;
  case TAG_LANGUAGE_UNKNOWN: return;
  }
  MOLVEN_LIB_UNREACHEABLE();
}

// "!comparedby" and "!printedby": a C name whatever its prefix.
void read_c_name(const LANGUAGE &language, const char *name, SOURCE_LOCATION location, const char *word,
                 const char *&field) {
  char pragma_text[32];
  snprintf(pragma_text, sizeof pragma_text, "!%s", word);
  check_pragma_language(language, location, pragma_text, false);
  CHECK_C_IDENTIFIER(name, location, word);
  if (given(field)) REPORT(MSG_PRAGMA_ALREADY_PRESENT, location, word, "");
  field = name;
}

void read_iteratedby(const PRAGMA &p, PRAGMA_ATTRIBUTES &a) {
  const auto &pragma = p.PRAGMA_ITERATEDBY;
  check_pragma_language(pragma.LANGUAGE, pragma.LOCATION, "!iteratedby", false);
  CHECK_C_IDENTIFIER(pragma.NAME, pragma.LOCATION, "iteratedby");
  check_pragma_language(pragma.NEXT_LANGUAGE, pragma.LOCATION, "!iteratedby", false);
  CHECK_C_IDENTIFIER(pragma.NEXT_NAME, pragma.LOCATION, "iteratedby");
  if (given(a.ITERATED_BY_FIRST) || given(a.ITERATED_BY_NEXT)) {
    REPORT(MSG_PRAGMA_ALREADY_PRESENT, pragma.LOCATION, "iteratedby", "");
  }
  a.ITERATED_BY_FIRST = pragma.NAME;
  a.ITERATED_BY_NEXT = pragma.NEXT_NAME;
}

// "!nopointer", "!pointer", "!bits N", "!card N": one representation.
void read_representation(REPRESENTATION r, const char *word, int32_t number, int32_t least,
                         SOURCE_LOCATION location, PRAGMA_ATTRIBUTES &a) {
  if (a.REPRESENTATION.TAG == r.TAG) {
    REPORT(MSG_PRAGMA_ALREADY_PRESENT, location, word, "");
  } else if (a.REPRESENTATION.TAG != TAG_REPRESENTATION_DEFAULT) {
    REPORT(MSG_INCOMPATIBLE_PRAGMAS, location, word, representation_word(a.REPRESENTATION));
  }
  if (number < least) REPORT(MSG_ILLEGAL_PRAGMA_VALUE, location, number, word);
  a.REPRESENTATION = r;
}

// A count held as a natural number: a negative value (a source number too
// large for 32 bits) has already been refused by message 64 and counts 0.
uint32_t count_of(int32_t number) { return number < 0 ? 0 : static_cast<uint32_t>(number); }

// "!int_bits", "!nat_bits", "!string_card" (LEAST 1) and "!int_check",
// "!nat_check" (MOST 1).
void read_number(const char *word, int32_t number, SOURCE_LOCATION location, int32_t &field, bool check) {
  if (field >= 0) REPORT(MSG_PRAGMA_ALREADY_PRESENT, location, word, "");
  if (check ? number > 1 : number == 0) REPORT(MSG_ILLEGAL_PRAGMA_VALUE, location, number, word);
  field = number;
}

void read_bound(const char *word, SOURCE_LOCATION location, bool &present) {
  if (present) REPORT(MSG_PRAGMA_ALREADY_PRESENT, location, word, "");
  present = true;
}

void read_pragma(const PRAGMA &p, const PRAGMA_OWNER &owner, PRAGMA_ATTRIBUTES &a) {
  switch (p.TAG) {
  case TAG_PRAGMA_EXTERNAL:
    if (a.EXTERNAL) REPORT(MSG_PRAGMA_ALREADY_PRESENT, p.PRAGMA_EXTERNAL.LOCATION, "external", "");
    a.EXTERNAL = true;
    return;
  case TAG_PRAGMA_IMPLEMENTEDBY: read_implementedby(p, owner, a); return;
  case TAG_PRAGMA_COMPAREDBY:
    read_c_name(p.PRAGMA_COMPAREDBY.LANGUAGE, p.PRAGMA_COMPAREDBY.NAME, p.PRAGMA_COMPAREDBY.LOCATION,
                "comparedby", a.COMPARED_BY);
    return;
  case TAG_PRAGMA_PRINTEDBY:
    read_c_name(p.PRAGMA_PRINTEDBY.LANGUAGE, p.PRAGMA_PRINTEDBY.NAME, p.PRAGMA_PRINTEDBY.LOCATION, "printedby",
                a.PRINTED_BY);
    return;
  case TAG_PRAGMA_ITERATEDBY: read_iteratedby(p, a); return;
  case TAG_PRAGMA_NOPOINTER:
    read_representation(REPRESENTATION_NOPOINTER(), "nopointer", 0, 0, p.PRAGMA_NOPOINTER.LOCATION, a);
    return;
  case TAG_PRAGMA_POINTER:
    read_representation(REPRESENTATION_POINTER(), "pointer", 0, 0, p.PRAGMA_POINTER.LOCATION, a);
    return;
  case TAG_PRAGMA_BITS:
    read_representation(REPRESENTATION_HASHED_BITS(count_of(p.PRAGMA_BITS.NUMBER)), "bits", p.PRAGMA_BITS.NUMBER,
                        1, p.PRAGMA_BITS.LOCATION, a);
    return;
  case TAG_PRAGMA_CARD:
    read_representation(REPRESENTATION_HASHED_CARD(count_of(p.PRAGMA_CARD.NUMBER)), "card", p.PRAGMA_CARD.NUMBER,
                        2, p.PRAGMA_CARD.LOCATION, a);
    return;
  case TAG_PRAGMA_LIST:
    if (a.LIST) REPORT(MSG_PRAGMA_ALREADY_PRESENT, p.PRAGMA_LIST.LOCATION, "list", "");
    a.LIST = true;
    return;
  case TAG_PRAGMA_INT_BITS:
    read_number("int_bits", p.PRAGMA_INT_BITS.NUMBER, p.PRAGMA_INT_BITS.LOCATION, a.INT_BITS, false);
    return;
  case TAG_PRAGMA_INT_INF: read_bound("int_inf", p.PRAGMA_INT_INF.LOCATION, a.INT_INF); return;
  case TAG_PRAGMA_INT_SUP: read_bound("int_sup", p.PRAGMA_INT_SUP.LOCATION, a.INT_SUP); return;
  case TAG_PRAGMA_INT_CHECK:
    read_number("int_check", p.PRAGMA_INT_CHECK.NUMBER, p.PRAGMA_INT_CHECK.LOCATION, a.INT_CHECK, true);
    return;
  case TAG_PRAGMA_NAT_BITS:
    read_number("nat_bits", p.PRAGMA_NAT_BITS.NUMBER, p.PRAGMA_NAT_BITS.LOCATION, a.NAT_BITS, false);
    return;
  case TAG_PRAGMA_NAT_INF: read_bound("nat_inf", p.PRAGMA_NAT_INF.LOCATION, a.NAT_INF); return;
  case TAG_PRAGMA_NAT_SUP: read_bound("nat_sup", p.PRAGMA_NAT_SUP.LOCATION, a.NAT_SUP); return;
  case TAG_PRAGMA_NAT_CHECK:
    read_number("nat_check", p.PRAGMA_NAT_CHECK.NUMBER, p.PRAGMA_NAT_CHECK.LOCATION, a.NAT_CHECK, true);
    return;
  case TAG_PRAGMA_NUM_BITS: {
    const auto &pragma = p.PRAGMA_NUM_BITS;
    if (a.NUM_BITS >= 0) REPORT(MSG_PRAGMA_ALREADY_PRESENT, pragma.LOCATION, "num_bits", "");
    if (a.NUM_CARD >= 0) REPORT(MSG_INCOMPATIBLE_PRAGMAS, pragma.LOCATION, "num_bits", "num_card");
    if (pragma.NUMBER == 0) REPORT(MSG_ILLEGAL_PRAGMA_VALUE, pragma.LOCATION, pragma.NUMBER, "num_bits");
    a.NUM_BITS = pragma.NUMBER;
    return;
  }
  case TAG_PRAGMA_NUM_CARD: {
    const auto &pragma = p.PRAGMA_NUM_CARD;
    if (a.NUM_CARD >= 0) REPORT(MSG_PRAGMA_ALREADY_PRESENT, pragma.LOCATION, "num_card", "");
    if (a.NUM_BITS >= 0) REPORT(MSG_INCOMPATIBLE_PRAGMAS, pragma.LOCATION, "num_card", "num_bits");
    if (pragma.NUMBER < 2) REPORT(MSG_ILLEGAL_PRAGMA_VALUE, pragma.LOCATION, pragma.NUMBER, "num_card");
    a.NUM_CARD = pragma.NUMBER;
    return;
  }
  case TAG_PRAGMA_STRING_CARD:
    read_number("string_card", p.PRAGMA_STRING_CARD.NUMBER, p.PRAGMA_STRING_CARD.LOCATION, a.STRING_CARD, false);
    return;
  case TAG_PRAGMA_UPDATE:
    if (strcmp(p.PRAGMA_UPDATE.TEXT, SILENCING_UPDATE) != 0) {
      REPORT(MSG_ILLEGAL_UPDATE_VALUE, p.PRAGMA_UPDATE.LOCATION, p.PRAGMA_UPDATE.TEXT);
    }
    a.UPDATE = p.PRAGMA_UPDATE.TEXT;
    return;
  case TAG_PRAGMA_VERSION: return;
  }
  MOLVEN_LIB_UNREACHEABLE();
}

void read_pragmas(PRAGMA_LIST l, const PRAGMA_OWNER &owner, PRAGMA_ATTRIBUTES &a) {
  for (const PRAGMA &p : l) read_pragma(p, owner, a);
}

// The names a binding record already holds count as given: a C name when
// C is generated, a LOTOS name otherwise.
void start_names(const char *implemented_by, PRAGMA_ATTRIBUTES &a) {
  if (IS_C_GENERATION()) {
    a.C_NAME = implemented_by;
  } else {
    a.LOTOS_NAME = implemented_by;
  }
}

const char *implementation_name(const PRAGMA_ATTRIBUTES &a, const char *current) {
  if (IS_C_GENERATION()) return given(a.C_NAME) ? a.C_NAME : current;
  return given(a.LOTOS_NAME) ? a.LOTOS_NAME : current;
}

// A general type is list-shaped when it has two constructors, one without
// parameters and one with two, one of which has the type's own name.
bool is_list_shaped(TYPE t) {
  FUNCTION_LIST c = t->BINDING->CONSTRUCTORS;
  if (FUNCTION_LIST_LENGTH(c) != 2) return false;
  VARIABLE_LIST first = c->HEAD->BINDING->PARAMETERS;
  VARIABLE_LIST second = c->TAIL->HEAD->BINDING->PARAMETERS;
  if (first->TAG == TAG_CONS) std::swap(first, second);
  if (first->TAG == TAG_CONS || VARIABLE_LIST_LENGTH(second) != 2) return false;
  for (VARIABLE x : second) {
    if (x->BINDING->TYPE->NAME.UPPER == t->NAME.UPPER) return true;
  }
  return false;
}

// Steps 2 and 3 of a type: "!external" only for general types, a C name for
// it, and no general type without constructors unless external.
bool check_type_external(TYPE t, const PRAGMA_ATTRIBUTES &a) {
  TYPE_BINDING b = t->BINDING;
  bool external = a.EXTERNAL;
  if (external && b->SCHEME.TAG != TAG_SCHEME_GENERAL) {
    REPORT(MSG_UNEXPECTED_EXTERNAL_TYPE, t->NAME.LOCATION, SCHEME_KIND_WORD(b->SCHEME.TAG), SPELLING_TEXT(t->NAME));
    external = false;
  } else if (external) {
    if (!given(a.C_NAME)) REPORT(MSG_MISSING_IMPLEMENTEDBY, t->NAME.LOCATION, "", "type", SPELLING_TEXT(t->NAME));
    b->EXTERNAL = true;
  }
  if (!external && b->ORIGIN == ORIGIN_USER_DEFINED && b->CONSTRUCTORS->TAG == TAG_NIL &&
      b->SCHEME.TAG == TAG_SCHEME_GENERAL) {
    REPORT(MSG_EMPTY_TYPE_DEFINITION, t->NAME.LOCATION, SPELLING_TEXT(t->NAME));
  }
  return external;
}

// Step 4: "!list" only for list-shaped types.
bool check_type_list(TYPE t, bool list) {
  switch (t->BINDING->SCHEME.TAG) {
  case TAG_SCHEME_LIST:
  case TAG_SCHEME_SORTED_LIST:
  case TAG_SCHEME_SET: return true;
  case TAG_SCHEME_ARRAY:
  case TAG_SCHEME_RANGE:
  case TAG_SCHEME_PREDICATE:
    if (list) REPORT(MSG_FORBIDDEN_LIST_PRAGMA, t->NAME.LOCATION, SPELLING_TEXT(t->NAME));
    return list;
  case TAG_SCHEME_GENERAL:
    if (list && !is_list_shaped(t)) REPORT(MSG_FORBIDDEN_LIST_PRAGMA, t->NAME.LOCATION, SPELLING_TEXT(t->NAME));
    return list;
  }
  MOLVEN_LIB_UNREACHEABLE();
  return list;
}

void store_type_attributes(TYPE_BINDING b, const PRAGMA_ATTRIBUTES &a, bool list) {
  b->IMPLEMENTED_BY = implementation_name(a, b->IMPLEMENTED_BY);
  if (given(a.COMPARED_BY)) b->COMPARED_BY = a.COMPARED_BY;
  if (given(a.PRINTED_BY)) b->PRINTED_BY = a.PRINTED_BY;
  if (given(a.ITERATED_BY_FIRST) || given(a.ITERATED_BY_NEXT)) {
    b->ITERATED_BY_FIRST = a.ITERATED_BY_FIRST;
    b->ITERATED_BY_NEXT = a.ITERATED_BY_NEXT;
  }
  if (a.REPRESENTATION.TAG != TAG_REPRESENTATION_DEFAULT) b->REPRESENTATION = a.REPRESENTATION;
  if (list) b->LIST = true;
}

// Step 2 of a function: a LOTOS external function takes no "out" or "in out"
// parameter (reported once, at the first).
void check_lotos_parameters(FUNCTION f) {
  for (VARIABLE x : f->BINDING->PARAMETERS) {
    const MODE mode = x->BINDING->MODE;
    if (mode == MODE_OUT || mode == MODE_OUT_VAR || mode == MODE_IN_OUT) {
      REPORT(MSG_LOTOS_FUNCTION_OUT_PARAMETER, f->NAME.LOCATION);
      return;
    }
  }
}

// Step 4: a body for every non-external function (an omitted body is at
// location 0; "null" written as the body has a location), none but "null"
// for an external one.  Constructors have no body.
void check_function_body(FUNCTION f, bool external) {
  FUNCTION_BINDING b = f->BINDING;
  if (b->CONSTRUCTOR) return;
  if (b->BODY->TAG == TAG_I_NULL) {
    if (!external && b->BODY->I_NULL.LOCATION == NO_LOCATION()) {
      REPORT(MSG_EMPTY_FUNCTION_DEFINITION, f->NAME.LOCATION, SPELLING_TEXT(f->NAME));
    }
  } else if (external) {
    REPORT(MSG_NON_EMPTY_EXTERNAL_FUNCTION, f->NAME.LOCATION, SPELLING_TEXT(f->NAME));
  }
}

} // namespace

void EXPAND_MODULE_PRAGMAS(MODULE m) {
  PRAGMA_ATTRIBUTES a;
  read_pragmas(m->BINDING->PRAGMAS, PRAGMA_OWNER(), a);
  if (given(a.UPDATE)) m->BINDING->UPDATE = a.UPDATE;
}

void CHECK_TYPE_PRAGMAS(TYPE t) {
  TYPE_BINDING b = t->BINDING;
  PRAGMA_ATTRIBUTES a;
  a.EXTERNAL = b->EXTERNAL;
  start_names(b->IMPLEMENTED_BY, a);
  a.COMPARED_BY = b->COMPARED_BY;
  a.PRINTED_BY = b->PRINTED_BY;
  a.REPRESENTATION = b->REPRESENTATION;
  a.LIST = b->LIST;
  PRAGMA_OWNER owner;
  owner.TYPE = PRESENT_TYPE(t);
  read_pragmas(b->PRAGMAS, owner, a);
  const bool external = check_type_external(t, a);
  const bool list = check_type_list(t, a.LIST);
  store_type_attributes(b, a, list);
  for (FUNCTION c : b->CONSTRUCTORS) CHECK_FUNCTION_PRAGMAS(c, external, false);
}

void CHECK_FUNCTION_PRAGMAS(FUNCTION f, bool of_external_type, bool generated_for_external_type) {
  FUNCTION_BINDING b = f->BINDING;
  PRAGMA_ATTRIBUTES a;
  a.EXTERNAL = of_external_type ? false : b->EXTERNAL;
  start_names(b->IMPLEMENTED_BY, a);
  PRAGMA_OWNER owner;
  owner.FUNCTION = PRESENT_FUNCTION(f);
  read_pragmas(b->PRAGMAS, owner, a);
  bool external = a.EXTERNAL;
  if (external && given(a.LOTOS_NAME)) check_lotos_parameters(f);
  if (external && of_external_type) {
    REPORT(MSG_USELESS_EXTERNAL_PRAGMA, f->NAME.LOCATION, SPELLING_TEXT(f->NAME));
  } else if (of_external_type) {
    external = true;
  }
  check_function_body(f, external);
  if (external) {
    if (!given(a.C_NAME) && (IS_C_GENERATION() || !given(a.LOTOS_NAME))) {
      if (generated_for_external_type) {
        REPORT(MSG_MISSING_WITH_IMPLEMENTEDBY, f->NAME.LOCATION, SPELLING_TEXT(f->NAME));
      } else {
        REPORT(MSG_MISSING_IMPLEMENTEDBY, f->NAME.LOCATION, " \"C:...\"", "function", SPELLING_TEXT(f->NAME));
      }
    }
    b->EXTERNAL = true;
  }
  b->IMPLEMENTED_BY = implementation_name(a, b->IMPLEMENTED_BY);
}

void CHECK_PROCESS_PRAGMAS(PROCESS p) {
  PROCESS_BINDING b = p->BINDING;
  PRAGMA_ATTRIBUTES a;
  start_names(b->IMPLEMENTED_BY, a);
  PRAGMA_OWNER owner;
  owner.PROCESS = PRESENT_PROCESS(p);
  read_pragmas(b->PRAGMAS, owner, a);
  b->IMPLEMENTED_BY = implementation_name(a, b->IMPLEMENTED_BY);
}
