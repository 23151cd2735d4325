// Type dependencies, components and the sort of module type lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "types/tests/program_builder.h"
#include "front_end/semantic_frame.h"
#include "types/dependencies.h"

namespace types_test {
namespace {

// Joins the names with single spaces in list order; an empty list gives an empty string.
std::string names_of(TYPE_LIST l) {
  std::string names;
  for (TYPE t : l) names += (names.empty() ? "" : " ") + std::string(SPELLING_TEXT(t->NAME));
  return names;
}

// Takes the first two steps of COMPUTE_KINDS without computing any kind. The order matters: the
// sort reads the DEPENDENCIES lists that the first call fills.
void sort_for_kinds() {
  COMPUTE_TYPE_DEPENDENCIES(PROGRAM_MODULE_LIST, true);
  SORT_TYPES_BY_DEPENDENCY(PROGRAM_MODULE_LIST);
}

TEST(TypeOrder, DependenciesComeFirstAndOtherwiseTheListOrderHolds) {
  PROGRAM p;
  TYPE t1 = p.type("T1", {{"A", {{"x", "T3"}}}});
  TYPE t2 = p.type("T2", {{"B"}});
  TYPE t3 = p.type("T3", {{"C"}});
  p.finish();
  sort_for_kinds();
  // The numbering enters T1 first, but T1 gets its number only after its dependency T3. T2, which
  // depends on nothing, comes next in list order.
  EXPECT_EQ(type_names(), "T3, T1, T2");
  EXPECT_LT(t3->BINDING->COMPONENT, t1->BINDING->COMPONENT);
  EXPECT_LT(t1->BINDING->COMPONENT, t2->BINDING->COMPONENT);
  // The predefined library's types come first and get the smallest numbers.
  EXPECT_LT(p.predefined("STRING")->BINDING->COMPONENT, t3->BINDING->COMPONENT);
}

TEST(TypeOrder, MutuallyDependentTypesShareAComponentAndASelfLoopIsAlone) {
  PROGRAM p;
  TYPE a = p.type("A", {{"A1", {{"b", "B"}}}});
  TYPE self = p.type("S", {{"S1", {{"s", "S"}}}, {"S0"}});
  TYPE b = p.type("B", {{"B1", {{"c", "C"}}}, {"B0"}});
  TYPE c = p.type("C", {{"C1", {{"a", "A"}, {"n", "NAT"}}}});
  p.finish();
  // The search goes from A to B to C; C finds A still on the stack and takes its INDEX as LOWLINK,
  // which passes back to B, so all three form one group. S stands second in the list with a larger
  // number, so the sort exchanges it with B and then with C.
  sort_for_kinds();
  EXPECT_EQ(a->BINDING->COMPONENT, b->BINDING->COMPONENT);
  EXPECT_EQ(a->BINDING->COMPONENT, c->BINDING->COMPONENT);
  EXPECT_NE(self->BINDING->COMPONENT, a->BINDING->COMPONENT);
  // The members of the cycle end up adjacent, before S (numbered after them).
  EXPECT_EQ(type_names(), "A, B, C, S");
}

TEST(TypeOrder, WithoutAllTypesThePredefinedTypesHaveNoDependencies) {
  PROGRAM p;
  TYPE nat = p.predefined("NAT");
  // NAT takes over a constructor list whose SUCC has a NAT parameter, so its only dependency is
  // NAT itself.
  nat->BINDING->CONSTRUCTORS = p.type("NAT_SHAPE", {{"ZERO"}, {"SUCC", {{"x", "NAT"}}}}, 2)->BINDING->CONSTRUCTORS;
  p.finish();
  COMPUTE_TYPE_DEPENDENCIES(PROGRAM_MODULE_LIST, false);
  EXPECT_EQ(nat->BINDING->DEPENDENCIES->TAG, TAG_NIL);
  COMPUTE_TYPE_DEPENDENCIES(PROGRAM_MODULE_LIST, true);
  EXPECT_EQ(names_of(nat->BINDING->DEPENDENCIES), "NAT");
}

TEST(TypeOrder, DirectDependenciesKeepRepetitionsUsersAreListedOnce) {
  PROGRAM p;
  TYPE point = p.type("Point", {{"P", {{"x", "Coord"}, {"y", "Coord"}}}});
  TYPE box = p.type("Box", {{"B", {{"corner", "Coord"}}}});
  TYPE coord = p.type("Coord", {{"C", {{"v", "INT"}}}});
  p.finish();
  COMPUTE_TYPE_DEPENDENCIES(PROGRAM_MODULE_LIST, true);
  EXPECT_EQ(names_of(point->BINDING->DEPENDENCIES), "Coord Coord");
  // This overwrites the DEPENDENCIES lists, so the direct ones are checked before it. Point is met
  // first and its second Coord parameter is skipped because Point is already the last user; Box is
  // then put in front.
  COMPUTE_REVERSE_DEPENDENCIES(PROGRAM_MODULE_LIST);
  // Users in the reverse of the order in which they are met.
  EXPECT_EQ(names_of(coord->BINDING->DEPENDENCIES), "Box Point");
  EXPECT_EQ(box->BINDING->DEPENDENCIES->TAG, TAG_NIL);
  // Coord does use INT, but a predefined type is never entered in the table of last users, so its
  // list stays empty.
  EXPECT_EQ(p.predefined("INT")->BINDING->DEPENDENCIES->TAG, TAG_NIL);
  EXPECT_TRUE(HAS_CONSTRUCTOR_PARAMETER_OF_TYPE(box->BINDING->CONSTRUCTORS, coord));
  EXPECT_FALSE(HAS_CONSTRUCTOR_PARAMETER_OF_TYPE(box->BINDING->CONSTRUCTORS, point));
}

TEST(TypeOrder, AModuleWithoutTypesKeepsAnEmptyListAndEarlierListsKeepTheirCells) {
  PROGRAM p;
  p.type("T", {{"A"}}, 2);
  p.finish();
  MODULE_BINDING empty = PROGRAM_MODULE_LIST->TAIL->HEAD->BINDING;
  MODULE_BINDING second = PROGRAM_MODULE_LIST->TAIL->TAIL->HEAD->BINDING;
  // The sort copies the list into new cells before it exchanges any heads, so this pointer still
  // leads to the old list afterwards.
  TYPE_LIST before = second->TYPES;
  sort_for_kinds();
  EXPECT_EQ(empty->TYPES->TAG, TAG_NIL);
  EXPECT_EQ(names_of(before), "T");
  EXPECT_NE(second->TYPES, before);
}

TEST(TypeOrder, AChainOfManyTypesIsSortedWithoutDeepRecursion) {
  PROGRAM p;
  // A recursive search would nest one call per type here; the search and the numbering each push
  // one frame per type on a vector instead.
  constexpr int COUNT = 200000;
  std::vector<std::string> names(COUNT);
  for (int i = 0; i < COUNT; ++i) names[i] = "T" + std::to_string(i);
  // Each type uses the next one, so the sort reverses the list.
  for (int i = 0; i < COUNT; ++i) {
    if (i + 1 < COUNT) {
      p.type(names[i].c_str(), {{"K", {{"x", names[i + 1].c_str()}}}});
    } else {
      p.type(names[i].c_str(), {{"K"}});
    }
  }
  p.finish();
  sort_for_kinds();
  TYPE_LIST l = PROGRAM_MODULE_LIST->TAIL->HEAD->BINDING->TYPES;
  // The last type has no dependencies, so it gets the smallest number of its module and heads the
  // list.
  EXPECT_STREQ(SPELLING_TEXT(l->HEAD->NAME), names[COUNT - 1].c_str());
}

// The exchange sort as the header describes it, on (number, position)
// pairs compared by number: the positions in the order it leaves.
std::vector<size_t> plain_exchange_sort(const std::vector<uint32_t> &numbers) {
  std::vector<std::pair<uint32_t, size_t>> a;
  for (size_t i = 0; i < numbers.size(); ++i) a.emplace_back(numbers[i], i);
  for (size_t i = 0; i < a.size(); ++i) {
    for (size_t j = i + 1; j < a.size(); ++j) {
      // Only the numbers are compared. Comparing whole pairs would break ties by position and give
      // another order.
      if (a[j].first < a[i].first) std::swap(a[i], a[j]);
    }
  }
  std::vector<size_t> positions;
  for (const auto &entry : a) positions.push_back(entry.second);
  return positions;
}

TEST(TypeOrder, TheComponentSortExchangesCellsLikeThePlainExchangeSort) {
  PROGRAM p;
  std::vector<TYPE> types;
  for (int i = 0; i < 40; ++i) types.push_back(p.type(("X" + std::to_string(i)).c_str(), {}));
  std::mt19937 random(7);
  auto order_after_sort = [&](const std::vector<uint32_t> &components) {
    TYPE_LIST l = xTYPE_LIST_NIL();
    // Running backwards makes the list follow the index order, since each cell is put in front.
    for (size_t i = components.size(); i-- > 0;) {
      types[i]->BINDING->COMPONENT = components[i];
      l = xTYPE_LIST_CONS(types[i], l);
    }
    // The cells stay linked as they are and only their heads change, so l still begins the sorted
    // list.
    SORT_TYPES_BY_COMPONENT(l);
    std::vector<size_t> positions;
    for (TYPE t : l) positions.push_back(std::find(types.begin(), types.end(), t) - types.begin());
    return positions;
  };
  // A (2), B (2), C (1) becomes C, B, A; A (1), B (1) stays.
  EXPECT_EQ(order_after_sort({2, 2, 1}), (std::vector<size_t>{2, 1, 0}));
  // With no smaller number present, the run is 0 and the group is not rotated. In the case above,
  // one smaller cell follows a group of two, which rotates by 1 mod 2 from 0, 1 to 1, 0.
  EXPECT_EQ(order_after_sort({1, 1}), (std::vector<size_t>{0, 1}));
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint32_t> components(1 + random() % 40);
    // Numbers run from 1 to at most 6, so lists of up to 40 cells hold many ties, the part where
    // the two sorts could differ; every sixth round has only ones.
    for (uint32_t &c : components) c = 1 + random() % (1 + round % 6);
    ASSERT_EQ(order_after_sort(components), plain_exchange_sort(components)) << "round " << round;
  }
}

} // namespace
} // namespace types_test
