/* Defines a function that returns zero and a global integer. */
int m (void)
{
  return 0;
}
int z;
