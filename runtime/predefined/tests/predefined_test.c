/*
 * predefined_test.c: the operations of keldar_predefined.h, one table of
 * cases per family.  Each case runs under a trap that declares the event
 * "E" and prints the operation's result, or the trap dump of the refusal, whose position names the failure
 * ("keldar_predefined.h:683: ...").  The header's directory, which depends
 * on how the compiler found it, is cut from the dump before comparing.
 */
#include "keldar_predefined.h"
#include "runtime_check.h"

#include <float.h>
#include <limits.h>

/* Lets a failed allocation return NULL under AddressSanitizer, so that
   the memory-shortage paths can be reached. */
const char *__asan_default_options (void);
/* Hook that the AddressSanitizer runtime looks up by this exact name and calls at start-up for
   default options. Nothing in the program calls it, and the separate declaration gives the
   external definition below a prototype. */
const char *__asan_default_options (void)
{
  /* By default the sanitizer stops the process on an oversized request. With this option malloc
     returns NULL instead, so alloc_string_shortage and alloc_body_shortage reach the macros' own
     message, which test_fatal compares. */
  return "allocator_may_return_null=1";
}

/* One row of a table. The operands are kept as text, so one struct serves every operand type;
   apply converts them as the operation requires. An operand the operation does not take is 0, but
   a null a in test_literals is itself the input under test. The field expected is the complete
   output, including the quotes print_string adds. */
typedef struct {
  const char *op;
  const char *a, *b, *c;
  const char *expected;
} op_case;

/* Base 0 lets strtoul take decimal, 0x and leading-zero octal. The text must not be null, so a row
   has to fill every operand that its branch in apply converts. */
static ADT_NAT nat (const char *text)
{
  return (ADT_NAT) strtoul (text, NULL, 0);
}

/* Signed counterpart of nat, with the same base 0 and the same need for a non-null text.
   "-2147483648" converts without loss. */
static ADT_INT integer (const char *text)
{
  return (ADT_INT) strtol (text, NULL, 0);
}

/* strtod also reads "nan", "-inf" and "-0.0", which is how the tables pass these values to
   ADT_TO_INT_REAL and ADT_DIV_REAL. */
static ADT_REAL real (const char *text)
{
  return strtod (text, NULL);
}

/* Takes ownership of s and frees it, so it may be given heap strings only, not literals or a
   case's own text. The added quotes make an empty result visible as "". */
static void print_string (ADT_STRING s)
{
  printf ("\"%s\"", s);
  free (s);
}

/* Applies the operation named op to the case's arguments with the event E
   and prints its result. */
static void apply (const op_case *k, MOLVEN_LIB_EVENT E)
{
  /* The operation is evaluated as an argument, before printf or print_string writes anything. If
     it raises E, control leaves apply through the trap, and the output holds the dump alone with
     no partial result before it. */
  const char *op = k->op;
#define IS(name) (strcmp (op, name) == 0)
  /* The names are tried in order until one matches, and a name without a branch prints "unknown
     operation", which no table expects, so a misspelt row fails. Results of ADT_TO_REAL_NAT,
     ADT_TO_REAL_INT and ADT_TO_REAL_STRING use %.17g, enough digits to tell any two doubles apart;
     a shorter format could hide a rounding error. */
  if (IS ("MINUS_NAT")) printf ("%u", ADT_MINUS_NAT (nat (k->a), nat (k->b), E));
  else if (IS ("DIV_NAT")) printf ("%u", ADT_DIV_NAT (nat (k->a), nat (k->b), E));
  else if (IS ("MOD_NAT")) printf ("%u", ADT_MOD_NAT (nat (k->a), nat (k->b), E));
  else if (IS ("GCD_NAT")) printf ("%u", ADT_GCD_NAT (nat (k->a), nat (k->b), E));
  else if (IS ("SCM_NAT")) printf ("%u", ADT_SCM_NAT (nat (k->a), nat (k->b), E));
  else if (IS ("TO_CHAR_NAT")) printf ("%u", ADT_TO_CHAR_NAT (nat (k->a), E));
  else if (IS ("TO_INT_NAT")) printf ("%d", ADT_TO_INT_NAT (nat (k->a), E));
  else if (IS ("TO_REAL_NAT")) printf ("%.17g", ADT_TO_REAL_NAT (nat (k->a), E));
  else if (IS ("TO_STRING_NAT")) print_string (ADT_TO_STRING_NAT (nat (k->a)));
  else if (IS ("PLUS_NAT")) printf ("%u", ADT_PLUS_NAT (nat (k->a), nat (k->b)));
  else if (IS ("TIMES_NAT")) printf ("%u", ADT_TIMES_NAT (nat (k->a), nat (k->b)));
  else if (IS ("DIV_INT")) printf ("%d", ADT_DIV_INT (integer (k->a), integer (k->b), E));
  else if (IS ("MOD_INT")) printf ("%d", ADT_MOD_INT (integer (k->a), integer (k->b), E));
  else if (IS ("REM_INT")) printf ("%d", ADT_REM_INT (integer (k->a), integer (k->b), E));
  else if (IS ("TO_NAT_INT")) printf ("%u", ADT_TO_NAT_INT (integer (k->a), E));
  else if (IS ("TO_REAL_INT")) printf ("%.17g", ADT_TO_REAL_INT (integer (k->a), E));
  else if (IS ("TO_STRING_INT")) print_string (ADT_TO_STRING_INT (integer (k->a)));
  else if (IS ("PLUS_INT")) printf ("%d", ADT_PLUS_INT (integer (k->a), integer (k->b)));
  else if (IS ("MINUS_INT")) printf ("%d", ADT_MINUS_INT (integer (k->a), integer (k->b)));
  else if (IS ("TIMES_INT")) printf ("%d", ADT_TIMES_INT (integer (k->a), integer (k->b)));
  else if (IS ("NEG_INT")) printf ("%d", ADT_NEG_INT (integer (k->a)));
  else if (IS ("NUMERAL_PLUS")) printf ("%d", MOLVEN_NUMERAL_PLUS (integer (k->a), integer (k->b), E));
  else if (IS ("DIV_REAL")) printf ("%g", ADT_DIV_REAL (real (k->a), real (k->b), E));
  else if (IS ("TO_INT_REAL")) printf ("%d", ADT_TO_INT_REAL (real (k->a), E));
  else if (IS ("TO_STRING_REAL")) print_string (ADT_TO_STRING_REAL (real (k->a)));
  else if (IS ("AND_BOOL")) printf ("%u", ADT_AND_BOOL ((ADT_BOOL) nat (k->a), (ADT_BOOL) nat (k->b)));
  else if (IS ("OR_BOOL")) printf ("%u", ADT_OR_BOOL ((ADT_BOOL) nat (k->a), (ADT_BOOL) nat (k->b)));
  else if (IS ("EQ_BOOL")) printf ("%u", ADT_EQ_BOOL ((ADT_BOOL) nat (k->a), (ADT_BOOL) nat (k->b)));
  else if (IS ("TO_STRING_BOOL")) print_string (ADT_TO_STRING_BOOL ((ADT_BOOL) nat (k->a)));
  else if (IS ("TO_STRING_CHAR")) print_string (ADT_TO_STRING_CHAR ((ADT_CHAR) nat (k->a)));
  else if (IS ("STRING_NEW")) print_string (ADT_STRING_NEW (k->a));
  else if (IS ("CONCAT_STRING")) print_string (ADT_CONCAT_STRING (k->a, k->b));
  else if (IS ("PREFIX_STRING")) print_string (ADT_PREFIX_STRING (k->a, nat (k->b)));
  else if (IS ("SUFFIX_STRING")) print_string (ADT_SUFFIX_STRING (k->a, nat (k->b)));
  else if (IS ("SUBSTR_STRING")) print_string (ADT_SUBSTR_STRING (k->a, nat (k->b), nat (k->c)));
  else if (IS ("EMPTY_STRING")) printf ("%u", ADT_EMPTY_STRING (k->a));
  else if (IS ("NTH_STRING")) printf ("%u", ADT_NTH_STRING (k->a, nat (k->b)));
  else if (IS ("INDEX_STRING")) printf ("%u", ADT_INDEX_STRING (k->a, k->b));
  else if (IS ("RINDEX_STRING")) printf ("%u", ADT_RINDEX_STRING (k->a, k->b));
  else if (IS ("LT_STRING")) printf ("%u", ADT_LT_STRING (k->a, k->b));
  else if (IS ("TO_NAT_STRING")) printf ("%u", ADT_TO_NAT_STRING (k->a, E));
  else if (IS ("TO_INT_STRING")) printf ("%d", ADT_TO_INT_STRING (k->a, E));
  else if (IS ("TO_REAL_STRING")) printf ("%.17g", ADT_TO_REAL_STRING (k->a, E));
  else if (IS ("TO_CHAR_STRING")) printf ("%u", ADT_TO_CHAR_STRING (k->a, E));
  else printf ("unknown operation %s", op);
#undef IS
}

/* Body run for one row: it opens a trap, creates E for it and applies the operation. A plain
   result is printed by apply, a refusal by the dump. */
static void run_case (void *arg)
{
  const op_case *k = (const op_case *) arg;
  jmp_buf context;
  /* E is assigned after the trap entry and read again after a raise has jumped back to it. C
     leaves an ordinary local changed in between with an indeterminate value, hence the qualifier. */
  MOLVEN_CLOBBERED MOLVEN_LIB_EVENT E;
  /* Yields 0 on the first pass. A raise of E resumes here a second time with a nonzero value,
     which selects the dump. */
  if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
    E = MOLVEN_LIB_EVENT_CREATE (context);
    apply (k, E);
  } else {
    MOLVEN_LIB_TRAP_DUMP ("E", 0);
  }
  /* Both paths meet here, so the event is deleted and the trap left once per case, whether or not
     the operation was refused. */
  MOLVEN_LIB_EVENT_DELETE (E);
  MOLVEN_LIB_TRAP_LEAVE ();
}

/* The output with the header's directory (if any) cut from a dump line. */
static const char *without_directory (const char *out)
{
  /* The result points into out and must not be used after the run that owns the text is freed. */
  const char *name = strstr (out, "keldar_predefined.h:");
  /* The name has to start the output or follow a slash, so a longer file name that merely ends in
     it is not cut. Testing name == out first keeps name[-1] from reading before the buffer. */
  if (name != NULL && (name == out || name[-1] == '/'))
    return name;
  /* Ordinary results such as "3" contain no position and are compared unchanged. */
  return out;
}

/* The expected output of a refusal at the given line. */
#define AT(line) "keldar_predefined.h:" #line ": \"E\" event raised\n"

/* Runs every row even after a mismatch, so one execution reports all differing cases. */
static void check_cases (const op_case *cases, size_t count)
{
  size_t i;
  for (i = 0; i < count; i++) {
    /* The cast drops const because the callback takes a void pointer; run_case restores it and
       does not write to the row. */
    check_run run = check_in_process (run_case, (void *) &cases[i]);
    const char *out = without_directory (run.out);
    /* The whole output must match, not just a part of it. The exit code is checked as well, so a
       case that prints the right text and then ends badly still fails. */
    if (strcmp (out, cases[i].expected) != 0 || run.exit_code != 0) {
      /* Null operands are replaced before printing, since passing a null pointer to %s is
         undefined. A null a shows as "null" to tell it from an empty string. */
      fprintf (stderr, "%s (%s, %s, %s): got \"%s\" (exit %d) %s, "
               "expected \"%s\"\n", cases[i].op,
               cases[i].a ? cases[i].a : "null", cases[i].b ? cases[i].b : "",
               cases[i].c ? cases[i].c : "", run.out, run.exit_code, run.err,
               cases[i].expected);
      check_failure_count++;
    }
    /* Comes last because out points into run.out. */
    check_run_free (&run);
  }
}

/* Takes an array, not a pointer: sizeof on a pointer would give a wrong count. */
#define CHECK_CASES(table) check_cases (table, sizeof table / sizeof table[0])

/* Plain NAT and INT arithmetic wraps at 32 bits and takes no event: 4294967295 + 2 gives 1, and
   65536 * 65537 = 2^32 + 65536 gives 65536. The operations given E refuse instead: the least
   common multiple of 65536 and 65537 is 4295032832, above the largest NAT, 4294967295. */
static void test_numbers (void)
{
  /* DIV_INT truncates, so -7 by 2 gives -3 and REM_INT gives -1, as -3 * 2 - 1 = -7. MOD_INT takes
     the sign of the divisor: 1 for -7 by 2, -1 for 7 by -2. Dividing -2147483648 by -1 is refused
     because 2147483648 is no INT, yet MOD_INT and REM_INT return 0 there. TO_INT_REAL refuses
     2147483647.5 although its truncation would fit. The AT numbers are lines of
     keldar_predefined.h, so adding or removing lines there means updating them here. */
  static const op_case cases[] = {
    { "MINUS_NAT", "3", "3", 0, "0" },
    { "MINUS_NAT", "3", "4", 0, AT (683) },
    { "DIV_NAT", "7", "2", 0, "3" },
    { "DIV_NAT", "7", "0", 0, AT (703) },
    { "MOD_NAT", "7", "2", 0, "1" },
    { "MOD_NAT", "7", "0", 0, AT (723) },
    { "GCD_NAT", "12", "18", 0, "6" },
    { "GCD_NAT", "0", "5", 0, AT (745) },
    { "GCD_NAT", "5", "0", 0, AT (745) },
    { "SCM_NAT", "4", "6", 0, "12" },
    { "SCM_NAT", "6", "4", 0, "12" },
    { "SCM_NAT", "0", "6", 0, AT (773) },
    { "SCM_NAT", "4294967295", "1", 0, "4294967295" },
    { "SCM_NAT", "65536", "65537", 0, AT (773) },   /* exceeds NAT */
    { "SCM_NAT", "4294967295", "4294967294", 0, AT (773) },
    { "TO_CHAR_NAT", "255", 0, 0, "255" },
    { "TO_CHAR_NAT", "256", 0, 0, AT (804) },
    { "TO_INT_NAT", "2147483647", 0, 0, "2147483647" },
    { "TO_INT_NAT", "2147483648", 0, 0, AT (828) },
    { "TO_REAL_NAT", "4294967295", 0, 0, "4294967295" },
    { "PLUS_NAT", "4294967295", "2", 0, "1" },
    { "TIMES_NAT", "65536", "65537", 0, "65536" },
    { "DIV_INT", "-7", "2", 0, "-3" },
    { "DIV_INT", "7", "0", 0, AT (896) },
    { "DIV_INT", "-2147483648", "-1", 0, AT (896) },
    { "DIV_INT", "-2147483648", "1", 0, "-2147483648" },
    { "MOD_INT", "0", "5", 0, "0" },
    { "MOD_INT", "-7", "2", 0, "1" },
    { "MOD_INT", "7", "-2", 0, "-1" },
    { "MOD_INT", "-6", "3", 0, "0" },
    { "MOD_INT", "-7", "-2", 0, "-1" },
    { "MOD_INT", "-2147483648", "-1", 0, "0" },
    { "MOD_INT", "7", "0", 0, AT (916) },
    { "REM_INT", "-7", "2", 0, "-1" },
    { "REM_INT", "7", "-2", 0, "1" },
    { "REM_INT", "-2147483648", "-1", 0, "0" },
    { "REM_INT", "7", "0", 0, AT (938) },
    { "TO_NAT_INT", "0", 0, 0, "0" },
    { "TO_NAT_INT", "-1", 0, 0, AT (962) },
    { "TO_REAL_INT", "-2147483648", 0, 0, "-2147483648" },
    { "PLUS_INT", "2147483647", "1", 0, "-2147483648" },
    { "MINUS_INT", "-2147483648", "1", 0, "2147483647" },
    { "TIMES_INT", "65536", "65536", 0, "0" },
    { "NEG_INT", "-2147483648", 0, 0, "-2147483648" },
    { "NUMERAL_PLUS", "2147483547", "100", 0, "2147483647" },
    { "NUMERAL_PLUS", "2147483548", "100", 0, AT (1781) },
    { "NUMERAL_PLUS", "2147483647", "0", 0, "2147483647" },
    { "NUMERAL_PLUS", "1", "2147483646", 0, "2147483647" },
    { "NUMERAL_PLUS", "2", "2147483646", 0, AT (1781) },
    { "DIV_REAL", "1", "4", 0, "0.25" },
    { "DIV_REAL", "1", "0", 0, AT (1027) },
    { "DIV_REAL", "1", "-0.0", 0, AT (1027) },
    { "TO_INT_REAL", "-2.9", 0, 0, "-2" },
    { "TO_INT_REAL", "2147483647.0", 0, 0, "2147483647" },
    { "TO_INT_REAL", "-2147483648.0", 0, 0, "-2147483648" },
    { "TO_INT_REAL", "2147483647.5", 0, 0, AT (1051) },
    { "TO_INT_REAL", "-2147483649", 0, 0, AT (1051) },
    { "TO_INT_REAL", "nan", 0, 0, AT (1051) },
    { "TO_INT_REAL", "-inf", 0, 0, AT (1051) },
    { "AND_BOOL", "3", "1", 0, "1" },
    { "AND_BOOL", "2", "1", 0, "0" },           /* only bit 0 counts */
    { "OR_BOOL", "2", "0", 0, "0" },
    { "EQ_BOOL", "3", "1", 0, "1" },
  };
  CHECK_CASES (cases);
}

static void test_to_string (void)
{
  /* The integer rows use the extremes, whose texts are the longest: ten digits for NAT, eleven
     characters for INT. Reals keep six significant digits, so -1.2345678e-300 becomes
     -1.23457e-300. A BOOL of 2 reads FALSE because its bit 0 is clear, and CHAR 0 gives an empty
     string because it is the terminator. */
  static const op_case cases[] = {
    { "TO_STRING_NAT", "0", 0, 0, "\"0\"" },
    { "TO_STRING_NAT", "4294967295", 0, 0, "\"4294967295\"" },
    { "TO_STRING_INT", "-2147483648", 0, 0, "\"-2147483648\"" },
    { "TO_STRING_INT", "2147483647", 0, 0, "\"2147483647\"" },
    { "TO_STRING_INT", "-9", 0, 0, "\"-9\"" },
    { "TO_STRING_REAL", "0.1", 0, 0, "\"0.1\"" },
    { "TO_STRING_REAL", "1e100", 0, 0, "\"1e+100\"" },
    { "TO_STRING_REAL", "-1.2345678e-300", 0, 0, "\"-1.23457e-300\"" },
    { "TO_STRING_BOOL", "1", 0, 0, "\"TRUE\"" },
    { "TO_STRING_BOOL", "2", 0, 0, "\"FALSE\"" },
    { "TO_STRING_CHAR", "65", 0, 0, "\"A\"" },
    { "TO_STRING_CHAR", "0", 0, 0, "\"\"" },
  };
  CHECK_CASES (cases);
}

/* None of these operations takes an event, so an out-of-range position or length must produce a
   value, namely an empty or shortened string, or 0. */
static void test_strings (void)
{
  /* Positions count from 1, which leaves 0 free to mean not found in INDEX_STRING and
     RINDEX_STRING. SUBSTR_STRING from 5 with length 4294967295 must give "ef"; adding the two in
     32 bits would wrap to 4. RINDEX_STRING finds overlapping matches, so "aa" in "aaa" is at 2. An
     empty pattern is found at 1 by INDEX_STRING and at 3, the last character of "abc", by
     RINDEX_STRING. */
  static const op_case cases[] = {
    { "SUBSTR_STRING", "abcdef", "2", "3", "\"bcd\"" },
    { "SUBSTR_STRING", "abcdef", "5", "10", "\"ef\"" },
    { "SUBSTR_STRING", "abcdef", "5", "4294967295", "\"ef\"" },
    { "SUBSTR_STRING", "abcdef", "0", "3", "\"\"" },
    { "SUBSTR_STRING", "abcdef", "7", "3", "\"\"" },
    { "SUBSTR_STRING", "abcdef", "6", "0", "\"\"" },
    { "PREFIX_STRING", "abc", "10", 0, "\"abc\"" },
    { "PREFIX_STRING", "abc", "2", 0, "\"ab\"" },
    { "PREFIX_STRING", "abc", "0", 0, "\"\"" },
    { "SUFFIX_STRING", "abc", "10", 0, "\"abc\"" },
    { "SUFFIX_STRING", "abc", "2", 0, "\"bc\"" },
    { "SUFFIX_STRING", "abc", "0", 0, "\"\"" },
    { "NTH_STRING", "abc", "3", 0, "99" },
    { "NTH_STRING", "abc", "4", 0, "0" },
    { "NTH_STRING", "abc", "4294967295", 0, "0" },
    { "NTH_STRING", "abc", "0", 0, "0" },
    { "INDEX_STRING", "abcabc", "bc", 0, "2" },
    { "INDEX_STRING", "abcabc", "x", 0, "0" },
    { "INDEX_STRING", "abc", "", 0, "1" },
    { "RINDEX_STRING", "abcabc", "bc", 0, "5" },
    { "RINDEX_STRING", "aaa", "aa", 0, "2" },
    { "RINDEX_STRING", "abc", "x", 0, "0" },
    { "RINDEX_STRING", "abc", "", 0, "3" },
    { "CONCAT_STRING", "ab", "cd", 0, "\"abcd\"" },
    { "CONCAT_STRING", "", "", 0, "\"\"" },
    { "STRING_NEW", "xyz", 0, 0, "\"xyz\"" },
    { "EMPTY_STRING", "", 0, 0, "1" },
    { "EMPTY_STRING", "a", 0, 0, "0" },
    { "LT_STRING", "ab", "b", 0, "1" },
  };
  CHECK_CASES (cases);
}

/* Texts whose kept characters (prefix excluded, sign included) number
   exactly the given count: "<N kept>" in a case's text stands for "0x",
   N - 1 zeros and a 1; "<N kept->" for "-0x", N - 2 zeros and a 1;
   "<N kept.>" for "1.", N - 2 zeros. */
static const char *long_literal (const char *pattern)
{
  /* Results stay in the table while the cases run, so each expanded pattern needs a buffer of its
     own. The table has six patterns; a ninth would overwrite the first. The longest text, "-0x"
     plus 127 digits and the terminator, takes 131 bytes. */
  static char texts[8][200];
  static int next = 0;
  char *t, form;
  int kept;
  /* The character right after "kept" selects the form. An ordinary text, even an empty one, does
     not give two conversions and is returned as it is. */
  if (sscanf (pattern, "<%d kept%c", &kept, &form) != 2)
    return pattern;
  t = texts[next++ % 8];
  if (form == '>') {
    /* The width pads the 1 with zeros: for 127 this writes 126 zeros and a 1 after the prefix. */
    sprintf (t, "0x%0*d", kept, 1);
  } else if (form == '-') {
    /* The sign counts as kept, so one digit fewer is written: for 127, the minus and 126 digits. */
    sprintf (t, "-0x%0*d", kept - 1, 1);
  } else {
    t[0] = '1';
    t[1] = '.';
    /* The "1." already supplies two kept characters, so kept must be at least 2. For 127 the zeros
       fill indices 2 to 126 and the terminator goes to 127. */
    memset (t + 2, '0', (size_t) kept - 2);
    t[kept] = '\0';
  }
  return t;
}

/* Covers the text-to-value conversions, where each kind of refusal has its own position. A literal
   with 127 kept characters is accepted and one with 128 is refused, for NAT, INT and REAL alike. */
static void test_literals (void)
{
  /* Neither static nor const, because the loop below replaces the patterns in a. Similar texts can
     differ by type: "" and "0x" are 0 for TO_INT_STRING but refused by TO_NAT_STRING.
     TO_REAL_STRING refuses a bare "1", while "1.5" and "1e3" pass. In TO_CHAR_STRING an octal
     escape has three digits, so '\101' is 64 + 1 = 65 and '\1' is refused, with '\0' accepted as a
     form of its own; text after the closing quote is ignored, as in "'a' and more". */
  op_case cases[] = {
    { "TO_NAT_STRING", "0", 0, 0, "0" },
    { "TO_NAT_STRING", "42", 0, 0, "42" },
    { "TO_NAT_STRING", "  42 \t", 0, 0, "42" },
    { "TO_NAT_STRING", "0b101", 0, 0, "5" },
    { "TO_NAT_STRING", "0o17", 0, 0, "15" },
    { "TO_NAT_STRING", "0xFF", 0, 0, "255" },
    { "TO_NAT_STRING", "0xff", 0, 0, "255" },
    { "TO_NAT_STRING", "1_000", 0, 0, "1000" },
    { "TO_NAT_STRING", "0xFF_FF", 0, 0, "65535" },
    { "TO_NAT_STRING", "4294967295", 0, 0, "4294967295" },
    { "TO_NAT_STRING", NULL, 0, 0, AT (1348) },
    { "TO_NAT_STRING", "+1", 0, 0, AT (1357) },
    { "TO_NAT_STRING", " -1", 0, 0, AT (1357) },
    { "TO_NAT_STRING", "007", 0, 0, AT (1381) },
    { "TO_NAT_STRING", "0_1", 0, 0, AT (1381) },
    { "TO_NAT_STRING", "1__0", 0, 0, AT (1422) },
    { "TO_NAT_STRING", "_1", 0, 0, AT (1422) },
    { "TO_NAT_STRING", "1_", 0, 0, AT (1422) },
    { "TO_NAT_STRING", "4294967296", 0, 0, AT (1422) },
    { "TO_NAT_STRING", "99999999999999999999999", 0, 0, AT (1422) },
    { "TO_NAT_STRING", "0X1F", 0, 0, AT (1422) },
    { "TO_NAT_STRING", "", 0, 0, AT (1422) },
    { "TO_NAT_STRING", "0x", 0, 0, AT (1422) },
    { "TO_NAT_STRING", "0b102", 0, 0, AT (1422) },
    { "TO_NAT_STRING", "4 2", 0, 0, AT (1422) },
    /* forms the C library's converter would accept after the prefix */
    { "TO_NAT_STRING", "0x0x5", 0, 0, AT (1422) },
    { "TO_NAT_STRING", "0x -5", 0, 0, AT (1422) },
    { "TO_NAT_STRING", "0x+5", 0, 0, AT (1422) },
    { "TO_NAT_STRING", "<127 kept>", 0, 0, "1" },
    { "TO_NAT_STRING", "<128 kept>", 0, 0, AT (1403) },
    { "TO_INT_STRING", "-2147483648", 0, 0, "-2147483648" },
    { "TO_INT_STRING", "2147483647", 0, 0, "2147483647" },
    { "TO_INT_STRING", "+5", 0, 0, "5" },
    { "TO_INT_STRING", "-0x1F", 0, 0, "-31" },
    { "TO_INT_STRING", "", 0, 0, "0" },
    { "TO_INT_STRING", "0x", 0, 0, "0" },
    { "TO_INT_STRING", NULL, 0, 0, AT (1448) },
    { "TO_INT_STRING", "-012", 0, 0, AT (1481) },
    { "TO_INT_STRING", "2147483648", 0, 0, AT (1523) },
    { "TO_INT_STRING", "-2147483649", 0, 0, AT (1523) },
    { "TO_INT_STRING", "-", 0, 0, AT (1523) },
    { "TO_INT_STRING", "--5", 0, 0, AT (1523) },
    { "TO_INT_STRING", "- 5", 0, 0, AT (1523) },
    { "TO_INT_STRING", "0x-5", 0, 0, AT (1523) },
    { "TO_INT_STRING", "0b0b1", 0, 0, AT (1523) },
    { "TO_INT_STRING", "<127 kept->", 0, 0, "-1" },
    { "TO_INT_STRING", "<128 kept->", 0, 0, AT (1504) },
    { "TO_REAL_STRING", "<127 kept.>", 0, 0, "1" },
    { "TO_REAL_STRING", "<128 kept.>", 0, 0, AT (1612) },
    { "TO_REAL_STRING", "1.5", 0, 0, "1.5" },
    { "TO_REAL_STRING", "1e3", 0, 0, "1000" },
    { "TO_REAL_STRING", "1_000.25", 0, 0, "1000.25" },
    { "TO_REAL_STRING", "-0.5", 0, 0, "-0.5" },
    { "TO_REAL_STRING", " 2.5E-1 ", 0, 0, "0.25" },
    { "TO_REAL_STRING", "4.9e-324", 0, 0, "4.9406564584124654e-324" },
    { "TO_REAL_STRING", NULL, 0, 0, AT (1550) },
    { "TO_REAL_STRING", "01.5", 0, 0, AT (1564) },
    { "TO_REAL_STRING", "0x1p3", 0, 0, AT (1568) },
    { "TO_REAL_STRING", "inf", 0, 0, AT (1576) },
    { "TO_REAL_STRING", "NaN", 0, 0, AT (1576) },
    { "TO_REAL_STRING", ".5", 0, 0, AT (1580) },
    { "TO_REAL_STRING", "1.", 0, 0, AT (1595) },
    { "TO_REAL_STRING", "1", 0, 0, AT (1616) },
    { "TO_REAL_STRING", "-inf", 0, 0, AT (1616) },
    { "TO_REAL_STRING", "1e999", 0, 0, AT (1633) },
    { "TO_REAL_STRING", "1e-999", 0, 0, AT (1633) },
    { "TO_REAL_STRING", "1e", 0, 0, AT (1633) },
    { "TO_REAL_STRING", "1.5x", 0, 0, AT (1633) },
    /* "nan" forms that the C library's converter would accept */
    { "TO_REAL_STRING", "-nan(e)", 0, 0, AT (1633) },
    { "TO_REAL_STRING", "+infe", 0, 0, AT (1633) },
    { "TO_CHAR_STRING", "'a'", 0, 0, "97" },
    { "TO_CHAR_STRING", "'''", 0, 0, "39" },
    { "TO_CHAR_STRING", "'a' and more", 0, 0, "97" },
    { "TO_CHAR_STRING", "'\\n'", 0, 0, "10" },
    { "TO_CHAR_STRING", "'\\''", 0, 0, "39" },
    { "TO_CHAR_STRING", "'\\101'", 0, 0, "65" },
    { "TO_CHAR_STRING", "'\\377'", 0, 0, "255" },
    { "TO_CHAR_STRING", "'\\x41'", 0, 0, "65" },
    { "TO_CHAR_STRING", "'\\x4a'", 0, 0, "74" },
    { "TO_CHAR_STRING", "'\\0'", 0, 0, "0" },
    { "TO_CHAR_STRING", NULL, 0, 0, AT (1666) },
    { "TO_CHAR_STRING", "a", 0, 0, AT (1666) },
    { "TO_CHAR_STRING", "'\\1'", 0, 0, AT (1737) },
    { "TO_CHAR_STRING", "'\\x4'", 0, 0, AT (1748) },
    { "TO_CHAR_STRING", "'\\x", 0, 0, AT (1748) },
    { "TO_CHAR_STRING", "'\\8'", 0, 0, AT (1756) },
    { "TO_CHAR_STRING", "'", 0, 0, AT (1762) },
    { "TO_CHAR_STRING", "'\\", 0, 0, AT (1762) },
    { "TO_CHAR_STRING", "'a", 0, 0, AT (1762) },
    { "TO_CHAR_STRING", "''", 0, 0, AT (1762) },
    { "TO_CHAR_STRING", "'ab'", 0, 0, AT (1762) },
    { "TO_CHAR_STRING", "'\\01'", 0, 0, AT (1762) },
  };
  size_t i;
  /* Null rows are skipped because sscanf cannot read a null pointer; they go to the operation as
     they are. */
  for (i = 0; i < sizeof cases / sizeof cases[0]; i++)
    if (cases[i].a != NULL)
      cases[i].a = long_literal (cases[i].a);
  CHECK_CASES (cases);
}

/* ------------------------------------------------------------------ */
/* Memory shortage of the allocation macros used by generated code.    */

typedef struct {
  /* A size of 2^56 bytes, far more than malloc can supply, so allocating one body fails. No object
     of this type is defined, only pointers to it. The shift requires a size_t of 64 bits. */
  char bytes[(size_t) 1 << 56];
} huge_body;

static void alloc_string_shortage (void *arg)
{
  ADT_STRING result;
  (void) arg;
  /* No object can be this large, so the request fails. The name passed here reappears in the
     message test_fatal expects. */
  ADT_ALLOC_STRING (result, SIZE_MAX / 2, "MOLVEN_STRING_T");
  /* Reached only if the allocation returns, in which case the expected message and signal are
     absent and the check fails. */
  free (result);
}

static void alloc_body_shortage (void *arg)
{
  huge_body *result;
  (void) arg;
  /* The last two arguments are the texts that the message must name as the KELDAR function and the
     C function. */
  MOLVEN_ALLOC (result, huge_body, huge_body *, "C [m.kdr:3]", "MOLVEN_C");
  free (result);
}

static void no_iterator (void *arg)
{
  (void) arg;
  /* Used as an int operand, as an expression in generated code would be. The process is expected
     to end while the argument is evaluated, before printf writes a number. */
  printf ("%d", MOLVEN_NO_ITERATOR ("T [m.kdr:4]"));
}

/* Compares just the two ends of the output, leaving the bracketed text between them open. An empty
   suffix accepts any ending. */
static void check_fatal_output (void (*body) (void *), const char *prefix,
                                const char *suffix)
{
  /* The body is expected to end its process by a signal, so it runs in a child and the remaining
     tests can continue. */
  check_run run = check_in_child (body, NULL);
  size_t length = strlen (run.out), suffix_length = strlen (suffix);
  /* The length test must precede the subtraction: with an output shorter than the suffix, the
     unsigned difference would wrap and the pointer would lie outside the buffer. */
  if (strncmp (run.out, prefix, strlen (prefix)) != 0
      || length < suffix_length
      || strcmp (run.out + length - suffix_length, suffix) != 0
      || run.signal != SIGTERM) {
    fprintf (stderr, "expected \"%s...%s\" and SIGTERM, got \"%s\" "
             "(signal %d)\n", prefix, suffix, run.out, run.signal);
    check_failure_count++;
  }
  check_run_free (&run);
}

static void test_fatal (void)
{
  check_fatal_output (alloc_string_shortage,
                      "memory shortage in function MOLVEN_STRING_T [", "]\n");
  check_fatal_output (alloc_body_shortage,
                      "memory shortage in the KELDAR function C [m.kdr:3] "
                      "implemented by the C function MOLVEN_C [", "]\n");
  check_fatal_output (no_iterator, "no iterator for type T [m.kdr:4]\n", "");
}

/* ------------------------------------------------------------------ */
/* Macros of generated code. */

static void test_macros (void)
{
  /* Both fields start nonzero, so the check after MOLVEN_CLEAR can tell a cleared body from an
     untouched one. */
  struct { int a; char b; } body = { 5, 'x' };
  int used = 0;
  MOLVEN_CLEAR (body, body);
  CHECK (body.a == 0 && body.b == 0);
  /* Shows that molven_use evaluates its argument exactly once: used would stay 0 if it were
     dropped and become 2 if it were repeated. */
  CHECK ((molven_use (used++), used) == 1);
  /* The value 2 must match FALSE because only bit 0 counts, in line with the BOOL rows of
     test_numbers. */
  CHECK (MOLVEN_MATCH_ADT_TRUE (ADT_TRUE ()) && MOLVEN_MATCH_ADT_FALSE (2));
  /* The stored length has to stay in step with the text if a name is changed. */
  CHECK (BOOL_NAMES[1].length == strlen (BOOL_NAMES[1].text));
}

int main (void)
{
  /* Done once here, ahead of the tables, because run_case enters its trap and creates E without
     initialising anything itself. */
  MOLVEN_LIB_EVENT_INIT ();
  test_numbers ();
  test_to_string ();
  test_strings ();
  test_literals ();
  test_fatal ();
  test_macros ();
  /* Turns any number of failures into exit status 1; returning the count itself could be truncated
     to 0 by the system. */
  return check_failures () != 0;
}
