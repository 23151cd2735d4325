/*
 * checked_predefined_test.c: the compiler's checked predefined functions.
 * UNEXPECTED is declared by an outermost trap as the compiler's start-up
 * does; each case prints its result, or the dump of the UNEXPECTED raise
 * with the call stack, which shows that a successful call leaves no routine
 * cell behind and a refused one leaves its own (unnamed, as the compiler
 * records no names).
 */
#include "checked_predefined.h"
#include "runtime_check.h"

typedef enum {
  NAT_PRED_, INT_PRED_, INT_SUCC_, CHAR_PRED_, CHAR_SUCC_, BOOL_PRED_,
  BOOL_SUCC_, NAT_MINUS_, NAT_SCM_, INT_DIV_, REAL_TO_INT_, STRING_TO_CHAR_,
  STRING_TO_NAT_
} checked_function;

typedef struct {
  checked_function function;
  long a, b;
  const char *text;
  const char *expected;   /* result, or the file and line of the raise */
} checked_case;

static void call (const checked_case *k)
{
  switch (k->function) {
  case NAT_PRED_: printf ("%u", NAT_PRED ((ADT_NAT) k->a)); break;
  case INT_PRED_: printf ("%d", INT_PRED ((ADT_INT) k->a)); break;
  case INT_SUCC_: printf ("%d", INT_SUCC ((ADT_INT) k->a)); break;
  case CHAR_PRED_: printf ("%u", CHAR_PRED ((ADT_CHAR) k->a)); break;
  case CHAR_SUCC_: printf ("%u", CHAR_SUCC ((ADT_CHAR) k->a)); break;
  case BOOL_PRED_: printf ("%u", BOOL_PRED ((ADT_BOOL) k->a)); break;
  case BOOL_SUCC_: printf ("%u", BOOL_SUCC ((ADT_BOOL) k->a)); break;
  case NAT_MINUS_:
    printf ("%u", NAT_MINUS ((ADT_NAT) k->a, (ADT_NAT) k->b));
    break;
  case NAT_SCM_: printf ("%u", NAT_SCM ((ADT_NAT) k->a, (ADT_NAT) k->b)); break;
  case INT_DIV_: printf ("%d", INT_DIV ((ADT_INT) k->a, (ADT_INT) k->b)); break;
  case REAL_TO_INT_: printf ("%d", REAL_TO_INT ((ADT_REAL) k->a / 2)); break;
  case STRING_TO_CHAR_: printf ("%u", STRING_TO_CHAR (k->text)); break;
  case STRING_TO_NAT_: printf ("%u", STRING_TO_NAT (k->text)); break;
  }
}

/* Runs the case under the outermost trap, then raises UNEXPECTED once more
   from the top to show the routine stack left by the call. */
static void run_case (void *arg)
{
  const checked_case *k = (const checked_case *) arg;
  jmp_buf context;
  int index;
  MOLVEN_LIB_EVENT_INIT ();
  index = MOLVEN_LIB_TRAP_ENTRY (context);
  if (index == 0) {
    MOLVEN_EVENT_UNEXPECTED_0 = MOLVEN_LIB_EVENT_CREATE (context);
    call (k);
    printf ("\n");
    MOLVEN_LIB_EVENT_RAISE (MOLVEN_EVENT_UNEXPECTED_0, MOLVEN_LIB_NO_DATA,
                            "top", 1, MOLVEN_LIB_KIND_RAISE);
  }
  MOLVEN_LIB_TRAP_DUMP ("UNEXPECTED", 1);
  MOLVEN_LIB_EVENT_DELETE (MOLVEN_EVENT_UNEXPECTED_0);
  MOLVEN_LIB_TRAP_LEAVE ();
}

#define RESULT(r) \
  r "\ntop:1: \"UNEXPECTED\" event raised\nroutine call stack:\n"
#define RAISED_AT(position) \
  position ": \"UNEXPECTED\" event raised\nroutine call stack:\n\t\n"
#define CHECKED_FILE "checked_predefined.c:N"

/* The output with the directory cut from a position in one of the two
   files, and the line in checked_predefined.c (which depends on its
   layout) replaced by N. */
static char *normalised (const char *out)
{
  char *text = (char *) malloc (strlen (out) + 1), *end = text;
  const char *name;
  if ((name = strstr (out, "checked_predefined.c:")) != NULL) {
    const char *after = name + strlen ("checked_predefined.c:");
    while (*after >= '0' && *after <= '9')
      after++;
    end += sprintf (end, "%s", CHECKED_FILE);
    out = after;
  } else if ((name = strstr (out, "keldar_predefined.h:")) != NULL) {
    out = name;
  }
  strcpy (end, out);
  return text;
}

static void test_checked (void)
{
  static const checked_case cases[] = {
    { NAT_PRED_, 1, 0, 0, RESULT ("0") },
    { NAT_PRED_, 0, 0, 0, RAISED_AT (CHECKED_FILE) },
    { INT_PRED_, -2147483647, 0, 0, RESULT ("-2147483648") },
    { INT_PRED_, -2147483647 - 1, 0, 0, RAISED_AT (CHECKED_FILE) },
    { INT_SUCC_, 2147483646, 0, 0, RESULT ("2147483647") },
    { INT_SUCC_, 2147483647, 0, 0, RAISED_AT (CHECKED_FILE) },
    { CHAR_SUCC_, 254, 0, 0, RESULT ("255") },
    { CHAR_SUCC_, 255, 0, 0, RAISED_AT (CHECKED_FILE) },
    { CHAR_PRED_, 1, 0, 0, RESULT ("0") },
    { CHAR_PRED_, 0, 0, 0, RAISED_AT (CHECKED_FILE) },
    { BOOL_SUCC_, 0, 0, 0, RESULT ("1") },
    { BOOL_PRED_, 1, 0, 0, RESULT ("0") },
    { BOOL_SUCC_, 1, 0, 0, RAISED_AT (CHECKED_FILE) },
    { BOOL_PRED_, 0, 0, 0, RAISED_AT (CHECKED_FILE) },
    { NAT_MINUS_, 3, 2, 0, RESULT ("1") },
    { NAT_MINUS_, 2, 3, 0, RAISED_AT ("keldar_predefined.h:683") },
    { NAT_SCM_, 4, 6, 0, RESULT ("12") },
    { NAT_SCM_, 65536, 65537, 0, RAISED_AT ("keldar_predefined.h:773") },
    { INT_DIV_, -2147483647 - 1, -1, 0, RAISED_AT ("keldar_predefined.h:896") },
    { REAL_TO_INT_, -5, 0, 0, RESULT ("-2") },
    { STRING_TO_CHAR_, 0, 0, "'\\x41'", RESULT ("65") },
    { STRING_TO_CHAR_, 0, 0, "'", RAISED_AT ("keldar_predefined.h:1762") },
    { STRING_TO_NAT_, 0, 0, "0x0x1", RAISED_AT ("keldar_predefined.h:1422") },
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    check_run run = check_in_child (run_case, (void *) &cases[i]);
    char *out = normalised (run.out);
    if (strcmp (out, cases[i].expected) != 0 || run.exit_code != 0) {
      fprintf (stderr, "case %lu: got \"%s\" %s, expected \"%s\"\n",
               (unsigned long) i, run.out, run.err, cases[i].expected);
      check_failure_count++;
    }
    free (out);
    check_run_free (&run);
  }
}

int main (void)
{
  test_checked ();
  return check_failures () != 0;
}
