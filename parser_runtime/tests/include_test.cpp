// Include manager: push and pop with the source state, cycle and once-only
// checks, the recorded paths and their listing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "parser_runtime/tests/test_support.h"

namespace {

// Each test gets its own directory and a freshly set up include manager, source and global string
// table. Those are shared runtime state, so what SetUp opens must be undone in TearDown before the
// next test.
struct include_fixture : ::testing::Test {
  std::string dir;
  qz_string_table paths{};
  captured_stream out;

  std::string file(const std::string &name, const char *content) {
    std::string path = dir + "/" + name;
    FILE *f = std::fopen(path.c_str(), "w");
    std::fputs(content, f);
    std::fclose(f);
    return path;
  }
  // The manager is allocated before it is reset, and the main source is started with its first
  // character read, so that a push has a source state to save.
  void SetUp() override {
    // Must be a writable array, because mkdtemp puts the final name in place of the X characters.
    char templ[] = "/tmp/qz_include_XXXXXX";
    dir = mkdtemp(templ);
    qzstr_mngr(QZ_STR_INIT_GLOBAL, nullptr);
    qzincl_mngr(QZ_INCL_ALLOCATE);
    qzincl_mngr(QZ_INCL_RESET);
    qzsrc_mngr(QZ_SRC_START, (FILE *)nullptr, "main text");
    qz_next_char();
    qzstr_mngr(QZ_STR_INIT, &paths);
  }
  void TearDown() override {
    // Some tests end with includes still open, so these are closed before the manager and the main
    // source go. The path table is released only after the manager that records into it.
    qzincl_mngr(QZ_INCL_CLOSE_ALL);
    qzincl_mngr(QZ_INCL_FREE);
    qzsrc_mngr(QZ_SRC_RELEASE);
    qzstr_mngr(QZ_STR_RELEASE, &paths);
    qzstr_mngr(QZ_STR_RELEASE_GLOBAL, nullptr);
    std::system(("rm -rf " + dir).c_str());
  }
  // Order 0 lists paths as recorded, 1 the reverse, 2 by rising depth and 3 by falling depth, with
  // ties in recorded order. The path with index `skipped` is left out; -1 leaves out none.
  std::string listing(QZINT order, QZINT skipped) {
    FILE *f = std::tmpfile();
    qz_print_includes(f, order, skipped);
    std::string s;
    std::rewind(f);
    for (int c; (c = std::getc(f)) != EOF;) s += (char)c;
    std::fclose(f);
    return s;
  }
};

} // namespace

TEST_F(include_fixture, PopReturnsToTheCharacterAndPositionOfThePush) {
  std::string a = file("a.kdr", "xy");
  qzincl_mngr(QZ_INCL_SEPARATE, &paths, "first.kdr");
  qz_next_char(); // 'a' of "main text" is current; now 'i'
  qz_source_index before = qz_source_state.current_position;
  ASSERT_TRUE(qz_push_include(a.c_str()));
  EXPECT_EQ(qz_include_depth(), 1);
  EXPECT_EQ(qz_source_state.current_char, 'x');
  EXPECT_EQ(qz_source_state.current_position.line, 1u);
  EXPECT_STREQ(qz_source_state.current_position.file_name, a.c_str());
  // Gives the included source a look-ahead buffer of its own, so the pop has to drop it and bring
  // back the main text's characters.
  qz_lookahead_first(); // the included source owns a buffer when it ends
  ASSERT_TRUE(qz_pop_include());
  EXPECT_EQ(qz_include_depth(), 0);
  EXPECT_EQ(qz_source_state.current_char, 'a');
  EXPECT_EQ(qz_source_state.current_position.column, before.column);
  EXPECT_EQ(qz_next_char(), 'i');
  // At depth 0 there is nothing to return to, so the pop reports false.
  EXPECT_FALSE(qz_pop_include());
}

TEST_F(include_fixture, CyclicPushIsRefusedAndLeavesThePathRecorded) {
  std::string a = file("a.kdr", "a"), b = file("b.kdr", "b");
  qzincl_mngr(QZ_INCL_SEPARATE, &paths, "first.kdr");
  ASSERT_TRUE(qz_push_include(a.c_str()));
  ASSERT_TRUE(qz_push_include(b.c_str()));
  // a.kdr is still open below b.kdr, so pushing it again would make a cycle. The refusal leaves
  // depth and current character as they were.
  EXPECT_FALSE(qz_push_include(a.c_str()));
  EXPECT_EQ(qz_include_depth(), 2);
  EXPECT_EQ(qz_source_state.current_char, 'b');
  EXPECT_TRUE(qz_push_include_unchecked(a.c_str())); // no cycle check
  EXPECT_EQ(qz_include_depth(), 3);
  // first.kdr, a.kdr and b.kdr: the second, unchecked push of a.kdr adds no new entry.
  EXPECT_EQ(qz_include_count(), 3);
}

TEST_F(include_fixture, OnceOnlyPushAcceptsARecordedPathWithoutPushing) {
  std::string a = file("a.kdr", "a");
  std::string first = file("first.kdr", "f");
  qzincl_mngr(QZ_INCL_SEPARATE, &paths, first.c_str());
  ASSERT_TRUE(qzpush_uniqincl(a.c_str()));
  ASSERT_TRUE(qz_pop_include());
  // True here means the path is already dealt with, not that a source was pushed. A caller that
  // pops once for every true result would pop too often; the depth tells the two cases apart.
  EXPECT_TRUE(qzpush_uniqincl(a.c_str()));
  EXPECT_EQ(qz_include_depth(), 0);
  EXPECT_TRUE(qzpush_uniqincl(first.c_str())); // the first path is recorded too
  EXPECT_EQ(qz_include_depth(), 0);
  EXPECT_EQ(qz_include_index(a.c_str()), 1);
  EXPECT_EQ(qz_include_index(first.c_str()), 0);
  EXPECT_EQ(qz_include_index("never.kdr"), -1);
}

TEST_F(include_fixture, UnreadableFileIsNeitherPushedNorRecorded) {
  qzincl_mngr(QZ_INCL_SEPARATE, &paths, "first.kdr");
  EXPECT_FALSE(qz_push_include((dir + "/missing.kdr").c_str()));
  // The one entry is first.kdr, which was recorded by name alone; this test never creates such a
  // file.
  EXPECT_EQ(qz_include_count(), 1);
}

// b.kdr is pushed inside a.kdr, and c.kdr after both are popped. Depth order therefore differs
// from recorded order, and c.kdr comes before b.kdr when sorted by depth.
TEST_F(include_fixture, ListingsInEveryOrder) {
  std::string a = file("a.kdr", "a"), b = file("b.kdr", "b"), c = file("c.kdr", "c");
  qzincl_mngr(QZ_INCL_SEPARATE, &paths, "first.kdr");
  ASSERT_TRUE(qz_push_include(a.c_str()));
  ASSERT_TRUE(qz_push_include(b.c_str()));
  ASSERT_TRUE(qz_pop_include());
  ASSERT_TRUE(qz_pop_include());
  ASSERT_TRUE(qz_push_include(c.c_str()));
  // Include indexes: 0 first.kdr (depth 0), 1 a (1), 2 b (2), 3 c (1).
  EXPECT_EQ(listing(0, 1), "first.kdr\n" + b + "\n" + c + "\n");
  EXPECT_EQ(listing(1, -1), c + "\n" + b + "\n" + a + "\nfirst.kdr\n");
  EXPECT_EQ(listing(2, -1), "first.kdr\n" + a + "\n" + c + "\n" + b + "\n");
  EXPECT_EQ(listing(3, 0), b + "\n" + a + "\n" + c + "\n");
  // The greatest depth ever reached, although only c.kdr is open now, at depth 1.
  EXPECT_EQ(qz_include_max_depth(), 2);
  EXPECT_EQ(qz_include_path_depth(2), 2);
  EXPECT_STREQ(qz_include_path(3), c.c_str());
  // An unknown order prints no path and puts its message on the error stream instead of ending the
  // program.
  EXPECT_EQ(listing(7, 0), "");
  EXPECT_EQ(out.text(), "qzincl_mngr: unsupported printing order\n");
}

// The push itself works without separate mode, but the path goes into the global table and is not
// counted as an include. Even order 2, valid in separate mode, is then reported as unsupported.
TEST_F(include_fixture, WithoutSeparateModeNothingIsListedAndPathsGoToTheGlobalTable) {
  std::string a = file("a.kdr", "a");
  ASSERT_TRUE(qz_push_include(a.c_str()));
  EXPECT_EQ(qz_include_count(), 0);
  EXPECT_GE(qz_string_lookup(&qz_global_string_table, a.c_str(), (QZINT)a.size()), 2);
  EXPECT_EQ(listing(2, 0), "");
  EXPECT_EQ(out.text(), "qzincl_mngr: unsupported printing order\n");
}

// No table is supplied, yet the first path is still recorded, and an empty path counts as an entry
// like any other.
TEST_F(include_fixture, EmptyFirstPathMakesTheEmptyEntryIndexZero) {
  qzincl_mngr(QZ_INCL_SEPARATE, (qz_string_table *)nullptr, "");
  EXPECT_EQ(qz_include_count(), 1);
  EXPECT_STREQ(qz_include_path(0), "");
}

TEST_F(include_fixture, OnceOnlyPushNeedsSeparateMode) {
  std::string a = file("a.kdr", "a");
  // The exit happens in a child process, and its message goes to the captured stream and not to
  // stderr, hence the empty pattern. The next line reads that message in the parent, so the
  // capture has to be visible to both processes.
  EXPECT_EXIT(qzpush_uniqincl(a.c_str()), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(out.text(), "qzincl_mngr: qzpush_uniqincl() requires QZSEPARATE\n");
}
