/*
 * keldar_overflow_report.h: the report of a stack overflow, as the handler
 * in keldar_exceptions.c writes it (keldar_overflow_report.c); private to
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

#endif
