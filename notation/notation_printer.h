// The KELDAR notation printer: tree fragments written back as source text,
// for the explanations that follow type errors.
//
// The output abbreviates the source: values and patterns below a nesting
// depth are cut off as "...", declared entities appear by name only (the
// name as written at the occurrence shown), and every operand that is not
// simple is put between parentheses.  Everything is written through
// SHOW_STRING onto SHOW_STREAM, which must be set (SHOW_TO_STDOUT) first.
//
// LEVEL is the depth budget: how many further nesting levels of a value or
// pattern may still be written; UNLIMITED_DEPTH means no limit, and a value
// or pattern reached with 0 is written "...".  Impossible cases (a tag
// outside its type, an infix call with fewer than two arguments, a decrease
// of a zero budget) raise the compiler's UNEXPECTED event.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tree/tree.h"

// The stream of the explanations and of these printers; null until the
// driver sets it, after the expansion.
extern FILE *SHOW_STREAM;

// SHOW_STREAM := standard output.
void SHOW_TO_STDOUT();

// Writes TEXT on SHOW_STREAM as it is (no conversion).
void SHOW_STRING(const char *text);

// The budget that never runs out.
constexpr uint32_t UNLIMITED_DEPTH = 0xFFFFFFFF;

// The budget for the next nesting level.
uint32_t DECREMENT_DEPTH(uint32_t level);

// ---------------------------------------------------------------- names

void SHOW_SPELLING(SPELLING s);
void SHOW_IDENTIFIER(SPELLING s);
void SHOW_VARIABLE(VARIABLE x); // also parameters, fields, formal names
void SHOW_EVENT(EVENT e);
void SHOW_CHANNEL(CHANNEL c);
void SHOW_FUNCTION(FUNCTION f);
void SHOW_PROCESS(PROCESS p);
void SHOW_TYPE(TYPE t);
void SHOW_NO_RESULT();

// ------------------------------------------------- values and patterns

void SHOW_VALUE(VALUE v, uint32_t level);
void SHOW_PATTERN(PATTERN p, uint32_t level);
// The same, between parentheses unless the construct is simple.
void SHOW_VALUE_OPERAND(VALUE v, uint32_t level);
void SHOW_PATTERN_OPERAND(PATTERN p, uint32_t level);
// The elements separated by ", ", each at LEVEL.
void SHOW_VALUE_LIST(VALUE_LIST l, uint32_t level);
void SHOW_PATTERN_LIST(PATTERN_LIST l, uint32_t level);
void SHOW_CONSTANT(CONSTANT k);

// A call of a function, constructor or operator: "A op B" when INFIX, else
// "F [E, ...] (A, ...)" with the brackets and parentheses only when needed.
void SHOW_CALL(FUNCTION f, JUNCTION_LIST j, ARGUMENT_LIST a, bool infix, bool junction_ellipsis,
               bool argument_ellipsis, uint32_t level);

// " [E, ...] (A, ...)" after the name of a prefix call: the events only when
// there are some, the arguments (each at LEVEL) when there are some or "...".
void SHOW_ACTUAL_PARAMETERS(JUNCTION_LIST j, ARGUMENT_LIST a, bool junction_ellipsis,
                            bool argument_ellipsis, uint32_t level);

// One actual parameter or offer; RECEPTION (offers of an action) writes a
// pattern as "?P".
void SHOW_ARGUMENT(bool reception, uint32_t level, ARGUMENT a);
// One operand of an infix call.
void SHOW_INFIX_ARGUMENT(uint32_t level, ARGUMENT a);
// The elements separated by ", ", then "..." when ELLIPSIS; LEVEL is passed
// to each element unchanged.
void SHOW_ARGUMENT_LIST(ARGUMENT_LIST l, bool ellipsis, bool reception, uint32_t level);

// "." without exception, " .[E] " with one.
void SHOW_FIELD_DOT(EVENT_OPTION exception);

void SHOW_JUNCTION(JUNCTION j);
void SHOW_JUNCTION_LIST(JUNCTION_LIST l, bool ellipsis);

// ------------------------------------------------- variables and types

// The name of X then SUFFIX when X is present; nothing when absent.
void SHOW_OPTIONAL_VARIABLE(VARIABLE_OPTION x, const char *suffix);
// The mode words, as in a declaration or (DECLARATION clear) in a profile.
void SHOW_MODE(MODE m, bool declaration);
void SHOW_VARIABLE_DECLARATION(VARIABLE x, bool with_mode, bool with_type);
// Names only, or declarations: factorised ("in var X, Y: NAT") when every
// variable has the same mode and type, else each with its own.
void SHOW_VARIABLE_LIST(VARIABLE_LIST l, bool with_types);
void SHOW_TYPE_LIST(TYPE_LIST l, const char *separator);
// "no-result", "any", or the candidate types separated by "|".
void SHOW_TYPES(TYPE_SET ts);

// ------------------------------------------------------------- profiles

// "F [E : C, ...] (X : T, out Y : U) : R" (names only WITH_NAMES).
void SHOW_FUNCTION_HEADER(FUNCTION f, bool with_names);
// " [E : C, ...] (X : T, ...)" of a declared function or process, each
// part only when its list is not empty.
void SHOW_FORMAL_PARAMETERS(EVENT_LIST events, VARIABLE_LIST parameters, bool with_names);
void SHOW_EVENT_PARAMETERS(EVENT_LIST l, bool with_names);
void SHOW_VALUE_PARAMETERS(VARIABLE_LIST l, bool with_names);
// One line per function: a tab, its header, " at file:line"; no newline
// after the last.
void SHOW_FUNCTION_LOCATIONS(FUNCTION_LIST l, bool with_names);

// The profile a call asks for: channels of its events, types of its
// arguments, the result types TS that the context allows.
void SHOW_CALL_PROFILE(FUNCTION f, JUNCTION_LIST j, ARGUMENT_LIST a, bool junction_ellipsis,
                       bool argument_ellipsis, TYPE_SET ts);
// " [C, ...] (T, ...)" of a call: each part when its list is not empty or
// ends with "...".
void SHOW_ACTUAL_PARAMETER_TYPES(JUNCTION_LIST j, ARGUMENT_LIST a, bool junction_ellipsis,
                                 bool argument_ellipsis);
void SHOW_JUNCTION_CHANNELS(JUNCTION_LIST l);
void SHOW_ARGUMENT_TYPES(ARGUMENT_LIST l);
