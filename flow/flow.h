// Flow analysis: the phase entry called by the driver, and the checks of
// one routine.  The C generator includes continuation.h and occurrences.h
// for the termination summaries and the read and assign queries.
#pragma once

#include <cstdint>

#include "flow/continuation.h"
#include "flow/occurrences.h"
#include "tree/tree.h"

// The flow-checking phase: every function, process and generated "with"
// function of every module of PROGRAM_MODULE_LIST, in list order.  The mark
// table has IDENTIFIER_COUNT bytes for the phase's duration.  Errors are
// delayed: the driver stops the run after the phase.  Returns the memo of
// its run, whose run records the generator asks again (GENERATOR.FLOW).
CONTINUATION_MEMO CHECK_FLOW(uint32_t identifier_count);

// For each module in order: its functions, its processes, the functions
// generated with a body for the "with" clauses of its types, each
// routine's cache lent MEMO.  The mark table must be allocated (CHECK_FLOW
// does it).
void CHECK_FLOW_MODULES(MODULE_LIST modules, CONTINUATION_MEMO &memo);

// The checks of one function, and of one process, whose cache keeps its
// records in MEMO, the run's (continuation.h).
void CHECK_FUNCTION_FLOW(FUNCTION f, CONTINUATION_MEMO &memo);
void CHECK_PROCESS_FLOW(PROCESS p, CONTINUATION_MEMO &memo);
