// Small builders shared by the semantic actions.
//
// The grammar cannot always tell which kind of name it reads: a word name
// is parsed as a FUNCTION, the identifier in "A [I]" as a VARIABLE, and the
// action that reduces the whole construct decides whether they are a
// variable, an event, a function or a process.  Such a name's record is
// made in place a record of the kind its field needs, with the same spelling
// and no binding; each record ends up in one field only.
#pragma once

#include "front_end/build_tree.h"
#include "front_end/semantic_frame.h"

template <typename ENTITY> inline VARIABLE AS_VARIABLE(ENTITY name) { return RENAME_AS<VARIABLE_NODE>(name); }
template <typename ENTITY> inline EVENT AS_EVENT(ENTITY name) { return RENAME_AS<EVENT_NODE>(name); }
template <typename ENTITY> inline PROCESS AS_PROCESS(ENTITY name) { return RENAME_AS<PROCESS_NODE>(name); }

// An unbound function named TEXT (a fixed text): an operator symbol, the
// keyword "set", the constructors of a list literal.
inline FUNCTION NAMED_FUNCTION(const char *text, SOURCE_LOCATION location) {
  return xFUNCTION(FIXED_SPELLING(text, location), nullptr);
}

// The value of a name read as a plain variable.
template <typename ENTITY>
inline VALUE NAME_VALUE(ENTITY name, QUALIFIER qualifier, SOURCE_LOCATION location) {
  return xV_VARIABLE(AS_VARIABLE(name), qualifier, ANY_TYPE(), location);
}

// The one-element argument list.
inline ARGUMENT_LIST ONE_ARGUMENT(ARGUMENT argument) {
  return xARGUMENT_LIST_CONS(argument, xARGUMENT_LIST_NIL());
}

// The actual events of "F [E]": the single event E, by position.
inline JUNCTION_LIST ONE_JUNCTION(EVENT event) {
  return xJUNCTION_LIST_CONS(JUNCTION(ABSENT_EVENT(), event), xJUNCTION_LIST_NIL());
}

// A new unbound variable named as written before "->".
inline VARIABLE_OPTION FORMAL_NAMED(SPELLING name) { return PRESENT_VARIABLE(xVARIABLE(name, nullptr)); }

// identifier "->" argument (or offer): the argument of symbol 3, whatever
// its kind, with its formal named by the identifier of symbol 1.
inline ARGUMENT NAMED_ARGUMENT() {
  ARGUMENT argument = ATTRIBUTE<STACK_ARGUMENT>(3);
  SET_ARGUMENT_FORMAL(argument, xVARIABLE(ATTRIBUTE<STACK_SPELLING>(1), nullptr));
  return argument;
}

// An empty argument or junction list with its "..." flag, and the list and
// flag of symbol N, written to the left-hand side.
inline void SET_ARGUMENTS(ARGUMENT_LIST list, bool ellipsis) {
  RESULT<STACK_ARGUMENT_LIST>() = list;
  RESULT<STACK_ARGUMENT_ELLIPSIS>() = ellipsis;
}
inline void SET_JUNCTIONS(JUNCTION_LIST list, bool ellipsis) {
  RESULT<STACK_JUNCTION_LIST>() = list;
  RESULT<STACK_JUNCTION_ELLIPSIS>() = ellipsis;
}
inline void PASS_ARGUMENTS(int n) {
  SET_ARGUMENTS(ATTRIBUTE<STACK_ARGUMENT_LIST>(n), ATTRIBUTE<STACK_ARGUMENT_ELLIPSIS>(n));
}
inline void PASS_JUNCTIONS(int n) {
  SET_JUNCTIONS(ATTRIBUTE<STACK_JUNCTION_LIST>(n), ATTRIBUTE<STACK_JUNCTION_ELLIPSIS>(n));
}

// What every form of call gives: the function, its actual events and its
// arguments, each list with its "..." flag.
struct CALL_PARTS {
  ::FUNCTION FUNCTION;
  ::JUNCTION_LIST JUNCTIONS;
  bool JUNCTION_ELLIPSIS;
  ::ARGUMENT_LIST ARGUMENTS;
  bool ARGUMENT_ELLIPSIS;
};

// F "[" actual-events "]" optional-argument-part: events at 3, arguments at 5.
inline CALL_PARTS CALL_WITH_EVENTS(FUNCTION function) {
  return {function, ATTRIBUTE<STACK_JUNCTION_LIST>(3), ATTRIBUTE<STACK_JUNCTION_ELLIPSIS>(3),
          ATTRIBUTE<STACK_ARGUMENT_LIST>(5), ATTRIBUTE<STACK_ARGUMENT_ELLIPSIS>(5)};
}

// F argument-part (or optional-argument-part) at 2, no actual events.
inline CALL_PARTS CALL_WITHOUT_EVENTS(FUNCTION function) {
  return {function, xJUNCTION_LIST_NIL(), false, ATTRIBUTE<STACK_ARGUMENT_LIST>(2),
          ATTRIBUTE<STACK_ARGUMENT_ELLIPSIS>(2)};
}

// F optional-actual-events at 2, an argument part at 3.
inline CALL_PARTS CALL_WITH_OPTIONAL_EVENTS(FUNCTION function) {
  return {function, ATTRIBUTE<STACK_JUNCTION_LIST>(2), ATTRIBUTE<STACK_JUNCTION_ELLIPSIS>(2),
          ATTRIBUTE<STACK_ARGUMENT_LIST>(3), ATTRIBUTE<STACK_ARGUMENT_ELLIPSIS>(3)};
}

// bracketed-name argument part: "F [E] (...)" calls F with the single
// actual event E, by position.
inline CALL_PARTS CALL_OF_BRACKETED_NAME() {
  CALL_PARTS parts = CALL_WITHOUT_EVENTS(ATTRIBUTE<STACK_BRACKET_HEAD>(1));
  parts.JUNCTIONS = ONE_JUNCTION(AS_EVENT(ATTRIBUTE<STACK_BRACKET_INDEX>(1)));
  return parts;
}

// The call attributes of symbol N (a `call`), and their writing to the
// left-hand side.
inline CALL_PARTS CALL_OF_SYMBOL(int n) {
  return {ATTRIBUTE<STACK_FUNCTION>(n), ATTRIBUTE<STACK_JUNCTION_LIST>(n), ATTRIBUTE<STACK_JUNCTION_ELLIPSIS>(n),
          ATTRIBUTE<STACK_ARGUMENT_LIST>(n), ATTRIBUTE<STACK_ARGUMENT_ELLIPSIS>(n)};
}
inline void SET_CALL(const CALL_PARTS &parts) {
  RESULT<STACK_FUNCTION>() = parts.FUNCTION;
  SET_JUNCTIONS(parts.JUNCTIONS, parts.JUNCTION_ELLIPSIS);
  SET_ARGUMENTS(parts.ARGUMENTS, parts.ARGUMENT_ELLIPSIS);
}

// loop-name at symbol N declares its loop: the occurrence gets its own
// LOOP_BINDING (number 0, lists unset), and becomes the label.
inline LOOP_OPTION DECLARED_LABEL(int n) {
  LOOP label = ATTRIBUTE<STACK_LOOP>(n);
  SET_LOOP_BINDING(label, xLOOP_BINDING(0, nullptr, nullptr));
  return PRESENT_LOOP(label);
}

// event-name ":" channel-name "->" ... : the handled event, declared by this
// occurrence with the channel of symbol 3.
inline EVENT DECLARED_HANDLER_EVENT() {
  EVENT event = ATTRIBUTE<STACK_EVENT>(1);
  SET_EVENT_BINDING(event, xEVENT_BINDING(ATTRIBUTE<STACK_CHANNEL>(3), 0, nullptr, nullptr));
  return event;
}

// The index of a bracketed name at symbol 1 read as a value: "A [I]" with I
// a variable, located at A.
inline VALUE BRACKET_INDEX_VALUE() {
  return xV_VARIABLE(ATTRIBUTE<STACK_BRACKET_INDEX>(1), QUALIFIER_NONE, ANY_TYPE(), LOC(1));
}
