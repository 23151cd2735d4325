/*
 * keldar_overflow_report.c: the text of the report of a stack overflow,
 * which the handler of SIGSEGV in keldar_exceptions.c writes: a buffer of
 * its own on standard output's descriptor, and the routine call stack
 * folded to fit a screen.  It runs in that handler, the fault being perhaps
 * inside a stdio call (its stream half updated, its lock held): no stdio,
 * no allocation, memory of a fixed size.  The trap dump folds its long runs
 * of calls of one routine with the same code (MOLVEN_LIB_RUNS_ADD,
 * MOLVEN_LIB_WRITE_RUN), through a writer of its own.
 */
/* write and STDOUT_FILENO are POSIX. */
#ifndef _POSIX_C_SOURCE
#define _POSIX_C_SOURCE 200809L
#endif

#include "keldar_overflow_report.h"

#include <limits.h>
#include <stddef.h>
#include <unistd.h>

/* The report is written on standard output's descriptor through a buffer
   of its own: the stdio buffers may be what the overflow interrupted.  A
   write that fails is the report's own record of a lost output. */
static char report[4096];
static size_t report_length = 0;
static int report_failed = 0;   /* some of the report was not written */

static void MOLVEN_LIB_REPORT_FLUSH (void)
{
  const char *text = report;
  while (report_length > 0) {
    ssize_t written = write (STDOUT_FILENO, text, report_length);
    if (written <= 0) {
      report_failed = 1;
      break;
    }
    text += written;
    report_length -= (size_t) written;
  }
  report_length = 0;
}

void MOLVEN_LIB_REPORT (const char *text)
{
  for (; *text != '\0'; text++) {
    if (report_length == sizeof report)
      MOLVEN_LIB_REPORT_FLUSH ();
    report[report_length++] = *text;
  }
}

int MOLVEN_LIB_REPORT_END (void)
{
  MOLVEN_LIB_REPORT_FLUSH ();
  return report_failed;
}

/* ------------------------------------------------------------------ */
/* The routine call stack of the report, folded to fit a screen.

   A recursion that overflows the stack leaves hundreds of thousands of
   cells, most of them the same few routines again and again.  The report
   folds them in one pass over the cells, in memory of a fixed size and in
   a time bounded for each cell, in three stages:
   1. Consecutive calls of one routine (its cells one after the other,
      with the calls that their counts of repeats add) are one item: the
      routine's line, then "... N more times" for N > 1 more calls (the
      line twice for two calls).
   2. A cycle of 2 to MOLVEN_LIB_FOLDED_CYCLE items that comes again and
      again in a row (mutual recursion) is found once it came twice: for
      each length L, the report counts the last items that each equal the
      one L before them, and the smallest L with L such items is the
      cycle.  It is written once, then "... the N lines above M more
      times".  Only the last 2 * MOLVEN_LIB_FOLDED_CYCLE items are kept
      while no cycle is found.
   3. Of the pieces that this gives (an item alone, or a cycle), those of
      the first MOLVEN_LIB_REPORT_SIDE lines are written as they come (the
      outermost routines), the last ones that take as many lines at most
      are kept and written at the end (the innermost), and the calls of
      the pieces between them are counted on one line, "... N calls not
      shown".
   So the routine call stack takes at most 2 * MOLVEN_LIB_REPORT_SIDE + 1
   lines, whatever the depth.  Numbers are written with a comma between
   thousands.  Everything here runs in the handler of the overflow: no
   allocation, no stdio. */

/* The longest cycle of items folded. */
#define MOLVEN_LIB_FOLDED_CYCLE 8
/* The most lines of the outermost routines, and of the innermost: those
   of the longest piece (a cycle whose items take two lines each, and the
   line of its repeats), so that the innermost routine is always shown. */
#define MOLVEN_LIB_REPORT_SIDE (2 * MOLVEN_LIB_FOLDED_CYCLE + 1)

/* A piece of the report: a cycle of LENGTH items repeated TIMES times in a
   row, or an item alone (LENGTH 1, TIMES 1). */
typedef struct {
  MOLVEN_LIB_CALLS items[MOLVEN_LIB_FOLDED_CYCLE];
  int length;
  MOLVEN_LIB_COUNT times;
} MOLVEN_LIB_PIECE;

/* The state of the folding, used once, by the report. */
static struct {
  MOLVEN_LIB_RUNS routine;      /* stage 1, whose runs go to stage 2 */
  /* Stage 2: the last items, not yet written, while no cycle is found, and
     for each length L the last of them that equal the item L before. */
  MOLVEN_LIB_CALLS seen[2 * MOLVEN_LIB_FOLDED_CYCLE];
  int seen_count;
  int equal[MOLVEN_LIB_FOLDED_CYCLE + 1];
  MOLVEN_LIB_PIECE cycle;       /* the cycle found, when its length is not 0 */
  int matched;                  /* the items of its next round seen */
  /* Stage 3: the lines written of the outermost pieces, whether they are
     all written, the innermost pieces kept, and the calls between. */
  int head_lines;
  int head_written;
  MOLVEN_LIB_PIECE tail[MOLVEN_LIB_REPORT_SIDE + 1];
  int tail_first, tail_count, tail_lines;
  MOLVEN_LIB_COUNT hidden;
} folding;

static MOLVEN_LIB_COUNT MOLVEN_LIB_COUNT_SUM (MOLVEN_LIB_COUNT a,
                                              MOLVEN_LIB_COUNT b)
{
  return a > ULLONG_MAX - b ? ULLONG_MAX : a + b;
}

static MOLVEN_LIB_COUNT MOLVEN_LIB_COUNT_PRODUCT (MOLVEN_LIB_COUNT a,
                                                  MOLVEN_LIB_COUNT b)
{
  return b != 0 && a > ULLONG_MAX / b ? ULLONG_MAX : a * b;
}

/* Whether two cells name one routine: their names read the same (a C
   compiler may give one text two addresses). */
static int MOLVEN_LIB_SAME_NAME (const char *a, const char *b)
{
  if (a == b)
    return 1;
  if (a == NULL || b == NULL)
    return 0;
  for (; *a == *b; a++, b++)
    if (*a == '\0')
      return 1;
  return 0;
}

void MOLVEN_LIB_RUNS_ADD (MOLVEN_LIB_RUNS *runs, const char *name,
                          MOLVEN_LIB_COUNT repeats)
{
  const MOLVEN_LIB_COUNT calls = MOLVEN_LIB_COUNT_SUM (repeats, 1);
  if (runs->run.name != NULL && MOLVEN_LIB_SAME_NAME (runs->run.name, name)) {
    runs->run.calls = MOLVEN_LIB_COUNT_SUM (runs->run.calls, calls);
    return;
  }
  MOLVEN_LIB_RUNS_END (runs);
  runs->run.name = name;
  runs->run.calls = calls;
}

void MOLVEN_LIB_RUNS_END (MOLVEN_LIB_RUNS *runs)
{
  if (runs->run.name != NULL)
    runs->ended (&runs->run);
  runs->run.name = NULL;
  runs->run.calls = 0;
}

/* N in decimal, a comma between thousands: 131,003. */
static void MOLVEN_LIB_WRITE_COUNT (MOLVEN_LIB_WRITER *out,
                                    MOLVEN_LIB_COUNT n)
{
  char reversed[32], text[32];
  int length = 0, i;
  do {
    if (length % 4 == 3)
      reversed[length++] = ',';
    reversed[length++] = (char) ('0' + (int) (n % 10));
    n /= 10;
  } while (n != 0);
  for (i = 0; i < length; i++)
    text[i] = reversed[length - 1 - i];
  text[length] = '\0';
  out (text);
}

/* "N more time(s)" and the end of the line. */
static void MOLVEN_LIB_WRITE_MORE (MOLVEN_LIB_WRITER *out,
                                   MOLVEN_LIB_COUNT more)
{
  MOLVEN_LIB_WRITE_COUNT (out, more);
  out (more == 1 ? " more time\n" : " more times\n");
}

static int MOLVEN_LIB_CALLS_LINES (const MOLVEN_LIB_CALLS *item)
{
  return item->calls > 1 ? 2 : 1;
}

static int MOLVEN_LIB_PIECE_LINES (const MOLVEN_LIB_PIECE *piece)
{
  int i, lines = piece->times > 1;
  for (i = 0; i < piece->length; i++)
    lines += MOLVEN_LIB_CALLS_LINES (&piece->items[i]);
  return lines;
}

static MOLVEN_LIB_COUNT MOLVEN_LIB_PIECE_CALLS (const MOLVEN_LIB_PIECE *piece)
{
  MOLVEN_LIB_COUNT calls = 0;
  int i;
  for (i = 0; i < piece->length; i++)
    calls = MOLVEN_LIB_COUNT_SUM (calls, piece->items[i].calls);
  return MOLVEN_LIB_COUNT_PRODUCT (calls, piece->times);
}

static void MOLVEN_LIB_WRITE_LINE (MOLVEN_LIB_WRITER *out,
                                   const char *name)
{
  out ("\t");
  out (name);
  out ("\n");
}

void MOLVEN_LIB_WRITE_RUN (MOLVEN_LIB_WRITER *out,
                           const MOLVEN_LIB_CALLS *run,
                           MOLVEN_LIB_COUNT listed)
{
  MOLVEN_LIB_COUNT call;
  if (run->calls <= listed) {
    for (call = 0; call < run->calls; call++)
      MOLVEN_LIB_WRITE_LINE (out, run->name);
    return;
  }
  MOLVEN_LIB_WRITE_LINE (out, run->name);
  out ("\t... ");
  MOLVEN_LIB_WRITE_MORE (out, run->calls - 1);
}

static void MOLVEN_LIB_REPORT_PIECE (const MOLVEN_LIB_PIECE *piece)
{
  int i;
  for (i = 0; i < piece->length; i++)
    MOLVEN_LIB_WRITE_RUN (MOLVEN_LIB_REPORT, &piece->items[i], 2);
  if (piece->times > 1) {
    MOLVEN_LIB_REPORT ("\t... the ");
    MOLVEN_LIB_WRITE_COUNT (MOLVEN_LIB_REPORT,
                            (MOLVEN_LIB_COUNT) MOLVEN_LIB_PIECE_LINES (piece)
                            - 1);
    MOLVEN_LIB_REPORT (" lines above ");
    MOLVEN_LIB_WRITE_MORE (MOLVEN_LIB_REPORT, piece->times - 1);
  }
}

/* Stage 3: a piece, written among the outermost ones while they take
   MOLVEN_LIB_REPORT_SIDE lines at most, else kept among the innermost,
   whose oldest are then counted as not shown. */
static void MOLVEN_LIB_FOLDED (const MOLVEN_LIB_PIECE *piece)
{
  const int lines = MOLVEN_LIB_PIECE_LINES (piece);
  const int room = MOLVEN_LIB_REPORT_SIDE + 1;
  if (!folding.head_written
      && folding.head_lines + lines <= MOLVEN_LIB_REPORT_SIDE) {
    folding.head_lines += lines;
    MOLVEN_LIB_REPORT_PIECE (piece);
    return;
  }
  folding.head_written = 1;
  /* Before it, the innermost take MOLVEN_LIB_REPORT_SIDE lines at most,
     hence as many pieces: there is room for one more. */
  folding.tail[(folding.tail_first + folding.tail_count) % room] = *piece;
  folding.tail_count++;
  folding.tail_lines += lines;
  while (folding.tail_lines > MOLVEN_LIB_REPORT_SIDE) {
    const MOLVEN_LIB_PIECE *oldest = &folding.tail[folding.tail_first];
    folding.hidden = MOLVEN_LIB_COUNT_SUM (folding.hidden,
                                           MOLVEN_LIB_PIECE_CALLS (oldest));
    folding.tail_lines -= MOLVEN_LIB_PIECE_LINES (oldest);
    folding.tail_first = (folding.tail_first + 1) % room;
    folding.tail_count--;
  }
}

static void MOLVEN_LIB_FOLDED_ALONE (const MOLVEN_LIB_CALLS *item)
{
  MOLVEN_LIB_PIECE piece;
  piece.items[0] = *item;
  piece.length = 1;
  piece.times = 1;
  MOLVEN_LIB_FOLDED (&piece);
}

static int MOLVEN_LIB_SAME_CALLS (const MOLVEN_LIB_CALLS *a,
                                  const MOLVEN_LIB_CALLS *b)
{
  return MOLVEN_LIB_SAME_NAME (a->name, b->name) && a->calls == b->calls;
}

/* Stage 2, while no cycle is found: ITEM after those seen.  Two items in a
   row never have the same name (stage 1 made them one), so a cycle has 2
   items at least. */
static void MOLVEN_LIB_SEE (const MOLVEN_LIB_CALLS *item)
{
  int n, length, i;
  if (folding.seen_count == 2 * MOLVEN_LIB_FOLDED_CYCLE) {
    /* Too far back to begin a cycle with the items to come. */
    MOLVEN_LIB_FOLDED_ALONE (&folding.seen[0]);
    for (i = 1; i < folding.seen_count; i++)
      folding.seen[i - 1] = folding.seen[i];
    folding.seen_count--;
  }
  folding.seen[folding.seen_count++] = *item;
  n = folding.seen_count;
  for (length = 2; length <= MOLVEN_LIB_FOLDED_CYCLE; length++) {
    if (n > length && MOLVEN_LIB_SAME_CALLS (&folding.seen[n - 1],
                                             &folding.seen[n - 1 - length]))
      folding.equal[length]++;
    else
      folding.equal[length] = 0;
    if (folding.equal[length] >= length) {
      /* The last 2 * LENGTH items are twice the same LENGTH. */
      for (i = 0; i < n - 2 * length; i++)
        MOLVEN_LIB_FOLDED_ALONE (&folding.seen[i]);
      for (i = 0; i < length; i++)
        folding.cycle.items[i] = folding.seen[n - length + i];
      folding.cycle.length = length;
      folding.cycle.times = 2;
      folding.matched = 0;
      folding.seen_count = 0;
      for (i = 0; i <= MOLVEN_LIB_FOLDED_CYCLE; i++)
        folding.equal[i] = 0;
      return;
    }
  }
}

/* Stage 2: the next item.  A cycle goes on while the items are those of
   its next round; at another one it is written, and the items of the
   round it had begun are seen again, before that one. */
static void MOLVEN_LIB_FOLD_ITEM (const MOLVEN_LIB_CALLS *item)
{
  /* The items to see, the next one last.  The count of these and of the
     items matched never grows: at most the length of a cycle. */
  MOLVEN_LIB_CALLS next[MOLVEN_LIB_FOLDED_CYCLE];
  int count = 0;
  next[count++] = *item;
  while (count > 0) {
    const MOLVEN_LIB_CALLS current = next[--count];
    if (folding.cycle.length == 0) {
      MOLVEN_LIB_SEE (&current);
    } else if (MOLVEN_LIB_SAME_CALLS (&current,
                                      &folding.cycle.items[folding.matched])) {
      if (++folding.matched == folding.cycle.length) {
        folding.matched = 0;
        folding.cycle.times = MOLVEN_LIB_COUNT_SUM (folding.cycle.times, 1);
      }
    } else {
      MOLVEN_LIB_FOLDED (&folding.cycle);
      folding.cycle.length = 0;
      next[count++] = current;
      while (folding.matched > 0)
        next[count++] = folding.cycle.items[--folding.matched];
    }
  }
}

/* The end of the stack: what is left at each stage, the line of the calls
   not shown, then the innermost pieces. */
static void MOLVEN_LIB_FOLD_END (void)
{
  int i;
  MOLVEN_LIB_RUNS_END (&folding.routine);
  if (folding.cycle.length > 0) {
    MOLVEN_LIB_FOLDED (&folding.cycle);
    for (i = 0; i < folding.matched; i++)
      MOLVEN_LIB_FOLDED_ALONE (&folding.cycle.items[i]);
  }
  for (i = 0; i < folding.seen_count; i++)
    MOLVEN_LIB_FOLDED_ALONE (&folding.seen[i]);
  if (folding.hidden > 0) {
    MOLVEN_LIB_REPORT ("\t... ");
    MOLVEN_LIB_WRITE_COUNT (MOLVEN_LIB_REPORT, folding.hidden);
    MOLVEN_LIB_REPORT (folding.hidden == 1 ? " call not shown\n"
                       : " calls not shown\n");
  }
  for (i = 0; i < folding.tail_count; i++)
    MOLVEN_LIB_REPORT_PIECE
      (&folding.tail[(folding.tail_first + i) % (MOLVEN_LIB_REPORT_SIDE + 1)]);
}

/* The routines of the cells from ROOT to INNERMOST, outermost first,
   the one whose cell is deferred last, folded. */
void MOLVEN_LIB_REPORT_STACK (MOLVEN_LIB_CELL root,
                              MOLVEN_LIB_CELL innermost)
{
  MOLVEN_LIB_CELL cell;
  MOLVEN_LIB_REPORT ("routine call stack:\n");
  if (root == NULL)
    return;
  folding.routine.ended = MOLVEN_LIB_FOLD_ITEM;
  for (cell = root + 1; cell <= innermost; cell++)
    if (cell->routine_name != MOLVEN_LIB_TRAP_NAME
        && cell->routine_name != MOLVEN_LIB_CELL_TAKEN)
      MOLVEN_LIB_RUNS_ADD (&folding.routine, cell->routine_name,
                           cell->repeats);
  if (MOLVEN_LIB_DEFERRED_ROUTINE != NULL)
    MOLVEN_LIB_RUNS_ADD (&folding.routine, MOLVEN_LIB_DEFERRED_ROUTINE, 0);
  MOLVEN_LIB_FOLD_END ();
}
