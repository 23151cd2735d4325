// Junction checking of one call: the event-parameter list (junctions) of a
// call of a function or process is rewritten into one junction per formal
// event parameter of the callee, in the callee's order, each with its
// formal filled in.  "..." stands for the formals not listed: each takes
// the event of its name visible at the call (message 165 when there is
// none, 132 when its channel differs).  Later phases see only these lists.
// The walk that visits every call, and declares the events in the binding
// table as event binding declared them, is argument checking's
// (check_argument.cpp).
#include "expansion_binding/bind.h"
#include "expansion_binding/bind_table.h"
#include "checks/check_support.h"
#include "checks/remaining_formals.h"
#include "checks/ellipsis_expansion.h"
#include "notation/explanations.h"

namespace {

bool is_named_junction(JUNCTION j, uint64_t &name) {
  if (j.FORMAL.TAG == TAG_ABSENT) return false;
  name = j.FORMAL.EVENT->NAME.UPPER;
  return true;
}

typedef NAMED_ACTUALS<JUNCTION_LIST, JUNCTION, decltype(&is_named_junction)> NAMED_JUNCTIONS;

// The junction for formal F: the one of JUNCTIONS named like F, else the
// event of F's name visible at WHERE.
JUNCTION expand_junction(EVENT f, JUNCTION_LIST junctions, NAMED_JUNCTIONS &named, SOURCE_LOCATION where) {
  if (const JUNCTION *j = named.find(junctions, f->NAME.UPPER)) {
    j->FORMAL.EVENT->BINDING = f->BINDING;
    return *j;
  }
  EVENT visible;
  uint32_t level;
  if (!BIND_TABLE_LOOKUP_EVENT(f->NAME.UPPER, visible, level)) {
    REPORT(MSG_NOT_DECLARED_WHEN_EXPANDING, where, "event", SPELLING_TEXT(f->NAME));
    return JUNCTION(ABSENT_EVENT(), f);
  }
  const CHANNEL has = visible->BINDING->CHANNEL, wanted = f->BINDING->CHANNEL;
  if (!SAME_CHANNEL(has, wanted, COMPARISON_SPELLING)) {
    REPORT(MSG_INCORRECT_WHEN_EXPANDING, where, "event", SPELLING_TEXT(f->NAME), "channel");
    EXPLAIN_HOMONYMOUS_PARAMETER("event", SPELLING_TEXT(f->NAME), "channel", SPELLING_TEXT(has->NAME),
                                 SPELLING_TEXT(wanted->NAME));
  }
  const EVENT w = xEVENT(SPELLING(visible->NAME.TEXT, visible->NAME.UPPER, where), visible->BINDING);
  return JUNCTION(PRESENT_EVENT(w), w);
}

} // namespace

JUNCTION_LIST EXPAND_JUNCTIONS(EVENT_LIST formals, JUNCTION_LIST junctions, SOURCE_LOCATION where) {
  // Most callees have no events: nothing to pair, nor to look up.
  if (formals->TAG == TAG_NIL) return xJUNCTION_LIST_NIL();
  JUNCTION_LIST result = xJUNCTION_LIST_NIL();
  JUNCTION_LIST *end = &result;
  NAMED_JUNCTIONS named(is_named_junction);
  for (EVENT f : formals) {
    JUNCTION j;
    if (junctions->TAG == TAG_CONS && junctions->HEAD.FORMAL.TAG == TAG_ABSENT) {
      j = JUNCTION(PRESENT_EVENT(f), junctions->HEAD.ACTUAL);
      junctions = junctions->TAIL;
    } else {
      j = expand_junction(f, junctions, named, where);
    }
    *end = xJUNCTION_LIST_CONS(j, *end);
    end = &(*end)->TAIL;
  }
  return result;
}

void NORMALISE_JUNCTIONS(EVENT_LIST formals, JUNCTION_LIST &junctions, bool ellipsis, SPELLING callee) {
  if (ellipsis && EVENT_LIST_LENGTH(formals) == JUNCTION_LIST_LENGTH(junctions))
    REPORT(MSG_SUPERFLUOUS_PARAMETER_ELLIPSIS, callee.LOCATION, "event");
  junctions = EXPAND_JUNCTIONS(formals, junctions, callee.LOCATION);
}
