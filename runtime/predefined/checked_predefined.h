/*
 * checked_predefined.h: the predefined library's checked functions in the
 * form the compiler uses itself.  Each behaves as a routine of the exception
 * runtime and raises the compiler's UNEXPECTED event
 * (MOLVEN_EVENT_UNEXPECTED_0) when its operation is undefined: the
 * predecessor and successor functions by their own test, the others through
 * the predefined operation they wrap (whose failure line then applies).
 */
#ifndef CHECKED_PREDEFINED_H
#define CHECKED_PREDEFINED_H

#include "keldar_predefined.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The compiler's UNEXPECTED event: null until the compiler's outermost trap
   declares it (MOLVEN_INIT), which every run does before anything raises. */
extern MOLVEN_LIB_EVENT MOLVEN_EVENT_UNEXPECTED_0;

ADT_BOOL BOOL_PRED (ADT_BOOL a);
ADT_BOOL BOOL_SUCC (ADT_BOOL a);
ADT_NAT NAT_PRED (ADT_NAT a);
ADT_INT INT_PRED (ADT_INT a);
ADT_INT INT_SUCC (ADT_INT a);
ADT_CHAR CHAR_PRED (ADT_CHAR a);
ADT_CHAR CHAR_SUCC (ADT_CHAR a);

ADT_NAT NAT_MINUS (ADT_NAT a, ADT_NAT b);
ADT_NAT NAT_DIV (ADT_NAT a, ADT_NAT b);
ADT_NAT NAT_MOD (ADT_NAT a, ADT_NAT b);
ADT_NAT NAT_GCD (ADT_NAT a, ADT_NAT b);
ADT_NAT NAT_SCM (ADT_NAT a, ADT_NAT b);
ADT_INT NAT_TO_INT (ADT_NAT a);
ADT_CHAR NAT_TO_CHAR (ADT_NAT a);
ADT_REAL NAT_TO_REAL (ADT_NAT a);
ADT_INT INT_DIV (ADT_INT a, ADT_INT b);
ADT_INT INT_MOD (ADT_INT a, ADT_INT b);
ADT_INT INT_REM (ADT_INT a, ADT_INT b);
ADT_NAT INT_TO_NAT (ADT_INT a);
ADT_REAL INT_TO_REAL (ADT_INT a);
ADT_REAL REAL_DIV (ADT_REAL a, ADT_REAL b);
ADT_INT REAL_TO_INT (ADT_REAL a);
ADT_NAT STRING_TO_NAT (const char *text);
ADT_INT STRING_TO_INT (const char *text);
ADT_REAL STRING_TO_REAL (const char *text);
ADT_CHAR STRING_TO_CHAR (const char *text);

#ifdef __cplusplus
}
#endif

#endif /* CHECKED_PREDEFINED_H */
