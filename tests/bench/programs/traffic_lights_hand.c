/* traffic_lights_hand.c: the algorithm of traffic_lights.kdr written by
   hand in C: the lights of a crossing driven by pseudo-random inputs, the
   code and duration of each light summed in 32-bit naturals. */
#include <stdint.h>
#include <stdio.h>

/* Simulates a crossing's lights under pseudo-random inputs, adding the code and duration of the
   light reached after each step. The generator's state and the current light are carried from one
   step to the next. */
enum light { RED, RED_AMBER, GREEN, AMBER, FLASHING, DARK };
enum input { TIMER, BUTTON, FAULT, REPAIR, POWER };

static uint32_t next_random (uint32_t r)
{
  return r * 1103515245u + 12345u;
}

static enum input input_of (uint32_t r)
{
  switch ((r / 65536u) % 16u) {
  case 7: case 8: case 9:
    return BUTTON;
  case 10:
    return FAULT;
  case 11: case 12:
    return REPAIR;
  case 13:
    return POWER;
  /* Covers 0 to 6, 14 and 15, so nine values in 16 are TIMER. */
  default:
    return TIMER;
  }
}

static uint32_t code (enum light l)
{
  return (uint32_t) l + 1;
}

static uint32_t duration (enum light l)
{
  /* Indexed by the enumerator, so the entries must keep the order of enum light. */
  static const uint32_t seconds[] = { 30, 2, 25, 3, 1, 0 };
  return seconds[l];
}

static enum light step (enum light l, enum input i)
{
  /* Tested first because POWER toggles: it leaves DARK for FLASHING here, but turns any other
     light DARK below. */
  if (l == DARK)
    return i == POWER ? FLASHING : DARK;
  switch (i) {
  case FAULT:
    return FLASHING;
  case POWER:
    return DARK;
  case REPAIR:
    return l == FLASHING ? RED : l;
  case TIMER:
    switch (l) {
    case RED: return RED_AMBER;
    case RED_AMBER: return GREEN;
    case GREEN: return AMBER;
    case AMBER: return RED;
    /* FLASHING ignores the timer. */
    default: return l;
    }
  case BUTTON:
    return l == GREEN ? AMBER : l;
  }
  return l;
}

static uint32_t run (uint32_t steps, uint32_t seed)
{
  enum light l = RED;
  uint32_t r = seed, k, total = 0;
  for (k = 0; k < steps; k++) {
    enum input i;
    r = next_random (r);
    i = input_of (r);
    l = step (l, i);
    /* TIMER from RED reaches RED_AMBER and adds 2 + 2 = 4. */
    total += code (l) + duration (l);
  }
  return total;
}

int main (void)
{
  printf ("\"G !%u\"\n", (unsigned) run (10000000, 1));
  return 0;
}
