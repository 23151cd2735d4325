// The function section of the C file: one C function per KELDAR function,
// the initialisation function and the main program.
//
//   external functions      the block including the user's "<module>.fkd"
//   PHASE_F0                forward declarations (and the macros and
//                           declarations of the types' bodiless "with"
//                           functions), module by module
//   MOLVEN_LIB_EVENT MOLVEN_EVENT_UNEXPECTED_0;
//   PHASE_F1                definitions
//   void MOLVEN_INIT (void) { MOLVEN_LIB_EVENT_INIT ();
//     MOLVEN_LIB_GUARD_STACK (MOLVEN_LIB_ROUTINE_DIAGNOSTICS); molven_use (F)... }
//   int main ()             the main module's one process, if it has one
//
// A routine without "ensure" clauses whose parameters are all passed by
// value runs a "return" of a call of itself (a tail call), outside its
// traps, as a jump back to the start of its body with the new values of
// its parameters: a recursion through tail calls loops in a C frame and a
// routine cell of its own, which counts the calls, so that the trap dump
// counts every call as before.  Every parameter and event of such a routine
// is marked used (one that the tail calls only pass on is read by nothing
// else):
//
//   MOLVEN_LIB_CELL MOLVEN_CALLER = MOLVEN_LIB_ROUTINE_ENTER (MOLVEN_LIB_ROUTINE_NAME ("F [m.kdr:3]"));
//   molven_use (MOLVEN_VAR_X);
//   MOLVEN_TAIL_CALL:
//   <require checks, body, in which "return F (X + 1)" is:>
//     { ADT_NAT MOLVEN_NEXT_X; MOLVEN_NEXT_X = ADT_PLUS_NAT (MOLVEN_VAR_X, 1);
//       MOLVEN_VAR_X = MOLVEN_NEXT_X; }
//     MOLVEN_LIB_ROUTINE_REPEAT ();
//     goto MOLVEN_TAIL_CALL;
//   MOLVEN_RETURN:
//   MOLVEN_LIB_ROUTINE_RETURN_REPEATED (MOLVEN_CALLER);
//
// A definition, written by GENERATE_FUNCTION, static unless the function has
// a name of the user's (IS_STATIC_ROUTINE), so that C compilers inline
// small routines and those called once and drop those never called (the
// initialisation marks each static routine used, for the C compiler's
// sake):
//
//   static R MOLVEN_FUNCTION_F_7 (T MOLVEN_VAR_X, T *MOLVEN_VAR_Y, MOLVEN_LIB_EVENT E)
//   {
//   R MOLVEN_RESULT;
//   MOLVEN_CLOBBERED T MOLVEN_VAR_Z = MOLVEN_ARG_Z;   a clobbered "in var" Z
//   T MOLVEN_IN_X;                         copies of "in" values read by "ensure"
//   MOLVEN_LIB_CELL MOLVEN_CALLER = MOLVEN_LIB_ROUTINE_ENTER (MOLVEN_LIB_ROUTINE_NAME ("F [m.kdr:3]"));
//   MOLVEN_IN_X = MOLVEN_VAR_X;
//   if (<require> == ADT_FALSE ()) <raise>
//   <body>
//   MOLVEN_RETURN:                          when some "return" jumps here
//   if (<ensure> == ADT_FALSE ()) <raise>
//   MOLVEN_LIB_ROUTINE_RETURN (MOLVEN_CALLER);    ..._RETURN_OVER_TRAPS when
//   return MOLVEN_RESULT;                         the body opens traps
//   }
//
// A routine that cannot be active at a raise (NEEDS_ROUTINE_CELL,
// routine_cells.h) has no entry, leave or count at all.  Where nothing runs
// at the return label (no cell, no trap, no "ensure"), a "return" before
// the end is "return V;" (BODY_STATE.RETURNS_DIRECTLY) and the label is
// never written.  A function whose body is "return G (X, ...)", G an
// operation of the predefined library implemented in C, defers its
// routine cell to a raise: with its parameters in order and UNEXPECTED,
// by a static deferral passed for the event (IS_DEFERRAL_ROUTINE below),
// else by
// MOLVEN_LIB_ROUTINE_DEFERRED (...) and MOLVEN_LIB_ROUTINE_DEFERRED_END (),
// which stand for the entry and the leave.
//
// Files: function_section.cpp (the section, MOLVEN_INIT), functions.cpp
// (definitions and instructions), expressions.cpp (values, raises, "if",
// traps), operand_order.* (the order of evaluation), case_patterns.cpp
// ("case", with the files that case_writer.h lists, and
// case_switch_plan.cpp, the plan of its switches), main_program.cpp
// (main).
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "codegen/identifiers.h"
#include "codegen/type_section.h"
#include "tree/tree.h"

// How a raise in generated code came about: the trap dump's four texts.
enum EXCEPTION_KIND { KIND_RAISE, KIND_ASSERT, KIND_REQUIRE, KIND_ENSURE };

const char *EXCEPTION_KIND_C_NAME(EXCEPTION_KIND kind); // "MOLVEN_LIB_KIND_RAISE" ...

// What the writers of one routine body (a function, or the process of main)
// share while they write it.
struct BODY_STATE {
  // A "return" jumped to the label MOLVEN_RETURN, which must then be written.
  bool RETURN_LABEL_USED = false;
  // Nothing runs at the return label (no cell to leave, no trap to close,
  // no "ensure"): a "return" that is not the last instruction executed is a
  // C return, which C compilers see as the end of the path.
  bool RETURNS_DIRECTLY = false;
  // The events of the traps whose body is being written, innermost last: a
  // "break" that leaves some of them closes their runtime frames first.
  std::vector<EVENT_LIST> OPEN_TRAPS;
  // The number of open traps where each loop being written begins.
  std::unordered_map<LOOP_BINDING, size_t> TRAPS_AT_LOOP;
  // The loops that a "break" leaves: only they get their break label.
  std::unordered_set<LOOP_BINDING> BROKEN_LOOPS;
  // The "case" instructions written so far at each location: the first one
  // at a line gets the names of that line, a later one a rank as well, so
  // that two cases on one line never share a C label.
  std::unordered_map<SOURCE_LOCATION, uint32_t> CASES_AT;
  // The routine whose "return" of a call of itself, outside its traps, is
  // a jump back to the start of its body (IS_SELF_TAIL_CALL), or null.
  FUNCTION LOOPING_ROUTINE = nullptr;
};

// ------------------------------------------------------- the section

void GENERATE_FUNCTIONS(GENERATOR &g);
void GENERATE_FUNCTIONS_PASS(GENERATOR &g, MODULE_LIST modules, PHASE_FUNCTION pass);
// Some module after the predefined library's has a function or a type
// with "with" functions.
bool HAS_USER_FUNCTIONS();
void GENERATE_TYPES_WITH_FUNCTIONS(GENERATOR &g, TYPE_LIST types, PHASE_FUNCTION pass);
void GENERATE_WITH_FUNCTIONS(GENERATOR &g, FUNCTION_LIST functions, TYPE t, PHASE_FUNCTION pass);
// The writer of T's kind for its bodiless "with" function F.
void GENERATE_KIND_FUNCTION(GENERATOR &g, FUNCTION f, TYPE t, PHASE_FUNCTION pass);
void GENERATE_FUNCTION_LIST(GENERATOR &g, FUNCTION_LIST functions, PHASE_FUNCTION pass);
void GENERATE_INIT_FUNCTION(GENERATOR &g);
// The main program of the last module of MODULES (the one named on the
// command line); imported modules' processes get none.
void GENERATE_MAIN_PROGRAMS(GENERATOR &g, MODULE_LIST modules);

// ------------------------------------------------------- functions

// The forward declaration (PHASE_F0, user-defined and generated functions
// only) or the definition (PHASE_F1) of F.
void GENERATE_FUNCTION(GENERATOR &g, FUNCTION f, PHASE_FUNCTION pass);
// F's body is "return G (X, ...)", G a predefined operation given F's
// parameters in order and the event UNEXPECTED: F defers its cell to a
// raise by a static deferral (MOLVEN_DEFERRAL_<F>, declared with F's forward
// declaration and defined before F), and a call of F is written as G's,
// with the deferral for the event (GENERATE_DEFERRAL_CALL), so that C
// compilers see the predefined operation's inline code at once.
bool IS_DEFERRAL_ROUTINE(GENERATOR &g, FUNCTION f);
void GENERATE_DEFERRAL_CALL(GENERATOR &g, FUNCTION f, ARGUMENT_LIST arguments, VARIABLE_LIST bound, CASE_NAME at);
// V is a call of F that a "return" of F's own body may run as a jump: every
// argument a value, every event F's own at its place, F without "ensure"
// and with parameters passed by value only.
bool IS_SELF_TAIL_CALL(VALUE v, FUNCTION f);
// The parameters whose value at entry an "ensure" clause reads (X.in) and
// that the body may change: they get an entry copy MOLVEN_IN_X.  The body
// of an EXTERNAL function is its C function, which may change every "in
// out" parameter (it receives its address).
VARIABLE_LIST IN_COPIED_PARAMETERS(VARIABLE_LIST parameters, INSTRUCTION body, GUARANTEE_LIST ensure,
                                   bool external);
// "if (<condition> == ADT_FALSE ()) " and the raise of the clause's event
// (UNEXPECTED from the clause's own place when it names none), for every
// clause.
void GENERATE_GUARANTEES(GENERATOR &g, GUARANTEE_LIST clauses, EXCEPTION_KIND kind);
void GENERATE_GUARANTEE_CHECK(GENERATOR &g, VALUE condition, EVENT_OPTION exception, SOURCE_LOCATION at,
                              EXCEPTION_KIND kind);
// Occurrences of variables that are not in COPIED lose their qualifier
// (X.in of a parameter without copy is its current value).
void CLEAR_QUALIFIERS_IN_GUARANTEES(GUARANTEE_LIST clauses, VARIABLE_LIST copied);

// ------------------------------------------------------- instructions
// TAIL: the instruction is the last one executed before the return label,
// so that a "return" there needs no jump.

void GENERATE_INSTRUCTION(GENERATOR &g, INSTRUCTION i, bool tail, BODY_STATE &state);
// BRANCH is one "return", without value or of a constant or a constructor
// without arguments, in a routine that returns directly: the switches of a
// "case" write it in every arm that leads to it instead of a jump to one
// copy, as a hand-written switch returns its constants.
bool IS_DIRECT_RETURN(INSTRUCTION branch, const BODY_STATE &state);
// The value V of a BRANCH that is one "return V" in a routine that returns
// directly, else null.
VALUE DIRECTLY_RETURNED_VALUE(INSTRUCTION branch, const BODY_STATE &state);
// A constant or a constructor without arguments: a value that neither
// raises nor reads a variable, which a switch's arms may each return.
bool IS_CONSTANT_VALUE(VALUE v);
void GENERATE_INSTRUCTION_SEQUENCE(GENERATOR &g, INSTRUCTION_LIST instructions, bool tail, BODY_STATE &state);
// The variables of a "case" that some branch may read or assign.
void WRITE_CASE_VARIABLE_DECLARATIONS(GENERATOR &g, VARIABLE_LIST variables, INSTRUCTION_LIST branches);
// "(void) sizeof (X);" for a local variable X that is never read (only
// assigned, or not even that), so that the C compiler does not report it;
// its value, maybe indeterminate, is not read.
void WRITE_UNREAD_VARIABLE_MARK(GENERATOR &g, VARIABLE x);

// Pattern predicates of the case compiler.
bool IS_IRREFUTABLE_PATTERN(PATTERN p); // any, a variable, or one of these under as, of, where
bool IS_ANY_PATTERN(PATTERN p);         // any, or "any of T"
bool HAS_CONDITION_IN_PATTERN(PATTERN p); // a "where" other than "where TRUE"
bool HAS_CONDITION_IN_PATTERN_LIST(PATTERN_LIST l);
// Appends the variables that P binds to the whole matched value ("X", "X
// as Q", through "of" and "where"), outermost first.
void WHOLE_VALUE_VARIABLES(PATTERN p, std::vector<VARIABLE> &bound);
bool ARE_IRREFUTABLE_PATTERNS(PATTERN_LIST l);

// ------------------------------------------------------- expressions
// BOUND: the variables bound by the patterns of the alternative whose
// "where" condition is being written, which are read from their case
// copies; empty everywhere else.  AT: the location of the construct that
// holds the value (the place of message 77), and, for a "where" condition,
// the name of its case (the names of the copies).

void GENERATE_VALUE(GENERATOR &g, VALUE v, VARIABLE_LIST bound, CASE_NAME at);
// The function that builds the brace list V of at least one element.
FUNCTION LIST_FUNCTION(VALUE v);
// Before a statement that holds the value V, or the arguments of a call of
// F: when two operands of one C call there may raise an event or run
// forever (also in the second operand of "and then" or "or else"), "{\n"
// and the temporaries that compute them first, in KELDAR's left-to-right
// order, which the value's writer then reads; true when the block was
// opened (CLOSE_OPERAND_BLOCK ends it after the statement).  The
// temporaries are the generator's (GENERATOR.TEMPORARIES); BOUND and AT
// are those the value is written with (a "where" condition's).
bool NEEDS_OPERAND_BLOCK(GENERATOR &g, VALUE v);
bool OPEN_OPERAND_BLOCK(GENERATOR &g, VALUE v, CASE_NAME at, VARIABLE_LIST bound = xVARIABLE_LIST_NIL());
// The block of V's temporaries, where NEEDS_OPERAND_BLOCK (V) holds.
void WRITE_OPERAND_BLOCK(GENERATOR &g, VALUE v, CASE_NAME at, VARIABLE_LIST bound = xVARIABLE_LIST_NIL());
bool OPEN_ARGUMENT_BLOCK(GENERATOR &g, FUNCTION f, ARGUMENT_LIST arguments, SOURCE_LOCATION at);
void CLOSE_OPERAND_BLOCK(GENERATOR &g, bool opened);
void GENERATE_CONSTANT(GENERATOR &g, CONSTANT k);
void GENERATE_UPDATE(GENERATOR &g, VALUE v, EVENT_OPTION exception, ARGUMENT_LIST fields, VARIABLE_LIST bound,
                     CASE_NAME at);
void GENERATE_ACTUAL_PARAMETERS(GENERATOR &g, ARGUMENT_LIST arguments, JUNCTION_LIST junctions, VARIABLE_LIST bound,
                                CASE_NAME at);
void GENERATE_ACTUAL_EVENTS(GENERATOR &g, JUNCTION_LIST junctions);
// The event's C name; without one, the UNEXPECTED event, which a field
// selection or update on the wrong constructor then raises.
void GENERATE_EVENT_OPTION(GENERATOR &g, EVENT_OPTION e);
// The raise of E, from the file and line where E is named (in the raise,
// the assertion or the clause).
void GENERATE_RAISE(GENERATOR &g, EVENT e, EXCEPTION_KIND kind);
// The raise of E from the file and line of AT: UNEXPECTED, which a clause
// without event of its own raises, is named nowhere, and is raised from
// the clause's keyword.
void GENERATE_RAISE_AT(GENERATOR &g, EVENT e, SOURCE_LOCATION at, EXCEPTION_KIND kind);
void GENERATE_ASSIGNMENT(GENERATOR &g, VARIABLE x, VALUE v, SOURCE_LOCATION at);
// The call instruction "eval [X :=] F [E...] (A...)".
void GENERATE_CALL(GENERATOR &g, VARIABLE_OPTION result, FUNCTION f, JUNCTION_LIST junctions, ARGUMENT_LIST arguments,
                   SOURCE_LOCATION at);
void GENERATE_IF(GENERATOR &g, VALUE_LIST conditions, INSTRUCTION_LIST branches, SOURCE_LOCATION at, bool tail,
                 BODY_STATE &state);
// The "trap" instruction of a function body: a block that opens the trap's
// runtime frame (WRITE_TRAP_ENTRY); after a raise, it closes the frame and
// runs the handler of the event raised (HANDLERS in the order of EVENTS),
// else it creates the events, runs BODY and closes the frame.
void GENERATE_TRAP(GENERATOR &g, EVENT_LIST events, INSTRUCTION_LIST handlers, INSTRUCTION body, bool tail,
                   BODY_STATE &state);
void GENERATE_EVENT_DELETIONS(GENERATOR &g, EVENT_LIST events);
void GENERATE_EVENT_CREATIONS(GENERATOR &g, EVENT_LIST events);
// The statements that open a trap's runtime frame and leave in
// MOLVEN_EVENT_INDEX 0 on entry, the raised event's number after a raise.
void WRITE_TRAP_ENTRY(GENERATOR &g);
// The outermost trap of the program, around the text WRITE_BODY writes: it
// creates MOLVEN_EVENT_UNEXPECTED_0, and dumps it and stops the program
// when it is raised.
void WRITE_OUTERMOST_TRAP(GENERATOR &g, const std::function<void(GENERATOR &)> &write_body);

// ------------------------------------------------------- "case"

void GENERATE_CASE(GENERATOR &g, INSTRUCTION i, BODY_STATE &state);

// ------------------------------------------------------- main

// Message 75 for more than one process, or one with value parameters;
// otherwise "#define MOLVEN_OUTPUT stdout" and main.
void GENERATE_MAIN(GENERATOR &g, PROCESS_LIST processes);
