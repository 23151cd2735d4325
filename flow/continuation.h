// Termination summaries: how a behaviour or an instruction may end other
// than by terminating normally.
//
// Two modes.  In must mode (MAY false) the summary is empty exactly when the
// construct may terminate normally; otherwise its flags say how it ends.
// In may mode (MAY true) the flags collect every abnormal ending that may
// occur, counting the exceptions that values, patterns and calls may raise;
// loop bodies are always summarised in may mode.  TRAPPED lists the events
// caught by the traps around the construct inside the region analysed: a
// raise of one of them does not count (events compared by binding).
//
// The computations are pure functions of the tree.  While a
// CONTINUATION_CACHE is open (the flow analysis opens one per routine),
// each construct's summary is computed once per mode and per answer to the
// tests of membership that its computation makes in the trapped list (not
// once per list), and once per outermost call otherwise, so that nested
// constructs, nested traps among them, cost linear time.
#pragma once

#include <cstdint>

#include "tree/tree.h"

namespace flow {
struct ROUTINE_MEMO;
}

struct CONTINUATION {
  bool BREAK : 1;         // leaves a loop through "break"
  bool INFINITE_LOOP : 1; // loops forever
  bool RAISE : 1;         // raises an event that no enclosing trap catches
  bool RETURN : 1;        // executes "return" (instructions only)
  bool STOP : 1;          // executes "stop" (behaviours only)

  constexpr CONTINUATION(bool brk = false, bool infinite_loop = false, bool raise = false, bool ret = false,
                         bool stop = false)
      : BREAK(brk), INFINITE_LOOP(infinite_loop), RAISE(raise), RETURN(ret), STOP(stop) {}
};

inline constexpr CONTINUATION EMPTY_CONTINUATION{};
inline constexpr CONTINUATION BREAK_CONTINUATION{true, false, false, false, false};
inline constexpr CONTINUATION INFINITE_LOOP_CONTINUATION{false, true, false, false, false};
inline constexpr CONTINUATION RAISE_CONTINUATION{false, false, true, false, false};
inline constexpr CONTINUATION RETURN_CONTINUATION{false, false, false, true, false};
inline constexpr CONTINUATION STOP_CONTINUATION{false, false, false, false, true};

// The five flags in bits 0 (BREAK) to 4 (STOP).
constexpr uint8_t CONTINUATION_BITS(CONTINUATION c) {
  return static_cast<uint8_t>(c.BREAK | c.INFINITE_LOOP << 1 | c.RAISE << 2 | c.RETURN << 3 | c.STOP << 4);
}
constexpr CONTINUATION CONTINUATION_OF_BITS(uint8_t bits) {
  return CONTINUATION(bits & 1, bits & 2, bits & 4, bits & 8, bits & 16);
}

constexpr bool IS_EMPTY_CONTINUATION(CONTINUATION c) { return CONTINUATION_BITS(c) == 0; }
constexpr CONTINUATION CONTINUATION_UNION(CONTINUATION a, CONTINUATION b) {
  return CONTINUATION_OF_BITS(CONTINUATION_BITS(a) | CONTINUATION_BITS(b));
}
constexpr bool CONTINUATION_EQ(CONTINUATION a, CONTINUATION b) {
  return CONTINUATION_BITS(a) == CONTINUATION_BITS(b);
}
// A routine body may end normally: by falling through or by "return".
constexpr bool IS_TERMINATING_CONTINUATION(CONTINUATION c) { return IS_EMPTY_CONTINUATION(c) || c.RETURN; }
// INFINITE_LOOP without BREAK, RAISE or STOP (RETURN not consulted).
constexpr bool IS_INFINITE_LOOP_CONTINUATION(CONTINUATION c) {
  return c.INFINITE_LOOP && !c.BREAK && !c.RAISE && !c.STOP;
}

CONTINUATION COMPUTE_BEHAVIOUR_CONTINUATION(BEHAVIOUR b, EVENT_LIST trapped, bool may);
CONTINUATION COMPUTE_INSTRUCTION_CONTINUATION(INSTRUCTION i, EVENT_LIST trapped, bool may);

// The exceptions a value, an argument list or a pattern may raise: empty or
// RAISE alone.  The list forms give the first non-empty element's result.
CONTINUATION COMPUTE_VALUE_CONTINUATION(VALUE v, EVENT_LIST trapped);
CONTINUATION COMPUTE_VALUE_LIST_CONTINUATION(VALUE_LIST l, EVENT_LIST trapped);
CONTINUATION COMPUTE_ARGUMENT_LIST_CONTINUATION(ARGUMENT_LIST l, EVENT_LIST trapped);
CONTINUATION COMPUTE_PATTERN_CONTINUATION(PATTERN p, EVENT_LIST trapped);
CONTINUATION COMPUTE_PATTERN_LIST_CONTINUATION(PATTERN_LIST l, EVENT_LIST trapped);
CONTINUATION COMPUTE_PATTERN_LIST_LIST_CONTINUATION(PATTERN_LIST_LIST l, EVENT_LIST trapped);
CONTINUATION COMPUTE_PATTERN_LIST_LIST_LIST_CONTINUATION(PATTERN_LIST_LIST_LIST l, EVENT_LIST trapped);

// The words that name a non-empty summary in message 90: "\"raise\"",
// "infinite loop, \"break\", and \"return\"" ...  The empty summary, and
// RETURN with STOP, raise the compiler's UNEXPECTED event.
const char *CONTINUATION_PHRASE(CONTINUATION c);

class CONTINUATION_MEMO;

// While one is open, summaries (and the reachable breaks of loops) are kept
// and shared between calls; they are dropped when the outermost one closes.
// Open one only for a stretch in which the tree keeps its shape.
// What is kept: the summaries, and the records that the walks of the
// routine leave for the queries (flow_internal.h).  The outermost one keeps
// them in the memo of the run it is given, or, without one (a query asked
// on its own, a unit test), in a memo of its own.  One opened inside
// another adds nothing.
//
// The queries reach the memo of the outermost open cache through a pointer
// of continuation.cpp rather than a parameter: they are pure functions of
// the tree, asked at any depth of every walk of the flow checks and of the
// generator, and nested in one another; the memo changes no answer, only
// how often one is computed, so a parameter through each of them would
// carry nothing that a caller decides.  The run's memo itself, the room
// that serves routine after routine, is held and lent explicitly.
class CONTINUATION_CACHE {
public:
  CONTINUATION_CACHE();
  explicit CONTINUATION_CACHE(CONTINUATION_MEMO &run);
  ~CONTINUATION_CACHE();
  CONTINUATION_CACHE(const CONTINUATION_CACHE &) = delete;
  CONTINUATION_CACHE &operator=(const CONTINUATION_CACHE &) = delete;

private:
  void open(flow::ROUTINE_MEMO *memo);

  bool outermost_ = false;
  flow::ROUTINE_MEMO *own_ = nullptr; // without a run
};

// The memo of a phase's run, lent to the outermost cache of each routine in
// turn so that its room serves them all, and keeping what the walks leave
// for the whole run (flow_internal.h): the flow analysis makes one for its
// run and hands it to the generator, which holds it (GENERATOR.FLOW).  A
// memo moved from is only dropped or assigned to.
class CONTINUATION_MEMO {
public:
  CONTINUATION_MEMO();
  ~CONTINUATION_MEMO();
  CONTINUATION_MEMO(const CONTINUATION_MEMO &) = delete;
  CONTINUATION_MEMO &operator=(const CONTINUATION_MEMO &) = delete;
  CONTINUATION_MEMO(CONTINUATION_MEMO &&memo) noexcept;
  CONTINUATION_MEMO &operator=(CONTINUATION_MEMO &&memo) noexcept;

private:
  friend class CONTINUATION_CACHE;
  flow::ROUTINE_MEMO *memo_;
};
