/*
 * keldar_exceptions.c: routine and trap cells, events, raising, trap dump,
 * and the guard that reports a stack overflow.
 *
 * The stack is a chain of cells from the root through `up` links (the root
 * is named like a trap cell, so that the inline leave of a routine tests
 * one name to find it, and reports it as a pop at the root);
 * MOLVEN_LIB_CURRENT_CELL is the innermost active cell.  Cells are taken
 * last-in first-out from one region, reserved once by MOLVEN_LIB_EVENT_INIT
 * (address space only: the pages are committed as the stack first reaches
 * them, and kept): the cell below the current one is the next in the
 * region, and a guard page that no access may touch follows the last cell,
 * so that entering a routine (inline in the header) needs no test.  The
 * last cell is named MOLVEN_LIB_CELL_TAKEN, so that the checked entries
 * (traps, and routines entered by MOLVEN_LIB_ROUTINE_ENTRY) report the
 * full stack as a memory shortage; a generated routine's entry, which does
 * not look, takes it and faults in the guard page with the next one, which
 * MOLVEN_LIB_GUARD_STACK reports as a stack overflow.
 *
 * A raise makes the trap's cell current again and keeps the cells below it:
 * they are the routine call stack that the dump prints, and they are given
 * back when the trap's last event is deleted or the trap is left.  While
 * they are kept, the first of them is named MOLVEN_LIB_CELL_TAKEN (its own
 * name saved in the trap's `kept_name`), so that a checked entry that would
 * reuse it gives them back first.  Each trap keeps its events in a list in
 * creation order; an event's number (its position at creation) is the value
 * setjmp yields at the trap when it is raised.  An event may instead end
 * the program at its raise, through an ending routine of its own, after the
 * raise is recorded as any other.  Event records freed by deletions are
 * kept for the next creations.
 *
 * MOLVEN_LIB_GUARD_STACK catches SIGSEGV on an alternate signal stack.  A
 * fault in the guard page of the cells, or just below the stack of the
 * thread that installed it (the pages from a little above the fault up to
 * that stack's top all mapped), is a stack overflow: the report is written
 * with write(2), its routine call stack folded to fit a screen
 * (keldar_overflow_report.c), and SIGTERM ends the program.  The overflow
 * may have interrupted stdio, so the handler touches none: standard output
 * is line buffered from then on, so that what was printed before is out
 * already.  Any other fault is handed back to the action that was in place
 * before (the default one, or a sanitizer's).  It also arms the check of
 * standard output that a generated program makes at exit, after a trap
 * dump and after the report.
 *
 * Misuse by the caller (popping the root, deleting from a trap without
 * events, ...) is caught by assertions; memory shortage prints its message,
 * flushes every output stream and ends the process with SIGTERM.
 */
/* sigaltstack, sigaction with siginfo_t and msync are POSIX with the XSI
   option; MAP_ANONYMOUS and MAP_NORESERVE are in the C library's default
   set. */
#ifndef _XOPEN_SOURCE
#define _XOPEN_SOURCE 700
#endif
#ifndef _DEFAULT_SOURCE
#define _DEFAULT_SOURCE
#endif

#include "keldar_exceptions.h"
#include "keldar_overflow_report.h"

/* The misuse checks stay in release builds: they are the library's only
   diagnostic of a wrong calling order. */
#undef NDEBUG
#include <assert.h>
#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

typedef struct MOLVEN_LIB_EXCEPTION_RECORD {
  int number;                   /* the raised event's, what setjmp yields */
  int line;
  const char *file;
  int kind;
  void *data;
} *MOLVEN_LIB_EXCEPTION;

/* Sizes of the region of the cells, tried in this order, the first that the
   system grants being taken (a process whose address space is limited
   gets at most an eighth of it): the largest holds some thirteen million
   cells, more than any stack of the usual limits has frames for. */
#ifdef MOLVEN_LIB_CELL_RESERVATION
static const size_t cell_reservations[] = { MOLVEN_LIB_CELL_RESERVATION };
#else
static const size_t cell_reservations[] = {
  (size_t) 1 << 30, (size_t) 1 << 28, (size_t) 1 << 26, (size_t) 1 << 24,
  (size_t) 1 << 22, (size_t) 1 << 20, (size_t) 1 << 18, (size_t) 1 << 16
};
#endif

void *MOLVEN_LIB_NO_DATA = NULL;
const char *MOLVEN_LIB_ERROR_MESSAGE = NULL;
const char *MOLVEN_LIB_DEFERRED_ROUTINE = NULL;

/* The initialiser of a free cell named NAME. */
#define MOLVEN_LIB_FREE_CELL(name)                                      \
  { .routine_name = (name), .up = NULL, .repeats = 0,                   \
    .number_excep_declared = 0, .context = NULL, .events = NULL,        \
    .last_event = NULL, .exception = NULL, .kept = NULL,                \
    .kept_name = NULL }

/* Before MOLVEN_LIB_EVENT_INIT the current cell is the first of these, a
   trap cell without `up` followed by a taken one: every checked entry,
   leave and trap operation then takes the way that reports the missing
   initialisation.  They are read-only (no field needs relocating), so that
   the unchecked entry of a generated routine faults there. */
static const struct MOLVEN_LIB_CELL_RECORD not_initialised[2] = {
  MOLVEN_LIB_FREE_CELL (MOLVEN_LIB_TRAP_NAME),
  MOLVEN_LIB_FREE_CELL (MOLVEN_LIB_CELL_TAKEN)
};

MOLVEN_LIB_CELL MOLVEN_LIB_CURRENT_CELL = (MOLVEN_LIB_CELL) &not_initialised[0];

/* The current cell under its short name (which the misuse checks print). */
#define stackpointer MOLVEN_LIB_CURRENT_CELL

/* The region of the cells: its first cell, the root, its last one, and
   the guard page that follows; null before MOLVEN_LIB_EVENT_INIT. */
static MOLVEN_LIB_CELL root_cell = NULL;
static MOLVEN_LIB_CELL last_cell = NULL;
static char *cell_guard = NULL;

static MOLVEN_LIB_EVENT spare_events = NULL;
static MOLVEN_LIB_EXCEPTION spare_exception = NULL;

static void MOLVEN_LIB_CHECK_OUTPUT (void);

/* Prints the text, flushes, checks standard output and ends the process;
   never returns, even when SIGTERM is ignored or a handler of it returns. */
MOLVEN_LIB_NORETURN
static void MOLVEN_LIB_EXCEPTION_ERROR (const char *text)
{
  fprintf (stdout, "%s", text);
  fflush (NULL);
  MOLVEN_LIB_CHECK_OUTPUT ();
  raise (SIGTERM);
  abort ();
}

static void MOLVEN_LIB_REQUIRE_INIT (void)
{
  if (stackpointer == &not_initialised[0])
    MOLVEN_LIB_EXCEPTION_ERROR
      ("stack not initialized, was MOLVEN_LIB_EVENT_INIT () called?\n");
}

static size_t MOLVEN_LIB_PAGE_SIZE (void)
{
  long size = sysconf (_SC_PAGESIZE);
  return size > 0 ? (size_t) size : 4096;
}

/* The region of the cells, with its guard page, the largest of
   cell_reservations that the system grants; the cells are zero, hence
   free.  Null when none is granted. */
static char *MOLVEN_LIB_RESERVE_CELLS (size_t *size)
{
  const size_t page = MOLVEN_LIB_PAGE_SIZE ();
  size_t i, most = (size_t) -1;
  struct rlimit limit;
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_NORESERVE
  flags |= MAP_NORESERVE;
#endif
  if (getrlimit (RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    most = (size_t) (limit.rlim_cur / 8);
  for (i = 0; i < sizeof cell_reservations / sizeof cell_reservations[0];
       i++) {
    char *region;
    if (cell_reservations[i] > most)
      continue;
    region = (char *) mmap (NULL, cell_reservations[i] + page,
                            PROT_READ | PROT_WRITE, flags, -1, 0);
    if (region == (char *) MAP_FAILED)
      continue;
    if (mprotect (region + cell_reservations[i], page, PROT_NONE) == 0) {
      *size = cell_reservations[i];
      return region;
    }
    munmap (region, cell_reservations[i] + page);
  }
  return NULL;
}

/* Gives a list of events linked through `next` back for later creations. */
static void MOLVEN_LIB_EXCEPTION_FREE (MOLVEN_LIB_EVENT event)
{
  assert (event != NULL);
  while (event != NULL) {
    MOLVEN_LIB_EVENT next = event->next;
    event->next = spare_events;
    spare_events = event;
    event = next;
  }
}

static void MOLVEN_LIB_RELEASE_CELL (MOLVEN_LIB_CELL cell);

/* Gives the raise record of CELL back (one is kept for the next raise). */
static void MOLVEN_LIB_FREE_EXCEPTION (MOLVEN_LIB_CELL cell)
{
  if (cell->exception == NULL)
    return;
  if (spare_exception == NULL)
    spare_exception = cell->exception;
  else
    free (cell->exception);
  cell->exception = NULL;
}

/* Gives back the cells kept below CELL after a raise, with their undeleted
   events and raise records, and their counts of repeated calls cleared.
   Iterative, so that a deep chain left by a raise from a deep recursion
   takes no C stack. */
static void MOLVEN_LIB_STACK_FREE (MOLVEN_LIB_CELL cell)
{
  MOLVEN_LIB_CELL kept = cell->kept, first;
  if (kept == NULL)
    return;
  first = cell + 1;
  /* No routine was entered in the first kept cell meanwhile. */
  assert (first->routine_name == MOLVEN_LIB_CELL_TAKEN);
  first->routine_name = cell->kept_name;
  cell->kept = NULL;
  cell->kept_name = NULL;
  for (; first <= kept; first++) {
    first->repeats = 0;
    if (first->routine_name == MOLVEN_LIB_TRAP_NAME)
      MOLVEN_LIB_RELEASE_CELL (first);
  }
}

/* Frees what a trap cell holds: its events, its raise record and the cells
   kept below it. */
static void MOLVEN_LIB_RELEASE_CELL (MOLVEN_LIB_CELL cell)
{
  if (cell->events != NULL) {
    MOLVEN_LIB_EXCEPTION_FREE (cell->events);
    cell->events = NULL;
    cell->last_event = NULL;
  }
  cell->number_excep_declared = 0;
  MOLVEN_LIB_FREE_EXCEPTION (cell);
  MOLVEN_LIB_STACK_FREE (cell);
}

MOLVEN_LIB_CELL MOLVEN_LIB_STACK_EXTEND (void)
{
  MOLVEN_LIB_REQUIRE_INIT ();
  /* The first cell kept after a raise into the current trap: an entry
     before its events are deleted gives the kept cells back. */
  MOLVEN_LIB_STACK_FREE (stackpointer);
  if (stackpointer + 1 == last_cell)
    MOLVEN_LIB_EXCEPTION_ERROR ("memory shortage in MOLVEN_LIB_STACK_CELL()");
  return stackpointer + 1;
}

/* Pops the current cell, giving back what it holds. */
static void MOLVEN_LIB_STACK_POP (void)
{
  MOLVEN_LIB_CELL cell = stackpointer;
  assert (stackpointer->up != NULL);
  stackpointer = cell->up;
  if (cell->routine_name == MOLVEN_LIB_TRAP_NAME)
    MOLVEN_LIB_RELEASE_CELL (cell);
}

/* The region is reserved at the first call; a later call starts the stack
   again at its root. */
void MOLVEN_LIB_EVENT_INIT (void)
{
  MOLVEN_LIB_NO_DATA = malloc (8);
  if (MOLVEN_LIB_NO_DATA == NULL)
    MOLVEN_LIB_EXCEPTION_ERROR ("memory shortage in MOLVEN_LIB_EVENT_INIT()");
  if (root_cell == NULL) {
    size_t size;
    char *region = MOLVEN_LIB_RESERVE_CELLS (&size);
    if (region == NULL)
      MOLVEN_LIB_EXCEPTION_ERROR
        ("memory shortage in MOLVEN_LIB_EVENT_INIT()");
    /* The cells end where the guard page begins. */
    root_cell = (MOLVEN_LIB_CELL) (region + size % sizeof *root_cell);
    last_cell = root_cell + size / sizeof *root_cell - 1;
    cell_guard = region + size;
    last_cell->routine_name = MOLVEN_LIB_CELL_TAKEN;
  }
  {
    const struct MOLVEN_LIB_CELL_RECORD root =
      MOLVEN_LIB_FREE_CELL (MOLVEN_LIB_TRAP_NAME);
    *root_cell = root;
  }
  stackpointer = root_cell;
}

void MOLVEN_LIB_ROUTINE_LEAVING (void)
{
  MOLVEN_LIB_REQUIRE_INIT ();
  while (stackpointer->routine_name == MOLVEN_LIB_TRAP_NAME) {
    assert (stackpointer->up != NULL);
    MOLVEN_LIB_RELEASE_CELL (stackpointer);
    stackpointer = stackpointer->up;
  }
  MOLVEN_LIB_STACK_POP ();
}

/* The cells above the routine's own are its traps still open. */
void MOLVEN_LIB_ROUTINE_RETURN_OVER_TRAPS (MOLVEN_LIB_CELL caller)
{
  MOLVEN_LIB_REQUIRE_INIT ();
  while (stackpointer->routine_name == MOLVEN_LIB_TRAP_NAME) {
    assert (stackpointer->up != NULL);
    MOLVEN_LIB_RELEASE_CELL (stackpointer);
    stackpointer = stackpointer->up;
  }
  stackpointer->repeats = 0;
  stackpointer = caller;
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
  assert (stackpointer->up != NULL);
  if (stackpointer->number_excep_declared == 0)
    stackpointer->context = (jmp_buf *) context;
  event = spare_events;
  if (event != NULL) {
    spare_events = event->next;
  } else {
    event = (MOLVEN_LIB_EVENT) malloc (sizeof *event);
    if (event == NULL)
      MOLVEN_LIB_EXCEPTION_ERROR
        ("memory shortage in MOLVEN_LIB_EVENT_CREATE()");
  }
  stackpointer->number_excep_declared++;
  {
    const struct MOLVEN_LIB_EVENT_RECORD created = {
      .deferred_name = NULL, .deferred_event = NULL, .cell = stackpointer,
      .number = stackpointer->number_excep_declared, .next = NULL,
      .ending = NULL
    };
    *event = created;
  }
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
  /* Unlink the event from its trap's list, so that releasing the trap later
     does not give it back a second time. */
  for (link = &stackpointer->events; *link != event; link = &(*link)->next) {
    assert (*link != NULL);
    previous = *link;
  }
  *link = event->next;
  if (stackpointer->last_event == event)
    stackpointer->last_event = previous;
  event->next = spare_events;
  spare_events = event;
  stackpointer->number_excep_declared--;
  if (stackpointer->number_excep_declared == 0) {
    MOLVEN_LIB_FREE_EXCEPTION (stackpointer);
    stackpointer->events = NULL;
    MOLVEN_LIB_STACK_FREE (stackpointer);
  }
}

/* Keeps the cells from below TRAP down to the current cell (and those that
   a raise into the current cell kept) when a raise jumps back to TRAP. */
static void MOLVEN_LIB_KEEP_CELLS (MOLVEN_LIB_CELL trap)
{
  MOLVEN_LIB_CELL kept = stackpointer, first;
  if (stackpointer == trap)
    return;
  if (stackpointer->routine_name == MOLVEN_LIB_TRAP_NAME
      && stackpointer->kept != NULL) {
    kept = stackpointer->kept;
    (stackpointer + 1)->routine_name = stackpointer->kept_name;
    stackpointer->kept = NULL;
    stackpointer->kept_name = NULL;
  }
  first = trap + 1;
  trap->kept = kept;
  trap->kept_name = first->routine_name;
  first->routine_name = MOLVEN_LIB_CELL_TAKEN;
}

void MOLVEN_LIB_EVENT_RAISING (MOLVEN_LIB_EVENT event, void *data,
                               const char *file, int line, int kind)
{
  MOLVEN_LIB_EXCEPTION exception;
  /* A deferral: the routine that passed it is the one raising. */
  if (event != MOLVEN_LIB_NO_EVENT && event->deferred_name != NULL) {
    MOLVEN_LIB_CELL_ENTRY (event->deferred_name);
    event = *event->deferred_event;
  }
  if (event == MOLVEN_LIB_NO_EVENT) {
    fprintf (stdout, "%s:%d: ", file, line);
    MOLVEN_LIB_EXCEPTION_ERROR ("unexpected code reached\n");
  }
  /* The routine that deferred its cell is the one raising: its cell goes
     below the current one, as if it had been entered. */
  if (MOLVEN_LIB_DEFERRED_ROUTINE != NULL) {
    MOLVEN_LIB_CELL_ENTRY (MOLVEN_LIB_DEFERRED_ROUTINE);
    MOLVEN_LIB_DEFERRED_ROUTINE = NULL;
  }
  exception = spare_exception;
  if (exception != NULL) {
    spare_exception = NULL;
  } else {
    exception = (MOLVEN_LIB_EXCEPTION) malloc (sizeof *exception);
    if (exception == NULL)
      MOLVEN_LIB_EXCEPTION_ERROR
        ("memory shortage in MOLVEN_LIB_EVENT_RAISING()");
  }
  MOLVEN_LIB_KEEP_CELLS (event->cell);
  stackpointer = event->cell;
  MOLVEN_LIB_FREE_EXCEPTION (stackpointer);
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
  if (stackpointer->exception == NULL)
    return MOLVEN_LIB_NO_DATA;
  return stackpointer->exception->data;
}

/* The number of the event raised into the current trap, 0 when none. */
int MOLVEN_LIB_EXCEPTION_NUMBER (void)
{
  if (stackpointer->exception == NULL)
    return 0;
  return stackpointer->exception->number;
}

/* ------------------------------------------------------------------ */
/* The check of standard output at the end of a generated program. */

/* Set by MOLVEN_LIB_GUARD_STACK: the program's exit, its ends by SIGTERM
   (a trap dump, an unmatched case, a failure of the runtime) and the
   report of a stack overflow check that standard output took all that was
   printed, and say so on standard error when it did not. */
static int output_checked = 0;
static volatile sig_atomic_t output_loss_said = 0;

/* Set by the report of a stack overflow before its SIGTERM: it checked
   standard output itself, and no stdio may run after it. */
static volatile sig_atomic_t overflow_reported = 0;

/* The program's name, as it was started (the generated main has no
   arguments to read it from). */
#ifdef __GLIBC__
extern char *program_invocation_short_name;
#endif
static const char *MOLVEN_LIB_PROGRAM_NAME (void)
{
#ifdef __GLIBC__
  if (program_invocation_short_name != NULL
      && program_invocation_short_name[0] != '\0')
    return program_invocation_short_name;
#endif
  return "program";
}

/* "<program>: error: standard output is not writable", once, on standard
   error, in one write (also from the handler of a stack overflow). */
static void MOLVEN_LIB_SAY_OUTPUT_LOST (void)
{
  static const char text[] = ": error: standard output is not writable\n";
  char line[256];
  const char *name = MOLVEN_LIB_PROGRAM_NAME ();
  size_t length = strlen (name);
  if (output_loss_said)
    return;
  output_loss_said = 1;
  if (length > sizeof line - sizeof text)
    length = sizeof line - sizeof text;
  memcpy (line, name, length);
  memcpy (line + length, text, sizeof text - 1);
  {
    const ssize_t written = write (STDERR_FILENO, line,
                                   length + sizeof text - 1);
    (void) written;             /* nothing more to say if it fails */
  }
}

/* At the program's exit: what was printed must have reached standard
   output (flushed, no error, closed), else the program fails with status
   1.  A standard output closed from the start takes nothing: closing it
   again fails, which is no loss when nothing was written. */
static void MOLVEN_LIB_CHECK_OUTPUT_AT_EXIT (void)
{
  int lost = fflush (stdout) != 0 || ferror (stdout) != 0;
  if (fclose (stdout) != 0 && errno != EBADF)
    lost = 1;
  if (lost || output_loss_said) {
    MOLVEN_LIB_SAY_OUTPUT_LOST ();
    _exit (1);
  }
}

static void MOLVEN_LIB_CHECK_OUTPUT (void)
{
  if (!output_checked)
    return;
  if (fflush (stdout) != 0 || ferror (stdout) != 0)
    MOLVEN_LIB_SAY_OUTPUT_LOST ();
}

/* Whether a signal came from the program itself (raise, or a kill of its
   own process), not from another process. */
static int MOLVEN_LIB_SENT_BY_ITSELF (const siginfo_t *info)
{
  return info->si_pid == getpid ()
    && (info->si_code == SI_USER
#ifdef SI_TKILL
        || info->si_code == SI_TKILL
#endif
        );
}

/* SIGTERM, which ends the program by its default action all the same:
   when the program raised it itself (an unmatched case, the end of a trap
   dump, a failure of the runtime or of a predefined operation), first the
   line on a lost output.  Those raises come from code outside stdio, right
   after it flushed standard output, so that reading the stream's error
   indicator here is sound.  The risk left: C of the user's own whose
   signal handler interrupts stdio and then raises SIGTERM has the
   indicator read mid-call (only read; generated code never does that).
   The raise that ends the report of an overflow, which
   may have interrupted stdio, reads nothing: the report checked its own
   write.  A SIGTERM sent by another process ends the program as it always
   did, whatever was printed. */
static void MOLVEN_LIB_ON_TERMINATION (int signal_number, siginfo_t *info,
                                       void *context)
{
  struct sigaction default_action;
  (void) context;
  if (!overflow_reported && MOLVEN_LIB_SENT_BY_ITSELF (info)
      && ferror (stdout) != 0)
    MOLVEN_LIB_SAY_OUTPUT_LOST ();
  memset (&default_action, 0, sizeof default_action);
  default_action.sa_handler = SIG_DFL;
  sigemptyset (&default_action.sa_mask);
  (void) sigaction (signal_number, &default_action, NULL);
  /* Blocked while the handler runs: it ends the program as soon as the
     handler returns. */
  (void) raise (signal_number);
}

/* Handles SIGTERM where it has the default action (one that a parent left
   ignored stays so), on the alternate signal stack when there is one, so
   that a SIGTERM sent while a deep recursion fills the stack is not taken
   for an overflow. */
static void MOLVEN_LIB_WATCH_TERMINATION (void)
{
  struct sigaction action, before;
  if (sigaction (SIGTERM, NULL, &before) != 0
      || (before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler != SIG_DFL)
    return;
  memset (&action, 0, sizeof action);
  action.sa_sigaction = MOLVEN_LIB_ON_TERMINATION;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset (&action.sa_mask);
  (void) sigaction (SIGTERM, &action, NULL);
}

/* The routine call stack of the dump lists a run of calls of one routine
   call by call up to this many calls; a longer one (a recursion, a
   routine's tail calls counted in its cell) is its line, then "... N more
   times", as in the report of an overflow, so that the dump stays short
   however many calls the cells count. */
#define MOLVEN_LIB_DUMP_LISTED 8

static void MOLVEN_LIB_DUMP_TEXT (const char *text)
{
  fputs (text, stdout);
}

static void MOLVEN_LIB_DUMP_RUN (const MOLVEN_LIB_CALLS *run)
{
  MOLVEN_LIB_WRITE_RUN (MOLVEN_LIB_DUMP_TEXT, run, MOLVEN_LIB_DUMP_LISTED);
}

void MOLVEN_LIB_TRAP_DUMP (const char *event_name, int with_stack)
{
  MOLVEN_LIB_EXCEPTION exception = stackpointer->exception;
  MOLVEN_LIB_CELL cell;
  MOLVEN_LIB_RUNS runs = { { NULL, 0 }, MOLVEN_LIB_DUMP_RUN };
  if (exception == NULL)
    return;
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
    /* The current cell, a trap, then the cells kept below it. */
    fprintf (stdout, "routine call stack:\n");
    if (stackpointer->routine_name != MOLVEN_LIB_TRAP_NAME)
      MOLVEN_LIB_RUNS_ADD (&runs, stackpointer->routine_name, 0);
    for (cell = stackpointer;
         stackpointer->kept != NULL && cell != stackpointer->kept;) {
      const char *name;
      const int first = cell == stackpointer;
      cell++;
      name = first ? stackpointer->kept_name : cell->routine_name;
      if (name != MOLVEN_LIB_TRAP_NAME)
        MOLVEN_LIB_RUNS_ADD (&runs, name, cell->repeats);
    }
    MOLVEN_LIB_RUNS_END (&runs);
    fflush (stdout);
  }
  /* The program ends after the dump: standard output must have taken it. */
  MOLVEN_LIB_CHECK_OUTPUT ();
}

void MOLVEN_LIB_UNREACHEABLE (void)
{
  MOLVEN_LIB_EXCEPTION_ERROR ("unexpected code reached\n");
}

/* ------------------------------------------------------------------ */
/* The report of a stack overflow. */

/* How far below the lowest page of the stack an overflowing access may
   fall: the frame being pushed, which the fault address lies in. */
#define MOLVEN_LIB_OVERFLOW_REACH ((uintptr_t) 1 << 20)

/* The room of the handler, which runs when the stack itself is full. */
static char signal_stack[(size_t) 1 << 16];

static int guard_installed = 0;
static int guard_with_stack = 0;
static uintptr_t guarded_stack_top = 0; /* a page near the top of the stack */
static uintptr_t page_size;
static struct sigaction action_before_guard;

static int MOLVEN_LIB_IN_CELL_GUARD (uintptr_t address)
{
  return cell_guard != NULL && address >= (uintptr_t) cell_guard
    && address - (uintptr_t) cell_guard < page_size;
}

/* A fault at ADDRESS below the stack of the guarded thread, every page
   being mapped from a little above ADDRESS up to that stack's top (a fault
   inside the stack would not be one). */
static int MOLVEN_LIB_BELOW_STACK (uintptr_t address)
{
  uintptr_t low;
  if (address >= guarded_stack_top)
    return 0;
  low = (address & ~(page_size - 1)) + MOLVEN_LIB_OVERFLOW_REACH;
  if (low > guarded_stack_top)
    low = guarded_stack_top;
  return msync ((void *) low, guarded_stack_top + page_size - low,
                MS_ASYNC) == 0;
}

static void MOLVEN_LIB_ON_FAULT (int signal_number, siginfo_t *info,
                                 void *context)
{
  const int fault = info->si_code == SEGV_MAPERR
    || info->si_code == SEGV_ACCERR;
  const uintptr_t address = (uintptr_t) info->si_addr;
  (void) context;
  if (fault && (MOLVEN_LIB_IN_CELL_GUARD (address)
                || MOLVEN_LIB_BELOW_STACK (address))) {
    /* An entry past the last cell comes after every cell was taken, while
       the current cell that the entries set may not be stored yet. */
    const MOLVEN_LIB_CELL innermost =
      MOLVEN_LIB_IN_CELL_GUARD (address) ? last_cell : stackpointer;
    overflow_reported = 1;
    /* No stdio: the fault may lie inside a stdio call, its stream half
       updated and locked (by this thread or another).  Standard output is
       line buffered, so that the lines printed before are out; the one
       being printed when the stack ran out, which stdio still holds, is
       not written.  The report's own write tells whether the output is
       lost: a failure that stdio met before and that this write does not
       meet again (a full disk freed since) goes unsaid, the program ending
       with signal 15 all the same. */
    MOLVEN_LIB_REPORT ("stack overflow: calls nested too deeply\n");
    if (guard_with_stack)
      MOLVEN_LIB_REPORT_STACK (root_cell, innermost);
    if (MOLVEN_LIB_REPORT_END () && output_checked)
      MOLVEN_LIB_SAY_OUTPUT_LOST ();
    raise (SIGTERM);
    abort ();
  }
  /* Not an overflow: the action replaced takes it, when the faulting
     access runs again once the handler returns, or at once for a signal
     that was sent. */
  sigaction (SIGSEGV, &action_before_guard, NULL);
  if (!fault)
    raise (signal_number);
}

void MOLVEN_LIB_GUARD_STACK (int with_stack)
{
  char here;                    /* on the stack, near its top */
  stack_t alternate;
  struct sigaction action;
  guard_with_stack = with_stack;
  /* The program's standard output is checked at its end, by exit or by
     its own SIGTERM; where no more exit routine can be registered, the
     dumps and the report still check it. */
  if (!output_checked) {
    output_checked = 1;
    (void) atexit (MOLVEN_LIB_CHECK_OUTPUT_AT_EXIT);
    MOLVEN_LIB_WATCH_TERMINATION ();
  }
  if (guard_installed)
    return;
  page_size = MOLVEN_LIB_PAGE_SIZE ();
  guarded_stack_top = (uintptr_t) &here & ~(page_size - 1);
  /* An alternate stack already set (a sanitizer's) serves as well. */
  if (sigaltstack (NULL, &alternate) != 0)
    return;
  if (alternate.ss_flags & SS_DISABLE) {
    alternate.ss_sp = signal_stack;
    alternate.ss_size = sizeof signal_stack;
    alternate.ss_flags = 0;
    if (sigaltstack (&alternate, NULL) != 0)
      return;
  }
  memset (&action, 0, sizeof action);
  action.sa_sigaction = MOLVEN_LIB_ON_FAULT;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset (&action.sa_mask);
  if (sigaction (SIGSEGV, &action, &action_before_guard) == 0) {
    guard_installed = 1;
    /* The report touches no stdio: each line goes out once printed
       (MOLVEN_INIT runs before anything is printed). */
    (void) setvbuf (stdout, NULL, _IOLBF, BUFSIZ);
  }
}
