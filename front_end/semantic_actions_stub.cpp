// Stand-in for the semantic actions until the tree-building actions exist:
// the tables record names SEMANTIC_ACTIONS, and this one builds nothing.
#include "front_end/front_end.h"

void SEMANTIC_ACTIONS(QZINT, QZINT) {}
