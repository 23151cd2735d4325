// What the silent pass of the liveness walk makes of a loop body, kept as a
// function of the sets that flow into the body from its exits, so that the
// pass is made once per body and applied wherever the body is passed
// silently (in the silent pass of every loop around it, and its own).
//
// Without messages, each step of that pass adds variables, removes them,
// or replaces the whole set by the one live at an exit; so the set live
// before a body is GEN united with, for each set flowing in (the set live
// after the body, after an enclosing labelled loop, or at the handler of
// an enclosing trap), that set less the variables that every path from
// there removes.  Only the branches of a "par" step out of that shape
// (their intersection); such a set is UNKNOWN and the body is then walked
// silently as before.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tree/tree.h"

namespace flow {

enum class LIVE_SOURCE_KIND : uint8_t {
  AFTER,  // the set live after the body
  LOOP,   // the set live after the labelled loop of BINDING
  HANDLER // the set live at the handler of the event of BINDING
};

struct LIVE_SOURCE {
  LIVE_SOURCE_KIND KIND;
  const void *BINDING;  // the LOOP_BINDING or EVENT_BINDING; null for AFTER
  VARIABLE_LIST KILLED; // not live before the body whatever the source holds
};

// The sources of a summary, a persistent search tree by binding (AFTER
// first): a change makes a new tree sharing the untouched parts, so that
// replacing or adding a few sources of a long list costs little.
struct SOURCE_NODE;
using SOURCE_TREE = std::shared_ptr<const SOURCE_NODE>;

struct LIVE_SUMMARY {
  bool UNKNOWN = false;
  VARIABLE_LIST GEN = nullptr;
  SOURCE_TREE SOURCES; // null: none
};

LIVE_SUMMARY live_constant(VARIABLE_LIST l);
LIVE_SUMMARY live_source(LIVE_SOURCE_KIND kind, const void *binding);
LIVE_SUMMARY live_unknown();

// The sources of S in order of binding.
std::vector<LIVE_SOURCE> sources_of(const LIVE_SUMMARY &s);
// A node of the sources' tree: its source, what every source of its
// subtree loses besides its own and what the nodes above lose, and its two
// subtrees (null when empty), for a walk that keeps what it finds by
// subtree (summaries made from one another share most of their subtrees).
const LIVE_SOURCE &source_at(const SOURCE_NODE *n);
VARIABLE_LIST lost_at(const SOURCE_NODE *n);
const SOURCE_NODE *left_of(const SOURCE_NODE *n);
const SOURCE_NODE *right_of(const SOURCE_NODE *n);
// Takes the source of BINDING out of S and gives what it loses in KILLED;
// false, S unchanged, when S has no such source.
bool take_source(LIVE_SUMMARY &s, const void *binding, VARIABLE_LIST &killed);

// The operations of the walk, in the terms of the variable lists' ones.
LIVE_SUMMARY with(VARIABLE x, const LIVE_SUMMARY &s);
LIVE_SUMMARY without(VARIABLE x, const LIVE_SUMMARY &s);
LIVE_SUMMARY union_of(const LIVE_SUMMARY &s1, const LIVE_SUMMARY &s2);
LIVE_SUMMARY union_of(VARIABLE_LIST l, const LIVE_SUMMARY &s);
LIVE_SUMMARY difference(const LIVE_SUMMARY &s, VARIABLE_LIST l);
// Exact when the second operand (and, for the intersection, the first)
// depends on no source, else UNKNOWN.
LIVE_SUMMARY intersection(const LIVE_SUMMARY &s1, const LIVE_SUMMARY &s2);
LIVE_SUMMARY difference(const LIVE_SUMMARY &s1, const LIVE_SUMMARY &s2);

} // namespace flow
