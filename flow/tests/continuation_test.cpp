// Termination summaries on small trees: one table of behaviours and one of
// instructions, each row in must and may mode.
#include "flow/continuation.h"

#include <pthread.h>

#include <cstddef>
#include <string>
#include <vector>

#include "flow/flow_internal.h"
#include "flow/occurrences.h"
#include "flow/tests/statement_builders.h"
#include "tree/tests/tree_test_support.h"

using namespace build;

namespace {

// The flags of C as text: "" when empty, else some of "break", "loop",
// "raise", "return", "stop" separated by blanks.
std::string flags(CONTINUATION c) {
  std::string text;
  auto add = [&](bool on, const char *name) {
    if (!on) return;
    if (!text.empty()) text += ' ';
    text += name;
  };
  add(c.BREAK, "break");
  add(c.INFINITE_LOOP, "loop");
  add(c.RAISE, "raise");
  add(c.RETURN, "return");
  add(c.STOP, "stop");
  return text;
}

struct Row {
  const char *what;
  EVENT_LIST trapped;
  const char *must, *may;
};

template <typename NODE, typename Compute>
void expect_rows(std::initializer_list<std::pair<NODE, Row>> rows, Compute compute) {
  for (const auto &[node, row] : rows) {
    EXPECT_EQ(flags(compute(node, row.trapped, false)), row.must) << row.what << " (must)";
    EXPECT_EQ(flags(compute(node, row.trapped, true)), row.may) << row.what << " (may)";
  }
}

// X := F [E] (): a value that may raise E.
VALUE raising_call(EVENT e) { return call(function("F"), arguments({}), junctions({passes(e)})); }

// Runs BODY on a thread with a stack of 256 MiB and waits for it.
void on_large_stack(void (*body)()) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, std::size_t{256} << 20);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void *run) -> void * {
                  (*static_cast<void (**)()>(run))();
                  return nullptr;
                },
                &body),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

} // namespace

TEST(Continuation, Behaviours) {
  VARIABLE x = variable("X"), c = variable("C");
  EVENT e = event("E"), f = event("F");
  LOOP l = loop("L"), outer = loop("OUTER");
  EVENT_LIST none = xEVENT_LIST_NIL(), e_trapped = events({e});
  using B = BEHAVIOUR;
  expect_rows<B>(
      {
          {beh::stop(), {"stop", none, "stop", "stop"}},
          {beh::raise(e), {"raise of an untrapped event", none, "raise", "raise"}},
          {beh::raise(e), {"raise of a trapped event", e_trapped, "", ""}},
          {beh::assert_(true_value()), {"assert TRUE", none, "", ""}},
          {beh::assert_(V(c)), {"assert C", none, "", "raise"}},
          {beh::assert_(V(c), e), {"assert C raise E, E trapped", e_trapped, "", ""}},
          {beh::assign(x, raising_call(e)), {"X := F [E] ()", none, "", "raise"}},
          {beh::seq({beh::stop(), beh::raise(e)}), {"stop; raise E", none, "stop", "stop"}},
          {beh::if_({V(c)}, {beh::stop()}, true), {"only if C then stop", none, "stop", "stop"}},
          {beh::if_({V(c)}, {beh::stop()}), {"if C then stop", none, "", "stop"}},
          {beh::if_({V(c)}, {beh::stop(), beh::raise(e)}),
           {"if C then stop else raise E", none, "raise stop", "raise stop"}},
          {beh::alt({beh::stop(), beh::null()}), {"alt stop [] null", none, "", "stop"}},
          {beh::par(events({}), event_lists({events({}), events({})}),
                    behaviours({beh::stop(), beh::null()})),
           {"par stop || null", none, "stop", "stop"}},
          {beh::disrupt(beh::stop(), beh::raise(e)),
           {"disrupt stop by raise E", none, "raise", "raise stop"}},
          {beh::loop(l, beh::seq({beh::assign(x, number("1")), beh::break_(l)})),
           {"loop L broken by its own label", none, "", ""}},
          {beh::loop(l, beh::assign(x, number("1"))), {"loop L without break", none, "loop", "loop"}},
          {beh::loop(outer, beh::loop(l, beh::break_(outer))),
           {"loop OUTER broken from inside loop L", none, "", ""}},
          {beh::loop(l, beh::break_(outer)), {"loop L left by a break of OUTER", none, "break", "break"}},
          {beh::loop(l, beh::seq({beh::stop(), beh::break_(l)})),
           {"a break after stop is unreachable", none, "stop", "stop"}},
          {beh::while_(true_value(), nullptr, beh::raise(e)), {"while TRUE raising", none, "raise", "raise"}},
          {beh::while_(V(c), nullptr, beh::raise(e)), {"while C raising", none, "", ""}},
          {beh::trap(events({e}), behaviours({beh::null()}), beh::raise(e)),
           {"a trap catching the raise of its body", none, "", ""}},
          {beh::trap(events({e}), behaviours({beh::raise(f)}), beh::raise(e)),
           {"a raise inside the handler", none, "raise", "raise"}},
          {beh::trap(events({e}), behaviours({beh::raise(e)}), beh::raise(e)),
           {"a handler raising its own event", none, "raise", "raise"}},
          {beh::trap(events({e}), behaviours({beh::stop()}), beh::null()),
           {"a handler that the body never reaches", none, "", ""}},
          {beh::trap(events({e}), behaviours({beh::null()}), beh::seq({beh::raise(e), beh::break_(l)})),
           {"a trap whose body raises, then breaks", none, "", ""}},
          {beh::trap(events({e}), behaviours({beh::raise(f)}),
                     beh::trap(events({f}), behaviours({beh::null()}), beh::raise(e))),
           {"a raise caught by the outer of two traps, whose handler raises", none, "raise", "raise"}},
          {beh::trap(events({e}), behaviours({beh::raise(f)}),
                     beh::trap(events({f}), behaviours({beh::null()}), beh::raise(e))),
           {"the same, the handler's event trapped further out", events({f}), "", ""}},
      },
      COMPUTE_BEHAVIOUR_CONTINUATION);
}

TEST(Continuation, Instructions) {
  VARIABLE x = variable("X"), c = variable("C");
  EVENT e = event("E"), f = event("F");
  LOOP l = loop("L");
  EVENT_LIST none = xEVENT_LIST_NIL();
  using I = INSTRUCTION;
  expect_rows<I>(
      {
          {xI_SEQUENCE(instructions({})), {"empty sequence", none, "", ""}},
          {ins::return_(), {"return", none, "return", "return"}},
          {ins::result(raising_call(e)), {"return F [E] ()", none, "return", "raise return"}},
          {ins::loop(nullptr, ins::null()), {"loop with an empty body", none, "loop", "loop"}},
          {ins::if_({V(c)}, {ins::return_(), ins::return_()}),
           {"every branch returns", none, "return", "return"}},
          {ins::if_({V(c)}, {ins::return_()}), {"if without else", none, "", "return"}},
          {ins::seq({ins::assign(x, number("1")), ins::raise(e), ins::return_()}),
           {"raise ends a sequence", none, "raise", "raise"}},
          {ins::for_(ins::break_(l), true_value(), ins::null(), nullptr, ins::null()),
           {"for whose initialisation breaks", none, "break", "break"}},
          {ins::for_(ins::null(), true_value(), ins::null(), nullptr, ins::null()),
           {"for TRUE with empty body and step", none, "loop", "loop"}},
          {ins::for_(ins::null(), true_value(), ins::null(), l, ins::break_(l)),
           {"for broken by its label", none, "", ""}},
          {ins::for_(ins::null(), V(c), ins::null(), nullptr, ins::null()), {"for C", none, "", ""}},
          {ins::trap(events({e}), instructions({ins::return_()}), ins::null()),
           {"instruction trap whose body raises nothing", none, "", ""}},
          {ins::trap(events({e}), instructions({ins::return_()}), ins::raise(e)),
           {"instruction trap whose handler returns", none, "return", "return"}},
          {ins::trap(events({e}), instructions({ins::return_()}),
                     ins::trap(events({f}), instructions({ins::raise(e)}), ins::raise(f))),
           {"an inner handler raising the event of the outer trap", none, "return", "return"}},
          {ins::case_(values({V(c)}), variables({}),
                      branch_patterns({alternatives({patterns({any_pattern()})}),
                                       alternatives({patterns({any_pattern()})})}),
                      instructions({ins::return_(), ins::raise(e)})),
           {"case whose branches return or raise", none, "raise return", "raise return"}},
      },
      COMPUTE_INSTRUCTION_CONTINUATION);
}

TEST(Continuation, Tests) {
  CONTINUATION loop_only =
      COMPUTE_INSTRUCTION_CONTINUATION(ins::loop(nullptr, ins::null()), xEVENT_LIST_NIL(), false);
  EXPECT_TRUE(IS_INFINITE_LOOP_CONTINUATION(loop_only));
  EXPECT_FALSE(IS_TERMINATING_CONTINUATION(loop_only));
  EXPECT_TRUE(IS_TERMINATING_CONTINUATION(RETURN_CONTINUATION));
  EXPECT_TRUE(IS_TERMINATING_CONTINUATION(EMPTY_CONTINUATION));
  EXPECT_TRUE(IS_INFINITE_LOOP_CONTINUATION(CONTINUATION(false, true, false, true, false)));
  EXPECT_FALSE(IS_INFINITE_LOOP_CONTINUATION(CONTINUATION(false, true, true, false, false)));
}

// Every level asks for the summaries of its parts in both modes: without the
// memo this nesting would take 2 to the power 60 steps.
TEST(Continuation, DeepNestingTakesLinearTime) {
  EVENT e = event("E");
  BEHAVIOUR b = beh::raise(e);
  INSTRUCTION i = ins::raise(e);
  for (int depth = 0; depth < 60; depth++) {
    b = beh::trap(events({e}), behaviours({beh::null()}), beh::seq({beh::null(), b}));
    i = ins::loop(nullptr, ins::seq({ins::null(), i}));
  }
  EXPECT_EQ(flags(COMPUTE_BEHAVIOUR_CONTINUATION(b, xEVENT_LIST_NIL(), true)), "");
  EXPECT_EQ(flags(COMPUTE_INSTRUCTION_CONTINUATION(i, xEVENT_LIST_NIL(), true)), "raise");
}

TEST(ContinuationPhrase, NamesTheFlagsInTheirOrder) {
  EXPECT_STREQ(CONTINUATION_PHRASE(RAISE_CONTINUATION), "\"raise\"");
  EXPECT_STREQ(CONTINUATION_PHRASE(INFINITE_LOOP_CONTINUATION), "infinite loop");
  EXPECT_STREQ(CONTINUATION_PHRASE(CONTINUATION(true, true, false, false, false)),
               "infinite loop and \"break\"");
  EXPECT_STREQ(CONTINUATION_PHRASE(CONTINUATION(true, false, false, false, true)), "\"break\" and \"stop\"");
  EXPECT_STREQ(CONTINUATION_PHRASE(CONTINUATION(true, true, false, true, false)),
               "infinite loop, \"break\", and \"return\"");
  EXPECT_STREQ(CONTINUATION_PHRASE(CONTINUATION(true, true, true, false, true)),
               "infinite loop, \"break\", \"raise\", and \"stop\"");
}

TEST(ContinuationPhraseDeathTest, EmptyOrReturnWithStopRaiseUnexpected) {
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] { CONTINUATION_PHRASE(EMPTY_CONTINUATION); }),
              ::testing::KilledBySignal(SIGTERM), "continuation\\.cpp:[0-9]+: \"UNEXPECTED\" event raised");
  EXPECT_EXIT(
      UNDER_OUTERMOST_TRAP([] { CONTINUATION_PHRASE(CONTINUATION(false, false, false, true, true)); }),
      ::testing::KilledBySignal(SIGTERM), "continuation\\.cpp:[0-9]+: \"UNEXPECTED\" event raised");
}

// A summary asked with many trapped lists in one cache (each twice), where
// the answers for one list are found from what the others left, is the
// summary asked alone with that list.
TEST(Continuation, SameSummaryWhateverTheListsAskedBefore) {
  VARIABLE x = variable("X");
  EVENT e = event("E"), f = event("F"), g = event("G");
  LOOP l = loop("L");
  std::vector<INSTRUCTION> statements = {
      ins::trap(events({e}), instructions({ins::raise(f)}), ins::seq({ins::raise(e), ins::raise(g)})),
      ins::trap(events({e}), instructions({ins::raise(f)}),
                ins::trap(events({f}), instructions({ins::raise(e)}),
                          ins::seq({ins::raise(g), ins::raise(e), ins::raise(f)}))),
      ins::seq({ins::assign(x, raising_call(e)), ins::raise(f), ins::return_()}),
      ins::loop(l, ins::seq({ins::assign(x, raising_call(g)),
                             ins::trap(events({g}), instructions({ins::break_(l)}), ins::raise(e))})),
      ins::if_({V(x)}, {ins::raise(e), ins::trap(events({f}), instructions({ins::raise(g)}), ins::raise(f))}),
      ins::trap(events({f, g}), instructions({ins::raise(e), ins::return_()}),
                ins::seq({ins::assign(x, raising_call(f)), ins::raise(e), ins::raise(g)})),
  };
  // More events tested against one list than a summary's record keeps.
  std::vector<EVENT> many;
  for (int k = 0; k < 20; k++) many.push_back(event("H"));
  INSTRUCTION_LIST raises = xINSTRUCTION_LIST_CONS(ins::return_(), xINSTRUCTION_LIST_NIL());
  EVENT_LIST all = xEVENT_LIST_NIL(), all_but_first = xEVENT_LIST_NIL();
  for (size_t k = many.size(); k-- > 0;) {
    raises = xINSTRUCTION_LIST_CONS(ins::raise(many[k]), raises);
    all = xEVENT_LIST_CONS(many[k], all);
    if (k > 0) all_but_first = xEVENT_LIST_CONS(many[k], all_but_first);
  }
  statements.push_back(ins::if_({V(x)}, {xI_SEQUENCE(raises), ins::raise(e)}));
  statements.push_back(ins::trap(events({many[0]}), instructions({ins::return_()}), xI_SEQUENCE(raises)));
  const std::vector<EVENT_LIST> lists = {events({e}),
                                         events({f}),
                                         events({g}),
                                         events({e, f}),
                                         events({f, g, e}),
                                         xEVENT_LIST_NIL(),
                                         events({g, e}),
                                         events({e, f, g}),
                                         all,
                                         all_but_first,
                                         xEVENT_LIST_CONS(e, all)};
  for (INSTRUCTION i : statements)
    for (bool may : {false, true}) {
      std::vector<std::string> alone;
      for (EVENT_LIST trapped : lists)
        alone.push_back(flags(COMPUTE_INSTRUCTION_CONTINUATION(i, trapped, may)));
      // Named, the statement's traps ask first whether the list holds an
      // event they declare (some lists here do).
      for (bool named : {false, true})
        for (bool backwards : {false, true}) {
          CONTINUATION_CACHE cache;
          if (named) RECORD_ROUTINE_BODY(i);
          for (size_t k = 0; k < 2 * lists.size(); k++) {
            const size_t n = backwards ? lists.size() - 1 - k % lists.size() : k % lists.size();
            EXPECT_EQ(flags(COMPUTE_INSTRUCTION_CONTINUATION(i, lists[n], may)), alone[n])
                << "statement " << (&i - statements.data()) << ", list " << n << (may ? " (may)" : " (must)")
                << (named ? ", named" : "");
          }
        }
    }
}

// Each trap asks for its body's summary with its own events and with every
// list it is asked with, so the lists met grow with the nesting: the
// summaries of N nested traps are still found from about N computations.
TEST(Continuation, NestedTrapsSummarisedOncePerLevel) {
  constexpr int DEPTH = 2000;
  std::vector<EVENT> trap_events;
  for (int k = 0; k < DEPTH; k++) trap_events.push_back(event("E"));
  std::vector<INSTRUCTION> raises;
  for (int k = 0; k < DEPTH; k += 9) raises.push_back(ins::raise(trap_events[k]));
  raises.push_back(ins::return_());
  INSTRUCTION_LIST sequence = xINSTRUCTION_LIST_NIL();
  for (auto r = raises.rbegin(); r != raises.rend(); ++r) sequence = xINSTRUCTION_LIST_CONS(*r, sequence);
  INSTRUCTION i = xI_SEQUENCE(sequence);
  for (int k = DEPTH - 1; k >= 0; k--)
    i = ins::trap(events({trap_events[k]}), instructions({ins::return_()}), i);
  const uint64_t before = flow::SUMMARIES_COMPUTED();
  EXPECT_EQ(flags(COMPUTE_INSTRUCTION_CONTINUATION(i, xEVENT_LIST_NIL(), false)), "raise return");
  EXPECT_EQ(flags(COMPUTE_INSTRUCTION_CONTINUATION(i, xEVENT_LIST_NIL(), true)), "raise");
  EXPECT_LE(flow::SUMMARIES_COMPUTED() - before, uint64_t{8} * DEPTH);
}

// Each trap with a handler and a raise of its own event after its body: a
// trap asks its body about the list it is asked with, which asks the trap
// inside, and so on down, and each such summary asks of the events of the
// traps below.  Once the routine is named, a trap's summary asks only
// whether the list holds an event declared within the trap, so the
// summaries of N nested traps are still found from about N computations.
static void nested_traps_with_handlers() {
  constexpr int DEPTH = 2000;
  VARIABLE r = variable("R"), x = variable("X");
  INSTRUCTION i = ins::assign(r, V(x));
  for (int k = DEPTH - 1; k >= 0; k--) {
    EVENT e = event("E");
    i = ins::trap(events({e}), instructions({ins::assign(r, number("1"))}),
                  ins::seq({i, ins::if_({V(x)}, {ins::raise(e)})}));
  }
  CONTINUATION_CACHE cache;
  RECORD_ROUTINE_BODY(i);
  const uint64_t before = flow::SUMMARIES_COMPUTED();
  for (EVENT_LIST trapped : {xEVENT_LIST_NIL(), events({event("OUTSIDE")})}) {
    EXPECT_EQ(flags(COMPUTE_INSTRUCTION_CONTINUATION(i, trapped, false)), "");
    EXPECT_EQ(flags(COMPUTE_INSTRUCTION_CONTINUATION(i, trapped, true)), "");
  }
  EXPECT_LE(flow::SUMMARIES_COMPUTED() - before, uint64_t{16} * DEPTH);
}

// The compiler's walks run on a stack reserved large (the driver's deep
// stack); 2,000 nested traps take more than a default thread's stack in a
// sanitized build, whose frames are larger.
TEST(Continuation, NestedTrapsWithHandlersSummarisedOncePerLevel) {
  on_large_stack(nested_traps_with_handlers);
}

// A run's memo serves the caches of its routines one after the other:
// what one routine's cache kept is gone when the next opens, and a cache
// opened outside a run keeps its own for as long as it is open.
TEST(ContinuationMemo, KeptPerRoutineWithinARunAndOutsideOne) {
  INSTRUCTION i = ins::seq(
      {ins::trap(events({event("E")}), instructions({ins::return_()}), ins::raise(event("F"))), ins::return_()});
  auto computed = [&] {
    const uint64_t before = flow::SUMMARIES_COMPUTED();
    EXPECT_EQ(flags(COMPUTE_INSTRUCTION_CONTINUATION(i, xEVENT_LIST_NIL(), false)), "raise");
    return flow::SUMMARIES_COMPUTED() - before;
  };
  const uint64_t alone = computed();
  ASSERT_GT(alone, 0u);
  {
    CONTINUATION_MEMO run;
    for (int routine = 0; routine < 2; routine++) {
      CONTINUATION_CACHE cache(run);
      EXPECT_EQ(computed(), alone) << "routine " << routine;
      EXPECT_EQ(computed(), 0u) << "routine " << routine;
    }
  }
  CONTINUATION_CACHE cache;
  EXPECT_EQ(computed(), alone);
  EXPECT_EQ(computed(), 0u);
}
