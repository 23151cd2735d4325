// The checks of a "par" behaviour, called by the initialisation walk of
// process bodies in this order: CHECK_PARALLEL_CONFLICTS after each branch
// is walked, then CHECK_PARALLEL_BRANCH_EVENTS for each branch, then
// the three mark passes over the lists of gates written before "->".  Branches are numbered from 1.
#pragma once

#include <cstdint>

#include "tree/tree.h"

// For each variable X that holds a value at the end of branch I
// (INITIALIZED_I, in list order), that branch I may assign and that is not
// yet in REPORTED: message 88 when another branch reads X, else 89 when a
// later branch writes X, located at the "par" (AT), each followed by its
// explanation; X then joins REPORTED.
void CHECK_PARALLEL_CONFLICTS(VARIABLE_LIST initialized_i, VARIABLE_LIST &reported, BEHAVIOUR b_i, uint32_t i,
                              BEHAVIOUR_LIST branches, SOURCE_LOCATION at);

// Message 180 for each gate of GATES that branch I never uses.
void CHECK_PARALLEL_BRANCH_EVENTS(EVENT_LIST gates, BEHAVIOUR b_i, uint32_t i);

// The mark table (which CHECK_FLOW allocates) counts the occurrences of each
// gate name: the marks of every listed gate set to 0, then counted (0 to 1,
// 1 to 2, 2 stays), then message 158 for each gate whose mark is 1, written
// once in one branch only.
void RESET_EVENT_LIST_MARKS(EVENT_LIST l);
void COUNT_EVENT_LIST_MARKS(EVENT_LIST l);
void CHECK_EVENT_LIST_MARKS(EVENT_LIST l);
void RESET_EVENT_LIST_LIST_MARKS(EVENT_LIST_LIST ll);
void COUNT_EVENT_LIST_LIST_MARKS(EVENT_LIST_LIST ll);
void CHECK_EVENT_LIST_LIST_MARKS(EVENT_LIST_LIST ll);
