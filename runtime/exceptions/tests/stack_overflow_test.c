/*
 * stack_overflow_test.c: the report of a stack overflow
 * (MOLVEN_LIB_GUARD_STACK).  The runtime is compiled with a region of cells
 * of 64 KiB, so that a routine stack fills it.  Each scenario runs in a
 * child whose standard output is a file, which stdio buffers fully until
 * MOLVEN_LIB_GUARD_STACK makes it line buffered: what it printed before
 * the overflow must come first.  A fault that is no overflow goes
 * to the action that was in place: the default one where the child set it
 * (the sanitizers' otherwise).
 */
#define _DEFAULT_SOURCE /* MAP_ANONYMOUS */
#include "keldar_exceptions.h"
#include "runtime_check.h"

#include <pthread.h>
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

/* The overflow while another thread holds standard output's lock, as
   any stdio call on it does while it runs: a handler that called stdio
   would wait for it for ever. */
static int lock_taken[2];

static void *hold_output (void *arg)
{
  (void) arg;
  flockfile (stdout);
  if (write (lock_taken[1], "", 1) != 1)
    abort ();
  for (;;)
    pause ();
  return NULL;
}

static void overflow_with_output_locked (void *arg)
{
  pthread_t holder;
  char taken;
  (void) arg;
  MOLVEN_LIB_GUARD_STACK (1);
  printf ("before\n");
  fflush (stdout);
  if (pipe (lock_taken) != 0
      || pthread_create (&holder, NULL, hold_output, NULL) != 0
      || read (lock_taken[0], &taken, 1) != 1)
    abort ();
  (void) MOLVEN_LIB_ROUTINE_ENTER (MOLVEN_LIB_ROUTINE_NAME ("R"));
  (void) recurse (0);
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

/* The cells filled by routines entered one below the other, with no C
   frame each, the entry past the last one faulting in their guard page:
   the cells of a round of NAMES (a null name for a trap cell, each
   routine counting REPEATS tail calls) over and over, after those of
   FIRST (its whole round once, when it has a length). */
struct round {
  int length;
  const char *names[12];
  unsigned long long repeats[12];
};

struct filling {
  struct round first, then;
};

static void enter_round_cell (const struct round *round, int i)
{
  unsigned long long call;
  if (round->names[i] == NULL) {
    MOLVEN_LIB_TRAP_ENTERING ();
    return;
  }
  (void) MOLVEN_LIB_ROUTINE_ENTER (round->names[i]);
  for (call = 0; call < round->repeats[i]; call++)
    MOLVEN_LIB_ROUTINE_REPEAT ();
}

static void cells_filled (void *arg)
{
  const struct filling *filling = (const struct filling *) arg;
  int i;
  MOLVEN_LIB_GUARD_STACK (1);
  printf ("before\n");
  for (i = 0; i < filling->first.length; i++)
    enter_round_cell (&filling->first, i);
  for (i = 0;; i = (i + 1) % filling->then.length)
    enter_round_cell (&filling->then, i);
}

/* The cells filled by FIRST distinct routines, ROUNDS of a cycle of two,
   then twenty distinct routines that take the last cells, the entry after
   them faulting in the guard page. */
static const char *const first_routines[] = {
  "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11",
  "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21"
};
static const char *const last_routines[] = {
  "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11",
  "L12", "L13", "L14", "L15", "L16", "L17", "L18", "L19", "L20"
};
#define LAST_ROUTINES ((long) (sizeof last_routines / sizeof last_routines[0]))

struct around_cycle {
  long first;                   /* 20 or 21, so that the rest is even */
  long rounds;                  /* of the cycle */
};

static void cells_around_cycle (void *arg)
{
  const struct around_cycle *filling = (const struct around_cycle *) arg;
  long i;
  MOLVEN_LIB_GUARD_STACK (1);
  printf ("before\n");
  for (i = 0; i < filling->first; i++)
    (void) MOLVEN_LIB_ROUTINE_ENTER (first_routines[i]);
  for (i = 0; i < filling->rounds; i++) {
    (void) MOLVEN_LIB_ROUTINE_ENTER ("A");
    (void) MOLVEN_LIB_ROUTINE_ENTER ("B");
  }
  for (i = 0; i < LAST_ROUTINES; i++)
    (void) MOLVEN_LIB_ROUTINE_ENTER (last_routines[i]);
  (void) MOLVEN_LIB_ROUTINE_ENTER ("PAST");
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

/* The cells filled by BODY (ARG) end with a report whose routine call
   stack is STACK, of 40 lines at most. */
static void check_report (void (*body) (void *), void *arg, const char *stack)
{
  char expected[4096];
  check_run run = check_in_child (body, arg);
  const char *c;
  long lines = 0;
  snprintf (expected, sizeof expected, "before\n%sroutine call stack:\n%s",
            REPORT, stack);
  CHECK_TEXT (run.out, expected);
  for (c = strchr (run.out, '\n'); c != NULL; c = strchr (c + 1, '\n'))
    lines++;
  CHECK (lines - 1 <= 40);
  CHECK_TEXT (run.err, "");
  CHECK_LONG (run.signal, SIGTERM);
  check_run_free (&run);
}

static void check_filling (const struct filling *filling, const char *stack)
{
  check_report (cells_filled, (void *) filling, stack);
}

/* The routine call stack of a report, folded: a routine and a cycle of a
   few routines, each written once with the count of their repeats, two
   cycles one after the other, trap cells left out, the counts of tail
   calls, a cycle too long to be folded, of which the outermost and the
   innermost lines are written, and a cycle repeated among the calls not
   shown. */
static void check_fillings (void)
{
  /* The routine cells, every one but the root. */
  const long n = 65536 / (long) sizeof (struct MOLVEN_LIB_CELL_RECORD) - 1;
  char stack[4096];
  {
    const struct filling one = { { 0, { NULL }, { 0 } }, { 1, { "R" }, { 0 } } };
    snprintf (stack, sizeof stack, "\tR\n\t... %ld more times\n", n - 1);
    check_filling (&one, stack);
  }
  {
    const struct filling two = {
      { 0, { NULL }, { 0 } }, { 2, { "EVEN", "ODD" }, { 0, 0 } }
    };
    snprintf (stack, sizeof stack, "\tEVEN\n\tODD\n"
              "\t... the 2 lines above %ld more times\n%s", n / 2 - 1,
              n % 2 == 1 ? "\tEVEN\n" : "");
    check_filling (&two, stack);
  }
  {
    /* After MAIN, whole rounds of A, B, C and one A or two more. */
    static const char *const rest[] = { "", "\tA\n", "\tA\n\tB\n" };
    const struct filling three = {
      { 1, { "MAIN" }, { 0 } }, { 3, { "A", "B", "C" }, { 0, 0, 0 } }
    };
    snprintf (stack, sizeof stack, "\tMAIN\n\tA\n\tB\n\tC\n"
              "\t... the 3 lines above %ld more times\n%s", (n - 1) / 3 - 1,
              rest[(n - 1) % 3]);
    check_filling (&three, stack);
  }
  {
    /* Four rounds of A, B, then C, D, E over and over. */
    static const char *const rest[] = { "", "\tC\n", "\tC\n\tD\n" };
    const struct filling cycles = {
      { 8, { "A", "B", "A", "B", "A", "B", "A", "B" }, { 0 } },
      { 3, { "C", "D", "E" }, { 0, 0, 0 } }
    };
    snprintf (stack, sizeof stack, "\tA\n\tB\n\t... the 2 lines above 3 more times\n"
              "\tC\n\tD\n\tE\n\t... the 3 lines above %ld more times\n%s",
              (n - 8) / 3 - 1, rest[(n - 8) % 3]);
    check_filling (&cycles, stack);
  }
  {
    /* A routine that opens a trap at each call: its last call takes the
       last cell. */
    const struct filling trap_before = {
      { 2, { "MAIN", NULL }, { 0 } }, { 2, { "R", NULL }, { 0, 0 } }
    };
    const struct filling main_only = {
      { 1, { "MAIN" }, { 0 } }, { 2, { "R", NULL }, { 0, 0 } }
    };
    const struct filling *trapped = n % 2 == 0 ? &main_only : &trap_before;
    snprintf (stack, sizeof stack, "\tMAIN\n\tR\n\t... %ld more times\n",
              (n - trapped->first.length + 1) / 2 - 1);
    check_filling (trapped, stack);
  }
  {
    /* Calls counted as repeats: P 1,234,567 times, then A 5 times and B
       once, over and over. */
    const struct filling repeated = {
      { 1, { "P" }, { 1234566 } }, { 2, { "A", "B" }, { 4, 0 } }
    };
    snprintf (stack, sizeof stack, "\tP\n\t... 1,234,566 more times\n"
              "\tA\n\t... 4 more times\n\tB\n"
              "\t... the 3 lines above %ld more times\n%s", (n - 1) / 2 - 1,
              (n - 1) % 2 == 1 ? "\tA\n\t... 4 more times\n" : "");
    check_filling (&repeated, stack);
  }
  {
    /* A cycle of nine routines is not folded: the first 17 lines and the
       last 17, and the count of the calls between. */
    const struct filling nine = {
      { 0, { NULL }, { 0 } },
      { 9, { "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9" }, { 0 } }
    };
    size_t length = 0;
    long i;
    for (i = 0; i < 17; i++)
      length += (size_t) snprintf (stack + length, sizeof stack - length,
                                   "\tR%ld\n", i % 9 + 1);
    length += (size_t) snprintf (stack + length, sizeof stack - length,
                                 "\t... %ld calls not shown\n", n - 34);
    for (i = n - 17; i < n; i++)
      length += (size_t) snprintf (stack + length, sizeof stack - length,
                                   "\tR%ld\n", i % 9 + 1);
    check_filling (&nine, stack);
  }
  {
    /* The calls not shown are those of the last 3 or 4 first routines,
       of every round of the cycle between and of the first 3 last ones:
       all of them counted, not one round. */
    struct around_cycle around;
    size_t length = 0;
    long i;
    around.first = 20 + (n - 20 - LAST_ROUTINES) % 2;
    around.rounds = (n - around.first - LAST_ROUTINES) / 2;
    for (i = 0; i < 17; i++)
      length += (size_t) snprintf (stack + length, sizeof stack - length,
                                   "\t%s\n", first_routines[i]);
    length += (size_t) snprintf (stack + length, sizeof stack - length,
                                 "\t... %ld calls not shown\n",
                                 around.first - 17 + 2 * around.rounds + 3);
    for (i = 3; i < LAST_ROUTINES; i++)
      length += (size_t) snprintf (stack + length, sizeof stack - length,
                                   "\t%s\n", last_routines[i]);
    check_report (cells_around_cycle, &around, stack);
  }
}

int main (void)
{
  static const struct {
    void (*body) (void *);
    const char *out;
  } reports[] = {
    { overflow_with_stack, "before\nstack overflow: calls nested too deeply\n"
      "routine call stack:\n\tA\n\t... 2 more times\n\tB\n\tDIV\n" },
    { overflow_without_stack,
      "before\nstack overflow: calls nested too deeply\n" },
    { overflow_with_output_locked,
      "before\nstack overflow: calls nested too deeply\n"
      "routine call stack:\n\tR\n" },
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
  check_fillings ();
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
