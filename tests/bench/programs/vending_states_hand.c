/* vending_states_hand.c: the algorithm of vending_states.kdr written by
   hand in C: a vending machine's state machine driven by bits 4 and 5 of
   a linear congruential generator (a pattern of 64 events), three states
   counted and the price of each state summed modulo a prime, in 32-bit
   naturals. */
#include <stdint.h>
#include <stdio.h>

enum state { IDLE, PAID, CHOSEN, VENDING, CHANGE, REFUND, SERVICE, JAMMED };
enum event { COIN, BUTTON, CANCEL, TICK };

static enum state next (enum state s, enum event e)
{
  switch (s) {
  case IDLE:
    return e == COIN ? PAID : e == BUTTON ? SERVICE : IDLE;
  case PAID:
    return e == BUTTON ? CHOSEN : e == CANCEL ? REFUND : PAID;
  case CHOSEN:
    return e == TICK ? VENDING : e == CANCEL ? REFUND : CHOSEN;
  case VENDING:
    return e == TICK ? CHANGE : e == COIN ? JAMMED : VENDING;
  case CHANGE:
    return e == TICK ? IDLE : CHANGE;
  case REFUND:
    return e == TICK ? IDLE : REFUND;
  case SERVICE:
    return e == CANCEL ? IDLE : SERVICE;
  case JAMMED:
    return e == CANCEL ? SERVICE : JAMMED;
  }
  return s;
}

static enum event event_of (uint32_t x)
{
  switch (x % 4u) {
  case 0: return COIN;
  case 1: return BUTTON;
  case 2: return CANCEL;
  default: return TICK;
  }
}

static uint32_t weight (enum state s)
{
  switch (s) {
  case IDLE: return 3;
  case PAID: return 8;
  case CHOSEN: return 1;
  case VENDING: return 6;
  case CHANGE: return 2;
  case REFUND: return 7;
  case SERVICE: return 5;
  case JAMMED: return 4;
  }
  return 0;
}

static uint32_t run (uint32_t steps, uint32_t seed)
{
  enum state s = IDLE;
  uint32_t x = seed, k, total = 0, sales = 0, refunds = 0, jams = 0;
  for (k = 0; k < steps; k++) {
    x = x * 1103515245u + 12345u;
    s = next (s, event_of (x / 16u));
    if (s == VENDING)
      sales++;
    else if (s == REFUND)
      refunds++;
    else if (s == JAMMED)
      jams++;
    total = (total + weight (s)) % 1000000007u;
  }
  return total + sales + 2 * refunds + 3 * jams;
}

int main (void)
{
  printf ("\"G !%u\"\n", (unsigned) run (10000000, 1));
  return 0;
}
