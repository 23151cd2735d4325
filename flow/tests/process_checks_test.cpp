// The initialisation walk of process bodies with the checks of "par", and
// the checks of one process.
#include "flow/tests/routine_builders.h"
#include "flow/walks.h"
#include "tree/tests/tree_test_support.h"

using namespace build;

namespace {

// Both operands are passed as "in" arguments, so each one is a read, even when the two are the
// same variable.
VALUE plus(VALUE a, VALUE b) { return call(function("+"), arguments({in(a), in(b)})); }

// What the initialisation walk of B prints, from INITIALIZED; AFTER, when
// given, receives the set it leaves.
std::string walk_messages(BEHAVIOUR b, VARIABLE_LIST initialized = xVARIABLE_LIST_NIL(),
                          VARIABLE_LIST *after = nullptr) {
  SHOW_TO_STDOUT();
  // The table takes its size from the names known at this moment. The caller has already built the
  // tree B by then.
  MARK_TABLE_ALLOCATE(static_cast<uint32_t>(NAME_TABLE.top));
  // The walk needs these two lists, but the helper drops them: the tests look only at the printed
  // text and at the set of initialized variables.
  VARIABLE_LIST assigned = xVARIABLE_LIST_NIL(), conflicts = xVARIABLE_LIST_NIL();
  testing::internal::CaptureStdout();
  {
    // The cache lives for a single walk, so that no case can be answered from what an earlier one
    // left behind.
    CONTINUATION_CACHE cache;
    // The parameter initialized is local to the helper and is updated by the walk. The caller's
    // own list variable keeps its value, and the result goes out through after.
    CHECK_BEHAVIOUR_INITIALIZATION(b, xEVENT_LIST_NIL(), initialized, assigned, conflicts, true);
  }
  std::string printed = testing::internal::GetCapturedStdout();
  MARK_TABLE_FREE();
  if (after != nullptr) *after = initialized;
  return printed;
}

// Unlike a stored answer, b is only a tree: the walk takes place later, in expect_walks. The
// expected text is compared whole, so an empty string demands that nothing at all is printed.
struct Case {
  const char *what;
  BEHAVIOUR b;
  std::string expected;
};

// Each case starts again from the same initialized list, so the order of the rows has no
// influence.
void expect_walks(std::initializer_list<Case> cases, VARIABLE_LIST initialized) {
  for (const Case &c : cases) EXPECT_EQ(walk_messages(c.b, initialized), c.expected) << c.what;
}

} // namespace

TEST(BehaviourInitialization, ReadsOfVariablesAndArrays) {
  VARIABLE x = variable("X"), y = variable("Y"), z = variable("Z"), a = variable("A"),
           c = variable("C", MODE_IN);
  LOOP l = loop("L");
  EVENT g = event("G");
  const std::string x_at_5 = error(5, "variable X may be uninitialized");
  auto then_read_x = [&](BEHAVIOUR before) { return beh::seq({before, beh::assign(y, V(x, 5))}); };
  expect_walks(
      {
          {"a read after \"stop\"",
           beh::seq({beh::assign(x, number("1")), beh::stop(), beh::assign(y, plus(V(x), V(z, 3)))}), ""},
          {"\"if\" without \"else\"", then_read_x(beh::if_({V(c)}, {beh::assign(x, number("1"))})), x_at_5},
          {"\"if\" with \"else\"",
           then_read_x(beh::if_({V(c)}, {beh::assign(x, number("1")), beh::assign(x, number("2"))})), ""},
          {"\"else stop\"", then_read_x(beh::if_({V(c)}, {beh::assign(x, number("1")), beh::stop()})), ""},
          {"a loop left by its label",
           then_read_x(beh::loop(l, beh::seq({beh::assign(x, number("1")), beh::break_(l)}))), ""},
          {"a \"while\" left by its label",
           then_read_x(beh::while_(V(c), l, beh::seq({beh::assign(x, number("1")), beh::break_(l)}))), ""},
          {"two element assignments to an array never assigned",
           beh::seq({beh::array_assign(a, number("0"), number("1"), 3),
                     beh::array_assign(a, number("1"), number("2"), 4)}),
           error(3, "array A may be (partially) uninitialized") +
               error(4, "array A may be (partially) uninitialized")},
          {"X := any T where X > 0", beh::any(x, plus(V(x), number("1"))), ""},
          {"a \"where\" in dead code", beh::seq({beh::stop(), beh::any(x, V(z, 3))}), ""},
          {"G (?X, !X)", beh::action(g, arguments({offer(P(x)), in(V(x, 6))})),
           error(6, "variable X may be uninitialized")},
          {"Y := X + X", beh::assign(y, plus(V(x, 7), V(x, 7))),
           error(7, "variable X may be uninitialized") + error(7, "variable X may be uninitialized")},
      },
      variables({c}));
  // The helper overwrites this with the set left by the walk before it is looked at.
  VARIABLE_LIST after = nullptr;
  EXPECT_EQ(walk_messages(beh::loop(nullptr, beh::assign(x, number("1"))), variables({c}), &after), "");
  EXPECT_FALSE(VARIABLE_LIST_MEMBER(x, after, COMPARISON_BINDING))
      << "an unlabelled loop keeps the state before it";
}

TEST(BehaviourInitialization, DeclarationsNeverUsed) {
  // The last arguments of the declarations are their lines. The different values 2, 3 and 4 show
  // that each warning points at the declaration and not at the body.
  VARIABLE x = variable("X", MODE_VAR, 2);
  EVENT g = event("G", 3), e = event("E", 4);
  VARIABLE_LIST after = nullptr;
  // X is already in the set when the walk starts, so its absence afterwards proves that leaving
  // the block removes it, and not merely that it was never added.
  EXPECT_EQ(walk_messages(beh::var(variables({x}), beh::null()), variables({x}), &after),
            warning(2, "variable X never used"));
  EXPECT_FALSE(VARIABLE_LIST_MEMBER(x, after, COMPARISON_BINDING)) << "the block's variable leaves the set";
  EXPECT_EQ(walk_messages(beh::hide(events({g}), beh::null())), warning(3, "hidden event G never accessed"));
  EXPECT_EQ(walk_messages(beh::trap(events({e}), behaviours({beh::null()}), beh::null())),
            warning(4, "handler for event E never executed"));
}

TEST(BehaviourInitialization, ParallelBranches) {
  VARIABLE x = variable("X"), y = variable("Y");
  EVENT g = event("G", 3);
  auto par = [](std::initializer_list<BEHAVIOUR> branches, EVENT_LIST gates = xEVENT_LIST_NIL(),
                EVENT_LIST_LIST synchronisations = nullptr) {
    // A null argument stands for "no synchronisation": one empty list is then made for each
    // branch, three for three branches, so that branches and lists stay paired.
    if (synchronisations == nullptr) {
      synchronisations = xEVENT_LIST_LIST_NIL();
      for (size_t k = 0; k < branches.size(); k++)
        synchronisations = xEVENT_LIST_LIST_CONS(xEVENT_LIST_NIL(), synchronisations);
    }
    return beh::par(gates, synchronisations, behaviours(branches), 2);
  };
  auto assign_x = [&](const char *n) { return beh::assign(x, number(n)); };
  auto action = [&]() { return beh::action(g, arguments({})); };
  // Rows with a reader assign X first, since otherwise the read would add an error about an
  // uninitialized variable. A read-write conflict takes the place of a write-write one: in the
  // fourth row both branches write X and the second also reads it, and only the read-write message
  // appears, naming branch 2 on both sides. The explanation under each error carries no file and
  // line of its own.
  expect_walks(
      {
          {"two writers", par({assign_x("1"), assign_x("2")}),
           error(2, "write-write conflict for variable X") +
               "X is modified in the 1st and 2nd parallel branches\n"},
          {"a reader and a writer", beh::seq({assign_x("0"), par({beh::assign(y, V(x)), assign_x("1")})}),
           error(2, "read-write conflict for variable X") +
               "X is modified in the 2nd parallel branch but used in the 1st parallel branch\n"},
          {"three writers", par({assign_x("1"), assign_x("2"), assign_x("3")}),
           error(2, "write-write conflict for variable X") +
               "X is modified in the 1st, 2nd, and 3rd parallel branches\n"},
          {"a writer, and a writer that reads",
           beh::seq({assign_x("0"), par({assign_x("1"), beh::seq({beh::assign(y, V(x)), assign_x("2")})})}),
           error(2, "read-write conflict for variable X") +
               "X is modified in the 1st and 2nd parallel branches but used in the 2nd parallel branch\n"},
          {"a gate before \"->\" in one branch",
           par({action(), beh::null()}, xEVENT_LIST_NIL(), event_lists({events({g}), events({})})),
           warning(3, "event G synchronized in only one \"par\" branch")},
          {"written twice in one list",
           par({action(), beh::null()}, xEVENT_LIST_NIL(), event_lists({events({g, g}), events({})})), ""},
          {"a synchronised gate that a branch never uses", par({action(), beh::null()}, events({g})),
           warning(3, "synchronized event G not accessed in 2nd \"par\" branch")},
      },
      xVARIABLE_LIST_NIL());
  VARIABLE_LIST after = nullptr;
  // The returned text is ignored; only the set after the "par" matters. X comes from the branch
  // that ends normally, Y from the one that stops.
  walk_messages(par({assign_x("1"), beh::seq({beh::assign(y, number("2")), beh::stop()})}),
                xVARIABLE_LIST_NIL(), &after);
  EXPECT_TRUE(VARIABLE_LIST_MEMBER(x, after, COMPARISON_BINDING));
  EXPECT_FALSE(VARIABLE_LIST_MEMBER(y, after, COMPARISON_BINDING))
      << "a branch that stops does not reach the state after";
}

TEST(ProcessChecks, ParameterModes) {
  VARIABLE c = variable("C", MODE_IN, 1), r = variable("R", MODE_IN, 1), a = variable("A", MODE_IN, 1),
           q = variable("Q", MODE_IN, 1), n = variable("N", MODE_IN, 1), u = variable("U", MODE_IN, 1);
  VARIABLE v = variable("V", MODE_IN_VAR, 1), w = variable("W", MODE_IN_VAR, 1),
           x = variable("X", MODE_IN_VAR, 1);
  VARIABLE io = variable("IO", MODE_IN_OUT, 1), iu = variable("IU", MODE_IN_OUT, 1),
           ia = variable("IA", MODE_IN_OUT, 1), ib = variable("IB", MODE_IN_OUT, 1);
  VARIABLE o = variable("O", MODE_OUT, 1), ov = variable("OV", MODE_OUT_VAR, 1),
           s = variable("S", MODE_OUT, 1);
  EVENT e = event("E", 1);
  // S accumulates what is read, so that no assignment to it is useless.
  auto add_to_sink = [&](VALUE value) { return beh::assign(s, plus(V(s), value)); };
  auto set = [&](VARIABLE p) { return beh::assign(p, number("1")); };
  // The first statement assigns S without reading it, because every later add_to_sink reads S and
  // needs it to have a value. R is read here before set(r), while A is set first: that order alone
  // separates "should be an in var parameter" from "should be a local variable". IA and IB are
  // both set first, but only IB is read afterwards, which is why their advice differs. U and IU do
  // not occur at all.
  BEHAVIOUR body = beh::seq({beh::assign(s, plus(V(r), V(c))),
                             set(r),
                             add_to_sink(V(r)),
                             set(a),
                             add_to_sink(V(a)),
                             set(q),
                             add_to_sink(V(q)),
                             set(n),
                             set(v),
                             add_to_sink(plus(V(v), V(w))),
                             add_to_sink(V(x)),
                             set(x),
                             add_to_sink(V(x)),
                             add_to_sink(V(io)),
                             set(ia),
                             set(ib),
                             add_to_sink(V(ib)),
                             set(o),
                             add_to_sink(V(o)),
                             set(ov)});
  // The clauses change what counts as a use. Q is set before it is read in the body, just as A is,
  // but the "require" clause reads it on entry, so its value does matter. N is read only by
  // "ensure", after the body has replaced its value, so it remains modified before used.
  ROUTINE routine{.parameters = variables({c, r, a, q, n, u, v, w, x, io, iu, ia, ib, o, ov, s}),
                  .events = events({e}),
                  .require = guarantees({GUARANTEE(V(q), PRESENT_EVENT(e), at(9))}),
                  .ensure = guarantees({clause(V(n), 10)})};
  // Messages are expected in the order of the parameter list and not of the statements: S is
  // assigned first in the body, yet its warning comes last.
  EXPECT_EQ(
      messages_of(process_of("P", body, routine)),
      warning(1, "\"in\" parameter R modified (should be an \"in var\" parameter)") +
          warning(1, "\"in\" parameter A modified before used (should be a local variable)") +
          warning(1, "\"in\" parameter Q modified (should be an \"in var\" parameter)") +
          warning(1, "\"in\" parameter N modified before used (should be a local variable)") +
          warning(1, "\"in\" parameter U never used") +
          warning(1, "\"in var\" parameter V modified before used (should be a local variable)") +
          warning(1, "\"in var\" parameter W never modified (should be an \"in\" parameter)") +
          warning(1, "\"in out\" parameter IO never modified (should be an \"in\" parameter)") +
          warning(1, "\"in out\" parameter IU never used nor assigned") +
          warning(1, "\"in out\" parameter IA modified before used (should be an \"out\" parameter)") +
          warning(1, "\"in out\" parameter IB modified before used (should be an \"out var\" parameter)") +
          warning(1, "\"out\" parameter O both used and modified (should be an \"out var\" parameter)") +
          warning(1, "\"out var\" parameter OV never used (should be an \"out\" parameter)") +
          warning(1, "\"out\" parameter S both used and modified (should be an \"out var\" parameter)"));
}

TEST(ProcessChecks, TerminationAndConflicts) {
  VARIABLE o1 = variable("O1", MODE_OUT, 1), o2 = variable("O2", MODE_OUT_VAR, 1),
           io = variable("IO", MODE_IN_OUT, 1);
  EVENT e = event("E", 1);
  // All processes are built before the first check runs, and they share the same parameter
  // objects. P1 ends normally, so the unassigned O1 is an error. P2 never gets to its end, which
  // replaces that error by one warning for both its output parameters. In P3 the endless loop
  // gives an error for each mode, "in out" before "out". P4 shows that a raise is treated like
  // "stop" and not like a loop.
  struct {
    const char *what;
    PROCESS p;
    std::string expected;
  } cases[] = {
      {"an \"out\" parameter never assigned", process_of("P1", beh::null(), {.parameters = variables({o1})}),
       error(1, "process P1 may return without assigning parameter O1")},
      {"two output parameters and \"stop\"",
       process_of("P2", beh::stop(),
                  {.parameters = variables({o1, o2}), .ensure = guarantees({clause(true_value(), 4)})}),
       warning(1, "process with \"out\" parameter(s) but no normal termination") +
           warning(4, "unreachable \"ensure\" (dead code) after \"stop\"")},
      {"a body looping forever",
       process_of("P3", beh::loop(nullptr, beh::null()), {.parameters = variables({io, o1})}),
       error(1, "process with \"in out\" parameter(s) but looping infinitely") +
           error(1, "process with \"out\" parameter(s) but looping infinitely")},
      {"a body that raises",
       process_of("P4", beh::raise(e), {.parameters = variables({io}), .events = events({e})}),
       warning(1, "process with \"in out\" parameter(s) but no normal termination")},
      {"an \"out\" parameter written by two parallel branches: no advice, no useless assignment",
       process_of("P5",
                  beh::par(events({}), event_lists({events({}), events({})}),
                           behaviours({beh::assign(o1, number("1")), beh::assign(o1, number("2"))}), 3),
                  {.parameters = variables({o1})}),
       error(3, "write-write conflict for variable O1") +
           "O1 is modified in the 1st and 2nd parallel branches\n"},
  };
  // Every call of messages_of captures the output afresh, so each text holds the messages of one
  // process alone.
  for (const auto &c : cases) EXPECT_EQ(messages_of(c.p), c.expected) << c.what;
}
