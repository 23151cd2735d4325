/*
 * stack_overflow_test.c: the report of a stack overflow
 * (MOLVEN_LIB_GUARD_STACK).  The runtime is compiled with a region of cells
 * of 64 KiB, so that a routine stack fills it.  Each scenario runs in a
 * child whose standard output is a file, fully buffered: what it printed
 * before the overflow must come first.  A fault that is no overflow goes
 * to the action that was in place: the default one where the child set it
 * (the sanitizers' otherwise).
 */
#define _DEFAULT_SOURCE /* MAP_ANONYMOUS */
#include "keldar_exceptions.h"
#include "runtime_check.h"

#include <sys/mman.h>

/* Never set: keeps the recursion below from looking endless. */
static volatile int stop_recursion = 0;

/* Recursion without cells until the C stack overflows. */
static int recurse (int depth)
{
  volatile char frame[64];
  frame[depth % 64] = (char) depth;
  if (stop_recursion)
    return 0;
  return recurse (depth + 1) + frame[depth % 64];
}

/* Two routines, the first counting two tail calls, a trap, a deferred
   routine, then the overflow of the C stack. */
static void overflow_below_cells (int with_stack)
{
  jmp_buf context;
  MOLVEN_LIB_GUARD_STACK (with_stack);
  printf ("before\n");
  (void) MOLVEN_LIB_ROUTINE_ENTER (MOLVEN_LIB_ROUTINE_NAME ("A"));
  MOLVEN_LIB_ROUTINE_REPEAT ();
  MOLVEN_LIB_ROUTINE_REPEAT ();
  (void) MOLVEN_LIB_ROUTINE_ENTER (MOLVEN_LIB_ROUTINE_NAME ("B"));
  if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
    (void) MOLVEN_LIB_EVENT_CREATE (context);
    MOLVEN_LIB_ROUTINE_DEFERRED (MOLVEN_LIB_ROUTINE_NAME ("DIV"));
    printf ("%d\n", recurse (0));
  }
}

static void overflow_with_stack (void *arg)
{
  (void) arg;
  overflow_below_cells (1);
}

static void overflow_without_stack (void *arg)
{
  (void) arg;
  overflow_below_cells (0);
}

/* Routines entered one below the other, with no C frame each, fill the
   cells: the entry past the last one faults in their guard page. */
static void cells_filled (void *arg)
{
  (void) arg;
  MOLVEN_LIB_GUARD_STACK (1);
  printf ("before\n");
  for (;;)
    (void) MOLVEN_LIB_ROUTINE_ENTER (MOLVEN_LIB_ROUTINE_NAME ("R"));
}

static void write_protected_page (void)
{
  char *page = (char *) mmap (NULL, 4096, PROT_NONE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == (char *) MAP_FAILED)
    abort ();
  *(volatile char *) page = 1;
}

/* A fault elsewhere, and SIGSEGV sent, after the default action was set:
   that action ends the child, no report. */
static void other_fault (void *arg)
{
  (void) arg;
  signal (SIGSEGV, SIG_DFL);
  MOLVEN_LIB_GUARD_STACK (1);
  write_protected_page ();
}

static void sent_signal (void *arg)
{
  (void) arg;
  signal (SIGSEGV, SIG_DFL);
  MOLVEN_LIB_GUARD_STACK (1);
  raise (SIGSEGV);
}

/* The same fault with the sanitizer's handler in place: it reports it. */
#if defined (__SANITIZE_ADDRESS__)
#define SANITIZED
#elif defined (__has_feature)
#if __has_feature (address_sanitizer)
#define SANITIZED
#endif
#endif
#ifdef SANITIZED
static void other_fault_sanitized (void *arg)
{
  (void) arg;
  MOLVEN_LIB_GUARD_STACK (1);
  write_protected_page ();
}
#endif

static const char REPORT[] = "stack overflow: calls nested too deeply\n";

int main (void)
{
  static const struct {
    void (*body) (void *);
    const char *out;
  } reports[] = {
    { overflow_with_stack, "before\nstack overflow: calls nested too deeply\n"
      "routine call stack:\n\tA\n\tA\n\tA\n\tB\n\tDIV\n" },
    { overflow_without_stack,
      "before\nstack overflow: calls nested too deeply\n" },
  };
  static void (*const others[]) (void *) = { other_fault, sent_signal };
  size_t i;
  MOLVEN_LIB_EVENT_INIT ();
  for (i = 0; i < sizeof reports / sizeof reports[0]; i++) {
    check_run run = check_in_child (reports[i].body, NULL);
    CHECK_TEXT (run.out, reports[i].out);
    CHECK_TEXT (run.err, "");
    CHECK_LONG (run.signal, SIGTERM);
    check_run_free (&run);
  }
  {
    /* Every cell but the root, then the report. */
    const long cells = 65536 / (long) sizeof (struct MOLVEN_LIB_CELL_RECORD);
    check_run run = check_in_child (cells_filled, NULL);
    const char *heading = "before\nstack overflow: calls nested too deeply\n"
      "routine call stack:\n";
    const char *line;
    long names = 0;
    CHECK (strncmp (run.out, heading, strlen (heading)) == 0);
    for (line = strstr (run.out, "stack:\n"); line != NULL
           && (line = strchr (line, '\n')) != NULL && line[1] != '\0';
         line++)
      names += strncmp (line + 1, "\tR\n", 3) == 0;
    CHECK_LONG (names, cells - 1);
    CHECK_LONG (run.signal, SIGTERM);
    check_run_free (&run);
  }
  for (i = 0; i < sizeof others / sizeof others[0]; i++) {
    check_run run = check_in_child (others[i], NULL);
    CHECK (strstr (run.out, REPORT) == NULL);
    CHECK_LONG (run.signal, SIGSEGV);
    check_run_free (&run);
  }
#ifdef SANITIZED
  {
    check_run run = check_in_child (other_fault_sanitized, NULL);
    CHECK (strstr (run.out, REPORT) == NULL);
    CHECK (strstr (run.err, "SEGV") != NULL);
    check_run_free (&run);
  }
#endif
  return check_failures () != 0;
}
