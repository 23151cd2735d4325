/* state_machine_hand.c: the algorithm of state_machine.kdr written by hand
   in C: a connection's state machine driven by pseudo-random signals, the
   score of each step summed in 32-bit naturals. */
#include <stdint.h>
#include <stdio.h>

/* Drives a connection's states with pseudo-random signals and sums a score per step. Each step
   advances the generator, maps its value to a signal, moves the state, then scores the new state
   together with the signal that led there. */
enum state { IDLE, CONNECTING, OPEN, SENDING, RECEIVING, CLOSING, CLOSED,
             BROKEN };
enum signal { TICK, SEND, RECEIVE, FAIL, CLOSE, RESET };

static uint32_t next_random (uint32_t r)
{
  return r * 1103515245u + 12345u;
}

static enum signal signal_of (uint32_t r)
{
  /* The division drops the low 16 bits, which have short periods in a generator modulo a power of
     two. Of 16 values, five give TICK and the default, 14 and 15, gives RESET. */
  switch ((r / 65536u) % 16u) {
  case 0: case 1: case 2: case 3: case 4:
    return TICK;
  case 5: case 6: case 7:
    return SEND;
  case 8: case 9: case 10:
    return RECEIVE;
  case 11:
    return FAIL;
  case 12: case 13:
    return CLOSE;
  default:
    return RESET;
  }
}

static enum state transition (enum state s, enum signal g)
{
  /* RESET overrides every state, so the switch below handles only the other signals. */
  if (g == RESET)
    return IDLE;
  switch (s) {
  case IDLE:
    return g == SEND || g == RECEIVE ? CONNECTING : s;
  case CONNECTING:
    return g == TICK ? OPEN : g == FAIL ? BROKEN : s;
  case OPEN:
    switch (g) {
    case SEND: return SENDING;
    case RECEIVE: return RECEIVING;
    case CLOSE: return CLOSING;
    case FAIL: return BROKEN;
    default: return s;
    }
  case SENDING:
  case RECEIVING:
    return g == TICK ? OPEN : g == FAIL ? BROKEN : s;
  case CLOSING:
    return g == TICK ? CLOSED : s;
  case CLOSED:
    /* CLOSED lasts one step, whatever the signal. */
    return IDLE;
  case BROKEN:
    return g == TICK ? IDLE : s;
  }
  return s;
}

static int is_busy (enum state s)
{
  return s == SENDING || s == RECEIVING;
}

static uint32_t score (enum state s, enum signal g)
{
  if (is_busy (s))
    return 3;
  if (s == BROKEN)
    return 5;
  if (g == TICK)
    return 1;
  return 0;
}

static uint32_t run (uint32_t steps, uint32_t seed)
{
  enum state s = IDLE;
  uint32_t r = seed, i, total = 0;
  for (i = 0; i < steps; i++) {
    enum signal g;
    r = next_random (r);
    g = signal_of (r);
    s = transition (s, g);
    /* From OPEN, SEND enters SENDING and scores 3; a following TICK returns to OPEN and scores 1. */
    total += score (s, g);
  }
  return total;
}

int main (void)
{
  printf ("\"G !%u\"\n", (unsigned) run (10000000, 1));
  return 0;
}
