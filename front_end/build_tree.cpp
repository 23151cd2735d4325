// The tree-building services of the semantic actions.
//
// Lists are built left to right by keeping their last cell, so the appends
// only check that they are given a last cell and link the tail.  Bindings
// are stored once: a second store means the actions built the tree wrongly,
// reported as an internal error with the entity's name and location.  The
// two shared records (the channel "any" and the predefined module) are made
// on first use.  Texts made here live in the tree's arena (TREE_TEXT).
#include "front_end/build_tree.h"

#include <cstdlib>
#include <cstring>

#include "base/messages.h"
#include "base/string_tables.h"
#include "front_end/front_end.h"

namespace {

// REDUNDANT, at the entity's location with its name as written, when the
// entity is bound already.
template <MESSAGE REDUNDANT, typename ENTITY, typename BINDING>
void set_once(ENTITY entity, BINDING binding) {
  if (entity->BINDING != nullptr) REPORT(REDUNDANT, entity->NAME.LOCATION, SPELLING_TEXT(entity->NAME));
  entity->BINDING = binding;
}

template <MESSAGE IMPROPER, typename LIST> void append(LIST last, LIST list) {
  if (last == nullptr || last->TAG != TAG_CONS || last->TAIL->TAG != TAG_NIL)
    REPORT_UNLOCATED(IMPROPER);
  last->TAIL = list;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

CHANNEL_BINDING ANY_CHANNEL_BINDING() {
  static CHANNEL_BINDING binding = nullptr;
  if (binding == nullptr) binding = xCHANNEL_BINDING(false, xVARIABLE_LIST_LIST_NIL());
  return binding;
}

MODULE PREDEFINED_MODULE() {
  static MODULE module = nullptr;
  if (module == nullptr) module = xMODULE(MAKE_SPELLING("keldar_predefined", MAKE_LOCATION(0, 0)), nullptr);
  return module;
}

const char *STRIP_QUOTES(const char *text) {
  const size_t length = strlen(text);
  if (length == 0) return text;
  return TREE_TEXT(text + 1, length >= 2 ? length - 2 : 0);
}

void APPEND_EVENT_LISTS(EVENT_LIST last, EVENT_LIST list) {
  append<MSG_IMPROPER_EVENT_LIST_APPEND>(last, list);
}
void APPEND_MODULE_LISTS(MODULE_LIST last, MODULE_LIST list) {
  append<MSG_IMPROPER_MODULE_LIST_APPEND>(last, list);
}
void APPEND_VARIABLE_LISTS(VARIABLE_LIST last, VARIABLE_LIST list) {
  append<MSG_IMPROPER_VARIABLE_LIST_APPEND>(last, list);
}

void SET_CHANNEL_BINDING(CHANNEL c, CHANNEL_BINDING b) { set_once<MSG_REDUNDANT_CHANNEL_BINDING>(c, b); }
void SET_EVENT_BINDING(EVENT e, EVENT_BINDING b) { set_once<MSG_REDUNDANT_EVENT_BINDING>(e, b); }
void SET_FUNCTION_BINDING(FUNCTION f, FUNCTION_BINDING b) {
  set_once<MSG_REDUNDANT_FUNCTION_BINDING>(f, b);
}
void SET_LOOP_BINDING(LOOP l, LOOP_BINDING b) { set_once<MSG_REDUNDANT_LOOP_BINDING>(l, b); }
void SET_MODULE_BINDING(MODULE m, MODULE_BINDING b) { set_once<MSG_REDUNDANT_MODULE_BINDING>(m, b); }
void SET_PROCESS_BINDING(PROCESS p, PROCESS_BINDING b) {
  set_once<MSG_REDUNDANT_PROCESS_BINDING>(p, b);
}
void SET_TYPE_BINDING(TYPE t, TYPE_BINDING b) { set_once<MSG_REDUNDANT_TYPE_BINDING>(t, b); }
void SET_VARIABLE_BINDING(VARIABLE v, VARIABLE_BINDING b) {
  set_once<MSG_REDUNDANT_VARIABLE_BINDING>(v, b);
}

void SET_EVENT_BINDINGS(EVENT_LIST events, CHANNEL channel) {
  for (EVENT e : events) SET_EVENT_BINDING(e, xEVENT_BINDING(channel, 0, nullptr, nullptr));
}

void SET_VARIABLE_BINDINGS(VARIABLE_LIST variables, TYPE type) {
  for (VARIABLE x : variables) SET_VARIABLE_BINDING(x, xVARIABLE_BINDING(MODE_VAR, type, false, 0));
}

BEHAVIOUR MAKE_B_SEQUENCE(BEHAVIOUR b1, BEHAVIOUR b2) {
  if (b2->TAG == TAG_B_SEQUENCE) {
    b2->B_SEQUENCE.BEHAVIOURS = xBEHAVIOUR_LIST_CONS(b1, b2->B_SEQUENCE.BEHAVIOURS);
    return b2;
  }
  return xB_SEQUENCE(xBEHAVIOUR_LIST_CONS(b1, xBEHAVIOUR_LIST_CONS(b2, xBEHAVIOUR_LIST_NIL())));
}

INSTRUCTION MAKE_I_SEQUENCE(INSTRUCTION i1, INSTRUCTION i2) {
  if (i2->TAG == TAG_I_SEQUENCE) {
    i2->I_SEQUENCE.INSTRUCTIONS = xINSTRUCTION_LIST_CONS(i1, i2->I_SEQUENCE.INSTRUCTIONS);
    return i2;
  }
  return xI_SEQUENCE(
      xINSTRUCTION_LIST_CONS(i1, xINSTRUCTION_LIST_CONS(i2, xINSTRUCTION_LIST_NIL())));
}

// The prefix is compared whole: only "C" and "LOTOS" name a language, so an
// empty prefix or an abbreviation such as "L" is an unknown language.
PRAGMA_LANGUAGE_SPLIT SPLIT_PRAGMA_LANGUAGE(const char *text) {
  const char *colon = strchr(text, ':');
  if (colon == nullptr) return {LANGUAGE_DEFAULT_C(), text};
  const size_t length = static_cast<size_t>(colon - text);
  if (length == 1 && text[0] == 'C') return {LANGUAGE_C(), colon + 1};
  if (length == 5 && strncmp(text, "LOTOS", 5) == 0) return {LANGUAGE_LOTOS(), colon + 1};
  return {LANGUAGE_UNKNOWN(TREE_TEXT(text, length)), colon + 1};
}

FUNCTION_BINDING MAKE_FUNCTION_BINDING(VARIABLE_LIST parameters, TYPE_OPTION result_type,
                                       EVENT_LIST events, INSTRUCTION body, bool constructor,
                                       PRAGMA_LIST pragmas) {
  return xFUNCTION_BINDING(parameters, result_type, events, xGUARANTEE_LIST_NIL(),
                           xGUARANTEE_LIST_NIL(), body, constructor, ORIGIN_GENERATED, pragmas,
                           false, "", 0, 0, nullptr);
}

void APPEND_TYPE_FUNCTIONS(TYPE_BINDING binding, FUNCTION_LIST functions) {
  FUNCTION_LIST l = binding->WITH_FUNCTIONS;
  if (l->TAG == TAG_NIL) {
    binding->WITH_FUNCTIONS = functions;
    return;
  }
  while (l->TAIL->TAG == TAG_CONS) l = l->TAIL;
  l->TAIL = functions;
}

PRAGMA_LIST APPEND_PRAGMA_LISTS(PRAGMA_LIST l1, PRAGMA_LIST l2) {
  if (l1->TAG == TAG_NIL) return l2;
  PRAGMA_LIST first = xPRAGMA_LIST_CONS(l1->HEAD, l2);
  PRAGMA_LIST last = first;
  for (PRAGMA_LIST l = l1->TAIL; l->TAG == TAG_CONS; l = l->TAIL) {
    last->TAIL = xPRAGMA_LIST_CONS(l->HEAD, l2);
    last = last->TAIL;
  }
  return first;
}

void SET_ARGUMENT_FORMAL(ARGUMENT &argument, VARIABLE variable) {
  // FORMAL is the first field of every kind of argument.
  switch (argument.TAG) {
  case TAG_A_VALUE: argument.A_VALUE.FORMAL = PRESENT_VARIABLE(variable); break;
  case TAG_A_RESULT: argument.A_RESULT.FORMAL = PRESENT_VARIABLE(variable); break;
  case TAG_A_VALUE_RESULT: argument.A_VALUE_RESULT.FORMAL = PRESENT_VARIABLE(variable); break;
  case TAG_A_PATTERN: argument.A_PATTERN.FORMAL = PRESENT_VARIABLE(variable); break;
  }
}

void SET_VARIABLE_MODES(VARIABLE_LIST variables, MODE mode) {
  for (VARIABLE x : variables) x->BINDING->MODE = mode;
}

bool IS_IDENTIFIER_TEXT(const char *text) {
  if (!is_ascii_letter(text[0])) return false;
  for (const char *c = text + 1; *c != '\0'; ++c) {
    if (!is_ascii_letter(*c) && !is_ascii_digit(*c) && *c != '_') return false;
  }
  return true;
}

void CHECK_MODULE_NAME(const char *expected, SPELLING module_name) {
  const char *written = SPELLING_TEXT(module_name);
  if (strcmp(written, expected) == 0) return;
  const bool test = strcmp(NAME_TEXT(module_name.UPPER), "TEST") == 0;
  const SOURCE_LOCATION at = module_name.LOCATION;
  if (!IS_IDENTIFIER_TEXT(expected)) {
    if (!test) REPORT(MSG_MODULE_NAME_MISMATCH, at);
  } else if (test) {
    REPORT(MSG_MODULE_SHOULD_BE_NAMED, at, expected, written);
  } else {
    REPORT(MSG_MODULE_MUST_BE_NAMED, at, expected, written);
  }
}
