// Variable sets as values: the same members, in the same order and as the
// same occurrences, as the list operations give, whether the sets are
// short lists or long trees.
#include <random>
#include <string>
#include <vector>

#include "flow/flow_internal.h"
#include "flow/tests/statement_builders.h"
#include "flow/variable_set.h"
#include "tree/tests/tree_test_support.h"

using namespace build;
using flow::SET_STORE;
using flow::VARIABLE_SET;

namespace {

// The occurrences of a list, one by one.
std::vector<VARIABLE> members(VARIABLE_LIST l) {
  std::vector<VARIABLE> all;
  for (VARIABLE x : l) all.push_back(x);
  return all;
}

bool same_members(VARIABLE_LIST l1, VARIABLE_LIST l2) {
  for (VARIABLE x : l1)
    if (!flow::is_member(x, l2)) return false;
  for (VARIABLE x : l2)
    if (!flow::is_member(x, l1)) return false;
  return true;
}

} // namespace

// Random operations on a few sets at once, each also made on lists with the
// tree's operations: the sets grow past the length at which they become
// trees and shrink again, and hold occurrences of one variable written on
// different lines, so that which occurrence a set keeps shows.
TEST(VariableSet, TheOrderAndOccurrencesOfTheListOperations) {
  std::vector<VARIABLE> declared;
  for (int k = 0; k < 120; k++) declared.push_back(variable(("V" + std::to_string(k)).c_str()));
  std::mt19937 random(35);
  auto some_variable = [&]() {
    const VARIABLE x = declared[random() % declared.size()];
    return random() % 3 == 0 ? occurrence(x, 1 + random() % 5) : x;
  };
  enum { WITH, UNION, INTERSECTION, DIFFERENCE, WITHOUT, WITHOUT_ALL, COMMON, EMPTY };
  std::discrete_distribution<int> pick({60, 20, 4, 4, 5, 4, 2, 1}); // by operation, in that order
  constexpr int SETS = 6;
  SET_STORE store;
  std::vector<VARIABLE_LIST> lists(SETS, xVARIABLE_LIST_NIL());
  std::vector<VARIABLE_SET> sets(SETS);
  int long_results = 0, short_results = 0;
  for (int step = 0; step < 20000; step++) {
    const int i = random() % SETS, j = random() % SETS, k = random() % SETS;
    const int op = pick(random);
    bool ordered = true;
    VARIABLE_LIST expected;
    VARIABLE_SET got;
    switch (op) {
    case WITH: {
      const VARIABLE x = some_variable();
      expected = VARIABLE_LIST_INSERT(x, lists[j], COMPARISON_BINDING);
      got = flow::with(x, sets[j], store);
      break;
    }
    case UNION:
      expected = VARIABLE_LIST_UNION(lists[j], lists[k], COMPARISON_BINDING);
      got = flow::union_of(sets[j], sets[k], store);
      break;
    case INTERSECTION:
      expected = VARIABLE_LIST_INTERSECTION(lists[j], lists[k], COMPARISON_BINDING);
      got = flow::intersection(sets[j], sets[k]);
      break;
    case DIFFERENCE:
      expected = VARIABLE_LIST_DIFFERENCE(lists[j], lists[k], COMPARISON_BINDING);
      got = flow::difference(sets[j], sets[k]);
      break;
    case WITHOUT: {
      const VARIABLE x = some_variable();
      expected = VARIABLE_LIST_REMOVE(x, lists[j], COMPARISON_BINDING);
      got = flow::without(x, sets[j]);
      ordered = false;
      break;
    }
    case WITHOUT_ALL: {
      const VARIABLE_LIST removed = variables({some_variable(), some_variable(), some_variable()});
      expected = VARIABLE_LIST_DIFFERENCE(lists[j], removed, COMPARISON_BINDING);
      got = flow::without_all(sets[j], removed);
      ordered = false;
      break;
    }
    case COMMON:
      expected = VARIABLE_LIST_INTERSECTION(lists[j], lists[k], COMPARISON_BINDING);
      got = flow::common(sets[j], sets[k]);
      ordered = false;
      break;
    default:
      expected = xVARIABLE_LIST_NIL();
      got = VARIABLE_SET();
    }
    const VARIABLE_LIST result = got.list();
    if (ordered) {
      ASSERT_EQ(members(result), members(expected)) << "step " << step << ", operation " << op;
    } else {
      ASSERT_TRUE(same_members(result, expected)) << "step " << step << ", operation " << op;
      expected = result;
    }
    for (VARIABLE x : declared) ASSERT_EQ(flow::is_member(x, got), flow::is_member(x, result)) << step;
    ASSERT_EQ(got.empty(), !flow::is_cons(result));
    (members(result).size() > flow::SHORT_SET ? long_results : short_results)++;
    lists[i] = expected;
    sets[i] = got;
  }
  EXPECT_GT(long_results, 2000) << short_results;
  EXPECT_GT(short_results, 2000);
}

// A long set made from a list keeps its order and its first occurrence of
// a repeated variable, and a set made from null is empty.
TEST(VariableSet, MadeFromAList) {
  std::vector<VARIABLE> declared;
  VARIABLE_LIST l = xVARIABLE_LIST_NIL();
  for (int k = 0; k < 50; k++) {
    declared.push_back(variable("V"));
    l = xVARIABLE_LIST_CONS(declared.back(), l);
  }
  const VARIABLE repeated = occurrence(declared[10], 3);
  l = xVARIABLE_LIST_CONS(repeated, l);
  std::vector<VARIABLE> expected = members(l);
  expected.erase(expected.begin() + 40); // the later occurrence of declared[10]
  SET_STORE store;
  EXPECT_EQ(members(VARIABLE_SET(l, store).list()), expected);
  EXPECT_TRUE(VARIABLE_SET(nullptr, store).empty());
}
