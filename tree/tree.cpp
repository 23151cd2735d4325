// Raising of the tree's failed selections.
//
// A checked selector that finds no field raises the event its caller gave
// (the compiler's UNEXPECTED event, in practice) with no data; the
// outermost trap then prints the position of the failed test and ends the
// run.
#include "tree/tree.h"

void TREE_SELECTION_FAILED(MOLVEN_LIB_EVENT event, const char *file, int line) {
  MOLVEN_LIB_EVENT_RAISING(event, MOLVEN_LIB_NO_DATA, file, line, MOLVEN_LIB_KIND_RAISE);
}
