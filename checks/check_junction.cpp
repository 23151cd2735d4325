// Junction checking: the event-parameter list (junctions) of every call of
// a function or process is rewritten in place into one junction per formal
// event parameter of the callee, in the callee's order, each with its
// formal filled in.  "..." stands for the formals not listed: each takes
// the event of its name visible at the call (message 165 when there is
// none, 132 when its channel differs).  Later phases see only these lists.
//
// Events are declared in the binding table as event binding declared them:
// a routine's event parameters at level 1, its body at level 2, the events
// of a "trap" and the gates of a "hide" at the current level with their
// body one deeper.  A trap's handlers are walked before its events are
// declared, so "..." in a handler never means an event of that trap.
#include <type_traits>

#include "expansion_binding/bind.h"
#include "expansion_binding/bind_table.h"
#include "checks/check_support.h"
#include "checks/checks.h"
#include "checks/remaining_formals.h"
#include "checks/ellipsis_expansion.h"
#include "notation/explanations.h"
#include "front_end/semantic_frame.h"

namespace {

// The call of a routine whose event parameters are FORMALS: message 161
// for a "..." after all of them, then the junctions normalised.
void check_call(EVENT_LIST formals, JUNCTION_LIST &junctions, bool ellipsis, SPELLING callee) {
  if (ellipsis && EVENT_LIST_LENGTH(formals) == JUNCTION_LIST_LENGTH(junctions))
    REPORT(MSG_SUPERFLUOUS_PARAMETER_ELLIPSIS, callee.LOCATION, "event");
  junctions = EXPAND_JUNCTIONS(formals, junctions, callee.LOCATION);
}

template <typename CALL> void check_function_call(CALL &c) {
  check_call(c.FUNCTION->BINDING->EVENTS, c.JUNCTIONS, c.JUNCTION_ELLIPSIS, c.FUNCTION->NAME);
}

// The walk of one routine, at the nesting level of the binding table: the
// events of a "trap" or the gates of a "hide" are declared at the current
// level, their scope one deeper; a "var" or "case" behaviour is one level
// deeper too (instructions are not).  Calls are rewritten before their
// arguments are walked.
struct JUNCTION_CHECK {
  uint32_t level;

  template <typename S> void walk(S s, uint32_t at) {
    const uint32_t saved = level;
    level = at;
    INSPECT(s, *this);
    level = saved;
  }

  template <typename S> bool statement(S s) {
    constexpr uint32_t deeper = std::is_same_v<S, BEHAVIOUR> ? 1 : 0;
    switch (TWIN_OF(s)) {
    case TWIN_VAR:
      walk(TWIN_FIELDS<TWIN_VAR>(s).BODY, level + deeper);
      return false;
    case TWIN_CASE: {
      const auto &c = TWIN_FIELDS<TWIN_CASE>(s);
      INSPECT(c.VALUES, *this);
      INSPECT(c.PATTERNS, *this);
      for (S branch : c.BRANCHES) walk(branch, level + deeper);
      return false;
    }
    case TWIN_TRAP: {
      const auto &t = TWIN_FIELDS<TWIN_TRAP>(s);
      INSPECT(t.BRANCHES, *this);
      DECLARE_EVENTS(t.EVENTS, false, level);
      walk(t.BODY, level + 1);
      UNDECLARE_EVENTS(t.EVENTS);
      return false;
    }
    case TWIN_CALL: check_function_call(TWIN_FIELDS<TWIN_CALL>(s)); return true;
    case TWIN_NULL: case TWIN_BREAK: case TWIN_RAISE: case TWIN_ASSERT: case TWIN_USE: case TWIN_ACCESS:
    case TWIN_ASSIGN: case TWIN_ARRAY_ASSIGN: case TWIN_SEQUENCE: case TWIN_IF: case TWIN_LOOP:
    case TWIN_WHILE: case TWIN_FOR: case TWIN_NONE:
      return true;
    }
    return true;
  }

  bool operator()(INSTRUCTION i) { return statement(i); }

  bool operator()(BEHAVIOUR b) {
    if (b->TAG == TAG_B_HIDE) {
      DECLARE_EVENTS(b->B_HIDE.GATES, false, level);
      walk(b->B_HIDE.BODY, level + 1);
      UNDECLARE_EVENTS(b->B_HIDE.GATES);
      return false;
    }
    if (b->TAG == TAG_B_PROCESS) {
      auto &c = b->B_PROCESS;
      check_call(c.PROCESS->BINDING->EVENTS, c.JUNCTIONS, c.JUNCTION_ELLIPSIS, c.PROCESS->NAME);
    }
    return statement(b);
  }

  bool operator()(VALUE v) {
    if (v->TAG == TAG_V_CALL) check_function_call(v->V_CALL);
    return true;
  }

  template <typename T> bool operator()(T &) { return true; }
};

// A routine: its event parameters declared at level 1, its clauses, its
// body at level 2.
template <typename BINDING> void check_routine(BINDING b) {
  DECLARE_EVENTS(b->EVENTS, false, 1);
  JUNCTION_CHECK check{1};
  INSPECT(b->REQUIRE, check);
  INSPECT(b->ENSURE, check);
  check.walk(b->BODY, 2);
  UNDECLARE_EVENTS(b->EVENTS);
}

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

void CHECK_JUNCTIONS() {
  BIND_TABLE_RESET_EVENTS();
  for (MODULE m : PROGRAM_MODULE_LIST) {
    // The condition of a predicate type, and the functions of the type's
    // "with" clause: the generator reads their calls too.
    for (TYPE t : m->BINDING->TYPES) {
      const SCHEME s = t->BINDING->SCHEME;
      JUNCTION_CHECK check{1};
      if (s.TAG == TAG_SCHEME_PREDICATE) INSPECT(s.SCHEME_PREDICATE.CONDITION, check);
      for (FUNCTION f : t->BINDING->WITH_FUNCTIONS) check_routine(f->BINDING);
    }
    for (FUNCTION f : m->BINDING->FUNCTIONS) check_routine(f->BINDING);
    for (PROCESS p : m->BINDING->PROCESSES) check_routine(p->BINDING);
  }
}
