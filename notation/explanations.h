// Explanations after type errors and a few related diagnostics.
//
// A numbered message is one line; for the messages below the checker that
// reports it calls, right after SIGNAL_ERROR, the explanation named here,
// which quotes the construct at fault in KELDAR notation (values and
// patterns cut off at depth 5), says what was found and what was expected,
// and where it helps lists the candidate declarations with their positions.
// An explanation has no position prefix and no class word; it writes plain
// text on SHOW_STREAM through SHOW_STRING and the notation printer, and
// always ends with a newline.  None keeps state; none stops the run.
//
// "types" arguments (TYPE_SET) print as SHOW_TYPES does ("NAT|INT", "any",
// "no-result"); CONTEXT is one of "instruction", "behaviour", "value" or
// "pattern".  An impossible argument (an empty candidate list where one is
// needed, an empty type list for the !nopointer cycle) raises the
// compiler's UNEXPECTED event.
#pragma once

#include <cstdint>
#include <string>

#include "tree/tree.h"

// N in decimal with its English suffix: "1st", "2nd", "3rd", "4th", "11th",
// "12th", "13th", "21st", "111th".
std::string ORDINAL_STRING(uint32_t n);

// ------------------------------------------------- ambiguities (81 to 87)

// 81: the offers of GATE match several PROFILES of its channel C.
void EXPLAIN_AMBIGUOUS_ACTION(EVENT gate, ARGUMENT_LIST offers, bool ellipsis, VALUE_OPTION where,
                              CHANNEL c, VARIABLE_LIST_LIST profiles);
// 82: V, the N-th value (from 1) of a "case" tuple, has several types TS.
void EXPLAIN_AMBIGUOUS_CASE_VALUE(VALUE v, uint32_t n, bool first, bool last, TYPE_SET ts);
// 83: several FUNCTIONS can build the brace list.
void EXPLAIN_AMBIGUOUS_PATTERN_LIST(PATTERN p, FUNCTION_LIST functions);
void EXPLAIN_AMBIGUOUS_VALUE_LIST(VALUE v, FUNCTION_LIST functions);
// 84: SIGN DIGITS is a constant of T or a call of one of FUNCTIONS (not
// empty).
void EXPLAIN_AMBIGUOUS_CONSTANT_OR_CALL(FUNCTION_LIST functions, TYPE t, SPELLING sign,
                                        SPELLING digits);
// 85: an "in out" parameter in "..." of an "ensure" clause.
void EXPLAIN_AMBIGUOUS_IN_OUT_PARAMETER(VARIABLE x);
// 86: the call of F (receiving its result in RESULT when present) fits
// several CANDIDATES for the result types TS; the candidates are shown with
// parameter names when the call names its formals.
void EXPLAIN_AMBIGUOUS_FUNCTION_CALL(const char *context, VARIABLE_OPTION result, FUNCTION f,
                                     JUNCTION_LIST j, ARGUMENT_LIST a, bool infix,
                                     bool junction_ellipsis, bool argument_ellipsis,
                                     FUNCTION_LIST candidates, TYPE_SET ts);
// 87: offer O of an action on a gate of channel "any" has several types TS.
void EXPLAIN_AMBIGUOUS_OFFER(EVENT gate, ARGUMENT_LIST offers, bool ellipsis, VALUE_OPTION where,
                             ARGUMENT o, TYPE_SET ts);

// ---------------------------------- conflicts between parallel branches

// Whether branch B of a "par" may assign X (flag: on some path only, false)
// or may read X (flag: "where" conditions count, true): the flow analysis's
// IS_VARIABLE_MODIFIED_IN_BEHAVIOUR and IS_VARIABLE_USED_IN_BEHAVIOUR, which
// the caller passes in since that analysis sits above this printer.
typedef bool (*BRANCH_QUERY)(VARIABLE x, BEHAVIOUR b, bool flag);

// 88: "X is modified in the 1st and 3rd parallel branches but used in the
// 2nd parallel branch".  89: the same up to "branches".
void EXPLAIN_READ_WRITE_CONFLICT(VARIABLE x, BEHAVIOUR_LIST branches, BRANCH_QUERY modified,
                                 BRANCH_QUERY used);
void EXPLAIN_WRITE_WRITE_CONFLICT(VARIABLE x, BEHAVIOUR_LIST branches, BRANCH_QUERY modified);

// -------------------------------------- fields and exceptions (109, 117)

// V is the field access or update, W its record operand of type T, FIELDS
// the fields concerned.
void EXPLAIN_SUPERFLUOUS_EXCEPTION(EVENT e, VALUE v, VALUE w, TYPE t, VARIABLE_LIST fields);
void EXPLAIN_NEEDED_EXCEPTION(VALUE v, VALUE w, TYPE t, VARIABLE_LIST fields);

// ------------------------------------------ pattern coverage (110, 111)

// TYPES are the types of the values a "case" matches, MISSING the values its
// patterns leave uncovered; at most five are listed.
void EXPLAIN_MISSING_PATTERNS(TYPE_LIST types, SUB_DOMAIN_LIST missing);
// CONDITIONAL, CONSTANTS: the "case" has patterns with "where", constants.
void EXPLAIN_POSSIBLY_UNMATCHED_VALUES(TYPE_LIST types, SUB_DOMAIN_LIST missing, bool conditional,
                                       bool constants);
// Uncovered values written as patterns: at the top each on its own line
// after a tab, at most LIMIT of them, the rest counted; inside a
// constructor the components take the names of NAMES ("X : NAT").
void SHOW_SUB_DOMAINS(SUB_DOMAIN_LIST l, VARIABLE_LIST names, bool top, uint32_t limit);

// ------------------------------------------ type mismatches (124 to 148)

// 124
void EXPLAIN_OFFER_CHANNEL_MISMATCH(EVENT gate, ARGUMENT_LIST offers, bool ellipsis,
                                    VALUE_OPTION where, CHANNEL c);
// 125: V is the array access, TS its array operand's types.
void EXPLAIN_NON_ARRAY_VALUE(VALUE v, TYPE_SET ts);
// 126, 127, 128 for "X [I] := V".  NAT is the predefined type NAT, whose
// name the index explanations print.
void EXPLAIN_NON_ARRAY_VARIABLE(const char *context, VARIABLE x, VALUE i, VALUE v);
void EXPLAIN_ARRAY_ASSIGNMENT_TYPE(const char *context, VARIABLE x, VALUE i, VALUE v, TYPE element);
void EXPLAIN_ARRAY_ASSIGNMENT_INDEX(const char *context, VARIABLE x, VALUE i, VALUE v, TYPE_SET ts,
                                    TYPE nat);
// 128 for the access "A [I]".
void EXPLAIN_ARRAY_ACCESS_INDEX(VALUE a, VALUE i, TYPE_SET ts, TYPE nat);
// 129
void EXPLAIN_AS_PATTERN_TYPE(PATTERN p, VARIABLE x, TYPE_SET ts);
// 130 for "X := any T [where V]" and for "X := V".
void EXPLAIN_ANY_ASSIGNMENT_TYPE(VARIABLE x, TYPE t, VALUE_OPTION where);
void EXPLAIN_ASSIGNMENT_TYPE(VARIABLE x, VALUE v, TYPE_SET ts);
// 131: V is a value of the "case" tuple, P the pattern at its position.
void EXPLAIN_CASE_PATTERN_TYPE(VALUE v, PATTERN p, bool first, bool last, TYPE_SET value_types,
                               TYPE_SET pattern_types);
// 132: "variable X has type NAT whereas the homonymous parameter has type
// INT".
void EXPLAIN_HOMONYMOUS_PARAMETER(const char *kind, const char *name, const char *what,
                                  const char *has, const char *parameter_has);
// 134, 135
void EXPLAIN_FIELD_ACCESS(VALUE v, VARIABLE x, TYPE_SET ts);
void EXPLAIN_FIELD_UPDATE(VALUE v, ARGUMENT_LIST fields, TYPE_SET ts);
// 136
void EXPLAIN_FOR_CONDITION(VALUE v, TYPE_SET ts);
// 137: no overload of F fits the call; OVERLOADS are all the functions of
// F's name (the binding table's list, most recent first).
void EXPLAIN_FUNCTION_PROFILE(const char *context, VARIABLE_OPTION result, FUNCTION f,
                              JUNCTION_LIST j, ARGUMENT_LIST a, bool infix, bool junction_ellipsis,
                              bool argument_ellipsis, TYPE_SET ts, FUNCTION_LIST overloads);
// 138: KEYWORD is "assert", "require" or "ensure".
void EXPLAIN_CONDITION(VALUE v, TYPE_SET ts, const char *keyword);
// 139: FIRST for the condition of "if", clear for those of "elsif".
void EXPLAIN_IF_CONDITION(VALUE v, bool first, TYPE_SET ts);
// 140: the element at position N (from 1) of the brace list conflicts with
// the PREVIOUS ones.
void EXPLAIN_PATTERN_ELEMENT_TYPE(PATTERN p, uint32_t n, TYPE_SET ts, TYPE_SET previous);
void EXPLAIN_VALUE_ELEMENT_TYPE(VALUE v, uint32_t n, TYPE_SET ts, TYPE_SET previous);
// 141: the operand of "... of T" has types TS.
void EXPLAIN_OF_PATTERN_TYPE(PATTERN p, TYPE t, TYPE_SET ts);
void EXPLAIN_OF_VALUE_TYPE(VALUE v, TYPE t, TYPE_SET ts);
// 142
void EXPLAIN_PROCESS_PROFILE(PROCESS p, JUNCTION_LIST j, ARGUMENT_LIST a, bool junction_ellipsis,
                             bool argument_ellipsis);
// 146: "return V" where T is expected.
void EXPLAIN_RETURN_TYPE(VALUE v, TYPE t, TYPE_SET ts);
// 147 in a pattern "P where V".
void EXPLAIN_WHERE_CONDITION(PATTERN p, TYPE_SET ts);
// 148
void EXPLAIN_WHILE_CONDITION(VALUE v, TYPE_SET ts);

// ------------------------------------------------ brace lists (152, 169)

void EXPLAIN_PATTERN_EXPANSION(PATTERN p);
// WHAT names the missing functions; TS, the element types, is not printed
// when ANY_TYPE.
void EXPLAIN_MISSING_PATTERN_CONSTRUCTORS(PATTERN p, const char *what, TYPE_SET ts);
void EXPLAIN_MISSING_VALUE_CONSTRUCTORS(VALUE v, const char *what, TYPE_SET ts);

// ------------------------------------------- pointer representation (184)

// L (not empty) holds the types whose !nopointer constraints cannot all be
// met; the types of its first component are listed with their positions.
void EXPLAIN_NOPOINTER_CYCLE(TYPE_LIST l);
