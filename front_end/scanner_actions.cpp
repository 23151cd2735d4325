// SCANNER_ACTIONS: the grammar's scanner actions, called by the scanner with
// what = -5 and the number its tables attach to a token (every other what
// code does nothing).  The numbers, as the lexical description uses them:
//   1 include the file named in a "library" directive's kept text,
//   2 leave a file included by 1,
//   3 the end-of-predefined-library marker: switch to the user's source,
//   4 the keyword "module" (opens a header, or leaves an imported module),
//   5 an identifier-shaped word, before its keyword check (imports),
//   6 the keywords "is" and "with" (close a module header),
//   7 "(" (the module's own name is behind).
// The tables use no grammar predicate, so what = -6 answers 0.
//
// This unit only names the actions so that scanning runs; the inclusion of
// libraries and imported modules is still to be written here.
#include "front_end/front_end.h"

QZINT SCANNER_ACTIONS(QZINT what, QZINT action) {
  (void)what;
  (void)action;
  return 0;
}
