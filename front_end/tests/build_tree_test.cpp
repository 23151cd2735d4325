// The tree-building services: pragma language prefixes, quotes, sequences,
// list appends and copies, set-once bindings and identifier texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/string_tables.h"
#include "front_end/build_tree.h"
#include "parser_runtime/varnok.h"

namespace {

// The string tables that spellings are interned in, opened once.
class BuildTree : public testing::Test {
protected:
  // googletest runs this once before the first test of the suite. The null checks leave a table
  // that already has entries as it is, so spellings interned earlier in the same process stay
  // valid.
  static void SetUpTestSuite() {
    if (IDENTIFIER_TABLE.entries == nullptr) qzstr_mngr(QZ_STR_INIT_GLOBAL, nullptr);
    if (NAME_TABLE.entries == nullptr) qzstr_mngr(QZ_STR_INIT, &NAME_TABLE);
  }
};

// Messages go to standard output: death tests read them on standard error.
void messages_to_stderr() {
  // Flushed before the descriptor changes: text still buffered for standard output would otherwise
  // come out on standard error and mix with the message to be matched.
  fflush(stdout);
  // EXPECT_EXIT runs its statement in a child process, so the parent's standard output is not
  // redirected.
  dup2(2, 1);
}

std::string language_name(const LANGUAGE &language) {
  switch (language.TAG) {
  case TAG_LANGUAGE_C: return "C";
  case TAG_LANGUAGE_DEFAULT_C: return "default C";
  case TAG_LANGUAGE_LOTOS: return "LOTOS";
  // The prefix follows "unknown " unchanged, so the empty prefix of ":f" gives "unknown " with its
  // trailing space, as the table below expects.
  case TAG_LANGUAGE_UNKNOWN: return std::string("unknown ") + language.LANGUAGE_UNKNOWN.NAME;
  }
  return "?";
}

// The first colon ends the prefix: "C:a:b" gives C and "a:b". A text without a colon is all name
// and gets the default language, which has a tag different from an explicit "C:".
TEST_F(BuildTree, SplitsThePragmaLanguagePrefix) {
  struct {
    const char *text, *language, *name;
  } cases[] = {
      {"C:foo", "C", "foo"},        {"LOTOS:bar", "LOTOS", "bar"},
      {"ADA:x", "unknown ADA", "x"}, {"foo", "default C", "foo"},
      {"C:a:b", "C", "a:b"},        {":f", "unknown ", "f"},
      {"L:f", "unknown L", "f"},    {"", "default C", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    const PRAGMA_LANGUAGE_SPLIT split = SPLIT_PRAGMA_LANGUAGE(c.text);
    EXPECT_EQ(language_name(split.PREFIX_LANGUAGE), c.language);
    EXPECT_STREQ(split.NAME, c.name);
  }
}

TEST_F(BuildTree, StripsQuotes) {
  EXPECT_STREQ(STRIP_QUOTES("\"abc\""), "abc");
  EXPECT_STREQ(STRIP_QUOTES("\"\""), "");
  const char *empty = "";
  // Compares addresses, not characters: a text without quotes must come back as the very same
  // pointer.
  EXPECT_EQ(STRIP_QUOTES(empty), empty);
}

TEST_F(BuildTree, TellsIdentifierTexts) {
  for (const char *yes : {"a", "Ab_1", "x9"}) EXPECT_TRUE(IS_IDENTIFIER_TEXT(yes)) << yes;
  for (const char *no : {"", "1x", "_a", "a-b", "a b", "\xe9t\xe9"})
    EXPECT_FALSE(IS_IDENTIFIER_TEXT(no)) << no;
}

TEST_F(BuildTree, SequencesMergeASecondSequence) {
  const BEHAVIOUR b1 = xB_STOP(0), b2 = xB_NULL(0), b3 = xB_STOP(0);
  const BEHAVIOUR tail = MAKE_B_SEQUENCE(b2, b3);
  const BEHAVIOUR all = MAKE_B_SEQUENCE(b1, tail);
  // The result must be one flat list b1, b2, b3, not a sequence nested in another.
  EXPECT_EQ(all, tail); // changed in place
  BEHAVIOUR_LIST l = all->B_SEQUENCE.BEHAVIOURS;
  for (BEHAVIOUR expected : {b1, b2, b3}) {
    // ASSERT rather than EXPECT, since a list that is too short must end the test before HEAD is
    // read from its nil cell.
    ASSERT_EQ(l->TAG, TAG_CONS);
    EXPECT_EQ(l->HEAD, expected);
    l = l->TAIL;
  }
  EXPECT_EQ(l->TAG, TAG_NIL);

  const INSTRUCTION i1 = xI_NULL(0), i2 = xI_RETURN(0);
  const INSTRUCTION pair = MAKE_I_SEQUENCE(i1, i2);
  ASSERT_EQ(pair->TAG, TAG_I_SEQUENCE);
  EXPECT_EQ(pair->I_SEQUENCE.INSTRUCTIONS->HEAD, i1);
  EXPECT_EQ(pair->I_SEQUENCE.INSTRUCTIONS->TAIL->HEAD, i2);
}

TEST_F(BuildTree, AppendsPragmaListsByCopyingTheFirst) {
  const PRAGMA_LIST l2 = xPRAGMA_LIST_CONS(PRAGMA_EXTERNAL(7), xPRAGMA_LIST_NIL());
  const PRAGMA_LIST l1 = xPRAGMA_LIST_CONS(PRAGMA_POINTER(5), xPRAGMA_LIST_NIL());
  const PRAGMA_LIST joined = APPEND_PRAGMA_LISTS(l1, l2);
  EXPECT_NE(joined, l1);
  EXPECT_EQ(joined->HEAD.TAG, TAG_PRAGMA_POINTER);
  // Only the cells of the first list are copied; the second is shared as the tail, so a later
  // change to l2 would show in the joined list.
  EXPECT_EQ(joined->TAIL, l2);
  EXPECT_EQ(l1->TAIL->TAG, TAG_NIL); // l1 is left alone
  EXPECT_EQ(APPEND_PRAGMA_LISTS(xPRAGMA_LIST_NIL(), l2), l2);
}

TEST_F(BuildTree, AppendsAfterTheLastCell) {
  const VARIABLE v = xVARIABLE(MAKE_SPELLING("V", 0), nullptr);
  const VARIABLE_LIST last = xVARIABLE_LIST_CONS(v, xVARIABLE_LIST_NIL());
  const VARIABLE_LIST more = xVARIABLE_LIST_CONS(v, xVARIABLE_LIST_NIL());
  APPEND_VARIABLE_LISTS(last, more);
  // The append writes into the last cell itself, and this filled TAIL is what makes the second
  // call below fail.
  EXPECT_EQ(last->TAIL, more);
  // LAST is no longer a last cell.
  EXPECT_EXIT((messages_to_stderr(), APPEND_VARIABLE_LISTS(last, more)),
              testing::ExitedWithCode(1), "molven: bug: improper append of variable lists");
}

TEST_F(BuildTree, BindsOnce) {
  const TYPE type = xTYPE(MAKE_SPELLING("T", 0), nullptr);
  const VARIABLE_LIST vars = xVARIABLE_LIST_CONS(
      xVARIABLE(MAKE_SPELLING("A", 0), nullptr),
      xVARIABLE_LIST_CONS(xVARIABLE(MAKE_SPELLING("B", 0), nullptr), xVARIABLE_LIST_NIL()));
  SET_VARIABLE_BINDINGS(vars, type);
  // Each variable gets a binding of its own, though both bindings refer to the same type.
  EXPECT_NE(vars->HEAD->BINDING, vars->TAIL->HEAD->BINDING);
  EXPECT_EQ(vars->TAIL->HEAD->BINDING->TYPE, type);
  SET_VARIABLE_MODES(vars, MODE_IN_OUT);
  EXPECT_EQ(vars->HEAD->BINDING->MODE, MODE_IN_OUT);
  // Even the binding the variable already has is refused. The redirection comes first in the comma
  // expression because the pattern is matched against standard error only.
  EXPECT_EXIT((messages_to_stderr(), SET_VARIABLE_BINDING(vars->HEAD, vars->HEAD->BINDING)),
              testing::ExitedWithCode(1), "bug: redundant binding for variable A");
}

} // namespace
