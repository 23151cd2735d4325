/*
 * keldar_predefined.h: the predefined types of KELDAR (BOOL, NAT, INT, REAL,
 * CHAR, STRING) and their operations, for generated C programs and for the
 * compiler, which computes literal values and message texts with them.
 *
 * Every operation is a static inline function (or a macro), so that a
 * program needs nothing but this header and the exception runtime.  An
 * operation that refuses its arguments takes the event to raise as its last
 * argument and raises it with this header's file name and a fixed line
 * number that names the failure (ADT_LINE_* below): trap dumps print them,
 * so they never change.  An operation that cannot allocate its result prints
 * "memory shortage in function ..." with the header's name and the fixed line
 * of that operation, then ends the process with SIGTERM.
 *
 * Strings are NUL-terminated texts in the heap; every string result is a
 * new allocation owned by the caller, arguments are only read.
 *
 * The literal conversions accept exactly the KELDAR literal forms; they check
 * the digits themselves rather than trusting the C library's converters,
 * which also accept signs, blanks, base prefixes, "inf" and "nan" forms that
 * are not literals.
 */
#ifndef KELDAR_PREDEFINED_H
#define KELDAR_PREDEFINED_H

#include <assert.h>
#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "../exceptions/keldar_exceptions.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------ */
/* Types                                                              */

typedef unsigned char ADT_BOOL;         /* only bit 0 counts */
typedef uint32_t ADT_NAT;
typedef int32_t ADT_INT;
typedef double ADT_REAL;
typedef unsigned char ADT_CHAR;
typedef char *ADT_STRING;
typedef unsigned char ADT_NONE;         /* datum of raise instructions */

#define ADT_INT_MAX 2147483647
#define ADT_TRUE() ((ADT_BOOL) 1)
#define ADT_FALSE() ((ADT_BOOL) 0)

/* The texts of the two booleans, indexed by bit 0. */
static const struct {
  const char *text;
  size_t length;
} BOOL_NAMES[2] = { { "FALSE", 5 }, { "TRUE", 4 } };

/* ------------------------------------------------------------------ */
/* Fixed lines of the failures, as trap dumps and memory messages     */
/* print them.                                                        */

enum {
  ADT_LINE_TO_STRING_BOOL = 664,
  ADT_LINE_MINUS_NAT = 683,
  ADT_LINE_DIV_NAT = 703,
  ADT_LINE_MOD_NAT = 723,
  ADT_LINE_GCD_NAT = 745,
  ADT_LINE_SCM_NAT = 773,
  ADT_LINE_TO_CHAR_NAT = 804,
  ADT_LINE_TO_INT_NAT = 828,
  ADT_LINE_TO_STRING_NAT = 877,
  ADT_LINE_DIV_INT = 896,
  ADT_LINE_MOD_INT = 916,
  ADT_LINE_REM_INT = 938,
  ADT_LINE_TO_NAT_INT = 962,
  ADT_LINE_TO_STRING_INT = 1008,
  ADT_LINE_DIV_REAL = 1027,
  ADT_LINE_TO_INT_REAL = 1051,
  ADT_LINE_TO_STRING_REAL = 1078,
  ADT_LINE_TO_STRING_CHAR = 1098,
  ADT_LINE_STRING_NEW = 1118,
  ADT_LINE_CONCAT_STRING = 1141,
  ADT_LINE_PREFIX_STRING = 1166,
  ADT_LINE_SUFFIX_STRING = 1191,
  ADT_LINE_SUBSTR_STRING_EMPTY = 1230,
  ADT_LINE_SUBSTR_STRING = 1238,
  /* ADT_TO_NAT_STRING */
  ADT_LINE_NAT_NULL = 1348,
  ADT_LINE_NAT_SIGN = 1357,
  ADT_LINE_NAT_LEADING_ZERO = 1381,
  ADT_LINE_NAT_TOO_LONG = 1403,
  ADT_LINE_NAT_SYNTAX = 1422,
  /* ADT_TO_INT_STRING */
  ADT_LINE_INT_NULL = 1448,
  ADT_LINE_INT_LEADING_ZERO = 1481,
  ADT_LINE_INT_TOO_LONG = 1504,
  ADT_LINE_INT_SYNTAX = 1523,
  /* ADT_TO_REAL_STRING */
  ADT_LINE_REAL_NULL = 1550,
  ADT_LINE_REAL_LEADING_ZERO = 1564,
  ADT_LINE_REAL_HEXADECIMAL = 1568,
  ADT_LINE_REAL_INF_NAN = 1576,
  ADT_LINE_REAL_NO_INTEGRAL = 1580,
  ADT_LINE_REAL_NO_FRACTION = 1595,
  ADT_LINE_REAL_TOO_LONG = 1612,
  ADT_LINE_REAL_NOT_REAL = 1616,
  ADT_LINE_REAL_SYNTAX = 1633,
  /* ADT_TO_CHAR_STRING */
  ADT_LINE_CHAR_NO_QUOTE = 1666,
  ADT_LINE_CHAR_OCTAL = 1737,
  ADT_LINE_CHAR_HEXADECIMAL = 1748,
  ADT_LINE_CHAR_ESCAPE = 1756,
  ADT_LINE_CHAR_NO_CLOSING = 1762,
  /* MOLVEN_NUMERAL_PLUS */
  ADT_LINE_NUMERAL_PLUS = 1781
};

/* Raises E for a refused argument, at the given line of this header. */
#define ADT_REFUSE(E, line) \
  MOLVEN_LIB_EVENT_RAISE ((E), MOLVEN_LIB_NO_DATA, __FILE__, (line), \
                          MOLVEN_LIB_KIND_RAISE)

/* ------------------------------------------------------------------ */
/* Allocation                                                         */

/* Flushes every stream (the message printed before among them) and ends
   the process with SIGTERM;
   never returns, even when a handler of SIGTERM returns. */
MOLVEN_LIB_NORETURN static inline void ADT_STOP (void)
{
  fflush (NULL);
  raise (SIGTERM);
  abort ();
}

MOLVEN_LIB_NORETURN
static inline void ADT_MEMORY_SHORTAGE (const char *function, const char *file,
                                        int line)
{
  fprintf (stdout, "memory shortage in function %s [%s:%d]\n", function, file,
           line);
  ADT_STOP ();
}

static inline ADT_STRING ADT_STRING_ALLOCATE (size_t size,
                                              const char *function, int line)
{
  ADT_STRING result = (ADT_STRING) malloc (size);
  if (result == NULL)
    ADT_MEMORY_SHORTAGE (function, __FILE__, line);
  return result;
}

/* result := a new block of exactly size bytes, for a generated to-string
   function named name. */
#define ADT_ALLOC_STRING(result, size, name)                            \
  do {                                                                  \
    (result) = (ADT_STRING) malloc (size);                              \
    if ((result) == NULL)                                               \
      ADT_MEMORY_SHORTAGE ((name), __FILE__, __LINE__);                 \
  } while (0)

MOLVEN_LIB_NORETURN
static inline void MOLVEN_ALLOC_SHORTAGE (const char *keldar_name,
                                          const char *c_name,
                                          const char *file, int line)
{
  fprintf (stdout, "memory shortage in the KELDAR function %s implemented "
           "by the C function %s [%s:%d]\n", keldar_name, c_name, file, line);
  ADT_STOP ();
}

/* variable := a new zero-filled block of the body type, as the C type. */
#define MOLVEN_ALLOC(variable, body, c_type, keldar_name, c_name)       \
  do {                                                                  \
    (variable) = (c_type) calloc (1, sizeof (body));                    \
    if ((variable) == NULL)                                             \
      MOLVEN_ALLOC_SHORTAGE ((keldar_name), (c_name), __FILE__, __LINE__); \
  } while (0)

/* variable := a new block of the body type, as the C type, not zero-filled:
   for a constructor, which assigns the tag and every field of the new
   value (malloc keeps its fast path, which calloc leaves). */
#define MOLVEN_ALLOC_BODY(variable, body, c_type, keldar_name, c_name)  \
  do {                                                                  \
    (variable) = (c_type) malloc (sizeof (body));                       \
    if ((variable) == NULL)                                             \
      MOLVEN_ALLOC_SHORTAGE ((keldar_name), (c_name), __FILE__, __LINE__); \
  } while (0)

#define MOLVEN_CLEAR(variable, body) \
  memset (&(variable), 0, sizeof (body))

/* Opens the body of a type held by value.  tcc 0.9.27 stores a structure
   that a function returns in registers as whole registers (4, 8 or 16
   bytes) into a temporary of the structure's own size, over the object it
   placed just before (a local variable, an operand kept across the call):
   aligned on 8 bytes, the body's size fills the registers. */
#ifdef __TINYC__
#define MOLVEN_WHOLE_REGISTERS _Alignas (8) char MOLVEN_REGISTERS[0];
#else
#define MOLVEN_WHOLE_REGISTERS
#endif

/* Uses its argument without effect. */
#define molven_use(x) ((void) (x))

MOLVEN_LIB_NORETURN
static inline void MOLVEN_NO_ITERATOR_CALLED (const char *type_name)
{
  fprintf (stdout, "no iterator for type %s\n", type_name);
  ADT_STOP ();
}

/* Stands for the iterator of a type that has none: reaching it stops the
   program. */
#define MOLVEN_NO_ITERATOR(type_name) \
  (MOLVEN_NO_ITERATOR_CALLED (type_name), 0)

static inline void *MOLVEN_NO_ITERATOR_ADDRESS (const char *type_name)
{
  MOLVEN_NO_ITERATOR_CALLED (type_name);
  return NULL; /* not reached */
}

/* The first value of a type C_TYPE that has no iterator, of that type
   (a structure, say): reaching it stops the program. */
#define MOLVEN_NO_ITERATOR_VALUE(type_name, c_type) \
  (*(c_type *) MOLVEN_NO_ITERATOR_ADDRESS (type_name))

/* A value of a numeral type (the recursive constructor applied k times to
   the base value b is k * STEP + b) plus N >= 0: the recursive constructor
   adds STEP, a list of a single-value type (its length) appended to
   another adds that one's length.  A sum beyond ADT_INT_MAX is no value of
   the type: it raises E, the program's UNEXPECTED event, as the predefined
   INT_SUCC does at ADT_INT_MAX. */
static inline ADT_INT MOLVEN_NUMERAL_PLUS (ADT_INT x, ADT_INT n,
                                           MOLVEN_LIB_EVENT E)
{
  if (x > ADT_INT_MAX - n)
    ADT_REFUSE (E, ADT_LINE_NUMERAL_PLUS);
  return x + n;
}

/* ------------------------------------------------------------------ */
/* Comparisons: ADT_<operator word>_<type>, for "==" (EQ), "=" (ID),   */
/* "!=" (NE), "<>" (DF), "<" (LT), "<=" (LE), ">" (GT), ">=" (GE).     */

#define ADT_COMPARISON(word, T, op, key)                                \
  static inline ADT_BOOL ADT_##word##_##T (ADT_##T a, ADT_##T b)        \
  {                                                                     \
    return (ADT_BOOL) (key (a) op key (b));                             \
  }
#define ADT_COMPARISONS(T, key)                                         \
  ADT_COMPARISON (EQ, T, ==, key) ADT_COMPARISON (ID, T, ==, key)       \
  ADT_COMPARISON (NE, T, !=, key) ADT_COMPARISON (DF, T, !=, key)       \
  ADT_COMPARISON (LT, T, <, key) ADT_COMPARISON (LE, T, <=, key)        \
  ADT_COMPARISON (GT, T, >, key) ADT_COMPARISON (GE, T, >=, key)

#define ADT_BOOL_KEY(x) ((x) & 1)
#define ADT_SCALAR_KEY(x) (x)

ADT_COMPARISONS (BOOL, ADT_BOOL_KEY)
ADT_COMPARISONS (NAT, ADT_SCALAR_KEY)
ADT_COMPARISONS (INT, ADT_SCALAR_KEY)
ADT_COMPARISONS (REAL, ADT_SCALAR_KEY)
ADT_COMPARISONS (CHAR, ADT_SCALAR_KEY)

#define ADT_STRING_COMPARISON(word, op)                                 \
  static inline ADT_BOOL ADT_##word##_STRING (const char *a, const char *b) \
  {                                                                     \
    return (ADT_BOOL) (strcmp (a, b) op 0);                             \
  }
ADT_STRING_COMPARISON (EQ, ==) ADT_STRING_COMPARISON (ID, ==)
ADT_STRING_COMPARISON (NE, !=) ADT_STRING_COMPARISON (DF, !=)
ADT_STRING_COMPARISON (LT, <) ADT_STRING_COMPARISON (LE, <=)
ADT_STRING_COMPARISON (GT, >) ADT_STRING_COMPARISON (GE, >=)

/* ------------------------------------------------------------------ */
/* BOOL                                                               */

#define MOLVEN_MATCH_ADT_TRUE(x) (((x) & 1) == 1)
#define MOLVEN_MATCH_ADT_FALSE(x) (((x) & 1) == 0)

static inline ADT_BOOL ADT_NOT_BOOL (ADT_BOOL a)
{
  return (ADT_BOOL) (~a & 1);
}

static inline ADT_BOOL ADT_AND_BOOL (ADT_BOOL a, ADT_BOOL b)
{
  return (ADT_BOOL) (a & b & 1);
}

static inline ADT_BOOL ADT_OR_BOOL (ADT_BOOL a, ADT_BOOL b)
{
  return (ADT_BOOL) ((a | b) & 1);
}

static inline ADT_BOOL ADT_XOR_BOOL (ADT_BOOL a, ADT_BOOL b)
{
  return (ADT_BOOL) ((a ^ b) & 1);
}

static inline ADT_BOOL ADT_IMPLIES_BOOL (ADT_BOOL a, ADT_BOOL b)
{
  return (ADT_BOOL) ((~a | b) & 1);
}

static inline ADT_BOOL ADT_EQUIV_BOOL (ADT_BOOL a, ADT_BOOL b)
{
  return (ADT_BOOL) (~(a ^ b) & 1);
}

static inline ADT_STRING ADT_TO_STRING_BOOL (ADT_BOOL a)
{
  ADT_STRING result =
    ADT_STRING_ALLOCATE (BOOL_NAMES[a & 1].length + 1, "ADT_TO_STRING_BOOL",
                         ADT_LINE_TO_STRING_BOOL);
  memcpy (result, BOOL_NAMES[a & 1].text, BOOL_NAMES[a & 1].length + 1);
  return result;
}

/* ------------------------------------------------------------------ */
/* NAT: arithmetic that cannot fail is modulo 2^32.                   */

#define MOLVEN_MATCH_ADT_ZERO(x) ((x) == 0)

static inline ADT_NAT ADT_PLUS_NAT (ADT_NAT a, ADT_NAT b)
{
  return (ADT_NAT) (a + b);
}

static inline ADT_NAT ADT_TIMES_NAT (ADT_NAT a, ADT_NAT b)
{
  return (ADT_NAT) ((uint64_t) a * b);
}

static inline ADT_NAT ADT_MINUS_NAT (ADT_NAT a, ADT_NAT b, MOLVEN_LIB_EVENT E)
{
  if (a < b)
    ADT_REFUSE (E, ADT_LINE_MINUS_NAT);
  return a - b;
}

static inline ADT_NAT ADT_DIV_NAT (ADT_NAT a, ADT_NAT b, MOLVEN_LIB_EVENT E)
{
  if (b == 0)
    ADT_REFUSE (E, ADT_LINE_DIV_NAT);
  return a / b;
}

static inline ADT_NAT ADT_MOD_NAT (ADT_NAT a, ADT_NAT b, MOLVEN_LIB_EVENT E)
{
  if (b == 0)
    ADT_REFUSE (E, ADT_LINE_MOD_NAT);
  return a % b;
}

static inline ADT_NAT ADT_GCD_NAT (ADT_NAT a, ADT_NAT b, MOLVEN_LIB_EVENT E)
{
  if (a == 0 || b == 0)
    ADT_REFUSE (E, ADT_LINE_GCD_NAT);
  while (b != 0) {
    ADT_NAT r = a % b;
    a = b;
    b = r;
  }
  return a;
}

/* The least common multiple; one that exceeds the NAT range is refused. */
static inline ADT_NAT ADT_SCM_NAT (ADT_NAT a, ADT_NAT b, MOLVEN_LIB_EVENT E)
{
  ADT_NAT g;
  uint64_t m;
  if (a == 0 || b == 0)
    ADT_REFUSE (E, ADT_LINE_SCM_NAT);
  g = ADT_GCD_NAT (a, b, E);
  m = a <= b ? (uint64_t) (b / g) * a : (uint64_t) (a / g) * b;
  if (m > UINT32_MAX)
    ADT_REFUSE (E, ADT_LINE_SCM_NAT);
  return (ADT_NAT) m;
}

static inline ADT_CHAR ADT_TO_CHAR_NAT (ADT_NAT a, MOLVEN_LIB_EVENT E)
{
  if (a >= 256)
    ADT_REFUSE (E, ADT_LINE_TO_CHAR_NAT);
  return (ADT_CHAR) a;
}

static inline ADT_INT ADT_TO_INT_NAT (ADT_NAT a, MOLVEN_LIB_EVENT E)
{
  if (a >= 2147483648u)
    ADT_REFUSE (E, ADT_LINE_TO_INT_NAT);
  return (ADT_INT) a;
}

static inline ADT_REAL ADT_TO_REAL_NAT (ADT_NAT a, MOLVEN_LIB_EVENT E)
{
  molven_use (E);
  return (ADT_REAL) a;
}

/* Number of decimal digits of a. */
static inline size_t ADT_DIGITS (uint32_t a)
{
  size_t n = 1;
  while (a >= 10) {
    a /= 10;
    n++;
  }
  return n;
}

static inline ADT_STRING ADT_TO_STRING_NAT (ADT_NAT a)
{
  size_t size = ADT_DIGITS (a) + 1;
  ADT_STRING result = ADT_STRING_ALLOCATE (size, "ADT_TO_STRING_NAT",
                                           ADT_LINE_TO_STRING_NAT);
  snprintf (result, size, "%lu", (unsigned long) a);
  return result;
}

/* ------------------------------------------------------------------ */
/* INT: arithmetic that cannot fail wraps modulo 2^32 (computed on    */
/* unsigned values, never overflowing in C).                          */

static inline ADT_INT ADT_WRAP_INT (uint32_t u)
{
  return u <= 2147483647u ? (ADT_INT) u
                          : (ADT_INT) (u - 2147483648u) - 2147483647 - 1;
}

static inline ADT_INT ADT_PLUS_INT (ADT_INT a, ADT_INT b)
{
  return ADT_WRAP_INT ((uint32_t) a + (uint32_t) b);
}

static inline ADT_INT ADT_MINUS_INT (ADT_INT a, ADT_INT b)
{
  return ADT_WRAP_INT ((uint32_t) a - (uint32_t) b);
}

static inline ADT_INT ADT_TIMES_INT (ADT_INT a, ADT_INT b)
{
  return ADT_WRAP_INT ((uint32_t) a * (uint32_t) b);
}

static inline ADT_INT ADT_NEG_INT (ADT_INT a)
{
  return ADT_WRAP_INT (0u - (uint32_t) a);
}

/* Division truncated toward zero; -2147483648 / -1 has no INT quotient. */
static inline ADT_INT ADT_DIV_INT (ADT_INT a, ADT_INT b, MOLVEN_LIB_EVENT E)
{
  if (b == 0 || (a == INT32_MIN && b == -1))
    ADT_REFUSE (E, ADT_LINE_DIV_INT);
  return a / b;
}

/* Modulo with the sign of the divisor. */
static inline ADT_INT ADT_MOD_INT (ADT_INT a, ADT_INT b, MOLVEN_LIB_EVENT E)
{
  ADT_INT r;
  if (b == 0)
    ADT_REFUSE (E, ADT_LINE_MOD_INT);
  if (b == -1)
    return 0;
  r = a % b;
  if (r != 0 && ((r < 0) != (b < 0)))
    r += b;
  return r;
}

/* Remainder with the sign of the dividend. */
static inline ADT_INT ADT_REM_INT (ADT_INT a, ADT_INT b, MOLVEN_LIB_EVENT E)
{
  if (b == 0)
    ADT_REFUSE (E, ADT_LINE_REM_INT);
  if (b == -1)
    return 0;
  return a % b;
}

static inline ADT_NAT ADT_TO_NAT_INT (ADT_INT a, MOLVEN_LIB_EVENT E)
{
  if (a < 0)
    ADT_REFUSE (E, ADT_LINE_TO_NAT_INT);
  return (ADT_NAT) a;
}

static inline ADT_REAL ADT_TO_REAL_INT (ADT_INT a, MOLVEN_LIB_EVENT E)
{
  molven_use (E);
  return (ADT_REAL) a;
}

static inline ADT_STRING ADT_TO_STRING_INT (ADT_INT a)
{
  uint32_t magnitude = a < 0 ? 0u - (uint32_t) a : (uint32_t) a;
  size_t size = ADT_DIGITS (magnitude) + (a < 0) + 1;
  ADT_STRING result = ADT_STRING_ALLOCATE (size, "ADT_TO_STRING_INT",
                                           ADT_LINE_TO_STRING_INT);
  snprintf (result, size, "%ld", (long) a);
  return result;
}

/* ------------------------------------------------------------------ */
/* REAL                                                               */

static inline ADT_REAL ADT_PLUS_REAL (ADT_REAL a, ADT_REAL b)
{
  return a + b;
}

static inline ADT_REAL ADT_MINUS_REAL (ADT_REAL a, ADT_REAL b)
{
  return a - b;
}

static inline ADT_REAL ADT_TIMES_REAL (ADT_REAL a, ADT_REAL b)
{
  return a * b;
}

static inline ADT_REAL ADT_NEG_REAL (ADT_REAL a)
{
  return -a;
}

static inline ADT_REAL ADT_DIV_REAL (ADT_REAL a, ADT_REAL b,
                                     MOLVEN_LIB_EVENT E)
{
  if (b == 0.0)
    ADT_REFUSE (E, ADT_LINE_DIV_REAL);
  return a / b;
}

/* Truncation toward zero; the range test is made before truncating, and
   a NaN (which no bound refuses) is refused as well. */
static inline ADT_INT ADT_TO_INT_REAL (ADT_REAL a, MOLVEN_LIB_EVENT E)
{
  if (!(a <= 2147483647.0 && a >= -2147483648.0))
    ADT_REFUSE (E, ADT_LINE_TO_INT_REAL);
  return (ADT_INT) a;
}

/* "%g" never needs more than 13 characters (sign, six digits with the
   point, a signed three-digit exponent). */
static inline ADT_STRING ADT_TO_STRING_REAL (ADT_REAL a)
{
  ADT_STRING result = ADT_STRING_ALLOCATE (16, "ADT_TO_STRING_REAL",
                                           ADT_LINE_TO_STRING_REAL);
  snprintf (result, 16, "%g", a);
  return result;
}

/* ------------------------------------------------------------------ */
/* CHAR                                                               */

static inline ADT_NAT ADT_TO_NAT_CHAR (ADT_CHAR c)
{
  return (ADT_NAT) c;
}

static inline ADT_STRING ADT_TO_STRING_CHAR (ADT_CHAR c)
{
  ADT_STRING result = ADT_STRING_ALLOCATE (2, "ADT_TO_STRING_CHAR",
                                           ADT_LINE_TO_STRING_CHAR);
  result[0] = (char) c;
  result[1] = '\0';
  return result;
}

/* ------------------------------------------------------------------ */
/* STRING: positions and counts are NAT values from 1; out-of-range   */
/* ones give the empty text, a shorter text or code 0.                */

/* A new string holding the n characters at s. */
static inline ADT_STRING ADT_STRING_COPY (const char *s, size_t n,
                                          const char *function, int line)
{
  ADT_STRING result = ADT_STRING_ALLOCATE (n + 1, function, line);
  memcpy (result, s, n);
  result[n] = '\0';
  return result;
}

static inline ADT_STRING ADT_STRING_NEW (const char *s)
{
  return ADT_STRING_COPY (s, strlen (s), "ADT_STRING_NEW",
                          ADT_LINE_STRING_NEW);
}

static inline ADT_STRING ADT_CONCAT_STRING (const char *a, const char *b)
{
  size_t la = strlen (a), lb = strlen (b);
  ADT_STRING result = ADT_STRING_ALLOCATE (la + lb + 1, "ADT_CONCAT_STRING",
                                           ADT_LINE_CONCAT_STRING);
  memcpy (result, a, la);
  memcpy (result + la, b, lb + 1);
  return result;
}

static inline ADT_NAT ADT_LENGTH_STRING (const char *s)
{
  return (ADT_NAT) strlen (s);
}

static inline ADT_STRING ADT_PREFIX_STRING (const char *s, ADT_NAT n)
{
  size_t length = strlen (s);
  return ADT_STRING_COPY (s, n < length ? n : length, "ADT_PREFIX_STRING",
                          ADT_LINE_PREFIX_STRING);
}

static inline ADT_STRING ADT_SUFFIX_STRING (const char *s, ADT_NAT n)
{
  size_t length = strlen (s), count = n < length ? n : length;
  return ADT_STRING_COPY (s + length - count, count, "ADT_SUFFIX_STRING",
                          ADT_LINE_SUFFIX_STRING);
}

static inline ADT_BOOL ADT_EMPTY_STRING (const char *s)
{
  return (ADT_BOOL) (s[0] == '\0');
}

static inline ADT_STRING ADT_SUBSTR_STRING (const char *s, ADT_NAT i,
                                            ADT_NAT n)
{
  size_t length = strlen (s), available = length;
  if (i == 0 || i > length)
    return ADT_STRING_COPY (s, 0, "ADT_SUBSTR_STRING",
                            ADT_LINE_SUBSTR_STRING_EMPTY);
  for (; --i > 0 && *s != '\0'; available--) s++;
  return ADT_STRING_COPY (s, n < available ? n : available,
                          "ADT_SUBSTR_STRING", ADT_LINE_SUBSTR_STRING);
}

static inline ADT_CHAR ADT_NTH_STRING (const char *s, ADT_NAT i)
{
  const char *p = s;
  if (i == 0)
    return 0;
  /* p stops at the terminating NUL, whose code is 0 */
  while (--i > 0 && *p != '\0')
    p++;
  return (ADT_CHAR) *p;
}

static inline ADT_NAT ADT_INDEX_STRING (const char *a, const char *b)
{
  const char *found = strstr (a, b);
  return found == NULL ? 0 : (ADT_NAT) (found - a) + 1;
}

/* The last occurrence, overlapping ones included. */
static inline ADT_NAT ADT_RINDEX_STRING (const char *a, const char *b)
{
  const char *found, *last = NULL;
  if (b[0] == '\0')
    return (ADT_NAT) strlen (a);
  for (found = strstr (a, b); found != NULL; found = strstr (found + 1, b))
    last = found;
  return last == NULL ? 0 : (ADT_NAT) (last - a) + 1;
}

/* ------------------------------------------------------------------ */
/* Literal conversions                                                */

/* Room of the working buffer of the number conversions: a text whose kept
   characters reach this count is refused. */
#define ADT_LITERAL_BUFFER 128

static inline int ADT_IS_SPACE (char c)
{
  return isspace ((unsigned char) c);
}

static inline int ADT_IS_ALNUM (char c)
{
  return isalnum ((unsigned char) c);
}

static inline int ADT_IS_DIGIT (char c)
{
  return isdigit ((unsigned char) c);
}

/* Copies the characters from text into buffer (which already holds kept
   characters), skipping an underscore that stands between two letters or
   digits (two digits when digits_only); returns the new count, or -1 when
   the count reaches the buffer's room. */
static inline int ADT_COPY_LITERAL (const char *text, char *buffer, int kept,
                                    int digits_only)
{
  int (*joins) (char) = digits_only ? ADT_IS_DIGIT : ADT_IS_ALNUM;
  while (*text != '\0') {
    if (kept == ADT_LITERAL_BUFFER - 1)
      return -1;
    buffer[kept++] = *text;
    if (text[1] == '_' && joins (text[0]) && joins (text[2]))
      text += 2;
    else
      text += 1;
  }
  buffer[kept] = '\0';
  return kept;
}

static inline int ADT_DIGIT_VALUE (char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return 99;
}

/* Reads the digits of base at text (no sign, blank or prefix is read) into
   *value and returns the number of digits read; -1 when the value exceeds
   limit.  *end is set after the digits. */
static inline int ADT_READ_DIGITS (const char *text, unsigned base,
                                   uint64_t limit, uint64_t *value,
                                   const char **end)
{
  const char *p = text;
  uint64_t v = 0;
  for (; ADT_DIGIT_VALUE (*p) < (int) base; p++) {
    v = v * base + (unsigned) ADT_DIGIT_VALUE (*p);
    if (v > limit)
      return -1;
  }
  *end = p;
  *value = v;
  return (int) (p - text);
}

/* True when only white space follows. */
static inline int ADT_ONLY_SPACE (const char *text)
{
  while (ADT_IS_SPACE (*text))
    text++;
  return *text == '\0';
}

/* After an optional '0' followed by b, o or x, the base; *text is moved
   past the prefix.  Returns 0 when '0' is followed by '_' or a digit. */
static inline unsigned ADT_LITERAL_BASE (const char **text)
{
  const char *p = *text;
  if (p[0] != '0')
    return 10;
  if (p[1] == 'b' || p[1] == 'o' || p[1] == 'x') {
    *text = p + 2;
    return p[1] == 'b' ? 2 : p[1] == 'o' ? 8 : 16;
  }
  if (p[1] == '_' || ADT_IS_DIGIT (p[1]))
    return 0;
  return 10;
}

static inline ADT_NAT ADT_TO_NAT_STRING (const char *text, MOLVEN_LIB_EVENT E)
{
  char buffer[ADT_LITERAL_BUFFER];
  const char *end;
  unsigned base;
  uint64_t value;
  if (text == NULL)
    ADT_REFUSE (E, ADT_LINE_NAT_NULL);
  while (ADT_IS_SPACE (*text))
    text++;
  if (*text == '-' || *text == '+')
    ADT_REFUSE (E, ADT_LINE_NAT_SIGN);
  base = ADT_LITERAL_BASE (&text);
  if (base == 0)
    ADT_REFUSE (E, ADT_LINE_NAT_LEADING_ZERO);
  if (ADT_COPY_LITERAL (text, buffer, 0, 0) < 0)
    ADT_REFUSE (E, ADT_LINE_NAT_TOO_LONG);
  if (ADT_READ_DIGITS (buffer, base, UINT32_MAX, &value, &end) <= 0
      || !ADT_ONLY_SPACE (end))
    ADT_REFUSE (E, ADT_LINE_NAT_SYNTAX);
  return (ADT_NAT) value;
}

static inline ADT_INT ADT_TO_INT_STRING (const char *text, MOLVEN_LIB_EVENT E)
{
  char buffer[ADT_LITERAL_BUFFER];
  const char *end;
  int kept = 0, signed_text = 0, negative = 0, count;
  unsigned base;
  uint64_t value;
  if (text == NULL)
    ADT_REFUSE (E, ADT_LINE_INT_NULL);
  while (ADT_IS_SPACE (*text))
    text++;
  if (*text == '-' || *text == '+') {
    signed_text = 1;
    negative = *text == '-';
    buffer[kept++] = *text++;
  }
  base = ADT_LITERAL_BASE (&text);
  if (base == 0)
    ADT_REFUSE (E, ADT_LINE_INT_LEADING_ZERO);
  kept = ADT_COPY_LITERAL (text, buffer, kept, 0);
  if (kept < 0)
    ADT_REFUSE (E, ADT_LINE_INT_TOO_LONG);
  /* Only the sign before the prefix counts; another one is refused. */
  count = ADT_READ_DIGITS (buffer + signed_text, base,
                           negative ? 2147483648u : 2147483647u, &value, &end);
  if (count == 0 && ADT_ONLY_SPACE (buffer))
    return 0;   /* the empty text, or a prefix alone */
  if (count <= 0 || !ADT_ONLY_SPACE (end))
    ADT_REFUSE (E, ADT_LINE_INT_SYNTAX);
  return negative ? ADT_WRAP_INT (0u - (uint32_t) value) : (ADT_INT) value;
}

/* True when text begins with word (upper case) in any letter case. */
static inline int ADT_BEGINS_WITHOUT_CASE (const char *text, const char *word)
{
  for (; *word != '\0'; text++, word++)
    if (toupper ((unsigned char) *text) != *word)
      return 0;
  return 1;
}

/* True when text is [sign] digits [. digits] [(e|E) [sign] digits] with
   nothing else: the forms of a real literal, and no "inf", "nan" or
   hexadecimal form that the C library would also read. */
static inline int ADT_IS_REAL_SYNTAX (const char *p)
{
  int digits;
  if (*p == '-' || *p == '+')
    p++;
  for (digits = 0; ADT_IS_DIGIT (*p); p++)
    digits++;
  if (digits == 0)
    return 0;
  if (*p == '.') {
    for (p++, digits = 0; ADT_IS_DIGIT (*p); p++)
      digits++;
    if (digits == 0)
      return 0;
  }
  if (*p == 'e' || *p == 'E') {
    p++;
    if (*p == '-' || *p == '+')
      p++;
    for (digits = 0; ADT_IS_DIGIT (*p); p++)
      digits++;
    if (digits == 0)
      return 0;
  }
  return *p == '\0';
}

static inline ADT_REAL ADT_TO_REAL_STRING (const char *text,
                                           MOLVEN_LIB_EVENT E)
{
  char buffer[ADT_LITERAL_BUFFER];
  const char *start = text;
  char *end;
  int kept = 0, fraction = 0, exponent = 0;
  ADT_REAL value;
  if (text == NULL)
    ADT_REFUSE (E, ADT_LINE_REAL_NULL);
  while (ADT_IS_SPACE (*text))
    text++;
  if (*text == '-' || *text == '+')
    buffer[kept++] = *text++;
  if (text[0] == '0' && (ADT_IS_DIGIT (text[1]) || text[1] == '_'))
    ADT_REFUSE (E, ADT_LINE_REAL_LEADING_ZERO);
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    ADT_REFUSE (E, ADT_LINE_REAL_HEXADECIMAL);
  if (ADT_BEGINS_WITHOUT_CASE (start, "INF")
      || ADT_BEGINS_WITHOUT_CASE (start, "NAN"))
    ADT_REFUSE (E, ADT_LINE_REAL_INF_NAN);
  if (*text == '.')
    ADT_REFUSE (E, ADT_LINE_REAL_NO_INTEGRAL);
  while (*text != '\0') {
    if (*text == '.') {
      if (!ADT_IS_DIGIT (text[1]))
        ADT_REFUSE (E, ADT_LINE_REAL_NO_FRACTION);
      fraction = 1;
    } else if (*text == 'e' || *text == 'E') {
      exponent = 1;
    }
    if (kept == ADT_LITERAL_BUFFER - 1)
      ADT_REFUSE (E, ADT_LINE_REAL_TOO_LONG);
    buffer[kept++] = *text;
    if (text[1] == '_' && ADT_IS_DIGIT (text[0]) && ADT_IS_DIGIT (text[2]))
      text += 2;
    else
      text += 1;
  }
  buffer[kept] = '\0';
  if (!fraction && !exponent)
    ADT_REFUSE (E, ADT_LINE_REAL_NOT_REAL);
  /* Trailing white space is allowed; the rest must be a real literal. */
  while (kept > 0 && ADT_IS_SPACE (buffer[kept - 1]))
    buffer[--kept] = '\0';
  if (!ADT_IS_REAL_SYNTAX (buffer))
    ADT_REFUSE (E, ADT_LINE_REAL_SYNTAX);
  errno = 0;
  value = strtod (buffer, &end);
  if (*end != '\0'
      || (errno == ERANGE && (value == 0.0 || isinf (value))))
    ADT_REFUSE (E, ADT_LINE_REAL_SYNTAX);
  return value;
}

static inline int ADT_IS_OCTAL (char c)
{
  return c >= '0' && c <= '7';
}

/* text is a whole character literal, quotes included; characters after the
   closing quote are not examined, and none is read past the end. */
static inline ADT_CHAR ADT_TO_CHAR_STRING (const char *text,
                                           MOLVEN_LIB_EVENT E)
{
  ADT_CHAR value;
  size_t closing;
  if (text == NULL || text[0] != '\'')
    ADT_REFUSE (E, ADT_LINE_CHAR_NO_QUOTE);
  if (text[1] == '\0')
    ADT_REFUSE (E, ADT_LINE_CHAR_NO_CLOSING);
  if (text[1] != '\\') {
    value = (ADT_CHAR) text[1];
    closing = 2;
  } else {
    char c = text[2];
    closing = 3;
    switch (c) {
    case '"': value = '"'; break;
    case '\'': value = '\''; break;
    case '?': value = '?'; break;
    case '\\': value = '\\'; break;
    case 'a': value = 7; break;
    case 'b': value = 8; break;
    case 'f': value = 12; break;
    case 'n': value = 10; break;
    case 'r': value = 13; break;
    case 't': value = 9; break;
    case 'v': value = 11; break;
    case '\0':
      ADT_REFUSE (E, ADT_LINE_CHAR_NO_CLOSING);
    case '0': case '1': case '2': case '3':
      if (ADT_IS_OCTAL (text[3]) && ADT_IS_OCTAL (text[4])) {
        value = (ADT_CHAR) ((c - '0') * 64 + (text[3] - '0') * 8
                            + (text[4] - '0'));
        closing = 5;
      } else if (c == '0') {
        value = 0;
      } else {
        ADT_REFUSE (E, ADT_LINE_CHAR_OCTAL);
      }
      break;
    case 'x':
      if (isxdigit ((unsigned char) text[3])
          && isxdigit ((unsigned char) text[4])) {
        value = (ADT_CHAR) (ADT_DIGIT_VALUE (text[3]) * 16
                            + ADT_DIGIT_VALUE (text[4]));
        closing = 5;
      } else {
        ADT_REFUSE (E, ADT_LINE_CHAR_HEXADECIMAL);
      }
      break;
    default:
      ADT_REFUSE (E, ADT_LINE_CHAR_ESCAPE);
    }
  }
  if (text[closing] != '\'')
    ADT_REFUSE (E, ADT_LINE_CHAR_NO_CLOSING);
  return value;
}

/* ------------------------------------------------------------------ */
/* What the predefined library's pragmas and the generated code name  */
/* for the predefined types, T being BOOL, NAT, INT, REAL, CHAR or    */
/* STRING: the comparison function ADT_CMP_T (equality), the printing */
/* function ADT_PRINT_T (a value as an action's offer shows it), the  */
/* iteration pair ADT_FIRST_T () and ADT_NEXT_T (x) (which advances   */
/* its variable and yields whether the old value was below the last   */
/* one), and the operations named in the library that no section      */
/* above defines.                                                     */

#define ADT_CMP_FUNCTION(T)                                             \
  static inline ADT_BOOL ADT_CMP_##T (ADT_##T a, ADT_##T b)             \
  {                                                                     \
    return ADT_EQ_##T (a, b);                                           \
  }
ADT_CMP_FUNCTION (BOOL)
ADT_CMP_FUNCTION (NAT)
ADT_CMP_FUNCTION (INT)
ADT_CMP_FUNCTION (REAL)
ADT_CMP_FUNCTION (CHAR)

static inline ADT_BOOL ADT_CMP_STRING (const char *a, const char *b)
{
  return ADT_EQ_STRING (a, b);
}

/* "and then" and "or else" evaluate their second operand only when the
   first does not decide. */
#define ADT_AND_THEN_BOOL(a, b) ((ADT_BOOL) (((a) & 1) ? ((b) & 1) : 0))
#define ADT_OR_ELSE_BOOL(a, b) ((ADT_BOOL) (((a) & 1) ? 1 : ((b) & 1)))

/* NAT's constructors 0 and SUCC (X : NAT), their tests and the field X of
   SUCC; SUCC does not check for overflow. */
#define ADT_ZERO_NAT() ((ADT_NAT) 0)
#define ADT_SUCC_NAT(x) ((ADT_NAT) ((x) + 1u))
#define MOLVEN_MATCH_ADT_SUCC(x) ((x) != 0)
#define MOLVEN_GET_ADT_NAT__SUCC__X(x) ((ADT_NAT) ((x) - 1u))

/* "**": modulo 2^32 for NAT and INT (an INT to a NAT power), pow for
   REAL. */
static inline uint32_t ADT_POWER_UNSIGNED (uint32_t a, uint32_t b)
{
  uint32_t result = 1;
  while (b != 0) {
    if (b & 1)
      result *= a;
    a *= a;
    b >>= 1;
  }
  return result;
}

static inline ADT_NAT ADT_POWER_NAT (ADT_NAT a, ADT_NAT b)
{
  return ADT_POWER_UNSIGNED (a, b);
}

static inline ADT_INT ADT_POWER_INT (ADT_INT a, ADT_NAT b)
{
  return ADT_WRAP_INT (ADT_POWER_UNSIGNED ((uint32_t) a, b));
}

static inline ADT_REAL ADT_POWER_REAL (ADT_REAL a, ADT_REAL b)
{
  return pow (a, b);
}

/* Printing.  A character is shown between single quotes and a string
   between double quotes, with a backslash before a quote of their kind
   and before a backslash, and an octal escape for a byte that is not
   printable. */
static inline size_t ADT_QUOTED_BYTE (unsigned char c, char quote, char *out)
{
  if (c == (unsigned char) quote || c == '\\') {
    if (out != NULL) {
      out[0] = '\\';
      out[1] = (char) c;
    }
    return 2;
  }
  if (c < 0x20 || c >= 0x7F) {
    if (out != NULL) {
      out[0] = '\\';
      out[1] = (char) ('0' + (c >> 6));
      out[2] = (char) ('0' + ((c >> 3) & 7));
      out[3] = (char) ('0' + (c & 7));
    }
    return 4;
  }
  if (out != NULL)
    out[0] = (char) c;
  return 1;
}

static inline void ADT_PRINT_QUOTED (FILE *file, const char *s, size_t n,
                                     char quote)
{
  char byte[4];
  size_t i;
  fputc (quote, file);
  for (i = 0; i < n; i++)
    fwrite (byte, 1, ADT_QUOTED_BYTE ((unsigned char) s[i], quote, byte),
            file);
  fputc (quote, file);
}

static inline void ADT_PRINT_BOOL (FILE *file, ADT_BOOL a)
{
  fputs (BOOL_NAMES[a & 1].text, file);
}

static inline void ADT_PRINT_NAT (FILE *file, ADT_NAT a)
{
  fprintf (file, "%lu", (unsigned long) a);
}

static inline void ADT_PRINT_INT (FILE *file, ADT_INT a)
{
  fprintf (file, "%ld", (long) a);
}

static inline void ADT_PRINT_REAL (FILE *file, ADT_REAL a)
{
  fprintf (file, "%g", a);
}

static inline void ADT_PRINT_CHAR (FILE *file, ADT_CHAR c)
{
  char text = (char) c;
  ADT_PRINT_QUOTED (file, &text, 1, '\'');
}

static inline void ADT_PRINT_STRING (FILE *file, const char *s)
{
  ADT_PRINT_QUOTED (file, s, strlen (s), '"');
}

/* The text of a string as ADT_PRINT_STRING shows it, in a new string: the
   text of a string field in the text of a constructed value. */
static inline ADT_STRING ADT_TO_STRING_STRING (const char *s)
{
  size_t n = 2, i, at = 1;
  ADT_STRING result;
  for (i = 0; s[i] != '\0'; i++)
    n += ADT_QUOTED_BYTE ((unsigned char) s[i], '"', NULL);
  result = ADT_STRING_ALLOCATE (n + 1, "ADT_TO_STRING_STRING",
                                ADT_LINE_STRING_NEW);
  result[0] = '"';
  for (i = 0; s[i] != '\0'; i++)
    at += ADT_QUOTED_BYTE ((unsigned char) s[i], '"', result + at);
  result[at] = '"';
  result[at + 1] = '\0';
  return result;
}

/* Iteration: every value in ascending order; REAL and STRING have none. */
#define ADT_FIRST_BOOL() ((ADT_BOOL) 0)
#define ADT_NEXT_BOOL(x) (((x) & 1) == 0 ? ((x) = 1, 1) : 0)
#define ADT_FIRST_NAT() ((ADT_NAT) 0)
#define ADT_NEXT_NAT(x) ((x) < UINT32_MAX ? ((x)++, 1) : 0)
#define ADT_FIRST_INT() ((ADT_INT) (-ADT_INT_MAX - 1))
#define ADT_NEXT_INT(x) ((x) < ADT_INT_MAX ? ((x)++, 1) : 0)
#define ADT_FIRST_CHAR() ((ADT_CHAR) 0)
#define ADT_NEXT_CHAR(x) ((x) < 255 ? ((x)++, 1) : 0)
#define ADT_FIRST_REAL() (MOLVEN_NO_ITERATOR_CALLED ("REAL"), (ADT_REAL) 0)
#define ADT_NEXT_REAL(x) (molven_use (x), MOLVEN_NO_ITERATOR ("REAL"))
#define ADT_FIRST_STRING() (MOLVEN_NO_ITERATOR_CALLED ("STRING"), (ADT_STRING) NULL)
#define ADT_NEXT_STRING(x) (molven_use (x), MOLVEN_NO_ITERATOR ("STRING"))

#ifdef __cplusplus
}
#endif

#endif /* KELDAR_PREDEFINED_H */
