/* A string continued by the trigraph of a backslash (compiled with
   trigraphs only). */
#include <stdio.h>
int main (void)
{
  puts ("m??/
   n");
  puts ("o??/  
   p");
  return 0;
}
