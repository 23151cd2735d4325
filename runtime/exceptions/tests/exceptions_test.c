/*
 * exceptions_test.c: the exception runtime driven the way generated code
 * drives it (routine entry and leave around every routine, traps opened with
 * MOLVEN_LIB_TRAP_ENTRY, events created right after entry, deleted by the
 * handler before the trap is left).  Every scenario runs in a child process
 * and is judged by what it prints and how it ends; the sanitizers catch
 * cells or events freed twice or never.
 */
#include "keldar_exceptions.h"
#include "runtime_check.h"

#include <fcntl.h>
#include <setjmp.h>

/* ------------------------------------------------------------------ */
/* A routine chain: routines named names[0..depth-1], the last raising. */

typedef struct {
  MOLVEN_LIB_EVENT event;
  void *data;
  int kind;
  const char *const *names;
  int depth;
} raise_plan;

static void raise_through (const raise_plan *plan, int level)
{
  for (; level < plan->depth; level++)
    (void) MOLVEN_LIB_ROUTINE_ENTER (MOLVEN_LIB_ROUTINE_NAME (plan->names[level]));
  MOLVEN_LIB_EVENT_RAISE (plan->event, plan->data, "m.kdr", 42, plan->kind);
}

static const char *const ABC[] = { "A", "B", "C" };

/* The first DEPTH routines of ABC, the last raising EVENT without data. */
static void raise_through_abc (MOLVEN_LIB_EVENT event, int depth)
{
  raise_plan plan;
  plan.event = event;
  plan.data = MOLVEN_LIB_NO_DATA;
  plan.kind = MOLVEN_LIB_KIND_RAISE;
  plan.names = ABC;
  plan.depth = depth;
  raise_through (&plan, 0);
}

/* Runs the scenario in a child: it must print the text and exit normally. */
static void expect_output (void (*body) (void *), const void *arg,
                           const char *expected)
{
  check_run run = check_in_child (body, (void *) arg);
  CHECK_TEXT (run.out, expected);
  CHECK_TEXT (run.err, "");
  CHECK_LONG (run.exit_code, 0);
  check_run_free (&run);
}

/* ------------------------------------------------------------------ */
/* The dump after a raise three routines deep, for each kind. */

typedef struct {
  int kind;
  int with_stack;
  const char *message;
  const char *expected;
} dump_case;

static void dump_scenario (void *arg)
{
  const dump_case *c = (const dump_case *) arg;
  jmp_buf MOLVEN_EVENT_CONTEXT;
  int MOLVEN_EVENT_INDEX;
  MOLVEN_CLOBBERED MOLVEN_LIB_EVENT first, second;
  MOLVEN_LIB_ERROR_MESSAGE = c->message;
  /* The trap is opened as generated code opens it. */
  MOLVEN_LIB_TRAP_ENTERING ();
  if (setjmp (MOLVEN_EVENT_CONTEXT) == 0)
    MOLVEN_EVENT_INDEX = 0;
  else
    MOLVEN_EVENT_INDEX = MOLVEN_LIB_EXCEPTION_NUMBER ();
  if (MOLVEN_EVENT_INDEX == 0) {
    raise_plan plan;
    first = MOLVEN_LIB_EVENT_CREATE (MOLVEN_EVENT_CONTEXT);
    second = MOLVEN_LIB_EVENT_CREATE (MOLVEN_EVENT_CONTEXT);
    plan.event = second;
    plan.data = MOLVEN_LIB_NO_DATA;
    plan.kind = c->kind;
    plan.names = ABC;
    plan.depth = 3;
    raise_through (&plan, 0);
  } else {
    printf ("index %d\n", MOLVEN_EVENT_INDEX);
    MOLVEN_LIB_TRAP_DUMP ("E2", c->with_stack);
    MOLVEN_LIB_EVENT_DELETE (first);
    MOLVEN_LIB_EVENT_DELETE (second);
    MOLVEN_LIB_TRAP_LEAVE ();
  }
}

static void test_dump (void)
{
  static const dump_case cases[] = {
    { MOLVEN_LIB_KIND_RAISE, 1, NULL,
      "index 2\nm.kdr:42: \"E2\" event raised\n"
      "routine call stack:\n\tA\n\tB\n\tC\n" },
    { MOLVEN_LIB_KIND_RAISE, 0, NULL,
      "index 2\nm.kdr:42: \"E2\" event raised\n" },
    { MOLVEN_LIB_KIND_ASSERT, 0, NULL,
      "index 2\nm.kdr:42: assertion violation raised \"E2\" event\n" },
    { MOLVEN_LIB_KIND_REQUIRE, 0, NULL,
      "index 2\nm.kdr:42: precondition violation raised \"E2\" event\n" },
    { MOLVEN_LIB_KIND_ENSURE, 0, NULL,
      "index 2\nm.kdr:42: postcondition violation raised \"E2\" event\n" },
    { 7, 0, NULL, "index 2\nm.kdr:42: " },
    { 7, 0, "disk full", "index 2\nm.kdr:42: disk full\n" },
    { MOLVEN_LIB_KIND_ENSURE, 1, "see above",
      "index 2\nm.kdr:42: postcondition violation raised \"E2\" event\n"
      "see above\nroutine call stack:\n\tA\n\tB\n\tC\n" },
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; i++)
    expect_output (dump_scenario, &cases[i], cases[i].expected);
}

/* ------------------------------------------------------------------ */
/* After the handler deletes the events and leaves the trap, the routine
   that holds the trap is current again: a later raise to an outer trap
   lists it and the routine it then calls, not the cells freed before. */

static void raise_from (MOLVEN_LIB_EVENT event, const char *name)
{
  MOLVEN_LIB_ROUTINE_ENTRY (MOLVEN_LIB_ROUTINE_NAME (name));
  MOLVEN_LIB_EVENT_RAISE (event, MOLVEN_LIB_NO_DATA, "m.kdr", 7,
                          MOLVEN_LIB_KIND_RAISE);
}

static void routine_with_handled_trap (MOLVEN_LIB_EVENT outer)
{
  jmp_buf MOLVEN_EVENT_CONTEXT;
  int MOLVEN_EVENT_INDEX;
  MOLVEN_CLOBBERED MOLVEN_LIB_EVENT e1, e2;
  MOLVEN_LIB_ROUTINE_ENTRY (MOLVEN_LIB_ROUTINE_NAME ("MAIN"));
  MOLVEN_EVENT_INDEX = MOLVEN_LIB_TRAP_ENTRY (MOLVEN_EVENT_CONTEXT);
  if (MOLVEN_EVENT_INDEX == 0) {
    e1 = MOLVEN_LIB_EVENT_CREATE (MOLVEN_EVENT_CONTEXT);
    e2 = MOLVEN_LIB_EVENT_CREATE (MOLVEN_EVENT_CONTEXT);
    raise_through_abc (e2, 3);
  }
  printf ("caught %d\n", MOLVEN_EVENT_INDEX);
  MOLVEN_LIB_EVENT_DELETE (e1);
  MOLVEN_LIB_EVENT_DELETE (e2);
  MOLVEN_LIB_TRAP_LEAVE ();
  raise_from (outer, "D");
}

/* Leaves the routine from inside two nested traps of its own. */
static void routine_leaving_from_traps (void)
{
  jmp_buf context1, context2;
  MOLVEN_LIB_ROUTINE_ENTRY (MOLVEN_LIB_ROUTINE_NAME ("R"));
  if (MOLVEN_LIB_TRAP_ENTRY (context1) == 0) {
    (void) MOLVEN_LIB_EVENT_CREATE (context1);
    if (MOLVEN_LIB_TRAP_ENTRY (context2) == 0) {
      (void) MOLVEN_LIB_EVENT_CREATE (context2);
      (void) MOLVEN_LIB_EVENT_CREATE (context2);
      MOLVEN_LIB_ROUTINE_LEAVE ();
      return;
    }
  }
  printf ("not reached\n");
}

/* Raises the outer event from inside an inner trap that does not declare
   it: the inner trap is jumped over. */
static void routine_raising_past_inner_trap (MOLVEN_LIB_EVENT outer)
{
  jmp_buf context;
  MOLVEN_LIB_ROUTINE_ENTRY (MOLVEN_LIB_ROUTINE_NAME ("P"));
  if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
    (void) MOLVEN_LIB_EVENT_CREATE (context);
    raise_from (outer, "Q");
  }
  printf ("inner trap caught it\n");
}

typedef struct {
  int variant;
  const char *expected;
} outer_case;

static void outer_scenario (void *arg)
{
  const outer_case *c = (const outer_case *) arg;
  jmp_buf MOLVEN_EVENT_CONTEXT;
  int MOLVEN_EVENT_INDEX;
  MOLVEN_CLOBBERED MOLVEN_LIB_EVENT outer;
  MOLVEN_EVENT_INDEX = MOLVEN_LIB_TRAP_ENTRY (MOLVEN_EVENT_CONTEXT);
  if (MOLVEN_EVENT_INDEX == 0) {
    outer = MOLVEN_LIB_EVENT_CREATE (MOLVEN_EVENT_CONTEXT);
    switch (c->variant) {
    case 0:
      routine_with_handled_trap (outer);
      break;
    case 1:
      routine_leaving_from_traps ();
      raise_from (outer, "S");
      break;
    default:
      routine_raising_past_inner_trap (outer);
      break;
    }
    printf ("not reached\n");
  } else {
    MOLVEN_LIB_TRAP_DUMP ("OUTER", 1);
    MOLVEN_LIB_EVENT_DELETE (outer);
    MOLVEN_LIB_TRAP_LEAVE ();
  }
}

static void test_stack_after_traps (void)
{
  static const outer_case cases[] = {
    { 0, "caught 2\nm.kdr:7: \"OUTER\" event raised\n"
         "routine call stack:\n\tMAIN\n\tD\n" },
    { 1, "m.kdr:7: \"OUTER\" event raised\nroutine call stack:\n\tS\n" },
    { 2, "m.kdr:7: \"OUTER\" event raised\n"
         "routine call stack:\n\tP\n\tQ\n" },
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; i++)
    expect_output (outer_scenario, &cases[i], cases[i].expected);
}

/* ------------------------------------------------------------------ */
/* Events deleted in any order, some left for the trap's leave to free,
   and events created after a deletion: each is freed exactly once. */

static void deletion_scenario (void *arg)
{
  int variant = *(const int *) arg;
  jmp_buf context;
  MOLVEN_LIB_EVENT a, b, c;
  if (MOLVEN_LIB_TRAP_ENTRY (context) != 0)
    return;
  a = MOLVEN_LIB_EVENT_CREATE (context);
  b = MOLVEN_LIB_EVENT_CREATE (context);
  switch (variant) {
  case 0:                       /* middle first, the rest by the leave */
    c = MOLVEN_LIB_EVENT_CREATE (context);
    MOLVEN_LIB_EVENT_DELETE (b);
    (void) c;
    break;
  case 1:                       /* reverse order */
    MOLVEN_LIB_EVENT_DELETE (b);
    MOLVEN_LIB_EVENT_DELETE (a);
    break;
  case 2:                       /* the last one, then a new one after it */
    MOLVEN_LIB_EVENT_DELETE (b);
    c = MOLVEN_LIB_EVENT_CREATE (context);
    MOLVEN_LIB_EVENT_DELETE (a);
    MOLVEN_LIB_EVENT_DELETE (c);
    break;
  default:                      /* the first one, then a new one */
    MOLVEN_LIB_EVENT_DELETE (a);
    c = MOLVEN_LIB_EVENT_CREATE (context);
    MOLVEN_LIB_EVENT_DELETE (b);
    break;
  }
  MOLVEN_LIB_TRAP_LEAVE ();
  printf ("left\n");
}

static void test_event_deletion (void)
{
  int variant;
  for (variant = 0; variant < 4; variant++)
    expect_output (deletion_scenario, &variant, "left\n");
}

/* ------------------------------------------------------------------ */
/* The raised data reach the handler; the no-data marker is its own. */

static void data_scenario (void *arg)
{
  jmp_buf context;
  MOLVEN_CLOBBERED MOLVEN_LIB_EVENT e;
  (void) arg;
  if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
    static const char *const names[] = { "F" };
    raise_plan plan;
    int *datum = (int *) malloc (sizeof *datum);
    *datum = 1234;
    e = MOLVEN_LIB_EVENT_CREATE (context);
    plan.event = e;
    plan.data = datum;
    plan.kind = MOLVEN_LIB_KIND_RAISE;
    plan.names = names;
    plan.depth = 1;
    raise_through (&plan, 0);
  } else {
    void *data = MOLVEN_LIB_EXCEPTION_DATA ();
    MOLVEN_LIB_EVENT_DELETE (e);
    MOLVEN_LIB_TRAP_LEAVE ();
    if (data != MOLVEN_LIB_NO_DATA) {
      printf ("data %d\n", *(int *) data);
      free (data);
    }
  }
}

static void test_data (void)
{
  CHECK (MOLVEN_LIB_NO_DATA != NULL);
  expect_output (data_scenario, NULL, "data 1234\n");
}

/* ------------------------------------------------------------------ */
/* Deep stacks: cells come in blocks, which a deep recursion crosses; a
   raise from the bottom lists every routine, and the stack grows and
   shrinks again as often as the program recurses. */

typedef struct {
  int depth;        /* routines entered below the trap */
  int deferred;     /* the last one defers its cell (a predefined one):
                       1 by its name, 2 by a static deferral */
} deep_case;

static const char *even_odd (int level)
{
  return MOLVEN_LIB_ROUTINE_NAME (level % 2 == 0 ? "EVEN" : "ODD");
}

/* Routines left only by a raise: the cells' links stay as they were. */
static void enter_deep (int depth)
{
  int level;
  for (level = 0; level < depth; level++)
    (void) MOLVEN_LIB_ROUTINE_ENTER (even_odd (level));
}

static void down_and_up (int level, int depth)
{
  MOLVEN_LIB_CELL caller;
  if (level == depth)
    return;
  caller = MOLVEN_LIB_ROUTINE_ENTER (even_odd (level));
  down_and_up (level + 1, depth);
  MOLVEN_LIB_ROUTINE_RETURN (caller);
}

/* The event that the deferral of deep_scenario names. */
static MOLVEN_LIB_EVENT deferred_event;
static struct MOLVEN_LIB_EVENT_RECORD deferral =
  MOLVEN_LIB_DEFERRAL (MOLVEN_LIB_ROUTINE_NAME ("DIV"), &deferred_event);

static void deep_scenario (void *arg)
{
  const deep_case *c = (const deep_case *) arg;
  int round;
  MOLVEN_LIB_ROUTINE_ENTRY (MOLVEN_LIB_ROUTINE_NAME ("MAIN"));
  for (round = 0; round < 3; round++) {
    jmp_buf context;
    MOLVEN_CLOBBERED MOLVEN_LIB_EVENT e;
    if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
      e = MOLVEN_LIB_EVENT_CREATE (context);
      enter_deep (c->depth);
      if (c->deferred == 1)
        MOLVEN_LIB_ROUTINE_DEFERRED (MOLVEN_LIB_ROUTINE_NAME ("DIV"));
      deferred_event = e;
      MOLVEN_LIB_EVENT_RAISE (c->deferred == 2 ? &deferral : e,
                              MOLVEN_LIB_NO_DATA, "m.kdr", round,
                              MOLVEN_LIB_KIND_RAISE);
    }
    MOLVEN_LIB_TRAP_DUMP ("E", 1);
    MOLVEN_LIB_EVENT_DELETE (e);
    MOLVEN_LIB_TRAP_LEAVE ();
  }
  /* Down and up again without a raise, then the routine of the scenario
     is the current one: a raise to an outer trap would list it alone. */
  down_and_up (0, c->depth);
  MOLVEN_LIB_ROUTINE_LEAVE ();
  printf ("left\n");
}

/* The dump of each round's raise lists every routine entered below the
   trap (MAIN holds the trap), the deferred one last. */
static void test_deep_stacks (void)
{
  static const deep_case cases[] = {
    { 1021, 0 }, { 1022, 0 }, { 1022, 1 }, { 1022, 2 }, { 5000, 0 },
    { 5000, 1 }, { 5000, 2 }
  };
  static const char first_lines[] =
    "m.kdr:0: \"E\" event raised\nroutine call stack:\n\tEVEN\n\tODD\n";
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    check_run run = check_in_child (deep_scenario, (void *) &cases[i]);
    int names = 0, dumps = 0, lasts_ok = 1;
    const char *line, *previous = NULL;
    for (line = run.out; *line != '\0'; line = strchr (line, '\n') + 1) {
      if (line[0] == '\t')
        names++;
      if (strncmp (line, "m.kdr:", 6) == 0) {
        dumps++;
        if (previous != NULL && cases[i].deferred
            && strncmp (previous, "\tDIV\n", 5) != 0)
          lasts_ok = 0;
      }
      previous = line;
    }
    CHECK_LONG (dumps, 3);
    CHECK_LONG (names, 3 * (cases[i].depth + (cases[i].deferred != 0)));
    CHECK (lasts_ok);
    CHECK (strncmp (run.out, first_lines, strlen (first_lines)) == 0);
    CHECK (strstr (run.out, "left\n") != NULL);
    CHECK_TEXT (run.err, "");
    CHECK_LONG (run.exit_code, 0);
    check_run_free (&run);
  }
}

/* ------------------------------------------------------------------ */
/* After a raise the kept cells are given back when a routine is entered
   before the trap's events are deleted (the routine's cell takes the place
   of the first of them), with the events of the traps that the raise
   jumped over. */

static void enter_after_raise (void *arg)
{
  jmp_buf outer_context, inner_context;
  MOLVEN_CLOBBERED MOLVEN_LIB_EVENT e;
  (void) arg;
  if (MOLVEN_LIB_TRAP_ENTRY (outer_context) == 0) {
    e = MOLVEN_LIB_EVENT_CREATE (outer_context);
    MOLVEN_LIB_ROUTINE_ENTRY (MOLVEN_LIB_ROUTINE_NAME ("A"));
    if (MOLVEN_LIB_TRAP_ENTRY (inner_context) == 0) {
      (void) MOLVEN_LIB_EVENT_CREATE (inner_context);
      (void) MOLVEN_LIB_EVENT_CREATE (inner_context);
      raise_from (e, "B");
    }
  }
  MOLVEN_LIB_ROUTINE_ENTRY (MOLVEN_LIB_ROUTINE_NAME ("C"));
  MOLVEN_LIB_ROUTINE_LEAVE ();
  MOLVEN_LIB_TRAP_DUMP ("E", 1);
  MOLVEN_LIB_EVENT_DELETE (e);
  MOLVEN_LIB_TRAP_LEAVE ();
}

/* A raise to an outer trap from the handler side of an inner trap that
   still keeps the cells of its own raise: the outer trap keeps them all. */
static void raise_from_kept (void *arg)
{
  jmp_buf outer_context;
  MOLVEN_CLOBBERED MOLVEN_LIB_EVENT outer;
  (void) arg;
  if (MOLVEN_LIB_TRAP_ENTRY (outer_context) == 0) {
    jmp_buf inner_context;
    MOLVEN_CLOBBERED MOLVEN_LIB_EVENT inner;
    outer = MOLVEN_LIB_EVENT_CREATE (outer_context);
    MOLVEN_LIB_ROUTINE_ENTRY (MOLVEN_LIB_ROUTINE_NAME ("R"));
    if (MOLVEN_LIB_TRAP_ENTRY (inner_context) == 0) {
      inner = MOLVEN_LIB_EVENT_CREATE (inner_context);
      raise_through_abc (inner, 2);
    }
    MOLVEN_LIB_EVENT_RAISE (outer, MOLVEN_LIB_NO_DATA, "m.kdr", 9,
                            MOLVEN_LIB_KIND_RAISE);
  }
  MOLVEN_LIB_TRAP_DUMP ("OUTER", 1);
  MOLVEN_LIB_EVENT_DELETE (outer);
  MOLVEN_LIB_TRAP_LEAVE ();
}

static void test_cells_kept_after_raise (void)
{
  expect_output (enter_after_raise, NULL,
                 "m.kdr:7: \"E\" event raised\nroutine call stack:\n");
  expect_output (raise_from_kept, NULL,
                 "m.kdr:9: \"OUTER\" event raised\nroutine call stack:\n"
                 "\tR\n\tA\n\tB\n");
}

/* ------------------------------------------------------------------ */
/* A routine's tail calls take its cell again, counted there, and the dump
   lists each call; its leave clears the count and makes the caller's cell
   current again. */

static void tail_calls (MOLVEN_LIB_EVENT event, int calls, int raise_at)
{
  MOLVEN_LIB_CELL caller =
    MOLVEN_LIB_ROUTINE_ENTER (MOLVEN_LIB_ROUTINE_NAME ("T"));
  int call;
  for (call = 1; call <= calls; call++) {
    if (call == raise_at)
      MOLVEN_LIB_EVENT_RAISE (event, MOLVEN_LIB_NO_DATA, "m.kdr", call,
                              MOLVEN_LIB_KIND_RAISE);
    MOLVEN_LIB_ROUTINE_REPEAT ();
  }
  MOLVEN_LIB_ROUTINE_RETURN_REPEATED (caller);
  CHECK (MOLVEN_LIB_CURRENT_CELL == caller);
  CHECK ((caller + 1)->repeats == 0);
}

static void tail_call_scenario (void *arg)
{
  const int raise_at = *(const int *) arg;
  jmp_buf context;
  MOLVEN_CLOBBERED MOLVEN_LIB_EVENT e;
  if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
    e = MOLVEN_LIB_EVENT_CREATE (context);
    MOLVEN_LIB_ROUTINE_ENTRY (MOLVEN_LIB_ROUTINE_NAME ("A"));
    tail_calls (e, 3, raise_at);
    MOLVEN_LIB_EVENT_RAISE (e, MOLVEN_LIB_NO_DATA, "m.kdr", 9,
                            MOLVEN_LIB_KIND_RAISE);
  }
  MOLVEN_LIB_TRAP_DUMP ("E", 1);
  MOLVEN_LIB_EVENT_DELETE (e);
  MOLVEN_LIB_TRAP_LEAVE ();
}

/* A return from inside a routine's trap closes the trap: the caller's cell
   is current again, and a raise there lists the caller alone. */
static void return_inside_trap (void)
{
  MOLVEN_LIB_CELL caller =
    MOLVEN_LIB_ROUTINE_ENTER (MOLVEN_LIB_ROUTINE_NAME ("R"));
  jmp_buf context;
  if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
    (void) MOLVEN_LIB_EVENT_CREATE (context);
    MOLVEN_LIB_ROUTINE_RETURN_OVER_TRAPS (caller);
    return;
  }
}

static void return_inside_trap_scenario (void *arg)
{
  jmp_buf context;
  MOLVEN_CLOBBERED MOLVEN_LIB_EVENT e;
  (void) arg;
  if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
    e = MOLVEN_LIB_EVENT_CREATE (context);
    MOLVEN_LIB_ROUTINE_ENTRY (MOLVEN_LIB_ROUTINE_NAME ("A"));
    return_inside_trap ();
    MOLVEN_LIB_EVENT_RAISE (e, MOLVEN_LIB_NO_DATA, "m.kdr", 5,
                            MOLVEN_LIB_KIND_RAISE);
  }
  MOLVEN_LIB_TRAP_DUMP ("E", 1);
  MOLVEN_LIB_EVENT_DELETE (e);
  MOLVEN_LIB_TRAP_LEAVE ();
}

static void test_tail_calls (void)
{
  static const int raise_at[] = { 3, 0 };
  expect_output (tail_call_scenario, &raise_at[0],
                 "m.kdr:3: \"E\" event raised\nroutine call stack:\n"
                 "\tA\n\tT\n\tT\n\tT\n");
  expect_output (tail_call_scenario, &raise_at[1],
                 "m.kdr:9: \"E\" event raised\nroutine call stack:\n\tA\n");
  expect_output (return_inside_trap_scenario, NULL,
                 "m.kdr:5: \"E\" event raised\nroutine call stack:\n\tA\n");
}

/* ------------------------------------------------------------------ */
/* A run of calls of one routine in the dump: its cells in a row (traps
   between them left out) with the calls that their counts of tail calls
   add.  Up to eight calls it lists each; a longer run is its line, then
   "... N more times". */

typedef struct {
  const char *name;             /* null: a trap cell */
  unsigned long long repeats;
} cell_plan;

typedef struct {
  cell_plan cells[6];
  const char *expected;         /* the routine call stack */
} run_case;

/* "T" at an address of its own: a run goes by the text of the names. */
static const char other_t[] = "T";

static void run_scenario (void *arg)
{
  const run_case *c = (const run_case *) arg;
  jmp_buf context;
  MOLVEN_CLOBBERED MOLVEN_LIB_EVENT e;
  if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
    size_t i;
    e = MOLVEN_LIB_EVENT_CREATE (context);
    for (i = 0; i < sizeof c->cells / sizeof c->cells[0]; i++) {
      const cell_plan *cell = &c->cells[i];
      if (cell->name == NULL && cell->repeats == 0)
        break;
      if (cell->name == NULL) {
        MOLVEN_LIB_TRAP_ENTERING ();
      } else {
        (void) MOLVEN_LIB_ROUTINE_ENTER (cell->name);
        MOLVEN_LIB_CURRENT_CELL->repeats = cell->repeats;
      }
    }
    MOLVEN_LIB_EVENT_RAISE (e, MOLVEN_LIB_NO_DATA, "m.kdr", 1,
                            MOLVEN_LIB_KIND_RAISE);
  }
  MOLVEN_LIB_TRAP_DUMP ("E", 1);
  MOLVEN_LIB_EVENT_DELETE (e);
  MOLVEN_LIB_TRAP_LEAVE ();
  /* The cells given back hold no count. */
  CHECK ((MOLVEN_LIB_CURRENT_CELL + 1)->repeats == 0);
}

/* A trap cell in a plan: no name, a count that ends no plan. */
#define TRAP_CELL { NULL, 1 }

static void test_runs_in_dump (void)
{
  static const run_case cases[] = {
    { { { "A", 0 }, { "T", 7 }, { "B", 0 } },
      "\tA\n\tT\n\tT\n\tT\n\tT\n\tT\n\tT\n\tT\n\tT\n\tB\n" },
    { { { "A", 0 }, { "T", 8 }, { "B", 0 } },
      "\tA\n\tT\n\t... 8 more times\n\tB\n" },
    /* Cells of a recursion with tail calls, a trap between them. */
    { { { "T", 3 }, TRAP_CELL, { other_t, 0 }, { "T", 4 }, { "B", 1 } },
      "\tT\n\t... 9 more times\n\tB\n\tB\n" },
    { { { "T", 999999 }, { "B", 999 }, { "T", 0 } },
      "\tT\n\t... 999,999 more times\n\tB\n\t... 999 more times\n\tT\n" },
  };
  static const char first_lines[] =
    "m.kdr:1: \"E\" event raised\nroutine call stack:\n";
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    char expected[256];
    snprintf (expected, sizeof expected, "%s%s", first_lines,
              cases[i].expected);
    expect_output (run_scenario, &cases[i], expected);
  }
}

/* ------------------------------------------------------------------ */
/* Fatal paths and misuse. */

static void leave_at_root (void *arg)
{
  (void) arg;
  MOLVEN_LIB_ROUTINE_LEAVE ();
}

static void create_outside_trap (void *arg)
{
  jmp_buf context;
  (void) arg;
  MOLVEN_LIB_ROUTINE_ENTRY ("R");
  (void) MOLVEN_LIB_EVENT_CREATE (context);
}

static void create_at_root (void *arg)
{
  jmp_buf context;
  (void) arg;
  (void) MOLVEN_LIB_EVENT_CREATE (context);
}

static void delete_without_events (void *arg)
{
  jmp_buf context1, context2;
  MOLVEN_LIB_EVENT e;
  (void) arg;
  if (MOLVEN_LIB_TRAP_ENTRY (context1) == 0) {
    e = MOLVEN_LIB_EVENT_CREATE (context1);
    if (MOLVEN_LIB_TRAP_ENTRY (context2) == 0)
      MOLVEN_LIB_EVENT_DELETE (e);
  }
}

/* A generated routine entered where the cells of a raise are still kept
   takes the first of them: the deletion that gives them back finds it. */
static void enter_over_kept_cells (void *arg)
{
  jmp_buf context;
  MOLVEN_CLOBBERED MOLVEN_LIB_EVENT e;
  (void) arg;
  if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
    e = MOLVEN_LIB_EVENT_CREATE (context);
    raise_through_abc (e, 2);
  }
  MOLVEN_LIB_ROUTINE_RETURN (MOLVEN_LIB_ROUTINE_ENTER ("R"));
  MOLVEN_LIB_EVENT_DELETE (e);
}

static void unreachable (void *arg)
{
  (void) arg;
  MOLVEN_LIB_UNREACHEABLE ();
}

static void ignore_signal (int sig)
{
  (void) sig;
}

static void unreachable_with_handler (void *arg)
{
  (void) arg;
  signal (SIGTERM, ignore_signal);
  MOLVEN_LIB_UNREACHEABLE ();
}

static void raise_no_event (void *arg)
{
  (void) arg;
  MOLVEN_LIB_EVENT_RAISE (MOLVEN_LIB_NO_EVENT, MOLVEN_LIB_NO_DATA, "f.kdr",
                          9, MOLVEN_LIB_KIND_RAISE);
}

static void dump_without_raise (void *arg)
{
  jmp_buf context;
  (void) arg;
  if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
    MOLVEN_LIB_EVENT e = MOLVEN_LIB_EVENT_CREATE (context);
    MOLVEN_LIB_TRAP_DUMP ("E", 1);
    MOLVEN_LIB_EVENT_DELETE (e);
    MOLVEN_LIB_TRAP_LEAVE ();
  }
  MOLVEN_LIB_TRAP_DUMP ("E", 0);
}

/* The dump with the call stack flushes standard output itself: its text
   survives a kill that no stdio buffer survives. */
static void dump_then_kill (void *arg)
{
  dump_case with_stack = { MOLVEN_LIB_KIND_RAISE, 1, NULL, NULL };
  (void) arg;
  dump_scenario (&with_stack);
  raise (SIGKILL);
}

/* An event that ends the program at its raise: its ending runs inside the
   raising routine's frame (whose local it reads), with the raise recorded
   for the dump, and the trap is never jumped back to. */
static const int *raising_frame_local;

static void ending_in_the_raising_frame (void)
{
  printf ("local %d of the raising frame\n", *raising_frame_local);
  MOLVEN_LIB_TRAP_DUMP ("E", 1);
  fflush (stdout);
  raise (SIGTERM);
}

static void ending_that_returns (void)
{
}

static void raise_ending_at_raise (void (*ending) (void))
{
  jmp_buf context;
  if (MOLVEN_LIB_TRAP_ENTRY (context) == 0) {
    int local = 42;
    MOLVEN_LIB_EVENT e = MOLVEN_LIB_EVENT_CREATE (context);
    MOLVEN_LIB_EVENT_ENDS_AT_RAISE (e, ending);
    raising_frame_local = &local;
    MOLVEN_LIB_ROUTINE_ENTRY (MOLVEN_LIB_ROUTINE_NAME ("R"));
    MOLVEN_LIB_EVENT_RAISE (e, MOLVEN_LIB_NO_DATA, "m.kdr", 42, MOLVEN_LIB_KIND_RAISE);
  }
  printf ("jumped back to the trap\n");
}

static void ends_at_raise (void *arg)
{
  (void) arg;
  raise_ending_at_raise (ending_in_the_raising_frame);
}

static void ending_returns (void *arg)
{
  (void) arg;
  raise_ending_at_raise (ending_that_returns);
}

static void push_before_init (void *arg)
{
  (void) arg;
  MOLVEN_LIB_ROUTINE_ENTRY ("R");
}

/* The unchecked entry of a generated routine writes into the read-only
   cells of the uninitialised runtime (the default action of SIGSEGV, not
   the sanitizer's report). */
static void enter_before_init (void *arg)
{
  (void) arg;
  signal (SIGSEGV, SIG_DFL);
  (void) MOLVEN_LIB_ROUTINE_ENTER ("R");
}

typedef struct {
  const char *name;
  void (*body) (void *);
  const char *out;
  int signal;
  const char *err_part;       /* expected within standard error */
} fatal_case;

static void check_fatal (const fatal_case *c)
{
  check_run run = check_in_child (c->body, NULL);
  if (strcmp (run.out, c->out) != 0 || run.signal != c->signal
      || strstr (run.err, c->err_part) == NULL) {
    fprintf (stderr, "%s: out \"%s\" signal %d err \"%s\"\n", c->name,
             run.out, run.signal, run.err);
    check_failure_count++;
  }
  check_run_free (&run);
}

static void test_fatal_paths (void)
{
  static const fatal_case cases[] = {
    { "leave at root", leave_at_root, "", SIGABRT,
      "stackpointer->up != NULL" },
    { "create outside trap", create_outside_trap, "", SIGABRT,
      "stackpointer->routine_name == MOLVEN_LIB_TRAP_NAME" },
    { "create at the root", create_at_root, "", SIGABRT,
      "stackpointer->up != NULL" },
    { "delete without events", delete_without_events, "", SIGABRT,
      "stackpointer->number_excep_declared > 0" },
    { "routine entered over kept cells", enter_over_kept_cells, "", SIGABRT,
      "first->routine_name == MOLVEN_LIB_CELL_TAKEN" },
    { "unreachable", unreachable, "unexpected code reached\n", SIGTERM, "" },
    { "unreachable, SIGTERM ignored", unreachable_with_handler,
      "unexpected code reached\n", SIGABRT, "" },
    { "raise of no event", raise_no_event,
      "f.kdr:9: unexpected code reached\n", SIGTERM, "" },
    { "dump without raise", dump_without_raise, "", 0, "" },
    { "dump with stack, then killed", dump_then_kill,
      "index 2\nm.kdr:42: \"E2\" event raised\n"
      "routine call stack:\n\tA\n\tB\n\tC\n", SIGKILL, "" },
    { "event ending at its raise", ends_at_raise,
      "local 42 of the raising frame\nm.kdr:42: \"E\" event raised\n"
      "routine call stack:\n\tR\n", SIGTERM, "" },
    { "ending that returns", ending_returns,
      "the ending of an event returned\n", SIGTERM, "" },
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; i++)
    check_fatal (&cases[i]);
}

/* ------------------------------------------------------------------ */
/* The ends by SIGTERM of a program whose standard output is checked
   (MOLVEN_LIB_GUARD_STACK), its output a file, a full device or closed:
   the one line on a lost output where the program raised SIGTERM itself,
   none where another process sent it. */

enum output { TO_FILE, TO_FULL_DEVICE, CLOSED };
enum ending { UNMATCHED_CASE, SENT_BY_ANOTHER };

typedef struct {
  const char *name;
  enum output output;
  int sigterm_ignored;
  enum ending ending;
  const char *out;              /* when the output is a file */
  int signal;
  int said_lost;
} ending_case;

/* As generated code ends a case that matches nothing. */
static void end_in_unmatched_case (void)
{
  fprintf (stdout, "%s:%d:error: unexpected case in pattern matching\n",
           "m.kdr", 3);
  fflush (stdout);
  raise (15);
  MOLVEN_LIB_UNREACHEABLE ();
}

/* Waits for the SIGTERM that a child sends. */
static void end_by_another_process (void)
{
  pid_t sender;
  printf ("printed\n");
  fflush (stdout);
  sender = fork ();
  if (sender < 0)
    abort ();
  if (sender == 0) {
    kill (getppid (), SIGTERM);
    _exit (0);
  }
  for (;;)
    pause ();
}

static void ending (void *arg)
{
  const ending_case *c = (const ending_case *) arg;
  if (c->output == TO_FULL_DEVICE) {
    int full = open ("/dev/full", O_WRONLY);
    if (full < 0 || dup2 (full, 1) != 1)
      abort ();
    close (full);
  } else if (c->output == CLOSED) {
    close (1);
  }
  if (c->sigterm_ignored)
    signal (SIGTERM, SIG_IGN);
  MOLVEN_LIB_GUARD_STACK (1);
  if (c->ending == UNMATCHED_CASE)
    end_in_unmatched_case ();
  else
    end_by_another_process ();
}

/* Standard error is "<program>: error: standard output is not writable",
   where the program is this test. */
static int says_output_lost (const char *err)
{
  static const char line[] = ": error: standard output is not writable\n";
  const size_t length = strlen (err);
  return length > sizeof line - 1 && strchr (err, '\n') == err + length - 1
    && strcmp (err + length - (sizeof line - 1), line) == 0;
}

static void test_endings_with_output_lost (void)
{
  static const char unmatched[] =
    "m.kdr:3:error: unexpected case in pattern matching\n";
  static const ending_case cases[] = {
    { "unmatched case", TO_FILE, 0, UNMATCHED_CASE, unmatched, SIGTERM, 0 },
    { "unmatched case, full device", TO_FULL_DEVICE, 0, UNMATCHED_CASE, "",
      SIGTERM, 1 },
    { "unmatched case, output closed", CLOSED, 0, UNMATCHED_CASE, "",
      SIGTERM, 1 },
    /* The raise ignored, the runtime's own end checks. */
    { "unmatched case, SIGTERM ignored, full device", TO_FULL_DEVICE, 1,
      UNMATCHED_CASE, "", SIGABRT, 1 },
    { "sent by another process", TO_FILE, 0, SENT_BY_ANOTHER, "printed\n",
      SIGTERM, 0 },
    { "sent by another process, full device", TO_FULL_DEVICE, 0,
      SENT_BY_ANOTHER, "", SIGTERM, 0 },
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    const ending_case *c = &cases[i];
    check_run run = check_in_child (ending, (void *) c);
    if (strcmp (run.out, c->out) != 0 || run.signal != c->signal
        || (c->said_lost ? !says_output_lost (run.err) : run.err[0] != '\0')) {
      fprintf (stderr, "%s: out \"%s\" signal %d err \"%s\"\n", c->name,
               run.out, run.signal, run.err);
      check_failure_count++;
    }
    check_run_free (&run);
  }
}

int main (void)
{
  static const fatal_case uninitialised[] = {
    { "push before init", push_before_init,
      "stack not initialized, was MOLVEN_LIB_EVENT_INIT () called?\n",
      SIGTERM, "" },
    { "generated entry before init", enter_before_init, "", SIGSEGV, "" }
  };
  check_fatal (&uninitialised[0]);
  check_fatal (&uninitialised[1]);
  MOLVEN_LIB_EVENT_INIT ();
  test_dump ();
  test_stack_after_traps ();
  test_event_deletion ();
  test_data ();
  test_deep_stacks ();
  test_cells_kept_after_raise ();
  test_tail_calls ();
  test_runs_in_dump ();
  test_fatal_paths ();
  test_endings_with_output_lost ();
  return check_failures () != 0;
}
