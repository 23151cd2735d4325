/* nat_arithmetic_hand.c: the algorithm of nat_arithmetic.kdr written by
   hand in C: the total number of Collatz steps from 1 to a limit, in
   32-bit naturals. */
#include <stdint.h>
#include <stdio.h>

static uint32_t steps (uint32_t n)
{
  uint32_t x = n, s = 0;
  while (x != 1) {
    if (x % 2 == 0)
      x = x / 2;
    else
      x = 3 * x + 1;
    s++;
  }
  return s;
}

static uint32_t total (uint32_t limit)
{
  uint32_t n, t = 0;
  for (n = 1; n <= limit; n++)
    t += steps (n);
  return t;
}

int main (void)
{
  printf ("\"G !%u\"\n", (unsigned) total (150000));
  return 0;
}
