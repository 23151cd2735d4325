/* generated
   by hand { */
int k (void)
{
  /* a comment { */
  char *s = "}{ \" /*";
  char c = '{';
    /* a comment that
goes on */ if (c)
    return 1;
  const char *t = "a\
}";
  // line comment {
  return s[0] + t[0];
}
