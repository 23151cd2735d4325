/* checked_fibonacci_hand.c: the algorithm of checked_fibonacci.kdr written
   by hand in C: naive Fibonacci on 32-bit naturals checking each sum for a
   wrap, with the shadow stack of routine names that the dump of that raise
   lists. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static const char *routines[1 << 16];   /* the active routines' names */
static unsigned depth;

static void wrapped (void)
{
  unsigned i;
  printf ("checked_fibonacci.kdr:14: \"WRAPPED\" event raised\n"
          "routine call stack:\n");
  for (i = 0; i < depth; i++)
    printf ("\t%s\n", routines[i]);
  exit (1);
}

static uint32_t fib (uint32_t n)
{
  uint32_t a, b;
  routines[depth++] = "FIB [checked_fibonacci.kdr:6]";
  if (n < 2) {
    depth--;
    return n;
  }
  a = fib (n - 1);
  b = fib (n - 2);
  if (a + b < a)
    wrapped ();
  depth--;
  return a + b;
}

int main (void)
{
  printf ("\"G !%u\"\n", (unsigned) fib (36));
  return 0;
}
