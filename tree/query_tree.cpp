// Queries over declaration lists and accessors of values, patterns,
// statements, behaviours, literals and pragmas.
//
// The set operations are written once over any kind of named entity and
// its list type; each public function names the kind's list constructors.
// Those that ask for the members of a list again and again hash a long list
// once (Members), so that they stay linear.
// Impossible inputs raise UNEXPECTED here, at this file and line, with an
// empty text as the exception's data.
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

#include "base/messages.h"
#include "runtime/predefined/checked_predefined.h"
#include "tree/operations_support.h"
#include "tree/tree.h"

#define QUERY_FAILED() \
  TREE_RAISE_WITH_EMPTY_TEXT(MOLVEN_EVENT_UNEXPECTED_0, "query_tree.cpp", __LINE__)

namespace {

// ------------------------------------------------ declarations as sets

template <typename X> bool same(X x1, X x2, COMPARISON c) {
  switch (c) {
  case COMPARISON_SPELLING: return x1->NAME.UPPER == x2->NAME.UPPER;
  case COMPARISON_BINDING: return x1->BINDING == x2->BINDING;
  }
  QUERY_FAILED();
}

// An unset (null) list counts as empty.
template <typename L> bool is_empty(L l) { return l == nullptr || l->TAG != TAG_CONS; }

template <typename X, typename L> bool member(X x, L l, COMPARISON c) {
  for (X e : l)
    if (same(e, x, c)) return true;
  return false;
}

template <typename X, typename L> L insert(X x, L l, COMPARISON c, L (*cons)(X, L)) {
  return member(x, l, c) ? l : cons(x, l);
}

// The comparison's mode checked once, before a walk builds anything.
void check_comparison(COMPARISON c) {
  if (c != COMPARISON_SPELLING && c != COMPARISON_BINDING) QUERY_FAILED();
}

// What makes two occurrences the same: their upper-case name or their
// binding record.
template <typename X> uint64_t key(X x, COMPARISON c) {
  return c == COMPARISON_SPELLING ? x->NAME.UPPER : uint64_t{x->BINDING.OFFSET()};
}

// The members of a list, asked for again and again by one set operation:
// a short list is walked, a longer one is hashed once, so that the
// operation stays linear.  The caller checks C first: nothing here raises.
template <typename X, typename L> class Members {
public:
  Members(L l, COMPARISON c) : list_(l), c_(c) {
    for ([[maybe_unused]] X e : l) length_++;
    if (length_ > WALKED) hash();
  }

  bool contains(X x) const { return hashed_ ? keys_.count(key(x, c_)) != 0 : member(x, list_, c_); }

  // X was put in front of the list, giving LIST: a short list that grows
  // long is hashed then, so that a union of a long list into a short one
  // stays linear.
  void added(X x, L list) {
    list_ = list;
    length_++;
    if (!hashed_) {
      if (length_ > WALKED && !given_up_) hash();
      return;
    }
    try {
      keys_.insert(key(x, c_));
    } catch (const std::bad_alloc &) {
      hashed_ = false;
      given_up_ = true;
      keys_.clear();
    }
  }

private:
  void hash() {
    try {
      keys_.reserve(2 * length_);
      for (X e : list_) keys_.insert(key(e, c_));
      hashed_ = true;
    } catch (const std::bad_alloc &) {
      given_up_ = true;
      keys_.clear(); // no room for the table: walk the list instead
    }
  }

  static constexpr size_t WALKED = 8;
  L list_;
  COMPARISON c_;
  size_t length_ = 0;
  bool hashed_ = false;
  bool given_up_ = false; // no room for the table once: the list is walked
  std::unordered_set<uint64_t> keys_;
};

template <typename X, typename L> L list_union(L l1, L l2, COMPARISON c, L (*cons)(X, L)) {
  check_comparison(c);
  Members<X, L> result(l2, c);
  L list = l2;
  for (X e : l1) {
    if (result.contains(e)) continue;
    list = cons(e, list);
    result.added(e, list);
  }
  return list;
}

// The elements E of L for which KEEP (E) holds, in reverse order.
template <typename X, typename L, typename Keep>
L reverse_filter(L l, L (*nil)(), L (*cons)(X, L), Keep keep) {
  L result = nil();
  for (X e : l)
    if (keep(e)) result = cons(e, result);
  return result;
}

} // namespace

#define SAME_OF(KIND)                                                      \
  bool SAME_##KIND(KIND x1, KIND x2, COMPARISON c) { return same(x1, x2, c); }
SAME_OF(CHANNEL)
SAME_OF(EVENT)
SAME_OF(FUNCTION)
SAME_OF(LOOP)
SAME_OF(PROCESS)
SAME_OF(TYPE)
SAME_OF(VARIABLE)
#undef SAME_OF

#define SETS_OF(KIND)                                                                  \
  bool KIND##_LIST_MEMBER(KIND x, KIND##_LIST l, COMPARISON c) { return member(x, l, c); } \
  KIND##_LIST KIND##_LIST_INSERT(KIND x, KIND##_LIST l, COMPARISON c) {                \
    return insert(x, l, c, x##KIND##_LIST_CONS);                                       \
  }                                                                                    \
  KIND##_LIST KIND##_LIST_UNION(KIND##_LIST l1, KIND##_LIST l2, COMPARISON c) {        \
    return list_union(l1, l2, c, x##KIND##_LIST_CONS);                                 \
  }
SETS_OF(EVENT)
SETS_OF(FUNCTION)
SETS_OF(TYPE)
SETS_OF(VARIABLE)
#undef SETS_OF

bool VARIABLE_LIST_INCLUDED(VARIABLE_LIST l1, VARIABLE_LIST l2, COMPARISON c) {
  check_comparison(c);
  Members<VARIABLE, VARIABLE_LIST> members(l2, c);
  for (VARIABLE e : l1)
    if (!members.contains(e)) return false;
  return true;
}

bool FUNCTION_LIST_HAS_NAME(const char *text, FUNCTION_LIST l) {
  uint64_t upper =
      static_cast<uint64_t>(qz_string_save(&NAME_TABLE, text, static_cast<QZINT>(strlen(text))));
  for (FUNCTION f : l)
    if (f->NAME.UPPER == upper) return true;
  return false;
}

VARIABLE_LIST VARIABLE_LIST_INTERSECTION(VARIABLE_LIST l1, VARIABLE_LIST l2, COMPARISON c) {
  check_comparison(c);
  Members<VARIABLE, VARIABLE_LIST> members(l2, c);
  return reverse_filter(l1, xVARIABLE_LIST_NIL, xVARIABLE_LIST_CONS,
                        [&](VARIABLE e) { return members.contains(e); });
}

VARIABLE_LIST VARIABLE_LIST_DIFFERENCE(VARIABLE_LIST l1, VARIABLE_LIST l2, COMPARISON c) {
  check_comparison(c);
  Members<VARIABLE, VARIABLE_LIST> members(l2, c);
  return reverse_filter(l1, xVARIABLE_LIST_NIL, xVARIABLE_LIST_CONS,
                        [&](VARIABLE e) { return !members.contains(e); });
}

VARIABLE_LIST VARIABLE_LIST_REMOVE(VARIABLE x, VARIABLE_LIST l, COMPARISON c) {
  return reverse_filter(l, xVARIABLE_LIST_NIL, xVARIABLE_LIST_CONS,
                        [&](VARIABLE e) { return !same(e, x, c); });
}

FUNCTION_LIST FUNCTION_LIST_REMOVE(FUNCTION x, FUNCTION_LIST l, COMPARISON c) {
  // The cells before the match are copied in order: into a new chain whose
  // last cell's tail is then set to what follows the match (or to NIL).
  FUNCTION_LIST result = xFUNCTION_LIST_NIL();
  FUNCTION_LIST last = nullptr;
  for (; !is_empty(l); l = l->TAIL) {
    if (same(l->HEAD, x, c)) {
      l = l->TAIL;
      break;
    }
    FUNCTION_LIST cell = xFUNCTION_LIST_CONS(l->HEAD, xFUNCTION_LIST_NIL());
    if (last == nullptr) result = cell;
    else last->TAIL = cell;
    last = cell;
  }
  FUNCTION_LIST rest = is_empty(l) ? xFUNCTION_LIST_NIL() : l;
  if (last == nullptr) return rest;
  last->TAIL = rest;
  return result;
}

bool IS_NAMED_ARGUMENT_LIST(ARGUMENT_LIST l) {
  return !is_empty(l) && GET_ARGUMENT_FORMAL(l->HEAD).TAG == TAG_PRESENT;
}

bool IS_NAMED_JUNCTION_LIST(JUNCTION_LIST l) {
  return !is_empty(l) && l->HEAD.FORMAL.TAG == TAG_PRESENT;
}

// ---------------------------------------------------------- types

TYPE_SET TYPES_OF_VALUE(VALUE v) { return GET_VALUE_TYPES(v); }

TYPE_SET TYPES_OF_PATTERN(PATTERN p) { return GET_PATTERN_TYPES(p); }

TYPE_SET TYPES_OF_ARGUMENT(ARGUMENT a) {
  switch (a.TAG) {
  case TAG_A_VALUE: return TYPES_OF_VALUE(a.A_VALUE.VALUE);
  case TAG_A_PATTERN: return TYPES_OF_PATTERN(a.A_PATTERN.PATTERN);
  case TAG_A_RESULT:
  case TAG_A_VALUE_RESULT: {
    VARIABLE x = a.TAG == TAG_A_RESULT ? a.A_RESULT.VARIABLE : a.A_VALUE_RESULT.VARIABLE;
    if (x == nullptr || x->BINDING == nullptr) QUERY_FAILED();
    return SOME_TYPES(xTYPE_LIST_CONS(x->BINDING->TYPE, xTYPE_LIST_NIL()));
  }
  }
  QUERY_FAILED();
}

namespace {

TYPE first_type(TYPE_SET types) {
  if (types.TAG != TAG_SOME_TYPES || is_empty(types.SOME_TYPES.TYPES)) QUERY_FAILED();
  return types.SOME_TYPES.TYPES->HEAD;
}

} // namespace

TYPE TYPE_OF_VALUE(VALUE v) { return first_type(TYPES_OF_VALUE(v)); }

TYPE TYPE_OF_PATTERN(PATTERN p) { return first_type(TYPES_OF_PATTERN(p)); }

// ------------------------------------------------------ locations

SOURCE_LOCATION LOCATION_OF_VALUE(VALUE v) { return GET_VALUE_LOCATION(v); }

SOURCE_LOCATION LOCATION_OF_PATTERN(PATTERN p) { return GET_PATTERN_LOCATION(p); }

SOURCE_LOCATION LOCATION_OF_BEHAVIOUR(BEHAVIOUR b) {
  while (b != nullptr && b->TAG == TAG_B_SEQUENCE) {
    BEHAVIOUR_LIST l = b->B_SEQUENCE.BEHAVIOURS;
    if (is_empty(l)) QUERY_FAILED();
    b = l->HEAD;
  }
  if (b == nullptr) QUERY_FAILED();
  return GET_BEHAVIOUR_LOCATION(b, MOLVEN_EVENT_UNEXPECTED_0);
}

SOURCE_LOCATION LOCATION_OF_INSTRUCTION(INSTRUCTION i) {
  while (i != nullptr && i->TAG == TAG_I_SEQUENCE) {
    INSTRUCTION_LIST l = i->I_SEQUENCE.INSTRUCTIONS;
    if (is_empty(l)) QUERY_FAILED();
    i = l->HEAD;
  }
  if (i == nullptr) QUERY_FAILED();
  return GET_INSTRUCTION_LOCATION(i, MOLVEN_EVENT_UNEXPECTED_0);
}

namespace {

template <typename L> auto first(L l) {
  if (is_empty(l)) QUERY_FAILED();
  return l->HEAD;
}

} // namespace

SOURCE_LOCATION LOCATION_OF_BEHAVIOUR_LIST(BEHAVIOUR_LIST l) {
  return LOCATION_OF_BEHAVIOUR(first(l));
}

SOURCE_LOCATION LOCATION_OF_INSTRUCTION_LIST(INSTRUCTION_LIST l) {
  return LOCATION_OF_INSTRUCTION(first(l));
}

SOURCE_LOCATION LOCATION_OF_PATTERN_LIST(PATTERN_LIST l) { return LOCATION_OF_PATTERN(first(l)); }

SOURCE_LOCATION LOCATION_OF_PATTERN_LIST_LIST(PATTERN_LIST_LIST l) {
  return LOCATION_OF_PATTERN_LIST(first(l));
}

SOURCE_LOCATION LOCATION_OF_PATTERN_LIST_LIST_LIST(PATTERN_LIST_LIST_LIST l) {
  return LOCATION_OF_PATTERN_LIST_LIST(first(l));
}

SOURCE_LOCATION LOCATION_OF_GUARANTEE_LIST(GUARANTEE_LIST l) { return first(l).LOCATION; }

// ------------------------------------------------------ shapes of "if"

namespace {

template <typename L> bool has_else(VALUE_LIST conditions, L branches) {
  while (!is_empty(conditions) && !is_empty(branches)) {
    conditions = conditions->TAIL;
    branches = branches->TAIL;
  }
  if (is_empty(conditions) && is_empty(branches)) return false;
  if (is_empty(conditions) && is_empty(branches->TAIL)) return true;
  QUERY_FAILED();
}

} // namespace

bool HAS_ELSE_BEHAVIOUR(bool only, VALUE_LIST conditions, BEHAVIOUR_LIST branches) {
  return only || has_else(conditions, branches);
}

bool HAS_ELSE_INSTRUCTION(VALUE_LIST conditions, INSTRUCTION_LIST branches) {
  return has_else(conditions, branches);
}

// --------------------------------------------------- literal shapes

namespace {

const char *identifier_text(uint64_t s) {
  if (s == 0 || s >= static_cast<uint64_t>(IDENTIFIER_TABLE.top)) QUERY_FAILED();
  return IDENTIFIER_TABLE.entries[s].text;
}

bool is_decimal(char c) { return isdigit(static_cast<unsigned char>(c)) != 0; }

// Digits of BASE from TEXT, each followed by at most one '_'; the position
// after them.
const char *digits(const char *text, uint32_t base) {
  while (IS_DIGIT_IN_BASE(static_cast<unsigned char>(*text), base)) {
    text++;
    if (*text == '_') text++;
  }
  return text;
}

} // namespace

bool IS_DIGIT_IN_BASE(unsigned char c, uint32_t base) {
  if (c == '0' || c == '1') return true;
  if (c >= '2' && c <= '7') return base >= 8;
  if (c == '8' || c == '9') return base >= 10;
  if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) return base == 16;
  return false;
}

bool IS_NATURAL_LITERAL(uint64_t s) {
  const char *text = identifier_text(s);
  uint32_t base = 10;
  if (strlen(text) > 2 && text[0] == '0') {
    text++;
    switch (*text) {
    case 'b': case 'B': base = 2; text++; break;
    case 'o': case 'O': base = 8; text++; break;
    case 'x': case 'X': base = 16; text++; break;
    default: break;
    }
  }
  return *digits(text, base) == '\0';
}

bool IS_REAL_LITERAL(uint64_t s) {
  const char *text = identifier_text(s);
  if (!is_decimal(*text)) return false;
  text = digits(text, 10);
  if (*text != 'E' && *text != 'e') return false;
  return *digits(text + 1, 10) == '\0';
}

// ------------------------------------------------ values of literals

namespace {

// The conversion's own trap: the event, the text converted and the text it
// reports (the sign text and the digits).
jmp_buf conversion_context;
MOLVEN_LIB_EVENT conversion_event;
const char *conversion_sign;
SPELLING conversion_digits;
const char *conversion_text;

[[noreturn]] void too_large() {
  void *data = MOLVEN_LIB_EXCEPTION_DATA();
  MOLVEN_LIB_EVENT_DELETE(conversion_event);
  MOLVEN_LIB_TRAP_LEAVE();
  if (data != MOLVEN_LIB_NO_DATA) free(data);
  const char *text = identifier_text(conversion_digits.TEXT);
  size_t length = strlen(conversion_sign) + strlen(text) + 1;
  char *shown = static_cast<char *>(malloc(length));
  if (shown == nullptr) REPORT_UNLOCATED(MSG_MEMORY_SHORTAGE);
  snprintf(shown, length, "%s%s", conversion_sign, text);
  REPORT(MSG_TOO_LARGE_NATURAL_CONSTANT, conversion_digits.LOCATION, shown);
  // The message is fatal: it does not come back.
  abort();
}

// CONVERSION_TEXT (by default the text of CONVERSION_DIGITS) converted by
// CONVERT under the conversion's own trap; message 18 when the conversion
// raises.
template <typename T> T converted(T (*convert)(const char *, MOLVEN_LIB_EVENT)) {
  const char *text = conversion_text != nullptr ? conversion_text : identifier_text(conversion_digits.TEXT);
  conversion_text = nullptr;
  if (MOLVEN_LIB_TRAP_ENTRY(conversion_context) != 0) too_large();
  conversion_event = MOLVEN_LIB_EVENT_CREATE(conversion_context);
  T value = convert(text, conversion_event);
  MOLVEN_LIB_EVENT_DELETE(conversion_event);
  MOLVEN_LIB_TRAP_LEAVE();
  return value;
}

// The sign text of a signed literal: "-" for any sign but "+".
const char *sign_text(SPELLING sign) { return sign.TEXT == SYMBOL_PLUS() ? "" : "-"; }

// SIGN followed by the text of DIGITS, converted together by CONVERT.
template <typename T> T converted_with_sign(const char *sign, SPELLING digits,
                                            T (*convert)(const char *, MOLVEN_LIB_EVENT)) {
  static std::string &signed_text = *new std::string; // reused by every conversion of the run
  signed_text.assign(sign).append(identifier_text(digits.TEXT));
  conversion_sign = sign;
  conversion_digits = digits;
  conversion_text = signed_text.c_str();
  return converted(convert);
}

} // namespace

uint32_t NATURAL_CONSTANT_VALUE(CONSTANT k) {
  if (k.TAG == TAG_K_NATURAL) conversion_digits = k.K_NATURAL.DIGITS;
  else if (k.TAG == TAG_K_INTEGER && k.K_INTEGER.SIGN.TEXT == SYMBOL_PLUS())
    conversion_digits = k.K_INTEGER.DIGITS;
  else QUERY_FAILED();
  conversion_sign = "";
  return converted(ADT_TO_NAT_STRING);
}

int32_t INTEGER_CONSTANT_VALUE(CONSTANT k) {
  bool negative = false;
  if (k.TAG == TAG_K_NATURAL) {
    conversion_digits = k.K_NATURAL.DIGITS;
  } else if (k.TAG == TAG_K_INTEGER) {
    conversion_digits = k.K_INTEGER.DIGITS;
    negative = k.K_INTEGER.SIGN.TEXT != SYMBOL_PLUS();
  } else {
    QUERY_FAILED();
  }
  conversion_sign = negative ? "-" : "";
  const int32_t value = converted(ADT_TO_INT_STRING);
  return negative ? -value : value;
}

int32_t SIGNED_CONSTANT_VALUE(CONSTANT k) {
  if (k.TAG == TAG_K_NATURAL) return converted_with_sign("", k.K_NATURAL.DIGITS, ADT_TO_INT_STRING);
  if (k.TAG != TAG_K_INTEGER) QUERY_FAILED();
  return converted_with_sign(sign_text(k.K_INTEGER.SIGN), k.K_INTEGER.DIGITS, ADT_TO_INT_STRING);
}

double REAL_CONSTANT_VALUE(CONSTANT k) {
  if (k.TAG != TAG_K_REAL) QUERY_FAILED();
  const char *sign = k.K_REAL.SIGN.TAG == TAG_PRESENT ? sign_text(k.K_REAL.SIGN.SPELLING) : "";
  return converted_with_sign(sign, k.K_REAL.DIGITS, ADT_TO_REAL_STRING);
}

unsigned char CHARACTER_CONSTANT_VALUE(CONSTANT k) {
  if (k.TAG != TAG_K_CHARACTER) QUERY_FAILED();
  return STRING_TO_CHAR(k.K_CHARACTER.TEXT);
}

// ------------------------------------------------------- predicates

bool IS_ANY_CHANNEL(CHANNEL c) { return c->NAME.UPPER == NAME_ANY(); }

bool IS_EXCEPTION_CHANNEL(CHANNEL c) {
  if (IS_ANY_CHANNEL(c)) return false;
  if (c->BINDING == nullptr) QUERY_FAILED();
  return c->BINDING->IS_EXIT;
}

bool IS_CONS_FUNCTION(FUNCTION f) { return f->NAME.UPPER == NAME_CONS(); }

bool IS_TRUE_VALUE(VALUE e) {
  return e != nullptr && e->TAG == TAG_V_CALL && is_empty(e->V_CALL.JUNCTIONS) &&
         is_empty(e->V_CALL.ARGUMENTS) && !e->V_CALL.INFIX &&
         e->V_CALL.FUNCTION->NAME.UPPER == NAME_TRUE();
}

bool IS_IN_MODE(MODE m) { return m == MODE_IN || m == MODE_IN_VAR; }

bool IS_OUT_MODE(MODE m) { return m == MODE_OUT || m == MODE_OUT_VAR; }

namespace {

VARIABLE_BINDING variable_binding(VARIABLE x) {
  if (x->BINDING == nullptr) QUERY_FAILED();
  return x->BINDING;
}

TYPE_BINDING type_binding(TYPE t) {
  if (t->BINDING == nullptr) QUERY_FAILED();
  return t->BINDING;
}

} // namespace

bool VARIABLES_HAVE_SAME_MODE(VARIABLE_LIST l) {
  if (is_empty(l)) return true;
  MODE mode = variable_binding(l->HEAD)->MODE;
  for (VARIABLE x : l)
    if (variable_binding(x)->MODE != mode) return false;
  return true;
}

bool VARIABLES_HAVE_SAME_TYPE(VARIABLE_LIST l) {
  if (is_empty(l)) return true;
  TYPE type = variable_binding(l->HEAD)->TYPE;
  for (VARIABLE x : l)
    if (!SAME_TYPE(variable_binding(x)->TYPE, type, COMPARISON_SPELLING)) return false;
  return true;
}

bool IS_ENUMERATED_TYPE(TYPE t) {
  TYPE_BINDING b = type_binding(t);
  if (b->EXTERNAL || b->SCHEME.TAG != TAG_SCHEME_GENERAL) return false;
  for (FUNCTION f : b->CONSTRUCTORS) {
    if (f->BINDING == nullptr) QUERY_FAILED();
    if (!is_empty(f->BINDING->PARAMETERS)) return false;
  }
  return true;
}

bool IS_RANGE_TYPE(TYPE t) { return type_binding(t)->SCHEME.TAG == TAG_SCHEME_RANGE; }

bool IS_NULL_INSTRUCTION(INSTRUCTION i) { return i != nullptr && i->TAG == TAG_I_NULL; }

// ------------------------------------------- qualified occurrences

bool OCCURS_QUALIFIED_IN_VALUE(VARIABLE x, QUALIFIER q, VALUE e) {
  if (e == nullptr) QUERY_FAILED();
  // Every value below E, through the values of A_VALUE arguments only (the
  // variables of "?X" and patterns are no occurrences).
  bool found = false;
  INSPECT(e, VISITOR{[&](VALUE v) {
                       if (v->TAG != TAG_V_VARIABLE) return !found;
                       found = found || (SAME_VARIABLE(v->V_VARIABLE.VARIABLE, x, COMPARISON_BINDING) &&
                                         v->V_VARIABLE.QUALIFIER == q);
                       return false;
                     },
                     [](ARGUMENT &a) { return a.TAG == TAG_A_VALUE; },
                     [](auto &) { return false; }});
  return found;
}

bool OCCURS_QUALIFIED_IN_VALUE_LIST(VARIABLE x, QUALIFIER q, VALUE_LIST l) {
  for (VALUE e : l)
    if (OCCURS_QUALIFIED_IN_VALUE(x, q, e)) return true;
  return false;
}

bool OCCURS_QUALIFIED_IN_ARGUMENT_LIST(VARIABLE x, QUALIFIER q, ARGUMENT_LIST l) {
  for (const ARGUMENT &a : l)
    if (a.TAG == TAG_A_VALUE && OCCURS_QUALIFIED_IN_VALUE(x, q, a.A_VALUE.VALUE)) return true;
  return false;
}

bool OCCURS_QUALIFIED_IN_GUARANTEE_LIST(VARIABLE x, QUALIFIER q, GUARANTEE_LIST l) {
  for (const GUARANTEE &g : l)
    if (OCCURS_QUALIFIED_IN_VALUE(x, q, g.CONDITION)) return true;
  return false;
}

// ----------------------------------------- LOTOS implementation names

uint32_t COUNT_LOTOS_IMPLEMENTEDBY(PRAGMA_LIST l) {
  uint32_t count = 0;
  for (const PRAGMA &p : l)
    if (p.TAG == TAG_PRAGMA_IMPLEMENTEDBY && p.PRAGMA_IMPLEMENTEDBY.LANGUAGE.TAG == TAG_LANGUAGE_LOTOS)
      count++;
  return count;
}

uint32_t COUNT_LOTOS_IMPLEMENTEDBY_LISTS(PRAGMA_LIST_LIST l) {
  uint32_t count = 0;
  for (PRAGMA_LIST pragmas : l) count += COUNT_LOTOS_IMPLEMENTEDBY(pragmas);
  return count;
}

namespace {

// The count over the pragmas of the bound elements of a function or
// process list.
template <typename L> uint32_t count_of_bound(L l) {
  uint32_t count = 0;
  for (auto declared : l)
    if (declared->BINDING != nullptr) count += COUNT_LOTOS_IMPLEMENTEDBY(declared->BINDING->PRAGMAS);
  return count;
}

} // namespace

uint32_t COUNT_LOTOS_IMPLEMENTEDBY_FUNCTIONS(FUNCTION_LIST l) { return count_of_bound(l); }

uint32_t COUNT_LOTOS_IMPLEMENTEDBY_PROCESSES(PROCESS_LIST l) { return count_of_bound(l); }

uint32_t COUNT_LOTOS_IMPLEMENTEDBY_TYPES(TYPE_LIST l) {
  uint32_t count = 0;
  for (TYPE t : l) {
    TYPE_BINDING b = t->BINDING;
    if (b == nullptr) continue;
    count += COUNT_LOTOS_IMPLEMENTEDBY(b->PRAGMAS) + COUNT_LOTOS_IMPLEMENTEDBY_LISTS(b->WITH_PRAGMAS) +
             COUNT_LOTOS_IMPLEMENTEDBY_FUNCTIONS(b->CONSTRUCTORS) +
             COUNT_LOTOS_IMPLEMENTEDBY_FUNCTIONS(b->WITH_FUNCTIONS);
  }
  return count;
}

uint32_t COUNT_LOTOS_IMPLEMENTEDBY_MODULES(MODULE_LIST l) {
  uint32_t count = 0;
  for (MODULE m : l) {
    MODULE_BINDING b = m->BINDING;
    if (b == nullptr) continue;
    count += COUNT_LOTOS_IMPLEMENTEDBY_TYPES(b->TYPES) +
             COUNT_LOTOS_IMPLEMENTEDBY_FUNCTIONS(b->FUNCTIONS) +
             COUNT_LOTOS_IMPLEMENTEDBY_PROCESSES(b->PROCESSES);
  }
  return count;
}
