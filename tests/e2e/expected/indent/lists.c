/* Pairs brace lists, in types and initialisers, with expressions that run over several lines. */
typedef enum {
  RED,
  GREEN
} colour;
typedef struct point
{
  int x : 4;
  union {
    int a;
    struct {
      int b;
    } inner;
  } u;
} point;
static const int table[] = {
  1, 2,
  {3}
};
int g (int a,
    int b)
{
  point p = {
    1,
    { 2 }
  };
  if (a &&
      (b ||
      a))
    return a +
        b;
  return (table[0] ? a
      : b);
}
