/* collatz_lengths_hand.c: the algorithm of collatz_lengths.kdr written by
   hand in C: the start below a limit whose Collatz sequence is the
   longest, found by self tail recursion in 32-bit naturals, over eight
   limits. */
#include <stdint.h>
#include <stdio.h>

static uint32_t length (uint32_t n, uint32_t s)
{
  if (n == 1)
    return s;
  if (n % 2 == 0)
    return length (n / 2, s + 1);
  return length (3 * n + 1, s + 1);
}

static uint32_t longest (uint32_t i, uint32_t limit, uint32_t best,
                         uint32_t best_length)
{
  uint32_t l;
  if (i > limit)
    return best;
  l = length (i, 0);
  if (l > best_length)
    return longest (i + 1, limit, i, l);
  return longest (i + 1, limit, best, best_length);
}

static uint32_t rounds (uint32_t k, uint32_t acc)
{
  if (k == 0)
    return acc;
  return rounds (k - 1, acc + longest (1, 150000 - k, 1, 0));
}

int main (void)
{
  printf ("\"G !%u\"\n", (unsigned) rounds (8, 0));
  return 0;
}
