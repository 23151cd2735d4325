// The binding table's slots, levels and sizing; the mark table; the counter.
#include <gtest/gtest.h>

#include "base/string_tables.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/tests/binding_test_support.h"

namespace {

// These cases exercise the table that finds the declarations visible under a name, then the mark
// table and the counter of binding numbers. Slots are chosen by the UPPER number of a spelling, so
// names that differ only in letter case share one. The fixture sizes the table from NAME_TABLE
// before each case and frees it afterwards, and a case resets the kind of slot it uses before
// pushing to it. The records made here have null bindings, since the checks look only at names,
// marks and pointer identity.
VARIABLE variable(const char *name) { return xVARIABLE(MAKE_SPELLING(name, 0), nullptr); }
EVENT event(const char *name) { return xEVENT(MAKE_SPELLING(name, 0), nullptr); }
FUNCTION function(const char *name) { return xFUNCTION(MAKE_SPELLING(name, 0), nullptr); }

class BindTable : public ::testing::Test {
protected:
  // The size is taken before the body of the case interns its own names, so a name first seen
  // there may lie beyond the table.
  void SetUp() override { BIND_TABLE_ALLOCATE(NAME_TABLE.top); }
  void TearDown() override { BIND_TABLE_FREE(); }
};

TEST_F(BindTable, PushLookupPopAndLevels) {
  BIND_TABLE_RESET_VARIABLES();
  const VARIABLE x = variable("X"), y = variable("x");
  const uint64_t n = x->NAME.UPPER;
  ASSERT_EQ(n, y->NAME.UPPER) << "letter case is ignored";
  VARIABLE found = nullptr;
  // The 7 is a marker: finding 0 afterwards shows that a failed lookup still writes the level.
  uint32_t level = 7;
  EXPECT_FALSE(BIND_TABLE_LOOKUP_VARIABLE(n, found, level));
  EXPECT_EQ(level, 0u) << "a reset slot is at level 0";

  BIND_TABLE_PUSH_VARIABLE(n, x, 1);
  BIND_TABLE_PUSH_VARIABLE(n, y, 2);
  ASSERT_TRUE(BIND_TABLE_LOOKUP_VARIABLE(n, found, level));
  EXPECT_EQ(found, y);
  EXPECT_EQ(level, 2u);

  // After pushes at levels 1 and 2, one pop makes x visible again but the level reads 0, not 1.
  BIND_TABLE_POP_VARIABLE(n);
  ASSERT_TRUE(BIND_TABLE_LOOKUP_VARIABLE(n, found, level));
  EXPECT_EQ(found, x);
  EXPECT_EQ(level, 0u) << "a pop does not restore the level of the declaration visible again";

  BIND_TABLE_POP_VARIABLE(n);
  BIND_TABLE_POP_VARIABLE(n); // on an empty slot: nothing
  level = 7;
  EXPECT_FALSE(BIND_TABLE_LOOKUP_VARIABLE(n, found, level));
  EXPECT_EQ(level, 0u);

  BIND_TABLE_PUSH_VARIABLE(n, x, 3);
  BIND_TABLE_RESET_VARIABLES();
  EXPECT_FALSE(BIND_TABLE_LOOKUP_VARIABLE(n, found, level)) << "a reset empties every slot";
}

TEST_F(BindTable, FunctionsOfAName) {
  BIND_TABLE_RESET_FUNCTIONS();
  const FUNCTION f1 = function("F"), f2 = function("f"), g = function("G");
  BIND_TABLE_PUSH_FUNCTION(f1->NAME.UPPER, f1, 0);
  // A second push under the same name and level adds to the list instead of replacing f1.
  BIND_TABLE_PUSH_FUNCTION(f2->NAME.UPPER, f2, 0);
  const FUNCTION_LIST all = BIND_TABLE_GET_FUNCTIONS(f1->NAME.UPPER);
  ASSERT_EQ(FUNCTION_LIST_LENGTH(all), 2u);
  EXPECT_EQ(all->HEAD, f2) << "the one declared last comes first";
  EXPECT_EQ(all->TAIL->HEAD, f1);
  // G is interned but never pushed; its list must be a nil node that can be read, not a null
  // pointer.
  EXPECT_EQ(BIND_TABLE_GET_FUNCTIONS(g->NAME.UPPER)->TAG, TAG_NIL);
}

// A name interned after the table was sized has nothing declared under it,
// and can be declared; the names looked up by text fit in the table.
TEST_F(BindTable, NamesInternedAfterSizing) {
  EXPECT_GT(BIND_TABLE_SIZE(), MAKE_SPELLING("BOOL", 0).UPPER);
  EXPECT_GT(BIND_TABLE_SIZE(), MAKE_SPELLING("exit", 0).UPPER);
  BIND_TABLE_RESET_EVENTS();
  const EVENT late = event("NAME_INTERNED_AFTER_SIZING");
  // Were the name inside the table, the rest would not reach the case meant here, so the test
  // stops at once.
  ASSERT_GE(late->NAME.UPPER, BIND_TABLE_SIZE());
  EVENT found = nullptr;
  uint32_t level = 7;
  EXPECT_FALSE(BIND_TABLE_LOOKUP_EVENT(late->NAME.UPPER, found, level));
  EXPECT_EQ(level, 0u);
  // Popping a name beyond the table, with nothing declared, must do no harm to the push that
  // follows.
  BIND_TABLE_POP_EVENT(late->NAME.UPPER);
  BIND_TABLE_PUSH_EVENT(late->NAME.UPPER, late, 1);
  ASSERT_TRUE(BIND_TABLE_LOOKUP_EVENT(late->NAME.UPPER, found, level));
  EXPECT_EQ(found, late);
  EXPECT_EQ(level, 1u);
}

TEST(MarkTable, StartsAtZeroAndIsSharedByName) {
  const VARIABLE v = variable("Mark_Me");
  const EVENT e = event("MARK_ME");
  // The table is sized after v and e are interned but before late, so late tests a mark outside
  // the initial size.
  MARK_TABLE_ALLOCATE(static_cast<uint32_t>(NAME_TABLE.top));
  EXPECT_EQ(GET_VARIABLE_MARK(v), 0);
  SET_VARIABLE_MARK(v, 2);
  EXPECT_EQ(GET_EVENT_MARK(e), 2) << "a variable and an event of one name share their mark";
  const EVENT late = event("MARKED_AFTER_SIZING");
  EXPECT_EQ(GET_EVENT_MARK(late), 0);
  SET_EVENT_MARK(late, 1);
  EXPECT_EQ(GET_EVENT_MARK(late), 1);
  MARK_TABLE_FREE();
  MARK_TABLE_ALLOCATE(static_cast<uint32_t>(NAME_TABLE.top));
  EXPECT_EQ(GET_VARIABLE_MARK(v), 0) << "a new mark table starts at 0";
  MARK_TABLE_FREE();
}

TEST(BindingCounter, NumbersFromZeroAfterReset) {
  // The counter is global, so the case resets it first instead of relying on what ran before.
  RESET_BINDING_COUNTER();
  EXPECT_EQ(TAKE_BINDING_NUMBER(), 0u);
  EXPECT_EQ(TAKE_BINDING_NUMBER(), 1u);
  RESET_BINDING_COUNTER();
  EXPECT_EQ(TAKE_BINDING_NUMBER(), 0u);
}

} // namespace
