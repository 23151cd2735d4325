#include "keldar_predefined.h"
#include "keldar_hash.h"
  #define TWO \
  2
int h (int *p)
{
#if defined (POINTER)
  static int *q = NULL;
  if (q == NULL) {
#else
  static int q;
  {
#endif
#ifdef POINTER
    if (p == NULL)
      return 0;
    else
#endif
    {
      p = q;
    }
  }
  return TWO;
}
