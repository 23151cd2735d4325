// molven_indent FILE: reformats a C file written by molven, in place.
//
// The toolbox program that the compiler starts after generation.  It hands
// the file to clang-format with a fixed style that changes layout only (the
// order of the #include lines is kept); the file name is passed in an
// argument vector after "--", so that no character of it is interpreted.
// The compiler ignores the status; a missing formatter leaves the file as
// written and says so on standard error.
#include <unistd.h>

#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: molven_indent FILE\n");
    return 2;
  }
  char program[] = "clang-format";
  char style[] = "--style={BasedOnStyle: LLVM, ColumnLimit: 100, SortIncludes: false}";
  char in_place[] = "-i";
  char end_of_options[] = "--";
  char *arguments[] = {program, style, in_place, end_of_options, argv[1], nullptr};
  execvp(program, arguments);
  perror("molven_indent: clang-format");
  return 1;
}
