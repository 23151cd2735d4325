// Occurrence queries: does a construct read, assign or bind a variable, use
// an event, contain a reachable "break" of a loop or a reachable "return"?
//
// Pure queries over a bound tree, asked by the checks of the flow analysis
// and by the C generator.  Variables and events are compared by binding
// record (the same declaration), except the names of "use" lists and the
// variables declared by a "var" block or a "case" of a function body, which
// are compared by upper-case name.
//
// The flag ANY_OCCURRENCE of the read queries says whether a read in the
// "where" condition of a pattern counts even where that same pattern list
// (or argument list) binds the variable: with false, 'X where X > 0' does
// not read X (the condition reads the value just bound).  Each argument or
// pattern list hands its elements ANY_OCCURRENCE or "this list binds
// nothing of the name".
//
// ON_EVERY_PATH asks for a certain instead of a possible assignment; the
// certain answer is a cautious approximation: true only where the
// construct's shape guarantees it (an assignment; a sequence in which some
// element certainly assigns; an "if" with "else", a "trap" or a "case"
// whose every branch does), false otherwise.
//
// A case whose pattern and branch lists differ in length raises the
// compiler's UNEXPECTED event.
#pragma once

#include <vector>

#include "tree/tree.h"

// ================================================================ variables

// ------------------------------------------- values, arguments, patterns

bool IS_VARIABLE_USED_IN_VALUE(VARIABLE x, VALUE v);
bool IS_VARIABLE_USED_IN_VALUE_LIST(VARIABLE x, VALUE_LIST l);
// Some clause's condition reads X.
bool IS_VARIABLE_USED_IN_GUARANTEE_LIST(VARIABLE x, GUARANTEE_LIST l);
// An A_VALUE reads X, an A_VALUE_RESULT ("!?X") names X, or a pattern reads
// X; "?X" (A_RESULT) is no read.
bool IS_VARIABLE_USED_IN_ARGUMENT_LIST(VARIABLE x, ARGUMENT_LIST l, bool any_occurrence);
// P reads X through "where" conditions (counted when CONDITIONS is true)
// and the values inside its sub-patterns.
bool IS_VARIABLE_USED_IN_PATTERN(VARIABLE x, PATTERN p, bool conditions);
bool IS_VARIABLE_USED_IN_PATTERN_LIST(VARIABLE x, PATTERN_LIST l, bool any_occurrence);
bool IS_VARIABLE_USED_IN_PATTERN_LIST_LIST(VARIABLE x, PATTERN_LIST_LIST l, bool any_occurrence);
bool IS_VARIABLE_USED_IN_PATTERN_LIST_LIST_LIST(VARIABLE x, PATTERN_LIST_LIST_LIST l, bool any_occurrence);

// "?X" or "!?X" names X, or a pattern argument binds X.
bool IS_VARIABLE_MODIFIED_IN_ARGUMENT_LIST(VARIABLE x, ARGUMENT_LIST l);
// The pattern binds X (a variable pattern, "X as P", inside a constructor
// or a list); a "where" condition binds nothing.
bool IS_VARIABLE_BOUND_IN_PATTERN(VARIABLE x, PATTERN p);
bool IS_VARIABLE_BOUND_IN_PATTERN_LIST(VARIABLE x, PATTERN_LIST l);
bool IS_VARIABLE_BOUND_IN_PATTERN_LIST_LIST(VARIABLE x, PATTERN_LIST_LIST l);
bool IS_VARIABLE_BOUND_IN_PATTERN_LIST_LIST_LIST(VARIABLE x, PATTERN_LIST_LIST_LIST l);

// A "where" condition of P reads X other than right after its own
// sub-pattern bound X; inside a constructor pattern every condition counts.
bool IS_VARIABLE_FREE_IN_PATTERN(VARIABLE x, PATTERN p);
bool IS_VARIABLE_FREE_IN_PATTERN_LIST(VARIABLE x, PATTERN_LIST l);
bool IS_VARIABLE_FREE_IN_PATTERN_LIST_LIST(VARIABLE x, PATTERN_LIST_LIST l);

// --------------------------------------------- behaviours (process bodies)

// B may read X.  A "var" block declaring a variable of X's name hides
// nothing here.
bool IS_VARIABLE_USED_IN_BEHAVIOUR(VARIABLE x, BEHAVIOUR b, bool any_occurrence);
bool IS_VARIABLE_USED_IN_BEHAVIOUR_LIST(VARIABLE x, BEHAVIOUR_LIST l, bool any_occurrence);
// B may assign X on some path (behaviours have no certain answer).
bool IS_VARIABLE_MODIFIED_IN_BEHAVIOUR(VARIABLE x, BEHAVIOUR b);
bool IS_VARIABLE_MODIFIED_IN_BEHAVIOUR_LIST(VARIABLE x, BEHAVIOUR_LIST l);

// ----------------------------------------- instructions (function bodies)

// I may read X.  A "var" block or a "case" declaring a variable of X's name
// hides X.
bool IS_VARIABLE_USED_IN_INSTRUCTION(VARIABLE x, INSTRUCTION i, bool any_occurrence);
bool IS_VARIABLE_USED_IN_INSTRUCTION_LIST(VARIABLE x, INSTRUCTION_LIST l, bool any_occurrence);
// I may (ON_EVERY_PATH false) or certainly (true) assign X.
bool IS_VARIABLE_MODIFIED_IN_INSTRUCTION(VARIABLE x, INSTRUCTION i, bool on_every_path);
// Some element may assign X; with ON_EVERY_PATH, every element (branches
// of an "if" or handlers of a "trap") certainly assigns X, true when empty.
bool IS_VARIABLE_MODIFIED_IN_INSTRUCTION_LIST(VARIABLE x, INSTRUCTION_LIST l, bool on_every_path);
// Some path through I may read the value X had before I.
bool IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION(VARIABLE x, INSTRUCTION i);
bool IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION_LIST(VARIABLE x, INSTRUCTION_LIST l);

// For each variable of VARIABLES in order, whether
// IS_VARIABLE_USED_IN_INSTRUCTION (_LIST) (x, ..., true), or
// IS_VARIABLE_MODIFIED_IN_INSTRUCTION_LIST (x, ..., false), holds, asked of
// the variables of a "var" and its body, or of a "case" and its branches:
// all found by one walk (unused.cpp).  While a CONTINUATION_CACHE is open
// the answers for every "var" and "case" of a routine are kept, found by
// one walk of its body at the first question once RECORD_ROUTINE_BODY has
// named the body (without it, a question walks the scope asked about and
// keeps the answers for the scopes within).
std::vector<bool> VARIABLES_USED_IN_INSTRUCTION(VARIABLE_LIST variables, INSTRUCTION i);
std::vector<bool> VARIABLES_USED_IN_INSTRUCTION_LIST(VARIABLE_LIST variables, INSTRUCTION_LIST l);
std::vector<bool> VARIABLES_MODIFIED_IN_INSTRUCTION_LIST(VARIABLE_LIST variables, INSTRUCTION_LIST l);

// =================================================================== events
// E is used: raised, named as the exception of an "assert", a field access
// or an update, accessed, passed as an exception or gate, offered on, or
// synchronised by a "par".  A "trap" whose events include E counts only its
// handlers; a "hide" of E hides it.

bool IS_EVENT_IN_EVENT_LIST(EVENT e, EVENT_LIST l);
// E is the actual event of some junction (the formal is not looked at).
bool IS_EVENT_IN_JUNCTION_LIST(EVENT e, JUNCTION_LIST l);

bool IS_EVENT_USED_IN_VALUE(EVENT e, VALUE v);
bool IS_EVENT_USED_IN_VALUE_OPTION(EVENT e, VALUE_OPTION o);
bool IS_EVENT_USED_IN_VALUE_LIST(EVENT e, VALUE_LIST l);
bool IS_EVENT_USED_IN_ARGUMENT(EVENT e, ARGUMENT a);
bool IS_EVENT_USED_IN_ARGUMENT_LIST(EVENT e, ARGUMENT_LIST l);
bool IS_EVENT_USED_IN_PATTERN(EVENT e, PATTERN p);
bool IS_EVENT_USED_IN_PATTERN_LIST(EVENT e, PATTERN_LIST l);
bool IS_EVENT_USED_IN_PATTERN_LIST_LIST(EVENT e, PATTERN_LIST_LIST l);
bool IS_EVENT_USED_IN_PATTERN_LIST_LIST_LIST(EVENT e, PATTERN_LIST_LIST_LIST l);
// Some clause names E as its exception or mentions E in its condition.
bool IS_EVENT_USED_IN_GUARANTEE_LIST(EVENT e, GUARANTEE_LIST l);
bool IS_EVENT_USED_IN_BEHAVIOUR(EVENT e, BEHAVIOUR b);
bool IS_EVENT_USED_IN_BEHAVIOUR_LIST(EVENT e, BEHAVIOUR_LIST l);
bool IS_EVENT_USED_IN_INSTRUCTION(EVENT e, INSTRUCTION i);
bool IS_EVENT_USED_IN_INSTRUCTION_LIST(EVENT e, INSTRUCTION_LIST l);
// For each event of EVENTS in order, whether the behaviour uses it as the
// queries above say, all found by one walk.
std::vector<bool> EVENTS_USED_IN_BEHAVIOUR(EVENT_LIST events, BEHAVIOUR b);
// The events of the occurrences that make the queries above hold for a
// value, an argument list or the pattern alternatives of a "case" branch,
// in the order walked, added to EVENTS.
void EVENTS_OCCURRING_IN_VALUE(VALUE v, std::vector<EVENT> &events);
void EVENTS_OCCURRING_IN_ARGUMENT_LIST(ARGUMENT_LIST l, std::vector<EVENT> &events);
void EVENTS_OCCURRING_IN_PATTERN_LIST_LIST(PATTERN_LIST_LIST l, std::vector<EVENT> &events);
// ... in a routine's "require" clauses, body and "ensure" clauses.
std::vector<bool> EVENTS_USED_IN_ROUTINE(EVENT_LIST events, GUARANTEE_LIST require, BEHAVIOUR body,
                                         GUARANTEE_LIST ensure);
std::vector<bool> EVENTS_USED_IN_ROUTINE(EVENT_LIST events, GUARANTEE_LIST require, INSTRUCTION body,
                                         GUARANTEE_LIST ensure);
// The same answers for EVENTS, the events of a trap or a "hide" whose body
// is BODY.  While a CONTINUATION_CACHE is open they are kept, and found for
// every trap and "hide" of a routine by one walk of its body, made at the
// first question once RECORD_ROUTINE_BODY has named the body (without
// it, each is found by a walk of its own body, N*N/2 steps for N nested
// traps).
std::vector<bool> EVENTS_USED_UNDER(EVENT_LIST events, BEHAVIOUR body);
std::vector<bool> EVENTS_USED_UNDER(EVENT_LIST events, INSTRUCTION body);

// ====================================================== "break" and "return"

// The construct contains a "break" of LOOP (compared by binding; one inside
// a nested loop counts) that can be reached: in a sequence, the elements
// after one that cannot terminate normally are not searched.
bool HAS_BREAK_IN_BEHAVIOUR(LOOP loop, BEHAVIOUR b);
bool HAS_BREAK_IN_BEHAVIOUR_LIST(LOOP loop, BEHAVIOUR_LIST l);
bool HAS_BREAK_IN_INSTRUCTION(LOOP loop, INSTRUCTION i);
bool HAS_BREAK_IN_INSTRUCTION_LIST(LOOP loop, INSTRUCTION_LIST l);
// While a CONTINUATION_CACHE is open the answers for the labelled loops of a
// routine are kept, found by one walk of its body at the first question
// once RECORD_ROUTINE_BODY has named the body (without it, the first
// question about a loop walks the loop's body, N*N/2 steps for N nested
// loops asked from the innermost out).

// Names BODY, the body of the routine whose CONTINUATION_CACHE was just
// opened, for the walks above: the uses of the events of its traps and
// "hide"s, the breaks of its labelled loops, and the reads and assignments
// of the variables of its "var"s and "case"s, each walked at the first
// question that needs it.  With no cache open it names nothing.
void RECORD_ROUTINE_BODY(BEHAVIOUR body);
void RECORD_ROUTINE_BODY(INSTRUCTION body);

// I contains a "return" (with or without value) that can be reached, the
// elements of a sequence after one that can neither terminate normally nor
// return being left out.  TRAPPED as for the termination summaries.
bool HAS_RETURN_IN_INSTRUCTION(INSTRUCTION i, EVENT_LIST trapped);
// SEQUENCE: L is a sequence (reachability counts), else branches or handlers.
bool HAS_RETURN_IN_INSTRUCTION_LIST(INSTRUCTION_LIST l, EVENT_LIST trapped, bool sequence);
