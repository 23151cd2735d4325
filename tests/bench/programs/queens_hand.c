/* queens_hand.c: the algorithm of queens.kdr written by hand in C: the
   solutions of the 12 queens problem counted by backtracking over a list
   of the columns placed so far, one new cell per placement (lists are
   values). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

typedef struct cell {
  uint32_t head;
  struct cell *tail;
} *list;

static list cons (uint32_t head, list tail)
{
  list c = malloc (sizeof *c);
  if (c == NULL)
    abort ();
  c->head = head;
  c->tail = tail;
  return c;
}

static int safe (uint32_t c, uint32_t d, list b)
{
  if (b == NULL)
    return 1;
  if (b->head == c || b->head + d == c || c + d == b->head)
    return 0;
  return safe (c, d + 1, b->tail);
}

static uint32_t solutions (uint32_t n, uint32_t row, list b)
{
  uint32_t c, total = 0;
  if (row == n)
    return 1;
  for (c = 0; c < n; c++)
    if (safe (c, 1, b))
      total += solutions (n, row + 1, cons (c, b));
  return total;
}

int main (void)
{
  printf ("\"G !%u\"\n", (unsigned) solutions (12, 0, NULL));
  return 0;
}
