/*
 * keldar_exceptions.c: routine and trap cells, events, raising, trap dump.
 *
 * The stack is a chain of cells from the root "ROOTS" through `down` links;
 * `stackpointer` is the innermost active cell.  A raise makes the trap's cell
 * current again without freeing the cells below it: they are the routine call
 * stack that the dump prints, and they are freed when the trap's last event is
 * deleted or the trap is left.  Each trap keeps its events in a list in
 * creation order; an event's number (its position at creation) is the value
 * setjmp yields at the trap when it is raised.  An event may instead end
 * the program at its raise, through an ending routine of its own, after the
 * raise is recorded as any other.
 *
 * Misuse by the caller (popping the root, deleting from a trap without
 * events, ...) is caught by assertions; memory shortage prints its message,
 * flushes every output stream and ends the process with SIGTERM.
 */
#include "keldar_exceptions.h"

/* The misuse checks stay in release builds: they are the library's only
   diagnostic of a wrong calling order. */
#undef NDEBUG
#include <assert.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

typedef struct MOLVEN_LIB_CELL_RECORD *MOLVEN_LIB_CELL;

typedef struct MOLVEN_LIB_EXCEPTION_RECORD {
  int number;                   /* the raised event's, what setjmp yields */
  int line;
  const char *file;
  int kind;
  void *data;
} *MOLVEN_LIB_EXCEPTION;

struct MOLVEN_LIB_CELL_RECORD {
  const char *routine_name;     /* MOLVEN_LIB_TRAP_NAME for a trap cell */
  int number_excep_declared;
  jmp_buf *context;             /* caller-owned, set by the first event */
  MOLVEN_LIB_CELL up;
  MOLVEN_LIB_CELL down;
  MOLVEN_LIB_EVENT events;      /* in creation order */
  MOLVEN_LIB_EVENT last_event;  /* the tail of events */
  MOLVEN_LIB_EXCEPTION exception;
};

struct MOLVEN_LIB_EVENT_RECORD {
  MOLVEN_LIB_CELL cell;
  int number;
  MOLVEN_LIB_EVENT next;
  void (*ending) (void);        /* ends the program at a raise, or NULL */
};

void *MOLVEN_LIB_NO_DATA = NULL;
const char *MOLVEN_LIB_ERROR_MESSAGE = NULL;
const char *MOLVEN_LIB_DEFERRED_ROUTINE = NULL;

static MOLVEN_LIB_CELL stackpointer = NULL;

/* Prints the text, flushes and ends the process; never returns, even when a
   handler of SIGTERM returns. */
MOLVEN_LIB_NORETURN
static void MOLVEN_LIB_EXCEPTION_ERROR (const char *text)
{
  fprintf (stdout, "%s", text);
  fflush (NULL);
  raise (SIGTERM);
  abort ();
}

/* Cells freed by pops, kept for the next pushes (linked through `up`), so
   that entering and leaving a routine costs no allocation; at most
   MOLVEN_LIB_SPARE_CELLS_MAX are kept. */
#define MOLVEN_LIB_SPARE_CELLS_MAX 4096
static MOLVEN_LIB_CELL spare_cells = NULL;
static int spare_cell_count = 0;

static void MOLVEN_LIB_RELEASE_CELL (MOLVEN_LIB_CELL cell)
{
  if (spare_cell_count == MOLVEN_LIB_SPARE_CELLS_MAX) {
    free (cell);
    return;
  }
  cell->up = spare_cells;
  spare_cells = cell;
  spare_cell_count++;
}

static MOLVEN_LIB_CELL MOLVEN_LIB_STACK_CELL (const char *name)
{
  MOLVEN_LIB_CELL cell = spare_cells;
  if (cell != NULL) {
    spare_cells = cell->up;
    spare_cell_count--;
  } else {
    cell = (MOLVEN_LIB_CELL) malloc (sizeof *cell);
    if (cell == NULL)
      MOLVEN_LIB_EXCEPTION_ERROR ("memory shortage in MOLVEN_LIB_STACK_CELL()");
  }
  cell->routine_name = name;
  cell->number_excep_declared = 0;
  cell->context = NULL;
  cell->up = NULL;
  cell->down = NULL;
  cell->events = NULL;
  cell->last_event = NULL;
  cell->exception = NULL;
  return cell;
}

static void MOLVEN_LIB_REQUIRE_INIT (void)
{
  if (stackpointer == NULL)
    MOLVEN_LIB_EXCEPTION_ERROR
      ("stack not initialized, was MOLVEN_LIB_EVENT_INIT () called?\n");
}

static void MOLVEN_LIB_STACK_PUSH (const char *name)
{
  MOLVEN_LIB_CELL cell;
  MOLVEN_LIB_REQUIRE_INIT ();
  cell = MOLVEN_LIB_STACK_CELL (name);
  cell->up = stackpointer;
  stackpointer->down = cell;
  stackpointer = cell;
}

/* Frees a list of events linked through `next`. */
static void MOLVEN_LIB_EXCEPTION_FREE (MOLVEN_LIB_EVENT event)
{
  assert (event != NULL);
  while (event != NULL) {
    MOLVEN_LIB_EVENT next = event->next;
    free (event);
    event = next;
  }
}

/* Frees a cell and the chain of cells below it, innermost first, with their
   undeleted events and raise records.  Iterative, so that a deep chain left
   by a raise from a deep recursion does not exhaust the C stack. */
static void MOLVEN_LIB_STACK_FREE (MOLVEN_LIB_CELL stackref)
{
  MOLVEN_LIB_CELL cell;
  assert (stackref != NULL);
  cell = stackref;
  while (cell->down != NULL)
    cell = cell->down;
  for (;;) {
    MOLVEN_LIB_CELL up = cell->up;
    if (cell->events != NULL)
      MOLVEN_LIB_EXCEPTION_FREE (cell->events);
    if (cell->exception != NULL)
      free (cell->exception);
    if (cell == stackref) {
      MOLVEN_LIB_RELEASE_CELL (cell);
      break;
    }
    MOLVEN_LIB_RELEASE_CELL (cell);
    cell = up;
  }
}

static void MOLVEN_LIB_STACK_POP (void)
{
  MOLVEN_LIB_CELL cell = stackpointer;
  assert (stackpointer->up != NULL);
  stackpointer = cell->up;
  stackpointer->down = NULL;
  /* The usual case, a routine that leaves nothing below it, costs no walk. */
  if (cell->down == NULL && cell->events == NULL && cell->exception == NULL)
    MOLVEN_LIB_RELEASE_CELL (cell);
  else
    MOLVEN_LIB_STACK_FREE (cell);
}

void MOLVEN_LIB_EVENT_INIT (void)
{
  MOLVEN_LIB_NO_DATA = malloc (8);
  if (MOLVEN_LIB_NO_DATA == NULL)
    MOLVEN_LIB_EXCEPTION_ERROR ("memory shortage in MOLVEN_LIB_EVENT_INIT()");
  stackpointer = MOLVEN_LIB_STACK_CELL ("ROOTS");
}

void MOLVEN_LIB_ROUTINE_ENTRY (const char *name)
{
  MOLVEN_LIB_STACK_PUSH (name);
}

void MOLVEN_LIB_ROUTINE_LEAVE (void)
{
  MOLVEN_LIB_REQUIRE_INIT ();
  while (stackpointer->routine_name == MOLVEN_LIB_TRAP_NAME) {
    assert (stackpointer->up != NULL);
    stackpointer = stackpointer->up;
  }
  MOLVEN_LIB_STACK_POP ();
}

void MOLVEN_LIB_TRAP_ENTERING (void)
{
  MOLVEN_LIB_STACK_PUSH (MOLVEN_LIB_TRAP_NAME);
}

void MOLVEN_LIB_TRAP_LEAVE (void)
{
  MOLVEN_LIB_REQUIRE_INIT ();
  MOLVEN_LIB_STACK_POP ();
}

MOLVEN_LIB_EVENT MOLVEN_LIB_EVENT_CREATE (jmp_buf context)
{
  MOLVEN_LIB_EVENT event;
  MOLVEN_LIB_REQUIRE_INIT ();
  assert (stackpointer->routine_name == MOLVEN_LIB_TRAP_NAME);
  if (stackpointer->number_excep_declared == 0)
    stackpointer->context = (jmp_buf *) context;
  event = (MOLVEN_LIB_EVENT) malloc (sizeof *event);
  if (event == NULL)
    MOLVEN_LIB_EXCEPTION_ERROR ("memory shortage in MOLVEN_LIB_EVENT_CREATE()");
  stackpointer->number_excep_declared++;
  event->cell = stackpointer;
  event->number = stackpointer->number_excep_declared;
  event->next = NULL;
  event->ending = NULL;
  if (stackpointer->events == NULL)
    stackpointer->events = event;
  else
    stackpointer->last_event->next = event;
  stackpointer->last_event = event;
  return event;
}

void MOLVEN_LIB_EVENT_DELETE (MOLVEN_LIB_EVENT event)
{
  MOLVEN_LIB_EVENT *link;
  MOLVEN_LIB_EVENT previous = NULL;
  MOLVEN_LIB_REQUIRE_INIT ();
  assert (stackpointer->number_excep_declared > 0);
  assert (event != NULL);
  /* Unlink the event from its trap's list, so that freeing the trap later
     does not free it a second time. */
  for (link = &stackpointer->events; *link != event; link = &(*link)->next) {
    assert (*link != NULL);
    previous = *link;
  }
  *link = event->next;
  if (stackpointer->last_event == event)
    stackpointer->last_event = previous;
  free (event);
  stackpointer->number_excep_declared--;
  if (stackpointer->number_excep_declared == 0) {
    free (stackpointer->exception);
    stackpointer->exception = NULL;
    stackpointer->events = NULL;
    if (stackpointer->down != NULL) {
      MOLVEN_LIB_STACK_FREE (stackpointer->down);
      stackpointer->down = NULL;
    }
  }
}

void MOLVEN_LIB_EVENT_RAISING (MOLVEN_LIB_EVENT event, void *data,
                               const char *file, int line, int kind)
{
  MOLVEN_LIB_EXCEPTION exception;
  if (event == MOLVEN_LIB_NO_EVENT) {
    fprintf (stdout, "%s:%d: ", file, line);
    MOLVEN_LIB_EXCEPTION_ERROR ("unexpected code reached\n");
  }
  /* The routine that deferred its cell is the one raising: its cell goes
     below the current one, as if it had been entered. */
  if (MOLVEN_LIB_DEFERRED_ROUTINE != NULL) {
    MOLVEN_LIB_STACK_PUSH (MOLVEN_LIB_DEFERRED_ROUTINE);
    MOLVEN_LIB_DEFERRED_ROUTINE = NULL;
  }
  stackpointer = event->cell;
  exception = (MOLVEN_LIB_EXCEPTION) malloc (sizeof *exception);
  if (exception == NULL)
    MOLVEN_LIB_EXCEPTION_ERROR
      ("memory shortage in MOLVEN_LIB_EVENT_RAISING()");
  free (stackpointer->exception);
  stackpointer->exception = exception;
  exception->number = event->number;
  exception->line = line;
  exception->file = file;
  exception->kind = kind;
  exception->data = data;
  if (event->ending != NULL) {
    event->ending ();
    MOLVEN_LIB_EXCEPTION_ERROR ("the ending of an event returned\n");
  }
  longjmp (*stackpointer->context, event->number);
}

void MOLVEN_LIB_EVENT_ENDS_AT_RAISE (MOLVEN_LIB_EVENT event,
                                     void (*ending) (void))
{
  assert (event != NULL);
  event->ending = ending;
}

void *MOLVEN_LIB_EXCEPTION_DATA (void)
{
  if (stackpointer == NULL || stackpointer->exception == NULL)
    return MOLVEN_LIB_NO_DATA;
  return stackpointer->exception->data;
}

/* The number of the event raised into the current trap, 0 when none. */
int MOLVEN_LIB_EXCEPTION_NUMBER (void)
{
  if (stackpointer == NULL || stackpointer->exception == NULL)
    return 0;
  return stackpointer->exception->number;
}

void MOLVEN_LIB_TRAP_DUMP (const char *event_name, int with_stack)
{
  MOLVEN_LIB_EXCEPTION exception;
  MOLVEN_LIB_CELL cell;
  if (stackpointer == NULL || stackpointer->exception == NULL)
    return;
  exception = stackpointer->exception;
  fprintf (stdout, "%s:%d: ", exception->file, exception->line);
  switch (exception->kind) {
  case MOLVEN_LIB_KIND_RAISE:
    fprintf (stdout, "\"%s\" event raised\n", event_name);
    break;
  case MOLVEN_LIB_KIND_ASSERT:
    fprintf (stdout, "assertion violation raised \"%s\" event\n", event_name);
    break;
  case MOLVEN_LIB_KIND_REQUIRE:
    fprintf (stdout, "precondition violation raised \"%s\" event\n",
             event_name);
    break;
  case MOLVEN_LIB_KIND_ENSURE:
    fprintf (stdout, "postcondition violation raised \"%s\" event\n",
             event_name);
    break;
  default:
    break;
  }
  if (MOLVEN_LIB_ERROR_MESSAGE != NULL)
    fprintf (stdout, "%s\n", MOLVEN_LIB_ERROR_MESSAGE);
  if (with_stack) {
    fprintf (stdout, "routine call stack:\n");
    for (cell = stackpointer; cell != NULL; cell = cell->down)
      if (cell->routine_name != MOLVEN_LIB_TRAP_NAME)
        fprintf (stdout, "\t%s\n", cell->routine_name);
    fflush (stdout);
  }
}

void MOLVEN_LIB_UNREACHEABLE (void)
{
  MOLVEN_LIB_EXCEPTION_ERROR ("unexpected code reached\n");
}
