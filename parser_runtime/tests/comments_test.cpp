// Comment store and variable-length strings: buffer sizes chosen when a
// buffer is full, stable addresses, growth, and the append family.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "parser_runtime/qz_varstr.h"

namespace {

// Includes the byte for the ending zero, so the usable text is one byte shorter.
QZINT capacity(const varstr *v) { return v->end - v->first; }
// Takes the length from the pointers, not from a zero byte, so that zeros inside the text are
// compared as well.
std::string text(const varstr *v) { return std::string(v->first, (std::size_t)(v->current - v->first)); }

} // namespace

TEST(CommentStore, FullBufferOpensOneTwiceAsLargeOrLargeEnough) {
  qz_comment_store store{};
  qz_comment_store_init(&store, 1024);
  EXPECT_EQ(capacity(store.buffers[0]), 1025);
  char *first = qz_comment_reserve(&store, 1024); // its zero byte lands just before `end`
  EXPECT_EQ(first, store.buffers[0]->first);
  EXPECT_EQ(store.current, 0);
  // One byte too many for a buffer of 1025. The next one gets 2 * 1025 + 1 = 2051, which is
  // enough; for the request of 5000 below doubling is not, and the size follows the request: 5000
  // + 2.
  qz_comment_reserve(&store, 1025);
  EXPECT_EQ(store.current, 1);
  EXPECT_EQ(capacity(store.buffers[1]), 2051);
  qz_comment_store_free(&store);

  qz_comment_store_init(&store, 1024);
  qz_comment_reserve(&store, 1024);
  qz_comment_reserve(&store, 5000);
  EXPECT_EQ(capacity(store.buffers[1]), 5002);
  qz_comment_store_free(&store);
  EXPECT_EQ(store.buffers, nullptr);
}

// Lengths run from 9 to 47 bytes against a first buffer of 16, so many buffers get opened. Full
// buffers stay where they are, which is what keeps the earlier addresses valid.
TEST(CommentStore, ReservedTextsKeepAddressesAndContents) {
  qz_comment_store store{};
  qz_comment_store_init(&store, 16);
  std::vector<std::pair<char *, std::string>> texts;
  for (int i = 0; i < 200; i++) {
    std::string t = "comment " + std::to_string(i) + std::string((std::size_t)(i % 37), '*');
    char *room = qz_comment_reserve(&store, (QZINT)t.size());
    // The ending zero is already in place before the caller copies. The memcpy below leaves it out
    // and the later string comparison depends on it.
    EXPECT_EQ(room[t.size()], 0);
    std::memcpy(room, t.data(), t.size());
    texts.emplace_back(room, t);
  }
  // Compared only after the last reservation, so that a moved buffer or overlapping texts would
  // show.
  for (const auto &[room, t] : texts) EXPECT_STREQ(room, t.c_str());
  // A reset keeps the buffers for reuse; a kept buffer grows to fit.
  ASSERT_GE(store.current, 1);
  varstr *kept = store.buffers[1];
  qz_comment_store_reset(&store);
  EXPECT_EQ(store.current, 0);
  // Buffer 0 is too small for 500 bytes, so the store moves on to buffer 1 and enlarges it in
  // place of opening another. The varstr record stays the same, but its storage may move, so texts
  // from before the reset are not read again.
  qz_comment_reserve(&store, 500);
  EXPECT_EQ(store.current, 1);
  EXPECT_EQ(store.buffers[1], kept);
  EXPECT_GT(capacity(kept), 500);
  qz_comment_store_free(&store);
}

TEST(Varstr, GrowKeepsTheText) {
  varstr *v = varstr_alloc(10);
  varstr_append(v, "1234567");
  varstr_grow(v);
  EXPECT_EQ(capacity(v), 20);
  EXPECT_EQ(text(v), "1234567");
  varstr_free(v);
}

// The start size of 2 makes the appends grow the buffer. Copying bytes stops at the first zero but
// still fills the full length with zeros. Requoting escapes only text that begins with a quote.
// The brace variant leaves a leading {...} group untouched, while a brace further on gets no such
// treatment.
TEST(Varstr, Appends) {
  varstr *v = varstr_alloc(2);
  const struct { varstr *(*op)(varstr *); std::string expected; } cases[] = {
      {[](varstr *s) { return varstr_append(s, "abc"); }, "abc"},
      {[](varstr *s) { return varstr_append_bytes(s, "ab\0cd", 5); }, std::string("ab\0\0\0", 5)},
      {[](varstr *s) { return varstr_append_reversed(s, "abc", 3); }, "cba"},
      {[](varstr *s) { return varstr_append_quoted(s, "a\"\n\001"); }, "\"a\\\"\\n\\001\""},
      {[](varstr *s) { return varstr_append_requoted(s, "\"x\ty\"", 5); }, "\"x\\ty\""},
      {[](varstr *s) { return varstr_append_requoted(s, "\"\"", 2); }, "\"\""},
      {[](varstr *s) { return varstr_append_requoted_text(s, "plain\t"); }, "plain\t"},
      {[](varstr *s) { return varstr_append_escaped(s, "a.b*c", 5, ".*"); }, "a\\.b\\*c"},
      {[](varstr *s) { return varstr_append_escaped_after_brace(s, "{.}.x", 5, "."); }, "{.}\\.x"},
      {[](varstr *s) { return varstr_append_escaped_after_brace(s, ".{.", 3, "."); }, "\\.{\\."},
  };
  for (const auto &c : cases) {
    varstr_raz(v);
    c.op(v);
    // Checked apart from the text, since text() never looks at the byte after the last character.
    EXPECT_EQ(*v->current, 0);
    EXPECT_EQ(text(v), c.expected);
  }
  varstr_free(v);
}

TEST(Varstr, ReplaceMovesTheTail) {
  varstr *v = varstr_alloc(4);
  varstr_append(v, "head-mid-tail");
  // Replaces the three bytes from offset 5, "mid", by eleven. The tail moves right by 8 and the
  // text grows from 13 to 21 bytes; the second call moves the tail left by 5.
  varstr_replace(v, 5, 3, "MIDDLE-PART", 11);
  EXPECT_EQ(text(v), "head-MIDDLE-PART-tail");
  varstr_replace(v, 0, 5, "", 0);
  EXPECT_EQ(text(v), "MIDDLE-PART-tail");
  EXPECT_EQ(*v->current, 0);
  varstr_free(v);
}
