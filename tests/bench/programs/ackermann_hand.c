/* ackermann_hand.c: the algorithm of ackermann.kdr written by hand in C:
   Ackermann's function on 32-bit naturals, its value for (3, 10) and a
   total over small arguments. */
#include <stdint.h>
#include <stdio.h>

static uint32_t ack (uint32_t m, uint32_t n)
{
  if (m == 0)
    return n + 1;
  if (n == 0)
    return ack (m - 1, 1);
  return ack (m - 1, ack (m, n - 1));
}

static uint32_t total (uint32_t n, uint32_t acc)
{
  if (n == 0)
    return acc;
  return total (n - 1, acc + ack (2, n) + ack (3, n % 10));
}

int main (void)
{
  uint32_t a = ack (3, 10);
  printf ("\"G !%u !%u\"\n", (unsigned) a, (unsigned) total (300, 0));
  return 0;
}
