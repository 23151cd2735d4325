/* sort_list_hand.c: the algorithm of sort_list.kdr written by hand in C:
   insertion sort of a list of naturals, each insertion rebuilding the
   cells before the insertion point (lists are values). */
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

static list insert_sorted (uint32_t x, list l)
{
  if (l == NULL)
    return cons (x, NULL);
  if (x <= l->head)
    return cons (x, l);
  return cons (l->head, insert_sorted (x, l->tail));
}

static list sort (list l)
{
  list r = NULL;
  for (; l != NULL; l = l->tail)
    r = insert_sorted (l->head, r);
  return r;
}

static list random_list (uint32_t n, uint32_t seed)
{
  list l = NULL;
  uint32_t i, s = seed;
  for (i = 0; i < n; i++) {
    s = s * 1664525u + 1013904223u;
    l = cons (s / 65536u, l);
  }
  return l;
}

static uint32_t checksum (list l)
{
  uint32_t i = 1, s = 0;
  for (; l != NULL; l = l->tail, i++)
    s += i * l->head;
  return s;
}

int main (void)
{
  printf ("\"G !%u\"\n", (unsigned) checksum (sort (random_list (6000, 7))));
  return 0;
}
