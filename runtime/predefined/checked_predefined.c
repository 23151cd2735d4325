/*
 * checked_predefined.c: the checked predefined functions of the compiler.
 *
 * Every function is a routine of the exception runtime (entry and leave
 * around its body, as generated routines are); a raise leaves its cell on
 * the stack for the outermost trap's dump, as for any routine.  The
 * compiler records no routine names, hence MOLVEN_LIB_NO_DIAGNOSTICS.
 */
#define MOLVEN_LIB_NO_DIAGNOSTICS
#include "checked_predefined.h"

/* Set by the compiler's outermost trap. */
MOLVEN_LIB_EVENT MOLVEN_EVENT_UNEXPECTED_0 = MOLVEN_LIB_NO_EVENT;

#define UNEXPECTED MOLVEN_EVENT_UNEXPECTED_0

#define RAISE_UNEXPECTED() \
  MOLVEN_LIB_EVENT_RAISE (UNEXPECTED, MOLVEN_LIB_NO_DATA, __FILE__, \
                          __LINE__, MOLVEN_LIB_KIND_RAISE)

/* Defines NAME (parameters) as a routine returning EXPRESSION, after
   raising UNEXPECTED when REFUSED holds. */
#define CHECKED(type, name, parameters, refused, expression)           \
  type name parameters                                                  \
  {                                                                     \
    type result;                                                        \
    MOLVEN_LIB_ROUTINE_ENTRY (MOLVEN_LIB_ROUTINE_NAME (#name));         \
    if (refused)                                                        \
      RAISE_UNEXPECTED ();                                              \
    result = (expression);                                              \
    MOLVEN_LIB_ROUTINE_LEAVE ();                                        \
    return result;                                                      \
  }

CHECKED (ADT_BOOL, BOOL_PRED, (ADT_BOOL a), (a & 1) == 0, ADT_FALSE ())
CHECKED (ADT_BOOL, BOOL_SUCC, (ADT_BOOL a), (a & 1) == 1, ADT_TRUE ())
CHECKED (ADT_NAT, NAT_PRED, (ADT_NAT a), a == 0, a - 1)
CHECKED (ADT_INT, INT_PRED, (ADT_INT a), a == INT32_MIN, a - 1)
CHECKED (ADT_INT, INT_SUCC, (ADT_INT a), a == INT32_MAX, a + 1)
CHECKED (ADT_CHAR, CHAR_PRED, (ADT_CHAR a), a == 0, (ADT_CHAR) (a - 1))
CHECKED (ADT_CHAR, CHAR_SUCC, (ADT_CHAR a), a == 255, (ADT_CHAR) (a + 1))

CHECKED (ADT_NAT, NAT_MINUS, (ADT_NAT a, ADT_NAT b), 0,
         ADT_MINUS_NAT (a, b, UNEXPECTED))
CHECKED (ADT_NAT, NAT_DIV, (ADT_NAT a, ADT_NAT b), 0,
         ADT_DIV_NAT (a, b, UNEXPECTED))
CHECKED (ADT_NAT, NAT_MOD, (ADT_NAT a, ADT_NAT b), 0,
         ADT_MOD_NAT (a, b, UNEXPECTED))
CHECKED (ADT_NAT, NAT_GCD, (ADT_NAT a, ADT_NAT b), 0,
         ADT_GCD_NAT (a, b, UNEXPECTED))
CHECKED (ADT_NAT, NAT_SCM, (ADT_NAT a, ADT_NAT b), 0,
         ADT_SCM_NAT (a, b, UNEXPECTED))
CHECKED (ADT_INT, NAT_TO_INT, (ADT_NAT a), 0, ADT_TO_INT_NAT (a, UNEXPECTED))
CHECKED (ADT_CHAR, NAT_TO_CHAR, (ADT_NAT a), 0,
         ADT_TO_CHAR_NAT (a, UNEXPECTED))
CHECKED (ADT_REAL, NAT_TO_REAL, (ADT_NAT a), 0,
         ADT_TO_REAL_NAT (a, UNEXPECTED))
CHECKED (ADT_INT, INT_DIV, (ADT_INT a, ADT_INT b), 0,
         ADT_DIV_INT (a, b, UNEXPECTED))
CHECKED (ADT_INT, INT_MOD, (ADT_INT a, ADT_INT b), 0,
         ADT_MOD_INT (a, b, UNEXPECTED))
CHECKED (ADT_INT, INT_REM, (ADT_INT a, ADT_INT b), 0,
         ADT_REM_INT (a, b, UNEXPECTED))
CHECKED (ADT_NAT, INT_TO_NAT, (ADT_INT a), 0, ADT_TO_NAT_INT (a, UNEXPECTED))
CHECKED (ADT_REAL, INT_TO_REAL, (ADT_INT a), 0,
         ADT_TO_REAL_INT (a, UNEXPECTED))
CHECKED (ADT_REAL, REAL_DIV, (ADT_REAL a, ADT_REAL b), 0,
         ADT_DIV_REAL (a, b, UNEXPECTED))
CHECKED (ADT_INT, REAL_TO_INT, (ADT_REAL a), 0,
         ADT_TO_INT_REAL (a, UNEXPECTED))
CHECKED (ADT_NAT, STRING_TO_NAT, (const char *text), 0,
         ADT_TO_NAT_STRING (text, UNEXPECTED))
CHECKED (ADT_INT, STRING_TO_INT, (const char *text), 0,
         ADT_TO_INT_STRING (text, UNEXPECTED))
CHECKED (ADT_REAL, STRING_TO_REAL, (const char *text), 0,
         ADT_TO_REAL_STRING (text, UNEXPECTED))
CHECKED (ADT_CHAR, STRING_TO_CHAR, (const char *text), 0,
         ADT_TO_CHAR_STRING (text, UNEXPECTED))
