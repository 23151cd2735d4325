// The variable occurrence queries on small bound trees, one table of cases
// per question.
#include "flow/occurrences.h"

#include <utility>
#include <vector>

#include "flow/continuation.h"
#include "flow/tests/statement_builders.h"
#include "tree/tests/tree_test_support.h"

using namespace build;

namespace {

// The answer is a plain bool, so the query behind each row has already run while the table was
// being built, before the first comparison. A query that ends the program therefore loses the
// whole table, not just its own row.
struct Case {
  const char *what;
  bool answer;
  bool expected;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run lists every wrong row, each named by
// its text.
void expect_all(std::initializer_list<Case> cases) {
  for (const Case &c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
}

} // namespace

TEST(OccurrenceQueries, ReadsOfValuesArgumentsAndPatterns) {
  // The same formal of mode MODE_OUT serves the ?X and the !?X rows, so their different answers
  // come from the form of the actual argument and not from the mode of the formal.
  VARIABLE x = variable("X"), y = variable("Y"), formal = variable("F", MODE_OUT);
  FUNCTION c = function("C");
  VALUE x_positive = call(function(">"), arguments({in(V(x)), in(number("0"))}));
  // This pattern both binds X and reads it in its own condition. The strict query, with false as
  // last argument, leaves out a read that the pattern's own binding covers; the query with true
  // counts it.
  PATTERN x_where = where(P(x), x_positive);
  // In the first row Y is the record and "X" only the name of a field, so a field name must not be
  // matched against variable names. The condition X > 0 counts as a strict read as soon as its
  // pattern binds no X, as with any_pattern(). Wrapping x_where in an offer of a constructor turns
  // X from bound to free, because only the outer levels of a pattern bind.
  expect_all({
      {"R.X does not read the variable X", IS_VARIABLE_USED_IN_VALUE(x, field(V(y), "X")), false},
      {"R.X reads R", IS_VARIABLE_USED_IN_VALUE(y, field(V(y), "X")), true},
      {"?X is no read", IS_VARIABLE_USED_IN_ARGUMENT_LIST(x, arguments({out(x, formal)}), true), false},
      {"!?X is a read", IS_VARIABLE_USED_IN_ARGUMENT_LIST(x, arguments({in_out(x, formal)}), false), true},
      {"?X assigns", IS_VARIABLE_MODIFIED_IN_ARGUMENT_LIST(x, arguments({out(x, formal)})), true},
      {"!?X assigns", IS_VARIABLE_MODIFIED_IN_ARGUMENT_LIST(x, arguments({in_out(x, formal)})), true},
      {"(X where X > 0), strict", IS_VARIABLE_USED_IN_PATTERN_LIST(x, patterns({x_where}), false), false},
      {"(X where X > 0), any occurrence", IS_VARIABLE_USED_IN_PATTERN_LIST(x, patterns({x_where}), true),
       true},
      {"(any where X > 0), strict",
       IS_VARIABLE_USED_IN_PATTERN_LIST(x, patterns({where(any_pattern(), x_positive)}), false), true},
      {"'X where X > 0' has X bound, not free", IS_VARIABLE_FREE_IN_PATTERN(x, x_where), false},
      {"'C (X where X > 0)' has X free",
       IS_VARIABLE_FREE_IN_PATTERN(x, constructor(c, arguments({offer(x_where)}))), true},
      {"'X as P' binds X", IS_VARIABLE_BOUND_IN_PATTERN(x, as(x, any_pattern())), true},
      {"'P where X > 0' binds nothing of X", IS_VARIABLE_BOUND_IN_PATTERN(x, where(P(y), x_positive)), false},
  });
}

TEST(OccurrenceQueries, ReadsAndAssignmentsOfInstructions) {
  VARIABLE x = variable("X"), y = variable("Y"), formal = variable("F", MODE_OUT);
  // It differs from x both as an object and in letter case, so a row that treats the two as one
  // variable shows that names are compared, without regard to case.
  VARIABLE lower_x = variable("x"); // another declaration of the same name
  FUNCTION f = function("F");
  // The condition reads Y alone, so nothing in an "if" row can touch X except its branches.
  VALUE c = V(y);
  INSTRUCTION assign_x = ins::assign(x, number("1"));
  // X is assigned here by a call and not by the target of an assignment. The call counts when it
  // is the whole right-hand side, and does not when it is an operand of "+".
  VALUE call_out_x = call(f, arguments({out(x, formal)}));
  // For assignments the last argument selects the question: true asks whether X is assigned on
  // every path, false whether it may be. With true, an "if" needs an "else" and an assignment in
  // each branch, while a sequence needs just one assigning element. The "while" row has a
  // condition that is literally true and still answers false, so the value of the condition is not
  // taken into account. The second entry in the branch list of if_, beyond its single condition,
  // is the "else".
  expect_all({
      {"\"use\" names x in another letter case",
       IS_VARIABLE_USED_IN_INSTRUCTION(x, ins::use(variables({lower_x})), false), true},
      {"a \"var\" of the same name hides the read",
       IS_VARIABLE_USED_IN_INSTRUCTION(x, ins::var(variables({lower_x}), ins::assign(y, V(x))), false),
       false},
      {"a \"var\" of the same name hides the assignment",
       IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, ins::var(variables({lower_x}), assign_x), false), false},
      {"Y := F (?X) assigns X", IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, ins::assign(y, call_out_x), false),
       true},
      {"a call nested in a value is not looked into",
       IS_VARIABLE_MODIFIED_IN_INSTRUCTION(
           x, ins::assign(y, call(function("+"), arguments({in(call_out_x), in(number("1"))}))), false),
       false},
      {"\"if\" without \"else\" never certainly assigns",
       IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, ins::if_({c}, {assign_x}), true), false},
      {"\"if\" without \"else\" may assign",
       IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, ins::if_({c}, {assign_x}), false), true},
      {"\"if\" with \"else\" assigning in both branches",
       IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, ins::if_({c}, {assign_x, assign_x}), true), true},
      {"\"while\" never certainly assigns",
       IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, ins::while_(true_value(), nullptr, assign_x), true), false},
      {"a sequence with one assigning element certainly assigns",
       IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, ins::seq({assign_x, ins::assign(y, number("2"))}), true), true},
      {"a sequence without one does not",
       IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, ins::seq({ins::assign(y, number("2")), ins::null()}), true),
       false},
      {"\"eval X := F ()\" assigns its result",
       IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, ins::call(x, f, junctions({}), arguments({})), true), true},
  });
}

TEST(OccurrenceQueries, CaseBranchesBindOrAssign) {
  VARIABLE x = variable("X"), y = variable("Y"), lower_x = variable("x");
  INSTRUCTION assign_x = ins::assign(x, number("1"));
  // Builds a two-branch "case" on Y. The second pattern matches anything and binds nothing, so in
  // that branch X can be assigned by the instruction alone, whereas in the first it can also be
  // bound by the pattern.
  auto case_of = [&](VARIABLE_LIST declared, PATTERN first, INSTRUCTION first_branch,
                     INSTRUCTION second_branch) {
    // Patterns and instructions are matched by position, so the two lists need the same length:
    // first goes with first_branch, and any_pattern() with second_branch.
    return ins::case_(
        values({V(y)}), declared,
        branch_patterns({alternatives({patterns({first})}), alternatives({patterns({any_pattern()})})}),
        instructions({first_branch, second_branch}));
  };
  // Binding X in a pattern weighs as much as assigning it in the branch. With P(x) and a null
  // first branch, the certain answer hangs on the second branch: assign_x gives true, null gives
  // false. That same null tree gives true in the last row, where one possible assignment is
  // enough. When the case declares x itself, both branches assign that inner variable and the
  // outer X is untouched.
  expect_all({
      {"one branch binds X, the other assigns it",
       IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, case_of(variables({}), P(x), ins::null(), assign_x), true),
       true},
      {"the second branch does neither",
       IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, case_of(variables({}), P(x), ins::null(), ins::null()), true),
       false},
      {"a case declaring X hides it",
       IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, case_of(variables({lower_x}), P(x), assign_x, assign_x), false),
       false},
      {"a pattern binding X may assign it",
       IS_VARIABLE_MODIFIED_IN_INSTRUCTION(x, case_of(variables({}), P(x), ins::null(), ins::null()), false),
       true},
  });
}

TEST(OccurrenceQueries, UsedBeforeModified) {
  VARIABLE x = variable("X"), y = variable("Y"), i = variable("I"), lower_x = variable("x");
  EVENT e = event("E");
  VALUE c = V(y);
  // The two halves of most rows below: one writes X without reading it, the other reads X and
  // writes only Y. Their order in a sequence then decides the answer.
  INSTRUCTION assign_x = ins::assign(x, number("1")), read_x = ins::assign(y, V(x));
  auto used = [&](INSTRUCTION instruction) {
    return IS_VARIABLE_USED_BEFORE_MODIFIED_IN_INSTRUCTION(x, instruction);
  };
  // The pattern binds the variable that the case declares and the branch does nothing, so the
  // selected value v is the one place where the outer X can be read.
  auto case_on = [&](VALUE v, VARIABLE_LIST declared) {
    return ins::case_(values({v}), declared, branch_patterns({alternatives({patterns({P(lower_x)})})}),
                      instructions({ins::null()}));
  };
  // Assigning one element leaves the others as they were, so it needs the old array and counts as
  // a read of X. In the "for" row the initialisation comes before both the condition and the body,
  // so neither read sees an unassigned X. For a trap, the handler's read is covered only when the
  // body certainly assigns X; an assignment under an "if" without "else" does not cover it.
  expect_all({
      {"X [I] := 0 reads the whole array", used(ins::array_assign(x, V(i), number("0"))), true},
      {"a block declaring x hides X", used(ins::var(variables({lower_x}), read_x)), false},
      {"X := 1; Y := X", used(ins::seq({assign_x, read_x})), false},
      {"Y := X; X := 1", used(ins::seq({read_x, assign_x})), true},
      {"\"for\" initialised by X := 0",
       used(ins::for_(ins::assign(x, number("0")), V(x), ins::null(), nullptr, read_x)), false},
      {"trap body X := 1, handler reads X", used(ins::trap(events({e}), instructions({read_x}), assign_x)),
       false},
      {"trap body assigns X in an \"if\" only",
       used(ins::trap(events({e}), instructions({read_x}), ins::if_({c}, {assign_x}))), true},
      {"case values read X, though the case declares x", used(case_on(V(x), variables({lower_x}))), true},
      {"case declaring x, values without X", used(case_on(V(y), variables({lower_x}))), false},
  });
}

TEST(OccurrenceQueries, Behaviours) {
  VARIABLE x = variable("X"), y = variable("Y"), lower_x = variable("x");
  EVENT g = event("G");
  VALUE x_positive = call(function(">"), arguments({in(V(x)), in(number("0"))}));
  // The first row is the counterpart of the instruction test with the same shape: there the inner
  // declaration hides the read, here it does not. In the action rows the condition is the same X >
  // 0 and only the offer changes: ?X supplies the X that the condition reads, so the strict answer
  // is false, while ?Y leaves the read to the outer X.
  expect_all({
      {"a \"var\" of the same name hides nothing in a process",
       IS_VARIABLE_USED_IN_BEHAVIOUR(x, beh::var(variables({lower_x}), beh::assign(y, V(x))), false), true},
      {"X := any T where X > 0 reads the new X only",
       IS_VARIABLE_USED_IN_BEHAVIOUR(x, beh::any(x, x_positive), false), false},
      {"... which counts with any occurrence",
       IS_VARIABLE_USED_IN_BEHAVIOUR(x, beh::any(x, x_positive), true), true},
      {"G (?X) where X > 0, strict",
       IS_VARIABLE_USED_IN_BEHAVIOUR(x, beh::action(g, arguments({offer(P(x))}), x_positive), false), false},
      {"G (?Y) where X > 0 reads X",
       IS_VARIABLE_USED_IN_BEHAVIOUR(x, beh::action(g, arguments({offer(P(y))}), x_positive), false), true},
      {"G (?X) assigns X", IS_VARIABLE_MODIFIED_IN_BEHAVIOUR(x, beh::action(g, arguments({offer(P(x))}))),
       true},
      {"a \"par\" branch assigning X",
       IS_VARIABLE_MODIFIED_IN_BEHAVIOUR(x, beh::par(events({}), event_lists({events({}), events({})}),
                                                     behaviours({beh::null(), beh::assign(x, number("1"))}))),
       true},
  });
}

TEST(OccurrenceQueriesDeathTest, CaseListsOfDifferentLengthsRaiseUnexpected) {
  // EXPECT_EXIT runs the lambda in a child process, so the signal does not end the test program.
  // The message is matched with any line number, which keeps the test valid when the source file
  // shifts.
  EXPECT_EXIT(
      UNDER_OUTERMOST_TRAP([] {
        // The case has one branch instruction and no branch pattern, lengths 1 and 0, so the two
        // lists cannot be walked side by side.
        VARIABLE x = variable("X");
        IS_VARIABLE_MODIFIED_IN_INSTRUCTION(
            x, ins::case_(values({V(x)}), variables({}), branch_patterns({}), instructions({ins::null()})),
            true);
      }),
      ::testing::KilledBySignal(SIGTERM), "variable_occurrences\\.cpp:[0-9]+: \"UNEXPECTED\" event raised");
}

TEST(OccurrenceQueries, EventsAndReturns) {
  VARIABLE c = variable("C");
  EVENT e = event("E"), f = event("F"), g = event("G");
  EVENT_LIST none = xEVENT_LIST_NIL();
  // In a junction E -> G only the event on the right is used; E merely names the formal one. For
  // returns, a raise ends its sequence unless its event is in the list of trapped events: with
  // none the "return" after "raise E" is out of reach, with F in the list the one after "raise F"
  // is reached. An "if" needs a single branch that returns.
  expect_all({
      {"a raise caught by the trap around it is no use of the trap",
       IS_EVENT_USED_IN_INSTRUCTION(e, ins::trap(events({e}), instructions({ins::null()}), ins::raise(e))), false},
      {"a raise in a handler is", IS_EVENT_USED_IN_INSTRUCTION(e, ins::trap(events({e}), instructions({ins::raise(e)}), ins::null())),
       true},
      {"a hidden gate is not used outside", IS_EVENT_USED_IN_BEHAVIOUR(g, beh::hide(events({g}), beh::action(g, arguments({})))),
       false},
      {"a synchronisation counts as a use",
       IS_EVENT_USED_IN_BEHAVIOUR(g, beh::par(events({}), event_lists({events({g}), events({})}),
                                              behaviours({beh::null(), beh::null()}))),
       true},
      {"F [E -> G] uses G", IS_EVENT_IN_JUNCTION_LIST(g, junctions({JUNCTION(PRESENT_EVENT(e), g)})), true},
      {"... not E", IS_EVENT_IN_JUNCTION_LIST(e, junctions({JUNCTION(PRESENT_EVENT(e), g)})), false},
      {"require C raise E", IS_EVENT_USED_IN_GUARANTEE_LIST(e, guarantees({GUARANTEE(V(c), PRESENT_EVENT(e), 0)})), true},
      {"raise E; return", HAS_RETURN_IN_INSTRUCTION(ins::seq({ins::raise(e), ins::return_()}), none), false},
      {"if C then raise E else return", HAS_RETURN_IN_INSTRUCTION(ins::if_({V(c)}, {ins::raise(e), ins::return_()}), none),
       true},
      {"an empty sequence", HAS_RETURN_IN_INSTRUCTION_LIST(instructions({}), none, true), false},
      {"a raise caught by TRAPPED lets the return be reached",
       HAS_RETURN_IN_INSTRUCTION(ins::seq({ins::raise(f), ins::return_()}), events({f})), true},
  });
}

// The uses of the events of every trap and "hide" of a body, recorded by one
// walk, are those that a walk of each one's body finds: an occurrence counts
// for the innermost construct around it that hides its event.
TEST(OccurrenceQueries, EventUsesRecordedForEveryTrapAndHide) {
  // The nesting is an outer trap of E, F and G around a hide of G, which holds the trap of E,
  // followed by a second trap of F and G.
  EVENT e = event("E"), f = event("F"), g = event("G");
  BEHAVIOUR inner_trap_body = beh::seq({beh::raise(e), beh::raise(f), beh::action(g, arguments({}))});
  BEHAVIOUR inner_trap = beh::trap(events({e}), behaviours({beh::action(g, arguments({}))}), inner_trap_body);
  BEHAVIOUR hidden = beh::seq({inner_trap, beh::raise(e)});
  BEHAVIOUR hide = beh::hide(events({g}), hidden);
  BEHAVIOUR second_trap_body = beh::seq({beh::raise(e), beh::action(g, arguments({}))});
  // The handler of F raises F again. A handler lies outside the protection of its own trap, so
  // this F counts for the outer trap and not for the second one.
  BEHAVIOUR second_trap =
      beh::trap(events({f, g}), behaviours({beh::raise(f), beh::null()}), second_trap_body);
  BEHAVIOUR outer_body = beh::seq({hide, second_trap});
  // The raise of E in this handler is outside outer_body, so it must not be what makes E used
  // there.
  BEHAVIOUR outer =
      beh::trap(events({e, f, g}), behaviours({beh::raise(e), beh::null(), beh::null()}), outer_body);
  // Each pair holds the events a construct hides and the body it hides them in, without its
  // handlers. The lists are built anew and are not the objects inside the traps.
  const std::vector<std::pair<EVENT_LIST, BEHAVIOUR>> hiders = {
      {events({e}), inner_trap_body}, {events({g}), hidden}, {events({f, g}), second_trap_body},
      {events({e, f, g}), outer_body}};
  // Each inner vector follows the order of its event list. For the second trap F is false, since F
  // is raised only in the handler, and G is true. For the outer trap E comes from the raise after
  // the inner trap and from the second trap, F from the inner trap body and from the second trap's
  // handler, and G is false because each action on G lies under the hide or the second trap.
  const std::vector<std::vector<bool>> expected = {{true}, {true}, {false, true}, {true, true, false}};
  CONTINUATION_CACHE cache;
  RECORD_ROUTINE_BODY(outer);
  for (size_t k = 0; k < hiders.size(); k++) {
    const auto &[l, body] = hiders[k];
    // The recorded answer and the answer of the direct query are both held against the same
    // hand-made table, so they cannot agree on a common mistake unnoticed.
    EXPECT_EQ(EVENTS_USED_UNDER(l, body), expected[k]) << "construct " << k;
    EXPECT_EQ(EVENTS_USED_IN_BEHAVIOUR(l, body), expected[k]) << "construct " << k;
  }
  // Without the record, each answer is found by a walk of its own.
  INSTRUCTION body =
      ins::seq({ins::raise(f), ins::trap(events({e}), instructions({ins::null()}), ins::raise(e))});
  // This body is not part of the recorded routine. The raise of F stands outside the trap and
  // counts, the raise of E is caught, hence false for E and true for F.
  EXPECT_EQ(EVENTS_USED_UNDER(events({e, f}), body), (std::vector<bool>{false, true}));
}

// The reads and assignments of the variables of every "var" and "case" of a
// body, recorded by one walk of the routine, are those that a walk of each
// scope finds: an inner declaration of a name hides the outer variable of
// that name from a "use" list, the values of a "case" are read in the scope
// around it, and its patterns count for its own variables apart.
TEST(OccurrenceQueries, VariableUsesRecordedForEveryScope) {
  VARIABLE x = variable("X"), y = variable("Y"), z = variable("Z"), inner_x = variable("X");
  VARIABLE m = variable("M"), c = variable("C");
  // The "use" list holds freshly made variables, neither x nor inner_x, so they can be tied to a
  // declaration only through their names.
  INSTRUCTION inner_body = ins::use(variables({variable("X"), variable("Y")}));
  INSTRUCTION inner = ins::var(variables({inner_x}), inner_body);
  INSTRUCTION_LIST branches = instructions({ins::assign(c, V(m))});
  // Y is read as the selected value, and Z in the condition of the pattern. Both belong to the
  // outer scope, although they stand inside a construct with variables of its own.
  INSTRUCTION selection = ins::case_(values({V(y)}), variables({m, c}),
                                     branch_patterns({alternatives({patterns({where(P(m), V(z))})})}), branches);
  INSTRUCTION outer_body = ins::seq({inner, selection, ins::assign(z, number("1"))});
  INSTRUCTION outer = ins::var(variables({x, y, z}), outer_body);
  // Asks the same four questions each time it is called, so the three calls below differ only in
  // what has been kept beforehand.
  auto ask = [&](const char *order) {
    const std::vector<std::vector<bool>> answers = {
        VARIABLES_USED_IN_INSTRUCTION(variables({inner_x}), inner_body),
        VARIABLES_USED_IN_INSTRUCTION(variables({x, y, z}), outer_body),
        VARIABLES_USED_IN_INSTRUCTION_LIST(variables({m, c}), branches),
        VARIABLES_MODIFIED_IN_INSTRUCTION_LIST(variables({m, c}), branches)};
    // In the outer body X is false because the "use" of X falls to inner_x; Y and Z are true
    // through the "case". In the branch C := M, M is read and C is not, and for assignments it is
    // the reverse: the binding of M by the pattern is not part of the branches.
    const std::vector<std::vector<bool>> expected = {{true}, {false, true, true}, {true, false}, {false, true}};
    EXPECT_EQ(answers, expected) << order;
  };
  ask("each scope walked");
  {
    // The braces give each way of asking a fresh cache, so nothing kept by one can answer for the
    // next.
    CONTINUATION_CACHE cache;
    RECORD_ROUTINE_BODY(outer);
    ask("routine walked once");
  }
  {
    CONTINUATION_CACHE cache;
    // Asking for the outermost scope comes first on purpose: its walk passes through the inner
    // scopes, and the answers that follow must still be right for those.
    EXPECT_EQ(VARIABLES_USED_IN_INSTRUCTION(variables({x, y, z}), outer_body), (std::vector<bool>{false, true, true}));
    ask("inner scopes kept from the walk of the outer one");
  }
}

// Whether the body of a process or a branch of one of its "par" may assign
// a variable, found from the places that one walk of the body keeps, is
// what the walk of that branch finds: each kind of place counts for the
// branches around it and for no other.
TEST(OccurrenceQueries, BranchAssignmentsRecordedForEveryPar) {
  VARIABLE x = variable("X"), y = variable("Y"), z = variable("Z"), w = variable("W");
  VARIABLE formal = variable("R", MODE_OUT);
  EVENT g = event("G");
  auto par_of = [](std::initializer_list<BEHAVIOUR> branches) {
    return beh::par(events({}), event_lists({}), behaviours(branches));
  };
  BEHAVIOUR offering = beh::action(g, arguments({offer(P(y))}));
  // X is only the selected value here, so this branch assigns Z, bound by the pattern, and not X.
  BEHAVIOUR binding = beh::case_(values({V(x)}), variables({}), branch_patterns({alternatives({patterns({P(z)})})}),
                                 behaviours({beh::null()}));
  BEHAVIOUR assigning = beh::seq({beh::assign(x, number("1")), par_of({offering, binding})});
  BEHAVIOUR calling = beh::call(nullptr, function("F"), junctions({}), arguments({out(w, formal)}));
  // The last element also assigns Y, but after the "par". It counts for the whole body and must
  // not leak into the calling branch, whose row has Y false.
  BEHAVIOUR body = beh::seq({par_of({assigning, calling}), beh::any(y)});
  const std::vector<BEHAVIOUR> asked = {body, assigning, calling, offering, binding};
  // Rows follow asked and columns follow X, Y, Z, W. The assigning branch gets X from its own
  // assignment and Y and Z from the two branches nested in it, but not W, which is assigned by the
  // call beside it.
  const std::vector<std::vector<bool>> expected = {{true, true, true, true},
                                                   {true, true, true, false},
                                                   {false, false, false, true},
                                                   {false, true, false, false},
                                                   {false, false, true, false}};
  // Variables are asked in the column order of the expected table; changing one order without the
  // other would compare unrelated answers.
  auto answers = [&] {
    std::vector<std::vector<bool>> found;
    for (BEHAVIOUR b : asked) {
      found.emplace_back();
      for (VARIABLE v : {x, y, z, w}) found.back().push_back(IS_VARIABLE_MODIFIED_IN_BEHAVIOUR(v, b));
    }
    return found;
  };
  // This comparison has to run before the cache is declared, as it stands for the answers found
  // without any recorded places.
  EXPECT_EQ(answers(), expected) << "each branch walked";
  CONTINUATION_CACHE cache;
  RECORD_ROUTINE_BODY(body);
  EXPECT_EQ(answers(), expected) << "places kept by one walk";
}
