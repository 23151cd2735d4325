// X sets and hashed tables: dense indexes, chains, growth with its message
// and hooks, erasure and reuse, locking, writing and reading back, the
// statistics line and the C initialisers (also compiled in below).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "parser_runtime/X_mngr.h"
#include "parser_runtime/tests/test_support.h"

namespace {

std::string contents(FILE *f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  int c;
  while ((c = std::getc(f)) != EOF) s += (char)c;
  return s;
}

QZINT grown_from = -1, grown_to = -1;
void note_growth(X_root *, QZINT old_size, QZINT new_size) {
  grown_from = old_size;
  grown_to = new_size;
}

} // namespace

TEST(XSets, MembersGetDenseIndexesAndSurviveGrowth) {
  FILE *stats = std::tmpfile();
  X_header set{};
  X_create(&set, "numbers", 4, 2, note_growth, stats);
  EXPECT_EQ(set.root.hash_size, 2);
  EXPECT_EQ(set.root.size, 4);
  const QZINT keys[] = {7, -3, 1000003, 7 + 2 * 17, 0, INT64_MIN, INT64_MAX, 12, 5, 99};
  QZINT index = 0;
  for (QZINT k = 0; k < 10; k++) {
    EXPECT_TRUE(X_set(&set, keys[k], &index));
    EXPECT_EQ(index, k + 1);
  }
  EXPECT_FALSE(X_set(&set, 1000003, &index));
  EXPECT_EQ(index, 3);
  for (QZINT k = 0; k < 10; k++) EXPECT_EQ(X_find(&set, keys[k]), k + 1) << keys[k];
  EXPECT_EQ(X_find(&set, 8), 0);
  EXPECT_EQ(set.root.size, 16);
  EXPECT_EQ(grown_from, 8);
  EXPECT_EQ(grown_to, 16);
  EXPECT_EQ(contents(stats), "X_root_mngr: numbers of size 4 overflowed: reallocation with size 8.\n"
                             "X_root_mngr: numbers of size 8 overflowed: reallocation with size 16.\n");
  // Chains stay sorted, so a miss stops at the first larger member.
  for (QZINT b = 0; b < set.root.hash_size; b++)
    for (QZINT i = set.root.hash_display[b]; i && set.root.hash_lnk[i]; i = set.root.hash_lnk[i])
      EXPECT_LT(set.display[i].value, set.display[set.root.hash_lnk[i]].value);
  X_release(&set);
  std::fclose(stats);
}

TEST(XSets, ErasedMembersAreRevivedOrReused) {
  X_header set{};
  X_create(&set, "erasable", 8, 1, nullptr, nullptr);
  QZINT index;
  for (QZINT k = 1; k <= 5; k++) X_set(&set, 100 * k, &index);
  X_root_erase(&set.root, 2);
  X_root_erase(&set.root, 4);
  EXPECT_EQ(X_find(&set, 200), 0);
  EXPECT_TRUE(X_set(&set, 200, &index)); // found again in its chain: revived
  EXPECT_EQ(index, 2);
  EXPECT_EQ(X_find(&set, 200), 2);
  EXPECT_EQ(X_gather_erased(&set), 4 | X_root_80);
  EXPECT_EQ(X_find(&set, 400), 0);
  EXPECT_TRUE(X_set(&set, 77, &index)); // the freed element is used first
  EXPECT_EQ(index, 4);
  EXPECT_EQ(set.root.free_buckets, X_root_80);
  EXPECT_TRUE(X_set(&set, 78, &index));
  EXPECT_EQ(index, 6);
  X_make_empty(&set);
  EXPECT_EQ(X_find(&set, 100), 0);
  EXPECT_TRUE(X_set(&set, 100, &index));
  EXPECT_EQ(index, 1);
  X_release(&set);
}

TEST(XSets, WrittenSetReadsBackAndGarbageIsRefused) {
  X_header set{};
  X_create(&set, "saved", 4, 1, nullptr, nullptr);
  QZINT index;
  for (QZINT k = 0; k < 20; k++) X_set(&set, k * k, &index);
  X_root_erase(&set.root, 3);
  FILE *f = std::tmpfile();
  ASSERT_TRUE(X_write(&set, fileno(f)));
  std::rewind(f);
  X_header back{};
  back.root.name = "loaded";
  ASSERT_TRUE(X_read(&back, fileno(f), nullptr, nullptr));
  EXPECT_EQ(back.root.top, 20);
  EXPECT_EQ(X_find(&back, 81), 10);
  EXPECT_EQ(X_find(&back, 4), 0); // still erased
  EXPECT_TRUE(X_set(&back, 1000, &index));
  EXPECT_EQ(index, 21);
  X_release(&back);

  // A truncated file and one whose chains run in a cycle are refused.
  ASSERT_EQ(ftruncate(fileno(f), 30), 0);
  std::rewind(f);
  EXPECT_FALSE(X_read(&back, fileno(f), nullptr, nullptr));
  set.root.hash_lnk[set.root.hash_display[0]] = set.root.hash_display[0];
  std::rewind(f);
  ASSERT_TRUE(X_write(&set, fileno(f)));
  std::rewind(f);
  EXPECT_FALSE(X_read(&back, fileno(f), nullptr, nullptr));
  EXPECT_FALSE(back.root.is_allocated);
  std::fclose(f);
  X_release(&set);
}

TEST(XSets, StatisticsLine) {
  X_header set{};
  X_create(&set, "stats", 10, 2, nullptr, nullptr);
  FILE *f = std::tmpfile();
  X_print_statistics(f, &set);
  QZINT index;
  for (QZINT k : {0, 11, 22, 3}) X_set(&set, k, &index);
  X_print_statistics(f, &set);
  EXPECT_EQ(contents(f), "name = stats, hash_size = 11, size = 22 is empty.\n"
                         "name = stats, hash_size = 11 (18%), size = 22 (18%), minl = 1, maxl = 3, "
                         "meanl = 2\n");
  std::fclose(f);
  X_release(&set);
}

TEST(XSetsDeathTest, InsertionIntoALockedSetIsAnInternalError) {
  qz_error_stream = stderr;
  X_header set{};
  X_create(&set, "frozen", 8, 1, nullptr, nullptr);
  QZINT index;
  X_set(&set, 1, &index);
  X_set(&set, 2, &index);
  X_lock(&set);
  EXPECT_EQ(set.root.size, 2);
  EXPECT_EQ(X_find(&set, 2), 2);
  EXPECT_EXIT(X_set(&set, 3, &index), ::testing::ExitedWithCode(3),
              "Internal system ERROR in \"X_set\" during \"frozen\"");
  X_release(&set);
}

// What X_print_as_c writes for the locked set {10, 21, 5} built below,
// pasted here as the compiled-in table of another program.
static struct X_elem small_display [4] = {
/* 0 */ {0}, {10}, {21}, {5}, 
};


static QZINT small_hash_display [11] = {
/* 0 */ 0, 0, 0, 0, 0, 3, 0, 0, 
/* 8 */ 0, 0, 1, 
};


static QZINT small_hash_lnk [4] = {
/* 0 */ 0, 2, 
};


static X_header small =
{"small", /* name */
small_hash_display, /* hash_display */
small_hash_lnk, /* hash_lnk */
11, /* hash_size */
3, /* top */
3, /* size */
X_root_80, /* free_buckets */
0, /* has_free_buckets */
NULL, /* system_oflw */
NULL, /* user_oflw */
NULL, /* cmp */
NULL, /* scrmbl */
NULL, /* suppress */
NULL, /* assign */
NULL, /* stat_file */
true, /* is_locked */
true, /* is_static */
true, /* is_allocated */
small_display /* display */
} /* End X_header small */;

TEST(XSets, PrintedAsCAndCompiledIn) {
  X_header set{};
  X_create(&set, "small", 10, 2, nullptr, nullptr);
  QZINT index;
  for (QZINT k : {10, 21, 5}) X_set(&set, k, &index);
  X_lock(&set);
  FILE *f = std::tmpfile();
  X_print_as_c(&set, f, "small", true);
  std::string printed = contents(f);
  std::fclose(f);
  const std::string head = "\n\nstatic struct X_elem small_display [4] = {\n/* 0 */ {0}, {10}, {21}, {5}, \n};\n";
  EXPECT_EQ(printed.substr(0, head.size()), head);
  EXPECT_NE(printed.find("\n\nstatic QZINT small_hash_display [11] = {\n/* 0 */ 0, 0, 0, 0, 0, 3, 0, 0, "
                         "\n/* 8 */ 0, 0, 1, \n};\n\n\nstatic QZINT small_hash_lnk [4] = {\n/* 0 */ 0, 2, "
                         "\n};\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("\n\nstatic X_header small =\n{\"small\", /* name */\n"), std::string::npos);
  EXPECT_NE(printed.find("X_root_80, /* free_buckets */\n"), std::string::npos);
  const std::string tail = "true, /* is_allocated */\nsmall_display /* display */\n} /* End X_header small */;\n";
  EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail);
  X_release(&set);

  // The compiled-in set answers at once and is copied, not resized, when
  // it grows after being unlocked.
  X_reuse(&small, "small", nullptr, nullptr);
  EXPECT_EQ(X_find(&small, 21), 2);
  EXPECT_EQ(X_find(&small, 11), 0);
  small.root.is_locked = false;
  EXPECT_TRUE(X_set(&small, 11, &index));
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(small.root.is_static);
  EXPECT_NE(small.display, small_display);
  EXPECT_EQ(X_find(&small, 10), 1);
  EXPECT_EQ(small_display[3].value, 5);
  X_release(&small);
}

TEST(XSets, EmptyArraysArePrintedWithTheirFullSize) {
  X_header set{};
  X_create(&set, "none", 10, 2, nullptr, nullptr);
  FILE *f = std::tmpfile();
  X_root_print_arrays_as_c(&set.root, f, "none");
  // A search in the compiled-in table reads bucket key % 11: all 11 exist.
  EXPECT_EQ(contents(f), "\n\nstatic QZINT none_hash_display [11] /* empty */;\n;\n\n\n"
                         "static QZINT none_hash_lnk [23] /* empty */;\n");
  std::fclose(f);
  X_release(&set);
}
