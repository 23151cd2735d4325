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
