/*
 * keldar_overflow_report.h: the report of a stack overflow, as the handler
 * in keldar_exceptions.c writes it (keldar_overflow_report.c), and the
 * runs of calls of one routine that it and the trap dump fold; private to
 * the exception runtime, never installed.
 *
 * The handler appends the report's first line, then the routine call stack
 * when it is wanted, then ends the report.  These functions are hidden: the
 * build links both units into the one keldar_exceptions.o and makes its
 * hidden symbols local, so that a program sees no more of the runtime than
 * keldar_exceptions.h declares.
 */
#ifndef KELDAR_OVERFLOW_REPORT_H
#define KELDAR_OVERFLOW_REPORT_H

#include "keldar_exceptions.h"

/* Marks a function that only the runtime's own units call. */
#if defined (__GNUC__) || defined (__clang__) || defined (__TINYC__)
#define MOLVEN_LIB_HIDDEN __attribute__ ((visibility ("hidden")))
#else
#define MOLVEN_LIB_HIDDEN
#endif

/* Appends TEXT to the report, writing out the buffer each time it is full. */
MOLVEN_LIB_HIDDEN void MOLVEN_LIB_REPORT (const char *text);

/* Appends "routine call stack:" and the routines of the cells from ROOT
   (none when null) to INNERMOST, folded. */
MOLVEN_LIB_HIDDEN void MOLVEN_LIB_REPORT_STACK (MOLVEN_LIB_CELL root,
                                                MOLVEN_LIB_CELL innermost);

/* Writes out the rest of the report; whether some of it could not be
   written. */
MOLVEN_LIB_HIDDEN int MOLVEN_LIB_REPORT_END (void);

/* Runs of calls of one routine, for the report and the trap dump. */
typedef unsigned long long MOLVEN_LIB_COUNT;

/* Consecutive calls of one routine. */
typedef struct {
  const char *name;
  MOLVEN_LIB_COUNT calls;
} MOLVEN_LIB_CALLS;

/* The runs of a stack walked from its outermost routine: the one being
   counted (no name before the first), and what takes each run ended. */
typedef struct {
  MOLVEN_LIB_CALLS run;
  void (*ended) (const MOLVEN_LIB_CALLS *run);
} MOLVEN_LIB_RUNS;

/* A cell of the routine NAME, called 1 + REPEATS times: more calls of the
   run being counted when it names the same routine, else the first of the
   next run.  Counts stop at their largest value. */
MOLVEN_LIB_HIDDEN void MOLVEN_LIB_RUNS_ADD (MOLVEN_LIB_RUNS *runs,
                                            const char *name,
                                            MOLVEN_LIB_COUNT repeats);

/* Ends the run being counted, if any, at the end of the stack. */
MOLVEN_LIB_HIDDEN void MOLVEN_LIB_RUNS_END (MOLVEN_LIB_RUNS *runs);

/* What writes a text, on the report or on the dump's standard output. */
typedef void MOLVEN_LIB_WRITER (const char *text);

/* Writes RUN through OUT: its routine's line ("\t<name>") once per call
   when it has LISTED calls at most, else once, then "\t... N more times"
   (N with a comma between thousands). */
MOLVEN_LIB_HIDDEN void MOLVEN_LIB_WRITE_RUN (MOLVEN_LIB_WRITER *out,
                                             const MOLVEN_LIB_CALLS *run,
                                             MOLVEN_LIB_COUNT listed);

#endif
