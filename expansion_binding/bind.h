// Binding: what the binding phases offer the phases after them.
//
// The seven phase entries (BIND_TYPES ... BIND_FUNCTIONS) are declared in
// expansion_binding.h with the other entries that the driver calls.  Each
// binds the uses of one kind of name to their declarations: a use gets in
// its BINDING the very binding record of the declaration it names.  The
// binding table that they share is in bind_table.h.
#pragma once

#include <cstdint>

#include "tree/tree.h"

// ------------------------------------------------ predefined declarations

// The predefined types, found by name at the end of type binding (null
// before, and when the predefined library lacks one).
TYPE GET_BOOL_TYPE();
TYPE GET_NAT_TYPE();
TYPE GET_INT_TYPE();
TYPE GET_REAL_TYPE();
TYPE GET_CHAR_TYPE();
TYPE GET_STRING_TYPE();

// The predefined channels of "i" and UNEXPECTED, found by name at the end of
// channel binding.
CHANNEL GET_NONE_CHANNEL();
CHANNEL GET_EXIT_CHANNEL();

// The predefined events, each made once (at location 0) on its first
// request: UNEXPECTED on channel EXIT with number 0, which the generated
// program relies on, and "i" on channel NONE with number 1.  Event binding
// numbers the declared events from 2 on.
EVENT GET_UNEXPECTED_EVENT();
EVENT GET_I_EVENT();
constexpr uint32_t UNEXPECTED_EVENT_NUMBER = 0;
constexpr uint32_t I_EVENT_NUMBER = 1;

// ------------------------------------------- scoped declarations
// Used by binding and again by the junction and argument checks, which
// reset the table for their kind first.

// Declares V at LEVEL: message 70 when a variable of that name is visible
// at the same level; V is declared in any case.
void DECLARE_VARIABLE(VARIABLE v, uint32_t level);
void DECLARE_VARIABLES(VARIABLE_LIST l, uint32_t level);
// Ends the scope of V (of every element of L).
void UNDECLARE_VARIABLE(VARIABLE v);
void UNDECLARE_VARIABLES(VARIABLE_LIST l);

// Declares E at LEVEL: message 67 when E is named "i" or UNEXPECTED, message
// 70 when an event of that name is visible at the same level; with
// NUMBERING, E takes the next number.  E is declared in any case.
void DECLARE_EVENT(EVENT e, bool numbering, uint32_t level);
void DECLARE_EVENTS(EVENT_LIST l, bool numbering, uint32_t level);
void UNDECLARE_EVENT(EVENT e);
void UNDECLARE_EVENTS(EVENT_LIST l);

// -------------------------------------------------------------- functions

// Records a user function that is a standard operation of a type ("==",
// "<", HASH, ORD, PRED, SUCC, STRING with the expected profile) in that
// type's TYPE_FUNCTIONS.
void ADD_TYPE_FUNCTION(FUNCTION f);

// Warning 68 when an infix call USE is bound to the built-in "and", "or",
// "xor", "div", "mod" or "rem" (DECLARATION) but writes its name in other
// letter case, which the built-in priorities do not apply to.  Called by
// type checking once it has chosen the function of a call.
void CHECK_INFIX_OPERATOR_PRIORITY(bool infix, SPELLING use, SPELLING declaration);
