// String table: interning, chains with move-to-front, pages and entry
// growth, the hash, and the reserved words of C and LOTOS.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "parser_runtime/qz_string_memo.h"
#include "parser_runtime/varnok.h"

namespace {

struct Table {
  qz_string_table t{};
  Table() { qzstr_mngr(QZ_STR_INIT, &t); }
  ~Table() { qzstr_mngr(QZ_STR_RELEASE, &t); }
  QZINT save(const std::string &s) { return qz_string_save(&t, s.data(), (QZINT)s.size()); }
  QZINT lookup(const std::string &s) { return qz_string_lookup(&t, s.data(), (QZINT)s.size()); }
  QZINT bucket(const std::string &s) {
    return (QZINT)(qz_hash(s.data(), (QZINT)s.size()) % QZ_STRING_BUCKETS);
  }
};

// Two different texts of the given length that fall in the same chain.
std::pair<std::string, std::string> colliding_pair(Table &table) {
  std::string first = "aaaa";
  QZINT b = table.bucket(first);
  for (char x = 'a'; x <= 'z'; x++)
    for (char y = 'a'; y <= 'z'; y++)
      for (char z = 'a'; z <= 'z'; z++) {
        std::string s = {x, y, z, 'b'};
        if (s != first && table.bucket(s) == b) return {first, s};
      }
  return {first, first};
}

} // namespace

TEST(StringTable, FreshTableHoldsOnlyTheEmptyText) {
  Table table;
  EXPECT_EQ(table.t.top, 2);
  EXPECT_EQ(table.lookup(""), 1);
  EXPECT_EQ(table.lookup("x"), 0);
  EXPECT_EQ(table.save(""), 1);
  EXPECT_EQ(table.t.top, 2);
  EXPECT_STREQ(table.t.entries[0].text, "");
}

TEST(StringTable, SavingTwiceGivesOneIndex) {
  Table table;
  EXPECT_EQ(table.save("alpha"), 2);
  EXPECT_EQ(table.save("beta"), 3);
  EXPECT_EQ(table.save("alpha"), 2);
  EXPECT_EQ(table.t.top, 4);
  EXPECT_STREQ(table.t.entries[3].text, "beta");
  EXPECT_EQ(table.t.entries[3].length, 4);
}

TEST(StringTable, TextsDifferingAfterAZeroByteAreDistinct) {
  Table table;
  QZINT a = table.save(std::string("ab\0c", 4));
  QZINT b = table.save(std::string("ab\0d", 4));
  EXPECT_NE(a, b);
  EXPECT_EQ(table.lookup(std::string("ab\0c", 4)), a);
  EXPECT_EQ(table.lookup("ab"), 0);
}

TEST(StringTable, SaveMovesAHitToTheChainHeadButLookupDoesNot) {
  Table table;
  auto [first, second] = colliding_pair(table);
  ASSERT_NE(first, second);
  QZINT b = table.bucket(first);
  QZINT i1 = table.save(first), i2 = table.save(second);
  EXPECT_EQ(table.t.buckets[b], i1);
  EXPECT_EQ(table.t.entries[i1].next, i2);
  EXPECT_EQ(table.lookup(second), i2);
  EXPECT_EQ(table.t.buckets[b], i1);
  EXPECT_EQ(table.save(second), i2);
  EXPECT_EQ(table.t.buckets[b], i2);
  EXPECT_EQ(table.t.entries[i2].next, i1);
  EXPECT_EQ(table.t.entries[i1].next, 0);
}

TEST(StringTable, HashValuesAndChains) {
  EXPECT_EQ(qz_hash("abc", 3), 26307097347ull);
  EXPECT_EQ(qz_hash("abc", 3) % QZ_STRING_BUCKETS, 2362u);
  const char high = (char)233;
  EXPECT_EQ(qz_hash(&high, 1), 0ull - 5887);
  EXPECT_EQ(qz_hash(&high, 1) % QZ_STRING_BUCKETS, 2472u);
  EXPECT_EQ(qz_hash("", 0), 0u);
  // Texts of 8 bytes or more mix first, middle and last bytes only.
  EXPECT_EQ(qz_hash("abcdXfgh", 8) - qz_hash("abcdefgh", 8),
            ((std::uint64_t)'X' - 'e') << 20);
  EXPECT_EQ(qz_hash("abcXefghij", 10), qz_hash("abcYefghij", 10));
}

TEST(StringTable, LongTextGetsALargerPageAndLaterPagesKeepTheSize) {
  Table table;
  std::string big(5000, 'z');
  QZINT i = table.save(big);
  EXPECT_EQ(table.t.page_size, 8184);
  EXPECT_EQ((QZINT)std::strlen(table.t.entries[i].text), 5000);
  table.save(std::string(8000, 'y'));
  EXPECT_EQ(table.t.page_size, 8184);
}

TEST(StringTable, TextPointersSurvivePageAndEntryGrowth) {
  Table table;
  QZINT first = table.save("keep me");
  const char *text = table.t.entries[first].text;
  for (int i = 0; i < 2000; i++) table.save("identifier_" + std::to_string(i));
  EXPECT_EQ(table.t.entries[first].text, text);
  EXPECT_STREQ(text, "keep me");
  EXPECT_EQ(table.t.entries_allocated, 1024 + 8209);
  EXPECT_EQ(table.save("identifier_1500"), first + 1501);
}

TEST(StringTable, EntryArrayGrowsWhenIndex1024IsHandedOut) {
  Table table;
  for (int i = 2; i < 1024; i++) table.save("s" + std::to_string(i));
  EXPECT_EQ(table.t.entries_allocated, 1024);
  EXPECT_EQ(table.save("one more"), 1024);
  EXPECT_EQ(table.t.entries_allocated, 9233);
}

// The compiler's tree keeps an index in 32 bits: a table that has handed
// out QZ_STRING_INDEX_MAX stops instead of going on (its next index is set
// by hand: four thousand million texts would not fit in memory).
TEST(StringTableDeathTest, NoIndexBeyond32Bits) {
  qz_error_stream = stderr;
  EXPECT_EXIT(
      {
        Table table;
        table.t.top = QZ_STRING_INDEX_MAX + 1;
        qz_string_add(&table.t, "x", 1);
      },
      ::testing::ExitedWithCode(3), "\tNO MORE ALLOCATION POSSIBLE\\.\\.\\. \n");
}

TEST(StringTable, ReinitialisationEmptiesTheTable) {
  Table table;
  table.save("gone");
  qzstr_mngr(QZ_STR_INIT, &table.t);
  EXPECT_EQ(table.t.top, 2);
  EXPECT_EQ(table.lookup("gone"), 0);
  EXPECT_EQ(table.save("new"), 2);
}

// A table that comes to hold many texts doubles its chains and keeps every
// index; re-initialising it goes back to 8209 chains.
TEST(StringTable, ChainsGrowWithTheTextsAndKeepEveryIndex) {
  Table table;
  const int count = 100000;
  for (int i = 0; i < count; i++) ASSERT_EQ(table.save("name_" + std::to_string(i)), i + 2);
  EXPECT_GE(table.t.bucket_count, count / 2);
  for (int i = 0; i < count; i++) {
    ASSERT_EQ(table.lookup("name_" + std::to_string(i)), i + 2);
    ASSERT_EQ(table.save("name_" + std::to_string(i)), i + 2);
  }
  EXPECT_EQ(table.lookup(""), 1);
  EXPECT_EQ(table.lookup("name_x"), 0);
  EXPECT_EQ(table.t.top, count + 2);
  qzstr_mngr(QZ_STR_INIT, &table.t);
  EXPECT_EQ(table.t.bucket_count, QZ_STRING_BUCKETS);
  EXPECT_EQ(table.lookup("name_1"), 0);
  EXPECT_EQ(table.save("name_1"), 2);
  EXPECT_EQ(table.lookup(""), 1);
}

// Names of 8 bytes or more that differ only where qz_hash does not look
// (here the hundreds and thousands of a number in the middle) share their
// chain in a table of 8209 chains: the table moves to chains chosen by all
// bytes as soon as one grows long, with fewer texts than twice its chains.
TEST(StringTable, CollidingHashesMoveTheTableToAFullHash) {
  Table table;
  auto name = [](int i) {
    std::string digits = std::to_string(10000 + i).substr(1);
    return "Reduce_Value_" + digits;
  };
  EXPECT_EQ(qz_hash(name(1234).data(), 17), qz_hash(name(5634).data(), 17));
  for (int i = 0; i < 2000; i++) ASSERT_EQ(table.save(name(i)), i + 2);
  EXPECT_GT(table.t.bucket_count, QZ_STRING_BUCKETS);
  for (int i = 0; i < 2000; i++) ASSERT_EQ(table.lookup(name(i)), i + 2);
}

TEST(StringTable, ReservedWords) {
  Table c, lotos, other;
  EXPECT_EQ(qz_save_reserved_words(&c.t, "C"), 52);
  EXPECT_EQ(c.t.top, 53);
  EXPECT_EQ(c.lookup("asm"), 2);
  EXPECT_EQ(c.lookup("_Thread_local"), 52);
  EXPECT_EQ(c.lookup("fortran"), 19);
  EXPECT_EQ(qz_save_reserved_words(&lotos.t, "LOTOS"), 44);
  EXPECT_EQ(lotos.t.top, 45);
  EXPECT_EQ(lotos.lookup("accept"), 2);
  EXPECT_EQ(lotos.lookup(">>"), 44);
  EXPECT_EQ(qz_save_reserved_words(&other.t, "Ada"), 0);
  EXPECT_EQ(other.t.top, 2);
}

TEST(StringTable, GlobalTableIsOpenedAndFreedByItsOwnCodes) {
  qzstr_mngr(QZ_STR_INIT_GLOBAL, nullptr);
  QZINT i = qz_string_save(&qz_global_string_table, "id", 2);
  EXPECT_EQ(i, 2);
  qzstr_mngr(QZ_STR_RELEASE_GLOBAL, nullptr);
  EXPECT_EQ(qz_global_string_table.entries, nullptr);
  EXPECT_EQ(qz_global_string_table.buckets, nullptr);
  EXPECT_EQ(qz_global_string_table.page, nullptr);
}

// Two texts of the memo's lengths that share a slot of the memo: PREFIX
// followed by 1000 and by the first number after it for which they do.
std::pair<std::string, std::string> sharing_a_memo_slot(const std::string &prefix) {
  Table probe;
  qz_string_save_padded(&probe.t, "w0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 2); // allocates the memo
  auto slot = [&probe](const std::string &s) {
    const std::string buffer = s + std::string(QZ_PADDED_TEXT, '\0');
    return &qz_recent_slot(&probe.t, qz_short_text_of(buffer.data(), (QZINT)s.size()), (QZINT)s.size());
  };
  const std::string first = prefix + "1000";
  for (int i = 1001;; i++)
    if (slot(prefix + std::to_string(i)) == slot(first)) return {first, prefix + std::to_string(i)};
}

// qz_string_save_padded answers what qz_string_save answers, whatever the
// bytes after the text in its buffer, for texts that fit the memo (1 to 16
// bytes) and those that do not, met for the first time or again, when two
// texts share a slot of the memo, and for zero bytes.
TEST(StringTableMemo, PaddedSaveAnswersAsSave) {
  Table padded, plain;
  auto save_padded = [&](const std::string &s, char filler) {
    std::string buffer = s + std::string(QZ_PADDED_TEXT + 8, filler);
    return qz_string_save_padded(&padded.t, buffer.data(), (QZINT)s.size());
  };
  // Any two texts, and two that differ in their second word only.
  auto [first, second] = sharing_a_memo_slot("w");
  auto [head, tail] = sharing_a_memo_slot("abcdefgh");
  const std::vector<std::string> texts = {
      "a", "ab", "Total", "Remaining", "abcdefgh", "abcdefghi", "Start_Value_1234", "Reduce_Value_12345",
      "Remaining", "a", "abcdefgh", "abcdefgi", "Start_Value_1235", std::string("x\0y", 3),
      std::string("x\0z", 3), first, second, first, head, tail, head,
      // Zero bytes, which a slot never filled holds too.
      std::string(1, '\0'), std::string(3, '\0'),
      "Start_Value_1234", std::string(40, 'z'), second, "Total"};
  char filler = 'a';
  for (const std::string &s : texts) {
    filler = filler == 'a' ? '\xff' : 'a';
    EXPECT_EQ(save_padded(s, filler), qz_string_save(&plain.t, s.data(), (QZINT)s.size())) << s;
    EXPECT_EQ(save_padded(s, '\0'), qz_string_save(&plain.t, s.data(), (QZINT)s.size())) << s;
  }
  EXPECT_EQ(padded.t.top, plain.t.top);
  const qz_short_text total = qz_short_text_of("Total\0\0\0\0\0\0\0\0\0\0\0", 5);
  EXPECT_EQ(qz_recent_slot(&padded.t, total, 5).index, (std::uint32_t)qz_string_lookup(&plain.t, "Total", 5));
  for (QZINT i = 2; i < plain.t.top; i++)
    EXPECT_EQ(std::string(padded.t.entries[i].text, (std::size_t)padded.t.entries[i].length),
              std::string(plain.t.entries[i].text, (std::size_t)plain.t.entries[i].length));
}

// The memo is forgotten with the table's texts (re-initialised, released)
// and when the chains are rebuilt, after which a text that qz_string_add
// stored twice is found under its first index, as qz_string_save finds it.
TEST(StringTableMemo, ForgottenWithTheTableAndItsChains) {
  Table table;
  const char padded[QZ_PADDED_TEXT + 1] = "alpha";
  EXPECT_EQ(qz_string_save_padded(&table.t, padded, 5), 2);
  qzstr_mngr(QZ_STR_INIT, &table.t);
  EXPECT_EQ(table.save("beta"), 2);
  EXPECT_EQ(qz_string_save_padded(&table.t, padded, 5), 3);
  qzstr_mngr(QZ_STR_RELEASE, &table.t);
  EXPECT_EQ(table.t.recent, nullptr);
  qzstr_mngr(QZ_STR_INIT, &table.t);
  EXPECT_EQ(qz_string_save_padded(&table.t, padded, 5), 2);

  Table twice;
  const char dup[QZ_PADDED_TEXT + 1] = "dup";
  EXPECT_EQ(qz_string_add(&twice.t, "dup", 3), 2); // outside every chain
  EXPECT_EQ(qz_string_save_padded(&twice.t, dup, 3), 3);
  for (int i = 0; twice.t.bucket_count == QZ_STRING_BUCKETS; i++) twice.save("n" + std::to_string(i));
  EXPECT_EQ(qz_string_save(&twice.t, "dup", 3), 2);
  EXPECT_EQ(qz_string_save_padded(&twice.t, dup, 3), 2);
}
