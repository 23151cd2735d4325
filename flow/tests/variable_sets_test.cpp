// The variable lists that the flow walks use as sets.
#include <vector>

#include "flow/flow_internal.h"
#include "flow/tests/statement_builders.h"
#include "tree/tests/tree_test_support.h"

using namespace build;

// Leaving a scope takes its variables out of a set, long or short, hashed
// or not: the cells after the last one taken out are shared, and the
// answers of the set left, and of the set it came from, stay right.
TEST(VariableSets, WithoutAllSharesTheCellsAfterTheLastRemoved) {
  for (int length : {5, 40}) {
    std::vector<VARIABLE> members;
    VARIABLE_LIST set = xVARIABLE_LIST_NIL();
    for (int k = 0; k < length; k++) {
      members.push_back(variable("V"));
      set = flow::with(members.back(), set);
    }
    const VARIABLE absent = variable("A");
    EXPECT_TRUE(flow::is_member(members[0], set)); // hashes a long set
    const VARIABLE_LIST left =
        flow::without_all(set, variables({members[length - 1], absent, members[length - 3]}));
    EXPECT_EQ(left->TAIL, set->TAIL->TAIL->TAIL) << length;
    for (int k = 0; k < length; k++) {
      EXPECT_EQ(flow::is_member(members[k], left), k != length - 1 && k != length - 3) << length << " " << k;
      EXPECT_TRUE(flow::is_member(members[k], set)) << length << " " << k;
    }
    EXPECT_EQ(flow::without_all(left, variables({absent})), left);
  }
}

// The join of two states shares the tail they share, and holds what both
// hold; states that share nothing are intersected as lists.
TEST(VariableSets, CommonSharesTheTailOfBothSets) {
  std::vector<VARIABLE> v;
  for (int k = 0; k < 50; k++) v.push_back(variable("V"));
  VARIABLE_LIST tail = xVARIABLE_LIST_NIL();
  for (int k = 0; k < 40; k++) tail = flow::with(v[k], tail);
  const VARIABLE_LIST l1 = flow::with(v[40], flow::with(v[41], flow::with(v[42], tail)));
  const VARIABLE_LIST l2 = flow::with(v[42], flow::with(v[43], tail));
  const VARIABLE_LIST joined = flow::common(l1, l2);
  EXPECT_EQ(joined->TAIL, tail);
  for (int k = 0; k < 50; k++) EXPECT_EQ(flow::is_member(v[k], joined), k < 40 || k == 42) << k;
  VARIABLE_LIST apart = xVARIABLE_LIST_NIL();
  for (int k = 39; k >= 30; k--) apart = xVARIABLE_LIST_CONS(v[k], apart);
  const VARIABLE_LIST few = flow::common(apart, l1);
  for (int k = 0; k < 50; k++) EXPECT_EQ(flow::is_member(v[k], few), k >= 30 && k < 40) << k;
}
