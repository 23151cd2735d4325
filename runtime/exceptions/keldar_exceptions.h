/*
 * keldar_exceptions.h: the exception runtime of KELDAR programs.
 *
 * Events are carried by a stack of cells, one per active routine and one per
 * open trap.  A trap saves a jump context with setjmp and declares its events;
 * raising an event records where and how it was raised in the trap's cell and
 * jumps back to the trap with the event's number.  The cells of the routines
 * that were active below the trap are kept until the trap's last event is
 * deleted, so that the trap dump can list them as the routine call stack.
 *
 * Cells lie one after the other in a region reserved once, followed by a
 * guard page, and are reused last-in first-out, so that entering and
 * leaving a routine, inline below, costs a load and three stores: no call,
 * no allocation, no test.  A generated routine enters with
 * MOLVEN_LIB_ROUTINE_ENTER, which names the next cell, makes it current and
 * yields the caller's cell, and leaves by making the caller's cell current
 * again; an entry past the last cell faults in the guard page, which
 * MOLVEN_LIB_GUARD_STACK reports as a stack overflow.  The slow paths are
 * out of line.
 *
 * Generated C programs and the compiler itself include this header (the
 * latter from C++), and link keldar_exceptions.o.
 *
 * Configuration: by default the routine names given to MOLVEN_LIB_ROUTINE_NAME
 * are recorded and MOLVEN_LIB_ROUTINE_DIAGNOSTICS is true, so an unhandled
 * event prints the routine call stack.  A translation unit that defines
 * MOLVEN_LIB_NO_DIAGNOSTICS before including this header (the compiler's own
 * code does) records the empty name for every routine and prints no stack.
 */
#ifndef KELDAR_EXCEPTIONS_H
#define KELDAR_EXCEPTIONS_H

#include <setjmp.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The handle of one event of one trap. */
typedef struct MOLVEN_LIB_EVENT_RECORD *MOLVEN_LIB_EVENT;
typedef struct MOLVEN_LIB_CELL_RECORD *MOLVEN_LIB_CELL;

/* An event record, which the library makes and owns, or a deferral: a
   static record that a routine whose body is one call of a predefined
   operation passes instead of the event, the routine's name and where the
   event is kept (MOLVEN_LIB_DEFERRAL below).  The other fields belong to
   the library (keldar_exceptions.c). */
struct MOLVEN_LIB_EVENT_RECORD {
  const char *deferred_name;    /* a deferral: the routine; else null */
  MOLVEN_LIB_EVENT const *deferred_event; /* a deferral: the event */
  MOLVEN_LIB_CELL cell;
  int number;
  MOLVEN_LIB_EVENT next;
  void (*ending) (void);        /* ends the program at a raise, or NULL */
};

/* Routine name of trap cells. */
#define MOLVEN_LIB_TRAP_NAME ((const char *) 0)

/* How an event was raised; selects the text of the trap dump. */
#define MOLVEN_LIB_KIND_RAISE 0
#define MOLVEN_LIB_KIND_ASSERT 1
#define MOLVEN_LIB_KIND_REQUIRE 2
#define MOLVEN_LIB_KIND_ENSURE 3

/* Stands for "no event" where a field selection or update names none; a
   raise of it reports the position and ends the program with SIGTERM. */
#define MOLVEN_LIB_NO_EVENT ((MOLVEN_LIB_EVENT) 0)

/* Marks a function that never returns; a function of a slow path, kept out
   of line and out of the way of the common path; a condition seldom true. */
#if defined (__GNUC__) || defined (__clang__)
#define MOLVEN_LIB_NORETURN __attribute__ ((noreturn))
#define MOLVEN_LIB_COLD __attribute__ ((cold, noinline))
#define MOLVEN_LIB_UNLIKELY(condition) __builtin_expect (!!(condition), 0)
#else
#define MOLVEN_LIB_NORETURN
#define MOLVEN_LIB_COLD
#define MOLVEN_LIB_UNLIKELY(condition) (condition)
#endif

/* VALUE, which its caller knows to be below BOUND, so that the C compiler
   may rely on it where the value is read: the element of a table of an
   enumeration's constants, read for a "case" of generated code. */
#if defined (__GNUC__) || defined (__clang__)
static inline unsigned int MOLVEN_LIB_BELOW (unsigned int value, unsigned int bound)
{
  if (value >= bound)
    __builtin_unreachable ();
  return value;
}
#else
#define MOLVEN_LIB_BELOW(value, bound) (value)
#endif

/* Qualifier of locals assigned after a trap was entered and read after the
   jump back to it. */
#define MOLVEN_CLOBBERED volatile

#ifdef MOLVEN_LIB_NO_DIAGNOSTICS
#define MOLVEN_LIB_ROUTINE_NAME(name) ""
#define MOLVEN_LIB_ROUTINE_DIAGNOSTICS 0
#else
#define MOLVEN_LIB_ROUTINE_NAME(name) (name)
#define MOLVEN_LIB_ROUTINE_DIAGNOSTICS 1
#endif

/* Marker data of a raise that carries no value (an 8-byte block of its own,
   allocated by MOLVEN_LIB_EVENT_INIT). */
extern void *MOLVEN_LIB_NO_DATA;

/* Extra line printed by the trap dump when not null; set by user code only. */
extern const char *MOLVEN_LIB_ERROR_MESSAGE;

/* The name of the routine whose cell is pushed only if an event is raised
   before it ends, or null.  A routine whose body is one call of a predefined
   operation (which enters no routine itself) writes
   MOLVEN_LIB_ROUTINE_DEFERRED (name) before the call and
   MOLVEN_LIB_ROUTINE_DEFERRED_END () after it, instead of entering and
   leaving a cell: a raise pushes the deferred cell first, so that the trap
   dump lists the same routine call stack, and the call that does not raise
   costs two stores.  Where the operation's event is a global, a static
   deferral (MOLVEN_LIB_DEFERRAL) costs none. */
extern const char *MOLVEN_LIB_DEFERRED_ROUTINE;
#define MOLVEN_LIB_ROUTINE_DEFERRED(name) \
  ((void) (MOLVEN_LIB_DEFERRED_ROUTINE = (name)))
#define MOLVEN_LIB_ROUTINE_DEFERRED_END() \
  ((void) (MOLVEN_LIB_DEFERRED_ROUTINE = (const char *) 0))

/* The initialiser of a static deferral: a raise of it pushes the cell of
   the routine NAME first, so that the trap dump lists the same routine call
   stack as if the routine had entered its cell, then raises the event kept
   in *EVENT.  The call that does not raise costs nothing:

     static struct MOLVEN_LIB_EVENT_RECORD MOLVEN_DEFERRAL =
       MOLVEN_LIB_DEFERRAL (MOLVEN_LIB_ROUTINE_NAME (name), &E);
     MOLVEN_RESULT = ADT_DIV_NAT (X, Y, &MOLVEN_DEFERRAL);  */
#define MOLVEN_LIB_DEFERRAL(name, event) \
  { .deferred_name = (name), .deferred_event = (event) }

/* One cell of the stack.  A routine cell uses the first three fields (a
   cell taken by MOLVEN_LIB_ROUTINE_ENTER leaves `up` as it was: its leave
   restores the caller's cell from the routine's own frame); the others
   belong to trap cells and to the library (keldar_exceptions.c). */
struct MOLVEN_LIB_CELL_RECORD {
  const char *routine_name;     /* MOLVEN_LIB_TRAP_NAME for a trap cell */
  MOLVEN_LIB_CELL up;           /* the enclosing cell, none for the root */
  /* The calls that took this routine cell again (self tail calls run as
     jumps); 0 in every free cell. */
  unsigned long long repeats;
  int number_excep_declared;
  jmp_buf *context;             /* caller-owned, set by the first event */
  struct MOLVEN_LIB_EVENT_RECORD *events;       /* in creation order */
  struct MOLVEN_LIB_EVENT_RECORD *last_event;   /* the tail of events */
  struct MOLVEN_LIB_EXCEPTION_RECORD *exception;
  MOLVEN_LIB_CELL kept;         /* after a raise: the innermost cell kept */
  const char *kept_name;        /* the routine name of the first one */
};

/* The current cell: the innermost active routine or trap. */
extern MOLVEN_LIB_CELL MOLVEN_LIB_CURRENT_CELL;

/* The routine name of a cell that a checked entry (MOLVEN_LIB_CELL_ENTRY)
   may not simply take for the next one: the first of the cells kept after
   a raise, the last cell of the stack, and the one after the current cell
   before the runtime is initialised.  No string has this address. */
#define MOLVEN_LIB_CELL_TAKEN ((const char *) 1)

/* The cell that the next checked entry takes, where the one after the
   current cell is taken: the cells kept after a raise into the current
   trap are given back first.  It fails when the runtime is not
   initialised or the stack is full. */
MOLVEN_LIB_COLD MOLVEN_LIB_CELL MOLVEN_LIB_STACK_EXTEND (void);

/* Leaves the innermost routine where its cell is not the current one (a
   trap of the routine is still open) or something else than a pop is due. */
MOLVEN_LIB_COLD void MOLVEN_LIB_ROUTINE_LEAVING (void);

void MOLVEN_LIB_EVENT_INIT (void);

/* Reports an overflow of the stack of the calling thread, and an entry
   past the last cell, instead of the plain SIGSEGV: on an alternate signal
   stack, "stack overflow: calls nested too deeply" is written after what
   was printed (standard output is line buffered from this call on, the
   handler using no stdio) with the routine call stack (as far as the cells
   show it, outermost first, folded to fit a screen) when WITH_STACK is
   true, and SIGTERM ends the program.  Any other fault goes to the action
   that was in place before.  It also makes the program check its standard
   output at exit, after a trap dump or the report, and at a SIGTERM that
   the program raises itself (an unmatched case): where it lost what was
   printed, "<program>: error: standard output is not writable" goes to
   standard error, and the exit's status is 1 (a SIGTERM still ends the
   program by its default action).  The generated
   MOLVEN_INIT calls it once, right after MOLVEN_LIB_EVENT_INIT, with
   MOLVEN_LIB_ROUTINE_DIAGNOSTICS; the compiler, which has its own overflow
   handler and output check, does not. */
void MOLVEN_LIB_GUARD_STACK (int with_stack);

/* Stores LVALUE of TYPE as a volatile object: the report of a stack
   overflow reads the routine cells from a signal handler, and an
   optimising C compiler may otherwise delay or drop the stores that enter
   and leave a cell where nothing it sees reads them (a callee that reads
   no memory), so that the report would miss the routine. */
#define MOLVEN_LIB_SEEN_STORE(TYPE, LVALUE, VALUE) \
  ((void) (*(TYPE volatile *) &(LVALUE) = (VALUE)))

/* Pushes a cell named NAME, checking that the next cell is free: the
   library keeps the other fields of a free cell clear. */
static inline void MOLVEN_LIB_CELL_ENTRY (const char *name)
{
  MOLVEN_LIB_CELL up = MOLVEN_LIB_CURRENT_CELL;
  MOLVEN_LIB_CELL cell = up + 1;
  if (MOLVEN_LIB_UNLIKELY (cell->routine_name == MOLVEN_LIB_CELL_TAKEN))
    cell = MOLVEN_LIB_STACK_EXTEND ();
  cell->routine_name = name;
  cell->up = up;
  MOLVEN_LIB_CURRENT_CELL = cell;
}

/* Pushes a routine cell named NAME, linked to the current one: for C code
   that keeps no caller's cell (generated routines use
   MOLVEN_LIB_ROUTINE_ENTER below). */
static inline void MOLVEN_LIB_ROUTINE_ENTRY (const char *name)
{
  MOLVEN_LIB_CELL_ENTRY (name);
}

/* Pushes a trap cell (named MOLVEN_LIB_TRAP_NAME). */
static inline void MOLVEN_LIB_TRAP_ENTERING (void)
{
  MOLVEN_LIB_CELL_ENTRY (MOLVEN_LIB_TRAP_NAME);
}

/* Leaves the innermost routine entered by MOLVEN_LIB_ROUTINE_ENTRY: climbs
   over the trap cells still open above it, then pops its cell.  (The root
   cell is named like a trap cell: a leave at the root takes the
   call too, which reports it.) */
static inline void MOLVEN_LIB_ROUTINE_LEAVE (void)
{
  MOLVEN_LIB_CELL cell = MOLVEN_LIB_CURRENT_CELL;
  if (cell->routine_name == MOLVEN_LIB_TRAP_NAME)
    MOLVEN_LIB_ROUTINE_LEAVING ();
  else
    MOLVEN_LIB_CURRENT_CELL = cell->up;
}

/* Enters a generated routine named NAME: the cell after the current one
   becomes current, named NAME, and the caller's cell is returned for the
   routine's leave, which makes it current again:

     MOLVEN_LIB_CELL MOLVEN_CALLER = MOLVEN_LIB_ROUTINE_ENTER (name);
     ...
     MOLVEN_LIB_ROUTINE_RETURN (MOLVEN_CALLER);

   A routine whose body opens traps may leave while some are still open
   (a return inside a trap): it leaves with
   MOLVEN_LIB_ROUTINE_RETURN_OVER_TRAPS (MOLVEN_CALLER), which closes them.
   When a raise jumps back to a trap of the routine, the current cell is
   the trap's, and the caller's cell, set before the trap's setjmp, is
   still the frame's.

   The next cell is taken without a test: past the last cell lies the guard
   page.  So the entry needs the runtime initialised, and no cells kept
   after a raise into the current trap (generated code deletes a trap's
   events, which gives them back, before it runs anything else there). */
static inline MOLVEN_LIB_CELL MOLVEN_LIB_ROUTINE_ENTER (const char *name)
{
  MOLVEN_LIB_CELL caller = MOLVEN_LIB_CURRENT_CELL;
  MOLVEN_LIB_CELL cell = caller + 1;
  MOLVEN_LIB_SEEN_STORE (const char *, cell->routine_name, name);
  MOLVEN_LIB_SEEN_STORE (MOLVEN_LIB_CELL, MOLVEN_LIB_CURRENT_CELL, cell);
  return caller;
}

static inline void MOLVEN_LIB_ROUTINE_RETURN (MOLVEN_LIB_CELL caller)
{
  MOLVEN_LIB_SEEN_STORE (MOLVEN_LIB_CELL, MOLVEN_LIB_CURRENT_CELL, caller);
}

MOLVEN_LIB_COLD void MOLVEN_LIB_ROUTINE_RETURN_OVER_TRAPS
  (MOLVEN_LIB_CELL caller);

/* A routine that runs its self tail calls as jumps keeps its cell for all
   of them and counts each in it (the current cell, no trap of the routine
   being open there); the dump counts them among the routine's calls.
   Its leave clears the count, which every free cell has 0:
   MOLVEN_LIB_ROUTINE_RETURN_REPEATED (MOLVEN_CALLER), or
   MOLVEN_LIB_ROUTINE_RETURN_OVER_TRAPS (MOLVEN_CALLER) where it opens
   traps. */
static inline void MOLVEN_LIB_ROUTINE_REPEAT (void)
{
  MOLVEN_LIB_CELL cell = MOLVEN_LIB_CURRENT_CELL;
  MOLVEN_LIB_SEEN_STORE (unsigned long long, cell->repeats, cell->repeats + 1);
}

static inline void MOLVEN_LIB_ROUTINE_RETURN_REPEATED (MOLVEN_LIB_CELL caller)
{
  MOLVEN_LIB_SEEN_STORE (unsigned long long, MOLVEN_LIB_CURRENT_CELL->repeats, 0);
  MOLVEN_LIB_SEEN_STORE (MOLVEN_LIB_CELL, MOLVEN_LIB_CURRENT_CELL, caller);
}

void MOLVEN_LIB_TRAP_LEAVE (void);
MOLVEN_LIB_EVENT MOLVEN_LIB_EVENT_CREATE (jmp_buf context);
void MOLVEN_LIB_EVENT_DELETE (MOLVEN_LIB_EVENT event);
/* Makes every raise of EVENT end the program where it is raised: the raise
   is recorded as any other (MOLVEN_LIB_TRAP_DUMP and
   MOLVEN_LIB_EXCEPTION_DATA describe it), then ENDING is called instead of
   the jump back to the event's trap.  ENDING must end the program.  For a
   caller whose frames between a raise and the trap must not be left by a
   jump (C++ frames that own objects). */
void MOLVEN_LIB_EVENT_ENDS_AT_RAISE (MOLVEN_LIB_EVENT event,
                                     void (*ending) (void));
MOLVEN_LIB_NORETURN MOLVEN_LIB_COLD
void MOLVEN_LIB_EVENT_RAISING (MOLVEN_LIB_EVENT event, void *data,
                               const char *file, int line, int kind);
void *MOLVEN_LIB_EXCEPTION_DATA (void);
int MOLVEN_LIB_EXCEPTION_NUMBER (void);
void MOLVEN_LIB_TRAP_DUMP (const char *event_name, int with_stack);
MOLVEN_LIB_NORETURN
void MOLVEN_LIB_UNREACHEABLE (void);

/* Opens a trap: pushes its cell, then yields setjmp's value taken in the
   caller's frame, 0 on entry and the raised event's number after a raise
   (the push is not repeated by the jump back).  C allows setjmp only as a
   whole controlling expression (or compared there with a constant), which a
   comma expression is not; generated code therefore opens its traps with
   the conforming statements

     MOLVEN_LIB_TRAP_ENTERING ();
     if (setjmp (context) == 0)
       index = 0;
     else
       index = MOLVEN_LIB_EXCEPTION_NUMBER ();  */
#define MOLVEN_LIB_TRAP_ENTRY(context) \
  (MOLVEN_LIB_TRAP_ENTERING (), setjmp (context))

/* The raising function under another name, not a macro with arguments: a
   __LINE__ among the arguments of a call split over several lines is then
   the line it stands on whatever the C compiler (in a macro's arguments,
   tcc takes the line of the closing parenthesis, gcc and clang that of the
   token). */
#define MOLVEN_LIB_EVENT_RAISE MOLVEN_LIB_EVENT_RAISING

/* A raise ends a path of a routine, but gcc does not count it as a way out
   when it looks for infinite recursion: a recursive routine whose only
   other way out is a raise (a search that raises when it fails) would be
   reported. */
#if defined (__GNUC__) && !defined (__clang__) && __GNUC__ >= 12 && !defined (__cplusplus)
#pragma GCC diagnostic ignored "-Winfinite-recursion"
#endif

/* gcc guesses which locals a longjmp back to a trap may clobber, and
   guesses wide: a parameter never changed, or a local set in a loop before
   each new setjmp of a trap in that loop.  The variables that a trap's
   longjmp can find changed are those assigned inside the trap, which
   generated code declares MOLVEN_CLOBBERED. */
#if defined (__GNUC__) && !defined (__clang__) && !defined (__cplusplus)
#pragma GCC diagnostic ignored "-Wclobbered"
#endif

#ifdef __cplusplus
}
#endif

#endif /* KELDAR_EXCEPTIONS_H */
