// Short builders of bound trees for tests: declared variables, events and
// loops with binding records of their own, values, patterns, arguments,
// instructions (namespace ins) and behaviours (namespace beh).
//
// An entity made by variable(), event() or loop() is its declaration; use
// it again wherever the name occurs, or occurrence() for an occurrence on
// another line that shares its binding.  Lines are those of the user's file
// (include index 3 of the tests' set-up); line 0 gives location 0.
#pragma once

#include <initializer_list>

#include "tree/tree.h"

namespace build {

// Turns short calls into the nodes that the x... constructors of tree/tree.h make, filling in the
// fields that tests rarely vary: types are ANY_TYPE or absent, flags are false, and optional parts
// come from null pointers. A test first makes its entities, then builds values, patterns and
// arguments from them, and nests these in instructions or behaviours. Identity travels through the
// binding pointer: nodes name one entity when they share its binding, whatever their spelling or
// line. Braced lists become tree lists through make_list(), and line numbers become locations
// through at().
inline SOURCE_LOCATION at(uint32_t line) { return line == 0 ? 0 : MAKE_LOCATION(3, line); }

// L and E are deduced from the constructor pair and the braced elements, which must agree. An
// empty brace gives just nil().
template <typename L, typename E> L make_list(L (*nil)(), L (*cons)(E, L), std::initializer_list<E> es) {
  L l = nil();
  // Cons adds at the front, so the elements are taken from the last to the first to keep the
  // written order: {a, b, c} gives cons(c, nil), then b in front, then a.
  for (auto e = es.end(); e != es.begin();) l = cons(*--e, l);
  return l;
}

// ---------------------------------------------------------------- entities

inline VARIABLE variable(const char *name, MODE mode = MODE_VAR, uint32_t line = 0) {
  // Each call makes a new binding, so two calls with the same name give two distinct variables;
  // tests of shadowing or of many variables can spell them all "V".
  return xVARIABLE(MAKE_SPELLING(name, at(line)), xVARIABLE_BINDING(mode, nullptr, false, 0));
}
inline VARIABLE occurrence(VARIABLE x, uint32_t line) {
  // The node is new but the binding is the old one, so comparison by binding finds the same
  // variable while comparison of node pointers tells the two apart.
  return xVARIABLE(SPELLING(x->NAME.TEXT, x->NAME.UPPER, at(line)), x->BINDING);
}
inline EVENT event(const char *name, uint32_t line = 0) {
  return xEVENT(MAKE_SPELLING(name, at(line)), xEVENT_BINDING(nullptr, 0, nullptr, nullptr));
}
inline EVENT occurrence(EVENT e, uint32_t line) {
  // As for variables, a trap that catches E by its binding also catches this occurrence.
  return xEVENT(SPELLING(e->NAME.TEXT, e->NAME.UPPER, at(line)), e->BINDING);
}
inline LOOP loop(const char *name, uint32_t line = 0) {
  return xLOOP(MAKE_SPELLING(name, at(line)), xLOOP_BINDING(0, nullptr, nullptr));
}
// The second field is null, so two calls with one name share nothing but the spelling.
inline FUNCTION function(const char *name) { return xFUNCTION(MAKE_SPELLING(name, 0), nullptr); }

// ------------------------------------------------------------------- lists

inline VARIABLE_LIST variables(std::initializer_list<VARIABLE> es) {
  return make_list(xVARIABLE_LIST_NIL, xVARIABLE_LIST_CONS, es);
}
inline EVENT_LIST events(std::initializer_list<EVENT> es) {
  return make_list(xEVENT_LIST_NIL, xEVENT_LIST_CONS, es);
}
inline EVENT_LIST_LIST event_lists(std::initializer_list<EVENT_LIST> es) {
  return make_list(xEVENT_LIST_LIST_NIL, xEVENT_LIST_LIST_CONS, es);
}
inline VALUE_LIST values(std::initializer_list<VALUE> es) {
  return make_list(xVALUE_LIST_NIL, xVALUE_LIST_CONS, es);
}
inline ARGUMENT_LIST arguments(std::initializer_list<ARGUMENT> es) {
  return make_list(xARGUMENT_LIST_NIL, xARGUMENT_LIST_CONS, es);
}
inline JUNCTION_LIST junctions(std::initializer_list<JUNCTION> es) {
  return make_list(xJUNCTION_LIST_NIL, xJUNCTION_LIST_CONS, es);
}
inline GUARANTEE_LIST guarantees(std::initializer_list<GUARANTEE> es) {
  return make_list(xGUARANTEE_LIST_NIL, xGUARANTEE_LIST_CONS, es);
}
inline PATTERN_LIST patterns(std::initializer_list<PATTERN> es) {
  return make_list(xPATTERN_LIST_NIL, xPATTERN_LIST_CONS, es);
}
// The alternatives of one "case" branch, one pattern list each.
inline PATTERN_LIST_LIST alternatives(std::initializer_list<PATTERN_LIST> es) {
  return make_list(xPATTERN_LIST_LIST_NIL, xPATTERN_LIST_LIST_CONS, es);
}
// One alternatives list per "case" branch.
inline PATTERN_LIST_LIST_LIST branch_patterns(std::initializer_list<PATTERN_LIST_LIST> es) {
  // For a branch taken on p or q and a second one taken on r, write
  // branch_patterns({alternatives({patterns({p}), patterns({q})}),
  // alternatives({patterns({r})})}): two entries, the first with two alternatives.
  return make_list(xPATTERN_LIST_LIST_LIST_NIL, xPATTERN_LIST_LIST_LIST_CONS, es);
}
inline INSTRUCTION_LIST instructions(std::initializer_list<INSTRUCTION> es) {
  return make_list(xINSTRUCTION_LIST_NIL, xINSTRUCTION_LIST_CONS, es);
}
inline BEHAVIOUR_LIST behaviours(std::initializer_list<BEHAVIOUR> es) {
  return make_list(xBEHAVIOUR_LIST_NIL, xBEHAVIOUR_LIST_CONS, es);
}

inline EVENT_OPTION no_event() { return ABSENT_EVENT(); }
// Lets the loop builders take a null LOOP for a loop without a label.
inline LOOP_OPTION label(LOOP l) { return l == nullptr ? ABSENT_LOOP() : PRESENT_LOOP(l); }

// ------------------------------------------------------------------ values

inline VALUE V(VARIABLE x, uint32_t line = 0) {
  return xV_VARIABLE(line == 0 ? x : occurrence(x, line), QUALIFIER_NONE, ANY_TYPE(), at(line));
}
inline VALUE number(const char *digits, uint32_t line = 0) {
  return xV_CONSTANT(K_NATURAL(MAKE_SPELLING(digits, at(line))), ANY_TYPE(), at(line));
}
// The junctions come after the arguments so that they can be left out; xV_CALL, ins::call and
// beh::call take them first.
inline VALUE call(FUNCTION f, ARGUMENT_LIST a, JUNCTION_LIST j = xJUNCTION_LIST_NIL(), uint32_t line = 0) {
  return xV_CALL(f, j, a, false, false, false, false, false, ANY_TYPE(), at(line));
}
// The constant TRUE (a call of the constructor without arguments).
inline VALUE true_value() { return call(function("TRUE"), arguments({})); }
// "V.X" and "V.[E] X".
inline VALUE field(VALUE v, const char *name, EVENT e = nullptr, uint32_t line = 0) {
  // The field name is a fresh variable with its own binding and location 0, so by binding it
  // matches no declared variable, even one spelled alike. LINE places only the value as a whole.
  return xV_FIELD(v, e == nullptr ? ABSENT_EVENT() : PRESENT_EVENT(e), variable(name), ANY_TYPE(), at(line));
}
inline VALUE element(VALUE array, VALUE index) { return xV_ARRAY(array, index, ANY_TYPE(), 0); }

inline JUNCTION passes(EVENT actual) { return JUNCTION(ABSENT_EVENT(), actual); }

// --------------------------------------------------------------- arguments

inline ARGUMENT in(VALUE v) { return A_VALUE(ABSENT_VARIABLE(), v); }
// "?X" and "!?X" passed to the formal parameter FORMAL.
inline ARGUMENT out(VARIABLE x, VARIABLE formal) { return A_RESULT(PRESENT_VARIABLE(formal), x); }
// FORMAL is wrapped as present without a test, so a null one does not become an absent one, unlike
// the null RESULT of ins::call.
inline ARGUMENT in_out(VARIABLE x, VARIABLE formal) { return A_VALUE_RESULT(PRESENT_VARIABLE(formal), x); }
inline ARGUMENT offer(PATTERN p) { return A_PATTERN(ABSENT_VARIABLE(), p); }

// ---------------------------------------------------------------- patterns

inline PATTERN P(VARIABLE x, uint32_t line = 0) {
  // X is the variable being bound, so pass the one declared by the enclosing "case", "var" or
  // other scope, or the binding will not match its uses.
  return xD_VARIABLE(line == 0 ? x : occurrence(x, line), ANY_TYPE(), at(line));
}
inline PATTERN any_pattern() { return xD_ANY(ABSENT_TYPE(), ANY_TYPE(), 0); }
inline PATTERN as(VARIABLE x, PATTERN p) { return xD_AS(x, p, ANY_TYPE(), 0); }
inline PATTERN where(PATTERN p, VALUE condition) { return xD_CONDITION(p, condition, ANY_TYPE(), 0); }
// Patterns inside the constructor go in as arguments made by offer().
inline PATTERN constructor(FUNCTION f, ARGUMENT_LIST a) {
  return xD_CALL(f, a, false, false, false, false, ANY_TYPE(), 0);
}

// ------------------------------------------------------------ instructions

namespace ins {

inline INSTRUCTION null(uint32_t line = 0) { return xI_NULL(at(line)); }
inline INSTRUCTION return_(uint32_t line = 0) { return xI_RETURN(at(line)); }
inline INSTRUCTION result(VALUE v, uint32_t line = 0) { return xI_RESULT(v, at(line)); }
// Loops have no occurrence() builder, so L is the declaration itself and only the break carries
// LINE.
inline INSTRUCTION break_(LOOP l, uint32_t line = 0) { return xI_BREAK(l, at(line)); }
inline INSTRUCTION raise(EVENT e, uint32_t line = 0) { return xI_RAISE(e, at(line)); }
// To give a line without an event, pass nullptr for E first.
inline INSTRUCTION assert_(VALUE v, EVENT e = nullptr, uint32_t line = 0) {
  return xI_ASSERT(v, e == nullptr ? ABSENT_EVENT() : PRESENT_EVENT(e), at(line));
}
inline INSTRUCTION use(VARIABLE_LIST l, uint32_t line = 0) { return xI_USE(l, at(line)); }
inline INSTRUCTION assign(VARIABLE x, VALUE v, uint32_t line = 0) {
  // A nonzero line moves the assigned name there too, so a message placed at the name shows the
  // assignment and not the declaration. V keeps the lines it was built with.
  return xI_ASSIGN(line == 0 ? x : occurrence(x, line), v, at(line));
}
inline INSTRUCTION array_assign(VARIABLE x, VALUE index, VALUE v, uint32_t line = 0) {
  return xI_ARRAY_ASSIGN(line == 0 ? x : occurrence(x, line), index, v, at(line));
}
inline INSTRUCTION var(VARIABLE_LIST l, INSTRUCTION body, uint32_t line = 0) {
  return xI_VAR(l, body, at(line));
}
// Takes no line: only the instructions inside carry locations.
inline INSTRUCTION seq(std::initializer_list<INSTRUCTION> es) { return xI_SEQUENCE(instructions(es)); }
// Conditions and branches are two separate lists, and their lengths are not compared here.
inline INSTRUCTION if_(std::initializer_list<VALUE> conditions, std::initializer_list<INSTRUCTION> branches,
                       uint32_t line = 0) {
  return xI_IF(values(conditions), instructions(branches), at(line));
}
// DECLARED must hold the variables that the patterns in P bind, and P has one entry for each of
// BRANCHES. The parameter VALUES hides the builder values() here, so callers pass a finished list.
inline INSTRUCTION case_(VALUE_LIST values, VARIABLE_LIST declared, PATTERN_LIST_LIST_LIST p,
                         INSTRUCTION_LIST branches, uint32_t line = 0) {
  return xI_CASE(values, declared, p, branches, false, at(line));
}
inline INSTRUCTION trap(EVENT_LIST l, INSTRUCTION_LIST handlers, INSTRUCTION body, uint32_t line = 0) {
  return xI_TRAP(l, handlers, body, at(line));
}
inline INSTRUCTION loop(LOOP l, INSTRUCTION body, uint32_t line = 0) {
  return xI_LOOP(label(l), body, at(line));
}
inline INSTRUCTION while_(VALUE c, LOOP l, INSTRUCTION body, uint32_t line = 0) {
  return xI_WHILE(c, label(l), body, at(line));
}
// INIT, STEP and BODY have the same type, so swapping them still compiles; STEP comes before BODY
// here although it runs after it.
inline INSTRUCTION for_(INSTRUCTION init, VALUE c, INSTRUCTION step, LOOP l, INSTRUCTION body,
                        uint32_t line = 0) {
  return xI_FOR(init, c, step, label(l), body, at(line));
}
inline INSTRUCTION call(VARIABLE result, FUNCTION f, JUNCTION_LIST j, ARGUMENT_LIST a, uint32_t line = 0) {
  // A null RESULT makes a call whose result goes to no variable.
  return xI_CALL(result == nullptr ? ABSENT_VARIABLE() : PRESENT_VARIABLE(result), f, j, a, false, false,
                 at(line));
}

} // namespace ins

// -------------------------------------------------------------- behaviours

namespace beh {

inline BEHAVIOUR stop(uint32_t line = 0) { return xB_STOP(at(line)); }
inline BEHAVIOUR null(uint32_t line = 0) { return xB_NULL(at(line)); }
inline BEHAVIOUR break_(LOOP l, uint32_t line = 0) { return xB_BREAK(l, at(line)); }
inline BEHAVIOUR raise(EVENT e, uint32_t line = 0) { return xB_RAISE(e, at(line)); }
inline BEHAVIOUR assert_(VALUE v, EVENT e = nullptr, uint32_t line = 0) {
  return xB_ASSERT(v, e == nullptr ? ABSENT_EVENT() : PRESENT_EVENT(e), at(line));
}
inline BEHAVIOUR use(VARIABLE_LIST l, uint32_t line = 0) { return xB_USE(l, at(line)); }
inline BEHAVIOUR access(EVENT_LIST l, uint32_t line = 0) { return xB_ACCESS(l, at(line)); }
inline BEHAVIOUR assign(VARIABLE x, VALUE v, uint32_t line = 0) {
  return xB_ASSIGN(line == 0 ? x : occurrence(x, line), v, at(line));
}
inline BEHAVIOUR array_assign(VARIABLE x, VALUE index, VALUE v, uint32_t line = 0) {
  return xB_ARRAY_ASSIGN(line == 0 ? x : occurrence(x, line), index, v, at(line));
}
// X is used as given, so LINE moves only the behaviour; pass occurrence(x, line) to move the name
// as well. A null WHERE means no condition.
inline BEHAVIOUR any(VARIABLE x, VALUE where = nullptr, uint32_t line = 0) {
  return xB_ANY(x, ABSENT_TYPE(), where == nullptr ? ABSENT_VALUE() : PRESENT_VALUE(where), at(line));
}
// Offers are ordinary arguments: in() sends a value and offer() receives into a pattern.
inline BEHAVIOUR action(EVENT gate, ARGUMENT_LIST offers, VALUE where = nullptr, uint32_t line = 0) {
  return xB_ACTION(gate, offers, false, where == nullptr ? ABSENT_VALUE() : PRESENT_VALUE(where), at(line));
}
inline BEHAVIOUR var(VARIABLE_LIST l, BEHAVIOUR body, uint32_t line = 0) { return xB_VAR(l, body, at(line)); }
inline BEHAVIOUR seq(std::initializer_list<BEHAVIOUR> es) { return xB_SEQUENCE(behaviours(es)); }
inline BEHAVIOUR if_(std::initializer_list<VALUE> conditions, std::initializer_list<BEHAVIOUR> branches,
                     bool only = false, uint32_t line = 0) {
  return xB_IF(only, values(conditions), behaviours(branches), at(line));
}
inline BEHAVIOUR alt(std::initializer_list<BEHAVIOUR> branches, uint32_t line = 0) {
  return xB_ALT(behaviours(branches), at(line));
}
inline BEHAVIOUR case_(VALUE_LIST values, VARIABLE_LIST declared, PATTERN_LIST_LIST_LIST p,
                       BEHAVIOUR_LIST branches, uint32_t line = 0) {
  return xB_CASE(values, declared, p, branches, false, at(line));
}
// A raise in BODY reaches this trap only if its event shares a binding with one in L, so reuse the
// EVENT or its occurrence().
inline BEHAVIOUR trap(EVENT_LIST l, BEHAVIOUR_LIST handlers, BEHAVIOUR body, uint32_t line = 0) {
  return xB_TRAP(l, handlers, body, at(line));
}
inline BEHAVIOUR loop(LOOP l, BEHAVIOUR body, uint32_t line = 0) { return xB_LOOP(label(l), body, at(line)); }
inline BEHAVIOUR while_(VALUE c, LOOP l, BEHAVIOUR body, uint32_t line = 0) {
  return xB_WHILE(c, label(l), body, at(line));
}
inline BEHAVIOUR for_(BEHAVIOUR init, VALUE c, BEHAVIOUR step, LOOP l, BEHAVIOUR body, uint32_t line = 0) {
  return xB_FOR(init, c, step, label(l), body, at(line));
}
inline BEHAVIOUR call(VARIABLE result, FUNCTION f, JUNCTION_LIST j, ARGUMENT_LIST a, uint32_t line = 0) {
  return xB_CALL(result == nullptr ? ABSENT_VARIABLE() : PRESENT_VARIABLE(result), f, j, a, false, false,
                 at(line));
}
inline BEHAVIOUR hide(EVENT_LIST gates, BEHAVIOUR body, uint32_t line = 0) {
  return xB_HIDE(gates, body, at(line));
}
// Both parameters are behaviours, so their order matters: BODY first, then the one that interrupts
// it.
inline BEHAVIOUR disrupt(BEHAVIOUR body, BEHAVIOUR by, uint32_t line = 0) {
  return xB_DISRUPT(body, by, at(line));
}
// An empty entry still counts in SYNCHRONISATIONS: event_lists({events({a}), events({})}) has two
// entries, event_lists({}) none.
inline BEHAVIOUR par(EVENT_LIST gates, EVENT_LIST_LIST synchronisations, BEHAVIOUR_LIST branches,
                     uint32_t line = 0) {
  return xB_PAR(gates, synchronisations, branches, at(line));
}
// The junction list is fixed as empty, so this builder cannot pass events to the process.
inline BEHAVIOUR process(PROCESS p, ARGUMENT_LIST a, uint32_t line = 0) {
  return xB_PROCESS(p, xJUNCTION_LIST_NIL(), a, false, false, at(line));
}

} // namespace beh

} // namespace build
