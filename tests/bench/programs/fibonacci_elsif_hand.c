/* fibonacci_elsif_hand.c: the algorithm of fibonacci_elsif.kdr written by
   hand in C: naive Fibonacci on 32-bit naturals, its base case tested as
   there. */
#include <stdint.h>
#include <stdio.h>

static uint32_t fib (uint32_t n)
{
  if (n == 0)
    return 0;
  else if (n == 1)
    return 1;
  else
    return fib (n - 1) + fib (n - 2);
}

int main (void)
{
  printf ("\"G !%u\"\n", (unsigned) fib (35));
  return 0;
}
