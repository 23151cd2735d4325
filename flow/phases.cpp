// The entry of the flow-checking phase.
//
// The checks read what the phases before them leave in the tree: the
// "!external" of routines (expansion), one type per value (typing) and the
// formal of every argument (argument checking).  Until those phases are
// built, the phase checks nothing; the checks themselves are CHECK_FLOW_MODULES.
#include "flow/flow.h"

void CHECK_FLOW(uint32_t) {}
