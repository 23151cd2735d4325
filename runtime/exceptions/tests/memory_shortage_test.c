/*
 * memory_shortage_test.c: the memory-shortage paths of both runtimes.
 * This program and the libraries are compiled with -Dmalloc=failing_malloc,
 * so that the n-th allocation can be made to fail, and with a region of
 * cells of 64 KiB, which a routine stack fills.  Each path must print its
 * message, flushed (standard output is a file here, fully buffered), before
 * SIGTERM ends the process.
 */
#include "keldar_predefined.h"
#include "runtime_check.h"

#undef malloc
extern void *malloc (size_t size);

static int allocations_before_failure = -1;   /* -1: never fail */

void *failing_malloc (size_t size);
void *failing_malloc (size_t size)
{
  if (allocations_before_failure == 0)
    return NULL;
  if (allocations_before_failure > 0)
    allocations_before_failure--;
  return malloc (size);
}

/* The routines entered one below the other by the checked entry fill the
   region of the cells (64 KiB here). */
static void cell_shortage (void *arg)
{
  int depth;
  (void) arg;
  for (depth = 0; depth < 1000000; depth++)
    MOLVEN_LIB_ROUTINE_ENTRY ("R");
}

static void event_shortage (void *arg)
{
  jmp_buf context;
  (void) arg;
  if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
    allocations_before_failure = 0;
    (void) MOLVEN_LIB_EVENT_CREATE (context);
  }
}

static void raise_shortage (void *arg)
{
  jmp_buf context;
  (void) arg;
  if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
    MOLVEN_LIB_EVENT e = MOLVEN_LIB_EVENT_CREATE (context);
    allocations_before_failure = 0;
    MOLVEN_LIB_EVENT_RAISE (e, MOLVEN_LIB_NO_DATA, "m.kdr", 1,
                            MOLVEN_LIB_KIND_RAISE);
  }
}

static void to_string_shortage (void *arg)
{
  (void) arg;
  allocations_before_failure = 0;
  free (ADT_TO_STRING_NAT (7));
}

static void substr_shortage (void *arg)
{
  (void) arg;
  allocations_before_failure = 0;
  free (ADT_SUBSTR_STRING ("abc", 9, 1));
}

typedef struct {
  void (*body) (void *);
  const char *expected;    /* the header's directory cut out */
} shortage_case;

int main (void)
{
  static const shortage_case cases[] = {
    { cell_shortage, "memory shortage in MOLVEN_LIB_STACK_CELL()" },
    { event_shortage, "memory shortage in MOLVEN_LIB_EVENT_CREATE()" },
    { raise_shortage, "memory shortage in MOLVEN_LIB_EVENT_RAISING()" },
    { to_string_shortage, "memory shortage in function ADT_TO_STRING_NAT "
      "[keldar_predefined.h:877]\n" },
    { substr_shortage, "memory shortage in function ADT_SUBSTR_STRING "
      "[keldar_predefined.h:1230]\n" },
  };
  size_t i;
  MOLVEN_LIB_EVENT_INIT ();
  for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    check_run run = check_in_child (cases[i].body, NULL);
    const char *bracket = strchr (run.out, '['), *name;
    char *out = run.out;
    /* cut the header's directory: "[dir/keldar_predefined.h:..." */
    if (bracket != NULL
        && (name = strstr (bracket, "keldar_predefined.h")) != NULL)
      memmove (out + (bracket - out) + 1, name, strlen (name) + 1);
    if (strcmp (out, cases[i].expected) != 0 || run.signal != SIGTERM) {
      fprintf (stderr, "case %lu: got \"%s\" (signal %d), expected \"%s\"\n",
               (unsigned long) i, run.out, run.signal, cases[i].expected);
      check_failure_count++;
    }
    check_run_free (&run);
  }
  return check_failures () != 0;
}
