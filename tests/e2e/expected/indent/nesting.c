/* Nests if chains, loops, a switch and a goto; each else belongs to the nearest if without one. */
int f (int x)
{
  int y = 0;
  if (x > 0) {
    y = 1;
  } else if (x < 0) {
    y = 2;
  } else {
    y = 3;
  }
  if (x)
    if (y)
      y = 4;
    else
      y = 5;
  else
    y = 6;
  for (;;)
    while (y)
      y--;
  do
    y++;
  while (y < 3);
  do {
    y--;
  } while (y);
  switch (x) {
  case 1:
    y = 7;
    break;
  default: /* other */
    y = 8;
  }
  if (y == 0)
    goto out;
  y = 9;
out:
  return y;
}
