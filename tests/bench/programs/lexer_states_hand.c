/* lexer_states_hand.c: the algorithm of lexer_states.kdr written by hand
   in C: a scanner's state machine driven by pseudo-random character
   classes, three states counted and the weight of each state summed
   modulo a prime, in 32-bit naturals. */
#include <stdint.h>
#include <stdio.h>

enum state { START, WORD, NUMBER, SPACE, OPERATOR, COMMENT, QUOTED, ERROR };
enum class { LETTER, DIGIT, BLANK, SYMBOL };

static enum state next (enum state s, enum class c)
{
  switch (s) {
  case START:
    return c == LETTER ? WORD : c == DIGIT ? NUMBER : c == SYMBOL ? OPERATOR : START;
  case WORD:
    return c == BLANK ? SPACE : c == SYMBOL ? OPERATOR : WORD;
  case NUMBER:
    return c == LETTER ? ERROR : c == BLANK ? SPACE : NUMBER;
  case SPACE:
    return c == LETTER ? WORD : c == DIGIT ? NUMBER : c == SYMBOL ? COMMENT : SPACE;
  case OPERATOR:
    return c == SYMBOL ? COMMENT : c == LETTER ? QUOTED : c == BLANK ? SPACE : OPERATOR;
  case COMMENT:
    return c == SYMBOL ? START : c == DIGIT ? QUOTED : COMMENT;
  case QUOTED:
    return c == SYMBOL ? START : c == DIGIT ? ERROR : QUOTED;
  case ERROR:
    return c == BLANK ? START : ERROR;
  }
  return s;
}

static enum class class_of (uint32_t x)
{
  switch (x % 4u) {
  case 0: return LETTER;
  case 1: return DIGIT;
  case 2: return BLANK;
  default: return SYMBOL;
  }
}

static uint32_t weight (enum state s)
{
  return (uint32_t) s + 1;
}

static uint32_t run (uint32_t steps, uint32_t seed)
{
  enum state s = START;
  uint32_t x = seed, k, total = 0, words = 0, numbers = 0, comments = 0;
  for (k = 0; k < steps; k++) {
    x = x * 1103515245u + 12345u;
    s = next (s, class_of (x / 7u));
    if (s == WORD)
      words++;
    else if (s == NUMBER)
      numbers++;
    else if (s == COMMENT)
      comments++;
    total = (total + weight (s)) % 1000000007u;
  }
  return total + words + 2 * numbers + 3 * comments;
}

int main (void)
{
  printf ("\"G !%u\"\n", (unsigned) run (10000000, 1));
  return 0;
}
