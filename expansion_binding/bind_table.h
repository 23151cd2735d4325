// The binding table, the numbering counter, the mark table and the routine
// context: the process-wide stores that the binding phases and the checks
// after them share.
//
// The binding table has one slot per identifier number (a name's upper-case
// index in NAME_TABLE, so binding ignores letter case), indexed directly.  A
// slot holds the declarations of that name visible now, innermost first, and
// the scope level given to its latest push.  It holds one kind of
// declaration at a time: each binding phase, and later the junction and
// argument checks, first resets every slot to the empty list of its own kind
// (BIND_TABLE_RESET_<KIND>); using another kind before its reset is an
// internal failure.  LEVEL is that of the latest push only: a pop sets it to
// 0 and does not restore the level of the declaration visible again.  The
// phases compare levels only to tell whether a new declaration clashes with
// a visible one of the same level.
//
// Sizing: the table and the mark table are made after every name that
// binding looks up by its text has been interned, with at least as many
// slots as NAME_TABLE has names then.  A name interned later (a phase may
// make new spellings) is still safe: nothing is declared under it until it
// is pushed, which extends the table, and its mark reads 0 until it is set.
#pragma once

#include <cstdint>

#include "tree/tree.h"

// ---------------------------------------------------------- table life

// Makes at least COUNT slots, all empty; message 190 when the memory cannot
// be had.  Called once by the driver, before type binding.
void BIND_TABLE_ALLOCATE(uint64_t count);

// Releases the slots; called by the driver before flow checking.
void BIND_TABLE_FREE();

// The number of slots.
uint64_t BIND_TABLE_SIZE();

// Every slot: the empty list of the kind, level 0.
void BIND_TABLE_RESET_TYPES();
void BIND_TABLE_RESET_CHANNELS();
void BIND_TABLE_RESET_VARIABLES();
void BIND_TABLE_RESET_EVENTS();
void BIND_TABLE_RESET_LOOPS();
void BIND_TABLE_RESET_PROCESSES();
void BIND_TABLE_RESET_FUNCTIONS();

// ---------------------------------------------------- one slot, by kind
// PUSH makes X the innermost declaration of number N, at LEVEL.  LOOKUP
// sets LEVEL to the slot's level (also when nothing is found) and, when the
// slot is not empty, X to its innermost declaration; it returns whether one
// was found.  POP makes the next declaration innermost and the level 0; on
// an empty slot it does nothing.

void BIND_TABLE_PUSH_TYPE(uint64_t n, TYPE x, uint32_t level);
void BIND_TABLE_PUSH_CHANNEL(uint64_t n, CHANNEL x, uint32_t level);
void BIND_TABLE_PUSH_VARIABLE(uint64_t n, VARIABLE x, uint32_t level);
void BIND_TABLE_PUSH_EVENT(uint64_t n, EVENT x, uint32_t level);
void BIND_TABLE_PUSH_LOOP(uint64_t n, LOOP x, uint32_t level);
void BIND_TABLE_PUSH_PROCESS(uint64_t n, PROCESS x, uint32_t level);
void BIND_TABLE_PUSH_FUNCTION(uint64_t n, FUNCTION x, uint32_t level);

bool BIND_TABLE_LOOKUP_TYPE(uint64_t n, TYPE &x, uint32_t &level);
bool BIND_TABLE_LOOKUP_CHANNEL(uint64_t n, CHANNEL &x, uint32_t &level);
bool BIND_TABLE_LOOKUP_VARIABLE(uint64_t n, VARIABLE &x, uint32_t &level);
bool BIND_TABLE_LOOKUP_EVENT(uint64_t n, EVENT &x, uint32_t &level);
bool BIND_TABLE_LOOKUP_LOOP(uint64_t n, LOOP &x, uint32_t &level);
bool BIND_TABLE_LOOKUP_PROCESS(uint64_t n, PROCESS &x, uint32_t &level);
bool BIND_TABLE_LOOKUP_FUNCTION(uint64_t n, FUNCTION &x, uint32_t &level);

void BIND_TABLE_POP_VARIABLE(uint64_t n);
void BIND_TABLE_POP_EVENT(uint64_t n);
void BIND_TABLE_POP_LOOP(uint64_t n);

// Every function of name N, the one declared last first (meaningful from
// the end of function binding to the next reset); empty when none.
FUNCTION_LIST BIND_TABLE_GET_FUNCTIONS(uint64_t n);

// ------------------------------------------------------------ numbering
// Events, loop labels and functions are each numbered from 0 by their own
// phase: the phase resets the counter, then takes a number per declaration.

void RESET_BINDING_COUNTER();
// The counter's value, which is then increased by 1.
uint32_t TAKE_BINDING_NUMBER();

// ------------------------------------------------------------ mark table
// One byte per identifier number, shared by the variables and events of a
// name, for the checks that allocate it for their own duration.  It starts
// at 0; the values stored are the callers' own.

// At least COUNT bytes; message 190 when the memory cannot be had.
void MARK_TABLE_ALLOCATE(uint32_t count);
void MARK_TABLE_FREE();

uint8_t GET_VARIABLE_MARK(VARIABLE v);
void SET_VARIABLE_MARK(VARIABLE v, uint8_t mark);
uint8_t GET_EVENT_MARK(EVENT e);
void SET_EVENT_MARK(EVENT e, uint8_t mark);

// ------------------------------------------------------- routine context
// What describes the routine being type-checked; stored and returned here,
// set and read by type checking and argument checking.  Initially false,
// ABSENT_TYPE, ABSENT_TYPE, ABSENT_FUNCTION.

void SET_ROUTINE_CONTEXT(bool in_ensure, TYPE_OPTION result_type, TYPE_OPTION owner_type,
                         FUNCTION_OPTION function);
void GET_ROUTINE_CONTEXT(bool &in_ensure, TYPE_OPTION &result_type, TYPE_OPTION &owner_type,
                         FUNCTION_OPTION &function);
