/* Line splices of every form, which the indenter must leave as they stand:
   the output is the same before and after indentation, with and without
   trigraphs. */
#include <stdio.h>
#define SUM(a, b) \  
(a + \	
   b)
int main (void)
{
  puts ("a\ 
   b");
  puts ("c\	
	d");
  puts ("e\
  f");
  puts ("g\
  h");
  puts ("i\ 	 
  j");
  puts ("k\
    l");
  if (SUM (1, \ 
  2) == 3)
  {
    // a line comment goes on \ 
puts ("not printed");
    // and on with trigraphs ??/
   puts ("printed without trigraphs");
  }
  return 0;
}
