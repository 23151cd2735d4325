// In-place updates: rewrites keep the node's address and replace every
// field; field updates leave the other fields; the copies share or renew
// binding records as they should.
#include <unistd.h>

#include <csignal>
#include <string>

#include "base/messages.h"
#include "tree/tests/tree_test_support.h"

namespace {

// The bytes that every node of a type has, whatever its constructor.
size_t room(PATTERN) { return PATTERN_NODE_ROOM; }
// Overload resolution on the node type picks the size, so scribble needs an overload here for each
// type it is used on.
size_t room(VALUE) { return VALUE_NODE_ROOM; }
size_t room(BEHAVIOUR) { return BEHAVIOUR_NODE_ROOM; }

// Bytes of a node that must all be rewritten: filled with ones first, so a
// field that a rewrite forgets keeps a visible value.
template <typename Node> void scribble(TREE_REF<Node> ref) {
  Node *node = ref;
  // The first byte is handled as the constructor tag. It is saved here and put back after the
  // fill, so the node still counts as its old constructor when the rewrite starts.
  unsigned char tag = *reinterpret_cast<unsigned char *>(node);
  memset(static_cast<void *>(node), 0xFF, room(node));
  *reinterpret_cast<unsigned char *>(node) = tag;
}

// Checks that a rewrite reaches whoever already refers to the node. The pattern sits in a list
// before it changes, and the results are read back through that list.
TEST(Rewrite, PatternVariableBecomesConstantCallInPlace) {
  SOURCE_LOCATION at = MAKE_LOCATION(3, 20);
  PATTERN p = xD_VARIABLE(xVARIABLE(NAMED("nil", at), nullptr), SOME_TYPES(xTYPE_LIST_NIL()), at);
  // The cell keeps the reference made before the rewrite. Had the rewrite allocated a new node,
  // this list would still show the old variable.
  PATTERN_LIST holder = xPATTERN_LIST_CONS(p, xPATTERN_LIST_NIL());
  scribble(p);
  SPELLING name = NAMED("nil", at);
  SET_D_CONSTANT_CALL(p, at, name);
  PATTERN seen = holder->HEAD;
  ASSERT_EQ(seen, p);
  EXPECT_EQ(seen->TAG, TAG_D_CALL);
  EXPECT_EQ(seen->D_CALL.FUNCTION->NAME.UPPER, name.UPPER);
  // The new FUNCTION carries only a name. The types are reset too: they were SOME_TYPES with an
  // empty list and become ANY_TYPE.
  EXPECT_EQ(seen->D_CALL.FUNCTION->BINDING, nullptr);
  EXPECT_EQ(seen->D_CALL.ARGUMENTS, xARGUMENT_LIST_NIL());
  EXPECT_FALSE(seen->D_CALL.INFIX);
  EXPECT_FALSE(seen->D_CALL.PARENTHESISED);
  EXPECT_FALSE(seen->D_CALL.ARGUMENT_ELLIPSIS);
  EXPECT_TRUE(seen->D_CALL.FROM_IDENTIFIER);
  EXPECT_EQ(GET_PATTERN_TYPES(seen).TAG, TAG_ANY_TYPE);
  EXPECT_EQ(GET_PATTERN_LOCATION(seen), at);
}

TEST(Rewrite, ValueBecomesCallWithEveryFieldReplaced) {
  SOURCE_LOCATION at = MAKE_LOCATION(3, 21);
  // The node starts at location 1 and the name given to the rewrite has location 0, so finding
  // `at` afterwards proves that it came from the location argument.
  VALUE v = xV_VARIABLE(xVARIABLE(NAMED("c"), nullptr), QUALIFIER_IN, ANY_TYPE(), 1);
  scribble(v);
  SET_V_CONSTANT_CALL(v, at, NAMED("c"));
  EXPECT_EQ(v->TAG, TAG_V_CALL);
  EXPECT_EQ(v->V_CALL.JUNCTIONS, xJUNCTION_LIST_NIL());
  EXPECT_EQ(v->V_CALL.ARGUMENTS, xARGUMENT_LIST_NIL());
  // The flags are joined with "or", so a single one left at its filled value fails the
  // expectation.
  EXPECT_FALSE(v->V_CALL.INFIX || v->V_CALL.PARENTHESISED || v->V_CALL.JUNCTION_ELLIPSIS ||
               v->V_CALL.ARGUMENT_ELLIPSIS);
  EXPECT_TRUE(v->V_CALL.FROM_IDENTIFIER);
  EXPECT_EQ(GET_VALUE_TYPES(v).TAG, TAG_ANY_TYPE);
  EXPECT_EQ(GET_VALUE_LOCATION(v), at);

  // Resolution of a call by the type checks: a call again, all flags false.
  FUNCTION f = xFUNCTION(NAMED("f"), nullptr);
  ARGUMENT_LIST arguments =
      xARGUMENT_LIST_CONS(A_VALUE(ABSENT_VARIABLE(), xV_RESULT(ANY_TYPE(), 0)),
                          xARGUMENT_LIST_NIL());
  TYPE_SET types = SOME_TYPES(xTYPE_LIST_NIL());
  // The node is already a V_CALL by now, with FROM_IDENTIFIER true and an empty JUNCTIONS list.
  // Filling it again keeps those leftovers from passing as the work of the second rewrite.
  scribble(v);
  SET_V_CALL(v, f, arguments, types, at);
  EXPECT_EQ(v->V_CALL.FUNCTION, f);
  EXPECT_EQ(v->V_CALL.JUNCTIONS, xJUNCTION_LIST_NIL());
  EXPECT_EQ(v->V_CALL.ARGUMENTS, arguments);
  EXPECT_FALSE(v->V_CALL.INFIX || v->V_CALL.PARENTHESISED || v->V_CALL.JUNCTION_ELLIPSIS ||
               v->V_CALL.ARGUMENT_ELLIPSIS || v->V_CALL.FROM_IDENTIFIER);
  EXPECT_EQ(v->V_CALL.TYPES.SOME_TYPES.TYPES, xTYPE_LIST_NIL());

  // The pattern counterpart takes the same function, arguments and types. It starts at location 0,
  // so `at` can only come from the call.
  PATTERN p = xD_ANY(ABSENT_TYPE(), ANY_TYPE(), 0);
  scribble(p);
  SET_D_CALL(p, f, arguments, types, at);
  EXPECT_EQ(p->TAG, TAG_D_CALL);
  EXPECT_EQ(p->D_CALL.ARGUMENTS, arguments);
  EXPECT_FALSE(p->D_CALL.INFIX || p->D_CALL.PARENTHESISED || p->D_CALL.ARGUMENT_ELLIPSIS ||
               p->D_CALL.FROM_IDENTIFIER);
  EXPECT_EQ(GET_PATTERN_LOCATION(p), at);
}

// Follows one offer list through two updates: its head changes from a pattern to a result, then
// the whole action node becomes a process call that takes the same list as its arguments.
TEST(Rewrite, ActionBecomesProcessCall) {
  SOURCE_LOCATION at = MAKE_LOCATION(3, 22);
  ARGUMENT_LIST offers = xARGUMENT_LIST_CONS(
      A_PATTERN(ABSENT_VARIABLE(), xD_VARIABLE(xVARIABLE(NAMED("x"), nullptr), ANY_TYPE(), at)),
      xARGUMENT_LIST_NIL());
  BEHAVIOUR b = xB_ACTION(xEVENT(NAMED("Q"), nullptr), offers, true, ABSENT_VALUE(), at);
  BEHAVIOUR_LIST holder = xBEHAVIOUR_LIST_CONS(b, xBEHAVIOUR_LIST_NIL());
  // Event binding first turns the reception of a plain variable into a result.
  SET_ARGUMENT_LIST_HEAD(offers, A_RESULT(ABSENT_VARIABLE(), xVARIABLE(NAMED("x"), nullptr)));
  // `offers` still refers to the same cell. Only the argument held in it was replaced, so the
  // action that holds the list sees the change as well.
  EXPECT_EQ(offers->HEAD.TAG, TAG_A_RESULT);
  scribble(b);
  // The two ellipsis flags get different values, false for junctions and true for arguments, so
  // exchanging them would be noticed below.
  SET_B_PROCESS(b, xJUNCTION_LIST_NIL(), offers, false, true, at, NAMED("Q"));
  ASSERT_EQ(holder->HEAD, b);
  EXPECT_EQ(b->TAG, TAG_B_PROCESS);
  // The process was named "Q" and is compared with "q": UPPER is equal for spellings that differ
  // only in case, which makes it the field to compare names by.
  EXPECT_EQ(b->B_PROCESS.PROCESS->NAME.UPPER, NAMED("q").UPPER);
  EXPECT_EQ(b->B_PROCESS.PROCESS->BINDING, nullptr);
  EXPECT_EQ(b->B_PROCESS.JUNCTIONS, xJUNCTION_LIST_NIL());
  EXPECT_EQ(b->B_PROCESS.ARGUMENTS, offers);
  EXPECT_FALSE(b->B_PROCESS.JUNCTION_ELLIPSIS);
  EXPECT_TRUE(b->B_PROCESS.ARGUMENT_ELLIPSIS);
  EXPECT_EQ(GET_BEHAVIOUR_LOCATION(b, MOLVEN_EVENT_UNEXPECTED_0), at);
}

TEST(Rewrite, HeadOfTheSharedEmptyListIsNeverWritten) {
  // The updates raise the compiler's own event: here, the test trap's.
  EXPECT_TRUE(RAISES([](MOLVEN_LIB_EVENT e) {
    // SET_ARGUMENT_LIST_HEAD has no event parameter, so the trap's event is passed through this
    // global. The lambda must capture nothing, because RAISES takes a plain function pointer.
    MOLVEN_EVENT_UNEXPECTED_0 = e;
    SET_ARGUMENT_LIST_HEAD(xARGUMENT_LIST_NIL(), A_VALUE(ABSENT_VARIABLE(), nullptr));
  }));
  // RAISES has deleted its event by the time it returns, so the global must not go on referring to
  // it.
  MOLVEN_EVENT_UNEXPECTED_0 = nullptr;
  EXPECT_EQ(xARGUMENT_LIST_NIL()->TAG, TAG_NIL);
}

// ----------------------------------------------------------- field updates

TEST(FieldUpdate, TypesAreStoredWhateverTheConstructor) {
  SOURCE_LOCATION at = MAKE_LOCATION(3, 30);
  TYPE_LIST types = xTYPE_LIST_CONS(xTYPE(NAMED("T"), nullptr), xTYPE_LIST_NIL());
  FUNCTION f = xFUNCTION(NAMED("f"), nullptr);
  VARIABLE x = xVARIABLE(NAMED("x"), nullptr);
  // This node is an entry of the table and also the child of the D_AS, D_COERCION and D_CONDITION
  // entries. Its own types are updated first, which does not disturb the others because each check
  // reads only the types of `p` itself.
  PATTERN any = xD_ANY(ABSENT_TYPE(), ANY_TYPE(), at);
  const PATTERN patterns[] = {
      any,
      xD_CONSTANT(K_STRING("\"s\""), ANY_TYPE(), at),
      xD_VARIABLE(x, ANY_TYPE(), at),
      xD_AS(x, any, ANY_TYPE(), at),
      xD_COERCION(any, xTYPE(NAMED("T"), nullptr), ANY_TYPE(), at),
      xD_CONDITION(any, xV_RESULT(ANY_TYPE(), 0), ANY_TYPE(), at),
      xD_CALL(f, xARGUMENT_LIST_NIL(), true, false, true, false, ANY_TYPE(), at),
      xD_LIST(xPATTERN_LIST_NIL(), f, f, ANY_TYPE(), at),
  };
  for (PATTERN p : patterns) {
    // Adds the tag to any failure message, which tells the constructors apart inside the loop.
    SCOPED_TRACE(p->TAG);
    SET_PATTERN_TYPES(p, SOME_TYPES(types));
    EXPECT_EQ(GET_TYPE_SET_TYPES(GET_PATTERN_TYPES(p), MOLVEN_EVENT_UNEXPECTED_0), types);
    EXPECT_EQ(GET_PATTERN_LOCATION(p), at);
  }
  // The list value gets the same function in three fields. Checking NIL and the location
  // afterwards shows that storing the types did not spill into other fields.
  VALUE v = xV_LIST(xVALUE_LIST_NIL(), f, f, f, ANY_TYPE(), at);
  SET_VALUE_TYPES(v, VOID_TYPE());
  EXPECT_EQ(GET_VALUE_TYPES(v).TAG, TAG_VOID_TYPE);
  EXPECT_EQ(v->V_LIST.NIL, f);
  EXPECT_EQ(GET_VALUE_LOCATION(v), at);
}

// These setters test the constructor and do nothing on a node of another kind; they do not raise,
// unlike SET_V_CONSTANT_SIGN. Byte snapshots show that such a node is left exactly as it was.
TEST(FieldUpdate, ConstructorTestedUpdatesLeaveOtherNodesAlone) {
  VALUE variable = xV_VARIABLE(xVARIABLE(NAMED("x"), nullptr), QUALIFIER_NONE, ANY_TYPE(), 4);
  SET_V_VARIABLE_QUALIFIER(variable, QUALIFIER_IN);
  EXPECT_EQ(GET_VALUE_QUALIFIER(variable, MOLVEN_EVENT_UNEXPECTED_0), QUALIFIER_IN);

  // The snapshot is taken after the qualifier update, so the comparison covers the parentheses
  // call alone. That call returns its argument even when there is nothing to mark.
  unsigned char before[sizeof(VALUE_NODE)];
  memcpy(before, variable, sizeof before);
  EXPECT_EQ(SET_V_CALL_PARENTHESISED(variable), variable);
  EXPECT_EQ(memcmp(before, variable, sizeof before), 0);

  VALUE result = xV_RESULT(ANY_TYPE(), 4);
  memcpy(before, result, sizeof before);
  // A V_RESULT has no qualifier to set, so QUALIFIER_OUT must leave no trace in it.
  SET_V_VARIABLE_QUALIFIER(result, QUALIFIER_OUT);
  EXPECT_EQ(memcmp(before, result, sizeof before), 0);

  PATTERN any = xD_ANY(ABSENT_TYPE(), ANY_TYPE(), 4);
  unsigned char pattern_before[sizeof(PATTERN_NODE)];
  memcpy(pattern_before, any, sizeof pattern_before);
  EXPECT_EQ(SET_D_CALL_PARENTHESISED(any), any);
  EXPECT_EQ(memcmp(pattern_before, any, sizeof pattern_before), 0);

  INSTRUCTION case_ = xI_CASE(xVALUE_LIST_NIL(), xVARIABLE_LIST_NIL(),
                              xPATTERN_LIST_LIST_LIST_NIL(), xINSTRUCTION_LIST_NIL(), false, 5);
  // On an I_CASE the update sets EXHAUSTIVE; on the I_NULL below it must change no byte. The
  // behaviour version is then checked to keep its location, 6.
  SET_I_CASE_COMPLETE(case_);
  EXPECT_TRUE(case_->I_CASE.EXHAUSTIVE);
  INSTRUCTION null = xI_NULL(5);
  unsigned char null_before[sizeof(INSTRUCTION_NODE)];
  memcpy(null_before, null, sizeof null_before);
  SET_I_CASE_COMPLETE(null);
  EXPECT_EQ(memcmp(null_before, null, sizeof null_before), 0);
  BEHAVIOUR b_case = xB_CASE(xVALUE_LIST_NIL(), xVARIABLE_LIST_NIL(),
                             xPATTERN_LIST_LIST_LIST_NIL(), xBEHAVIOUR_LIST_NIL(), false, 6);
  SET_B_CASE_COMPLETE(b_case);
  EXPECT_TRUE(b_case->B_CASE.EXHAUSTIVE);
  EXPECT_EQ(b_case->B_CASE.LOCATION, 6u);
}

// The call starts with infix true, parenthesised false, ellipsis false and from-identifier true.
// Only the second may change, and having both a true and a false neighbour exposes an update that
// sets or clears them together.
TEST(FieldUpdate, ParenthesesOfAPatternCallKeepItsOtherFlags) {
  PATTERN call = xD_CALL(xFUNCTION(NAMED("f"), nullptr), xARGUMENT_LIST_NIL(), true, false, false,
                         true, ANY_TYPE(), 0);
  SET_D_CALL_PARENTHESISED(call);
  EXPECT_TRUE(call->D_CALL.INFIX);
  EXPECT_TRUE(call->D_CALL.PARENTHESISED);
  EXPECT_FALSE(call->D_CALL.ARGUMENT_ELLIPSIS);
  EXPECT_TRUE(call->D_CALL.FROM_IDENTIFIER);
}

// ------------------------------------------------------------------- signs

TEST(Sign, NaturalBecomesIntegerAndRealTakesThePresentSign) {
  SOURCE_LOCATION at = MAKE_LOCATION(3, 40);
  SPELLING minus = NAMED("-", at), five = NAMED("5", at);
  VALUE v = xV_CONSTANT(K_NATURAL(five), ANY_TYPE(), at);
  // The natural 5 becomes a K_INTEGER with sign "-" and digits "5". The digits keep their own text
  // and location, and the same node is returned.
  EXPECT_EQ(SET_V_CONSTANT_SIGN(v, minus), v);
  // `k` is a copy held by value, so it has to be fetched after the update to show the new sign.
  CONSTANT k = GET_VALUE_CONSTANT(v, MOLVEN_EVENT_UNEXPECTED_0);
  EXPECT_EQ(k.TAG, TAG_K_INTEGER);
  EXPECT_EQ(k.K_INTEGER.SIGN.TEXT, minus.TEXT);
  EXPECT_EQ(k.K_INTEGER.DIGITS.TEXT, five.TEXT);
  EXPECT_EQ(k.K_INTEGER.DIGITS.LOCATION, at);
  EXPECT_EQ(GET_VALUE_LOCATION(v), at);

  SPELLING real = NAMED("1E5", at);
  // A real already has room for an optional sign, so its tag stays K_REAL and only SIGN goes from
  // absent to present.
  PATTERN p = xD_CONSTANT(K_REAL(ABSENT_SPELLING(), real), ANY_TYPE(), at);
  EXPECT_EQ(SET_D_CONSTANT_SIGN(p, minus), p);
  EXPECT_EQ(p->D_CONSTANT.CONSTANT.TAG, TAG_K_REAL);
  EXPECT_EQ(p->D_CONSTANT.CONSTANT.K_REAL.SIGN.TAG, TAG_PRESENT);
  EXPECT_EQ(p->D_CONSTANT.CONSTANT.K_REAL.SIGN.SPELLING.TEXT, minus.TEXT);
  EXPECT_EQ(p->D_CONSTANT.CONSTANT.K_REAL.DIGITS.TEXT, real.TEXT);
}

TEST(SignDeathTest, SignOnAnIntegerIsAnInternalError) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        SOURCE_LOCATION at = MAKE_LOCATION(3, 41);
        VALUE v = xV_CONSTANT(K_INTEGER(NAMED("-"), NAMED("5")), ANY_TYPE(), at);
        SET_V_CONSTANT_SIGN(v, NAMED("-"));
      },
      ::testing::ExitedWithCode(1), "m\\.kdr:41: bug: unexpected constant discriminant");
}

// UNDER_OUTERMOST_TRAP redirects the output itself. If nothing were raised it would exit with 0
// and fail the SIGTERM condition. The expected dump names update_tree.cpp, not the file in
// UNEXPECTED_DUMP, because the raise comes from the update and not from a checked selector.
TEST(SignDeathTest, SignOnANodeThatIsNoConstantRaisesUnexpected) {
  EXPECT_EXIT(UNDER_OUTERMOST_TRAP([] { SET_V_CONSTANT_SIGN(xV_RESULT(ANY_TYPE(), 0), NAMED("-")); }),
              ::testing::KilledBySignal(SIGTERM),
              "update_tree\\.cpp:[0-9]+: \"UNEXPECTED\" event raised");
}

// ------------------------------------------------------------------ copies

TEST(Copy, FunctionCopySharesTheBindingRecord) {
  FUNCTION_BINDING binding =
      xFUNCTION_BINDING(xVARIABLE_LIST_NIL(), ABSENT_TYPE(), xEVENT_LIST_NIL(),
                        xGUARANTEE_LIST_NIL(), xGUARANTEE_LIST_NIL(), xI_NULL(0), false,
                        ORIGIN_GENERATED, xPRAGMA_LIST_NIL(), false, "", 0, 0, nullptr);
  FUNCTION f = xFUNCTION(NAMED("F", MAKE_LOCATION(3, 50)), binding);
  FUNCTION copy = COPY_FUNCTION(f);
  EXPECT_NE(copy, f);
  EXPECT_EQ(copy->NAME.TEXT, f->NAME.TEXT);
  EXPECT_EQ(copy->NAME.LOCATION, f->NAME.LOCATION);
  // Written through the original and read through the copy: 12 shows up in both because the two
  // FUNCTION nodes refer to one binding.
  f->BINDING->NUMBER = 12;
  EXPECT_EQ(copy->BINDING->NUMBER, 12u);
}

// In contrast to functions, a bound loop's copy gets a binding of its own, with number 0 instead
// of 9. Its lists are null although the original's are NIL, which shows that they were not carried
// over. An unbound loop stays unbound.
TEST(Copy, LoopCopyGetsAFreshBindingOnlyWhenBound) {
  LOOP bound = xLOOP(NAMED("L"), xLOOP_BINDING(9, xVARIABLE_LIST_NIL(), xVARIABLE_LIST_NIL()));
  LOOP copy = COPY_LOOP(bound);
  EXPECT_NE(copy, bound);
  EXPECT_EQ(copy->NAME.UPPER, bound->NAME.UPPER);
  ASSERT_NE(copy->BINDING, nullptr);
  EXPECT_NE(copy->BINDING, bound->BINDING);
  EXPECT_EQ(copy->BINDING->NUMBER, 0u);
  EXPECT_EQ(copy->BINDING->INITIALIZED_AT_BREAK, nullptr);
  EXPECT_EQ(copy->BINDING->ASSIGNED_AT_BREAK, nullptr);
  EXPECT_EQ(COPY_LOOP(xLOOP(NAMED("L"), nullptr))->BINDING, nullptr);
}

} // namespace
