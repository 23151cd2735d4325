// The checks of one function on small bodies: each case is a function and
// the exact messages its check prints.
#include <unistd.h>

#include "flow/flow_internal.h"
#include "flow/tests/routine_builders.h"
#include "tree/tests/tree_test_support.h"

using namespace build;

namespace {

// One function and the text its check must print. The cases are aggregates filled in order, so a
// new field has to go at the end or every list below shifts.
struct Case {
  // Shown only when the comparison fails, to tell which case of the list it was.
  const char *what;
  FUNCTION f;
  // The whole output in printing order, built by joining messages with +. The comparison is exact,
  // so a missing message, an extra one or two swapped ones all fail the case.
  std::string expected;
};

// EXPECT_EQ does not stop the test, so one failing case still lets the later ones run. The list is
// complete before the call, so all its functions are built before the first is checked, and they
// share the variables and events of their test.
void expect_messages(std::initializer_list<Case> cases) {
  for (const Case &c : cases) EXPECT_EQ(messages_of(c.f), c.expected) << c.what;
}

// Both operands are passed as "in" arguments, so the expression counts as a read of every variable
// in a and b and assigns none. The tests use it to read several variables in one statement.
VALUE plus(VALUE a, VALUE b) { return call(function("+"), arguments({in(a), in(b)})); }

} // namespace

// An assignment is useless when no path from it reaches a read before the next assignment or the
// end. The number that closes a builder call is the position its message must carry: in F1 the
// assignment at 3 is overwritten at 4 and reported at 3, while the one at 4 is read by the result
// at 5.
TEST(FunctionChecks, UselessAssignments) {
  VARIABLE x = variable("X", MODE_VAR, 2), y = variable("Y", MODE_IN, 1), c = variable("C", MODE_IN, 1);
  // A serves twice, as the local array of F5 and as the variable bound by the pattern of F6. In F6
  // the message carries the 5 of the pattern occurrence and not the 2 given here.
  VARIABLE z = variable("Z", MODE_OUT, 1), a = variable("A", MODE_VAR, 2), i = variable("I", MODE_IN, 1);
  // The formal of G that X is passed to in F6. Being "in out", the argument both reads X, which
  // keeps the assignment before the call useful, and assigns it, which is reported at 4 because
  // nothing reads X afterwards.
  VARIABLE g_formal = variable("V", MODE_IN_OUT);
  // The warning for an event handler that never runs carries the position of the event, hence the
  // 3 expected for F in F3.
  EVENT e = event("E", 3), f = event("F", 3);
  LOOP l = loop("L", 4);
  // In F2 the read at 5 gets the 0 of position 3 on the first turn and the sum of position 7 on
  // later ones. In F3 the raise of E carries the X assigned at 4 to a handler that reads it,
  // whereas F is never raised, so its handler cannot keep the X assigned at 7 live. In F4 the
  // raise leaves the function, and the local X is lost with it.
  expect_messages({
      {"two assignments in a row, then a return of X",
       function_of("F1",
                   ins::var(variables({x}), ins::seq({ins::assign(x, number("1"), 3), ins::assign(x, V(y), 4),
                                                      ins::result(V(x), 5)})),
                   {.parameters = variables({y}), .result = true}),
       warning(3, "useless assignment to X")},
      {"a loop reads at its start what its end assigns; an \"out\" parameter is live at the end",
       function_of("F2",
                   ins::var(variables({x}),
                            ins::seq({ins::assign(x, number("0"), 3),
                                      ins::loop(l,
                                                ins::seq({ins::assign(z, V(x), 5),
                                                          ins::if_({V(c)}, {ins::break_(l, 6)}),
                                                          ins::assign(x, plus(V(x), number("1")), 7)}),
                                                4)})),
                   {.parameters = variables({c, z})}),
       ""},
      {"read in the handler of a raise that follows, or of an event never raised",
       function_of(
           "F3",
           ins::var(variables({x}), ins::seq({ins::trap(events({e}), instructions({ins::assign(z, V(x))}),
                                                        ins::seq({ins::assign(x, number("1"), 4),
                                                                  ins::if_({V(c)}, {ins::raise(e)}),
                                                                  ins::assign(z, number("2"))})),
                                              ins::trap(events({f}), instructions({ins::assign(z, V(x))}),
                                                        ins::assign(x, number("1"), 7))})),
           {.parameters = variables({c, z})}),
       warning(3, "handler for event F never executed") + warning(7, "useless assignment to X")},
      {"an assignment before an uncaught raise",
       function_of("F4", ins::var(variables({x}), ins::seq({ins::assign(x, number("1"), 3), ins::raise(e)})),
                   {.events = events({e})}),
       warning(3, "useless assignment to X")},
      {"an element assignment keeps the array live",
       function_of("F5",
                   ins::var(variables({a}),
                            ins::seq({ins::assign(a, V(y), 3), ins::array_assign(a, V(i), number("1"), 4),
                                      ins::result(V(a))})),
                   {.parameters = variables({y, i}), .result = true}),
       ""},
      {"a pattern binds a variable that its branch never reads, an \"in out\" argument is not read after",
       function_of("F6",
                   ins::var(variables({x}),
                            ins::seq({ins::assign(x, V(y)),
                                      ins::call(nullptr, function("G"), junctions({}),
                                                arguments({in_out(occurrence(x, 4), g_formal)}), 4),
                                      ins::case_(values({V(y)}), variables({a}),
                                                 branch_patterns({alternatives({patterns({P(a, 5)})})}),
                                                 instructions({ins::null()}))})),
                   {.parameters = variables({y})}),
       warning(5, "useless assignment to A") + warning(4, "useless assignment to X")},
  });
}

// A value that may raise two trapped events goes to the handler of the one
// that comes first in the list of trapped events, which a trap catching an
// event already caught around it rebuilds in reverse order: inside the
// third trap the list is E, F and the value reaches E's null handler, so
// that neither X (read by the first trap's handler) nor Y (read by F's)
// is live at it.
TEST(FunctionChecks, RaiseToTheFirstTrappedEventOfTheRebuiltList) {
  // X and Y are read nowhere but in the handlers, X in the one of the first trap and Y in the one
  // of the second. A report about either therefore tells which handlers the raising value was
  // taken to reach.
  VARIABLE x = variable("X", MODE_VAR, 2), y = variable("Y", MODE_VAR, 2), w = variable("W", MODE_IN, 1);
  VARIABLE z = variable("Z", MODE_OUT, 1);
  EVENT e = event("E", 5), f = event("F", 6);
  // Two nested field accesses: the inner one may raise E and the outer one F, so a single value
  // has two possible events.
  VALUE raising_e_and_f = field(field(V(w), "A", e), "B", f);
  // The innermost trap catches E again although the first trap already does, which is what causes
  // the list to be rebuilt. Its null handler reads nothing and leaves Z unassigned.
  INSTRUCTION third =
      ins::trap(events({occurrence(e, 7)}), instructions({ins::null()}), ins::assign(z, raising_e_and_f));
  INSTRUCTION second = ins::trap(events({f}), instructions({ins::assign(z, V(y))}), third);
  // With E caught further in, this handler can never run, which gives the warning at 5, the
  // position of E.
  INSTRUCTION first = ins::trap(events({e}), instructions({ins::assign(z, V(x))}), second);
  INSTRUCTION body = ins::var(
      variables({x, y}), ins::seq({ins::assign(x, number("1"), 3), ins::assign(y, number("2"), 4), first}));
  // Useless assignments are reported from the last statement back to the first, so Y at 4 comes
  // before X at 3. The final error comes from the path where the value raises E: the assignment to
  // Z does not take place, the null handler ends, and the function returns with Z unset.
  EXPECT_EQ(messages_of(function_of("G", body, {.parameters = variables({w, z})})),
            warning(5, "handler for event E never executed") + warning(4, "useless assignment to Y") +
                warning(3, "useless assignment to X") +
                error(1, "function G may return without assigning parameter Z"));
}

// Each parameter is used in one particular way within a single body, and each message compares
// that use with the declared mode. What matters is whether the incoming value is read, whether the
// parameter is assigned, and which comes first.
TEST(FunctionChecks, ParameterModes) {
  // Read and never assigned, as an "in" parameter should be: it is the one parameter with no
  // message.
  VARIABLE c = variable("C", MODE_IN, 1);
  // R is read before its assignment, so its incoming value counts and "in var" is advised. A is
  // assigned first, so its incoming value is lost and a local variable would do.
  VARIABLE read_then_assigned = variable("R", MODE_IN, 1), assigned_first = variable("A", MODE_IN, 1),
           unused = variable("U", MODE_IN, 1);
  VARIABLE in_var = variable("V", MODE_IN_VAR, 1), in_var_read = variable("W", MODE_IN_VAR, 1);
  // The four uses of an "in out" parameter: IO is only read, IU is not touched, IA is only
  // assigned, and IB is assigned and then read.
  VARIABLE in_out_read = variable("IO", MODE_IN_OUT, 1), in_out_unused = variable("IU", MODE_IN_OUT, 1),
           in_out_assigned = variable("IA", MODE_IN_OUT, 1), in_out_both = variable("IB", MODE_IN_OUT, 1);
  VARIABLE out_used = variable("O", MODE_OUT, 1), out_var = variable("OV", MODE_OUT_VAR, 1);
  // The sink is itself an "out" parameter that gets read, so it earns the same message as O.
  VARIABLE sink = variable("S", MODE_OUT, 1);
  EVENT e = event("E", 1);
  // S accumulates what is read, so that no assignment to it is useless.
  auto add_to_sink = [&](VALUE v) { return ins::assign(sink, plus(V(sink), v)); };
  // The first statement assigns S without reading it, since S has no value yet; the later ones add
  // to it. The order of the statements decides the messages: moving the read of A above its
  // assignment, for instance, would make it a case like R.
  INSTRUCTION body = ins::seq({
      ins::assign(sink, plus(V(read_then_assigned), V(c))),
      ins::assign(read_then_assigned, number("1")),
      add_to_sink(V(read_then_assigned)),
      ins::assign(assigned_first, number("1")),
      add_to_sink(V(assigned_first)),
      ins::assign(in_var, number("1")),
      add_to_sink(plus(V(in_var), V(in_var_read))),
      add_to_sink(V(in_out_read)),
      ins::assign(in_out_assigned, number("1")),
      ins::assign(in_out_both, number("1")),
      add_to_sink(V(in_out_both)),
      ins::assign(out_used, number("1")),
      add_to_sink(V(out_used)),
      ins::assign(out_var, number("1")),
  });
  // The messages follow the order of this parameter list, with the event parameter last, so
  // reordering it means reordering the expected text.
  ROUTINE r{.parameters =
                variables({c, read_then_assigned, assigned_first, unused, in_var, in_var_read, in_out_read,
                           in_out_unused, in_out_assigned, in_out_both, out_used, out_var, sink}),
            .events = events({e})};
  EXPECT_EQ(
      messages_of(function_of("F", body, r)),
      warning(1, "\"in\" parameter R modified (should be an \"in var\" parameter)") +
          warning(1, "\"in\" parameter A modified before used (should be a local variable)") +
          warning(1, "\"in\" parameter U never used") +
          warning(1, "\"in var\" parameter V modified before used (should be a local variable)") +
          warning(1, "\"in var\" parameter W never modified (should be an \"in\" parameter)") +
          warning(1, "\"in out\" parameter IO never modified (should be an \"in\" parameter)") +
          warning(1, "\"in out\" parameter IU never used nor assigned") +
          warning(1, "\"in out\" parameter IA modified before used (should be an \"out\" parameter)") +
          warning(1, "\"in out\" parameter IB modified before used (should be an \"out var\" parameter)") +
          warning(1, "\"out\" parameter O both used and modified (should be an \"out var\" parameter)") +
          warning(1, "\"out var\" parameter OV never used (should be an \"out\" parameter)") +
          warning(1, "\"out\" parameter S both used and modified (should be an \"out var\" parameter)") +
          warning(1, "event parameter E never accessed"));
}

// An "ensure" clause reads the incoming value of an "in" parameter only
// when the body may leave it unassigned: one assigning element makes a
// sequence assign it, and so does a "case" whose every branch binds or
// assigns it.
TEST(FunctionChecks, EnsureReadsAfterCertainAssignments) {
  // X is the parameter under test. Y and C only serve the bodies as case value and condition.
  VARIABLE x = variable("X", MODE_IN, 1), y = variable("Y", MODE_IN, 1), c = variable("C", MODE_IN, 1);
  VARIABLE sink = variable("S", MODE_OUT, 1);
  // The appended assignment gives S a value and reads Y and C in every case, so that no message
  // about them joins the expected one. The body never reads X, which leaves the clause at 9 as its
  // only reader.
  auto with_ensure = [&](const char *name, INSTRUCTION body) {
    return function_of(name, ins::seq({body, ins::assign(sink, plus(V(y), V(c)))}),
                       {.parameters = variables({x, y, c, sink}), .ensure = guarantees({clause(V(x), 9)})});
  };
  // Expected when every path through the body gives X a new value: the clause then sees that value
  // and the incoming one is never used.
  const std::string modified_first =
      warning(1, "\"in\" parameter X modified before used (should be a local variable)");
  // Expected when some path keeps the incoming X. In F3, C being false skips the assignment, so
  // the clause reads what the caller passed.
  const std::string modified = warning(1, "\"in\" parameter X modified (should be an \"in var\" parameter)");
  expect_messages({
      {"a sequence with one assignment of X",
       with_ensure("F1", ins::seq({ins::assign(x, number("1")), ins::null()})), modified_first},
      {"a case binding X in one branch, assigning it in the other",
       with_ensure("F2", ins::case_(values({V(y)}), variables({}),
                                    branch_patterns({alternatives({patterns({P(x)})}),
                                                     alternatives({patterns({any_pattern()})})}),
                                    instructions({ins::null(), ins::assign(x, number("1"))}))),
       modified_first},
      {"an \"if\" without \"else\"", with_ensure("F3", ins::if_({V(c)}, {ins::assign(x, number("1"))})),
       modified},
  });
}

// Two questions are asked of each body: can it end normally, and if so, is every output or result
// set on each path that does? An output missing on some path is an error, while having no normal
// end at all is a warning.
TEST(FunctionChecks, TerminationAndResults) {
  VARIABLE c = variable("C", MODE_IN, 1), o1 = variable("O1", MODE_OUT, 1),
           o2 = variable("O2", MODE_OUT_VAR, 1);
  VARIABLE io1 = variable("IO1", MODE_IN_OUT, 1), io2 = variable("IO2", MODE_IN_OUT, 1);
  EVENT e = event("E", 1);
  // Two parameters of each output kind, yet F4 expects one warning for the "out" pair and one for
  // the "in out" pair, so the message is given per kind and not per parameter. In F5 the infinite
  // loop is reported in their place, and E counts as never accessed because that body does not
  // raise it.
  ROUTINE outputs{.parameters = variables({o1, o2, io1, io2}), .events = events({e})};
  // Used to separate two near cases: in F6 the path with C false falls off the end without a
  // value, an error, whereas in F7 both branches raise, so the end is never reached and a warning
  // is enough.
  ROUTINE result{.parameters = variables({c}), .events = events({e}), .result = true};
  // F2 and F3 differ only in the early return: with C true, F2 has set O1 before leaving and F3
  // has not, and the later assignment does not help a path that has already returned.
  expect_messages({
      {"an \"out\" parameter assigned in an \"if\" without \"else\"",
       function_of("F1", ins::if_({V(c)}, {ins::assign(o1, number("1"))}),
                   {.parameters = variables({c, o1})}),
       error(1, "function F1 may return without assigning parameter O1")},
      {"assigned before every return and at the end",
       function_of("F2",
                   ins::seq({ins::if_({V(c)}, {ins::seq({ins::assign(o1, number("1")), ins::return_()})}),
                             ins::assign(o1, number("2"))}),
                   {.parameters = variables({c, o1})}),
       ""},
      {"a second return without the assignment",
       function_of("F3", ins::seq({ins::if_({V(c)}, {ins::return_()}), ins::assign(o1, number("2"))}),
                   {.parameters = variables({c, o1})}),
       error(1, "function F3 may return without assigning parameter O1")},
      {"a body that always raises: one 155 and one 114", function_of("F4", ins::raise(e), outputs),
       warning(1, "function with \"out\" parameter(s) but no normal termination") +
           warning(1, "function with \"in out\" parameter(s) but no normal termination")},
      {"a loop without exit: 151 only", function_of("F5", ins::loop(nullptr, ins::null(), 2), outputs),
       error(2, "function looping infinitely") + warning(1, "event parameter E never accessed")},
      {"a result missing on the path without \"else\"",
       function_of("F6", ins::seq({ins::if_({V(c)}, {ins::raise(e)}), ins::null()}), result),
       error(1, "function F6 may terminate without returning a value")},
      {"a result never reached", function_of("F7", ins::if_({V(c)}, {ins::raise(e), ins::raise(e)}), result),
       warning(1, "function with result but no normal termination")},
      {"a raise or a return", function_of("F8", ins::if_({V(c)}, {ins::raise(e), ins::result(V(c))}), result),
       ""},
      {"an unreachable \"ensure\"",
       function_of("F9", ins::raise(e),
                   {.events = events({e}), .ensure = guarantees({clause(true_value(), 4)})}),
       warning(4, "unreachable \"ensure\" (dead code) after \"raise\"")},
      {"an external function gets no advice",
       function_of("F10", ins::null(),
                   {.parameters = variables({c, o1}), .events = events({e}), .external = true}),
       ""},
  });
}

// Code after a return is reported once, at its first statement, and what it contains does not
// count as use of a label or as a way out of a loop.
TEST(FunctionChecks, DeadCodeAndLoops) {
  VARIABLE c = variable("C", MODE_IN, 1), s = variable("S", MODE_OUT, 1);
  // In F1 it is raised only inside the unreachable loop, and still no message about an unused
  // event parameter is expected.
  EVENT e = event("E", 1);
  // Trapped inside F4 rather than declared as an event parameter of it.
  EVENT t = event("T", 2);
  // M labels the dead loop of F1: it is never broken out of and its body always raises, but that
  // loop is not examined, so neither is reported. In F2 the only break of L is dead, so L counts
  // as unused.
  LOOP l = loop("L", 3), m = loop("M", 4);
  ROUTINE out_only{.parameters = variables({s}), .events = events({e})};
  // In F3 the loop on C can end when C is false, so only the one on TRUE, at 3, is infinite. In F4
  // both loops raise T on their first turn, but only the plain loop at 4 is reported as running at
  // most once.
  expect_messages({
      {"two statements after a return; the second is not examined",
       function_of("F1",
                   ins::seq({ins::assign(s, number("1")), ins::return_(), ins::null(3),
                             ins::loop(m, ins::raise(e), 4)}),
                   out_only),
       warning(3, "unreachable instruction (dead code) after \"return\"")},
      {"a break of L after a return; a body that always returns",
       function_of("F2",
                   ins::seq({ins::assign(s, number("1")),
                             ins::loop(l, ins::seq({ins::return_(), ins::break_(l, 4)}), 3)}),
                   {.parameters = variables({s})}),
       warning(3, "loop label L never used") +
           warning(4, "unreachable instruction (dead code) after \"return\"") +
           warning(3, "loop body is executed at most once")},
      {"while TRUE without exit; while C without exit",
       function_of("F3",
                   ins::seq({ins::assign(s, number("1")), ins::while_(V(c), nullptr, ins::null(), 2),
                             ins::while_(true_value(), nullptr, ins::null(), 3)}),
                   {.parameters = variables({c, s})}),
       error(3, "function looping infinitely")},
      {"in a trap of E, a while whose body raises E, and a plain loop",
       function_of("F4",
                   ins::seq({ins::assign(s, number("1")),
                             ins::trap(events({t}), instructions({ins::null()}),
                                       ins::seq({ins::while_(V(c), nullptr, ins::raise(t), 3),
                                                 ins::loop(nullptr, ins::raise(t), 4)}))}),
                   {.parameters = variables({c, s})}),
       warning(4, "loop body is executed at most once")},
  });
}

TEST(FunctionChecksDeathTest, ForInitialisationThatBreaksEndsTheRun) {
  // The statement runs in a child process, as the check is expected to end the program with status
  // 1; if it returned, the test would fail. Only standard error is matched, so standard output is
  // first redirected to it. The closing $ of the pattern requires the error to be the last thing
  // printed, and its 3 is the position of the "for", not the 2 of L.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        LOOP l = loop("L", 2);
        INSTRUCTION body =
            ins::loop(l, ins::for_(ins::break_(l), true_value(), ins::break_(l), nullptr, ins::null(), 3));
        CONTINUATION_MEMO memo;
        CHECK_FUNCTION_FLOW(function_of("F", body), memo);
      },
      ::testing::ExitedWithCode(1),
      "m\\.kdr:3: error: illegal instruction in initialization of \"for\" loop\n$");
}

// The phase keeps one memo of summaries per function: each compound
// construct of a body nested DEPTH levels deep is summarised a few times
// (per mode), not once per enclosing level.
TEST(FunctionChecks, EachSummaryOnceAcrossTheWalksOfAFunction) {
  // Deep enough to tell the two costs apart. Were a construct summarised again for every level
  // around it, the count would grow with 1 + 2 + ... + 200 = 20100 for each kind of construct
  // instead of with 200.
  constexpr uint64_t DEPTH = 200;
  VARIABLE c = variable("C", MODE_IN, 1), s = variable("S", MODE_OUT, 1);
  INSTRUCTION body = ins::assign(s, number("0"));
  // Each turn wraps the previous body in one sequence and one "if", so nesting grows by one level
  // and two compound constructs.
  for (uint64_t level = 0; level < DEPTH; level++)
    body = ins::seq({ins::assign(s, V(c)), ins::if_({V(c)}, {body, ins::assign(s, number("1"))})});
  MODULE_BINDING m = xMODULE_BINDING(xTYPE_LIST_NIL(), xCHANNEL_LIST_NIL(),
                                     xFUNCTION_LIST_CONS(function_of("F", body, {.parameters = variables({c, s})}),
                                                         xFUNCTION_LIST_NIL()),
                                     xPROCESS_LIST_NIL(), xFUNCTION_LIST_NIL(), xPRAGMA_LIST_NIL(), "");
  // The counter runs on across the tests of the process, so only its increase during this check is
  // meaningful.
  const uint64_t before = flow::SUMMARIES_COMPUTED();
  // The first assignment to S at each level is overwritten in both branches, the kind the first
  // test expects to be reported, so the output is captured and dropped. The capture must be ended
  // by the matching call below.
  testing::internal::CaptureStdout();
  CONTINUATION_MEMO memo;
  CHECK_FLOW_MODULES(xMODULE_LIST_CONS(xMODULE(MAKE_SPELLING("M", 0), m), xMODULE_LIST_NIL()), memo);
  testing::internal::GetCapturedStdout();
  // One sequence and one "if" per level: 2 * 200 = 400.
  const uint64_t compound_constructs = 2 * DEPTH;
  // Allows two summaries per construct on average, 800 in all. It is an upper bound, so a check
  // that computes fewer still passes.
  EXPECT_LE(flow::SUMMARIES_COMPUTED() - before, 2 * compound_constructs);
}
