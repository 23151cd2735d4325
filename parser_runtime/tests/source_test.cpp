// Source manager: positions, look-ahead, push-back, buffers, the byte
// values of pushed texts and relocation records.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "parser_runtime/varnok.h"

namespace {

struct text_source {
  explicit text_source(const char *text) { qzsrc_mngr(QZ_SRC_START, (FILE *)nullptr, text); }
  ~text_source() { qzsrc_mngr(QZ_SRC_RELEASE); }
};

struct file_source {
  FILE *f;
  explicit file_source(const std::string &bytes) : f(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    qzsrc_mngr(QZ_SRC_START, f, "file.kdr");
  }
  ~file_source() {
    qzsrc_mngr(QZ_SRC_RELEASE);
    std::fclose(f);
  }
};

struct at {
  qz_char c;
  std::uint64_t line, column;
};

void expect_next(const at &want) {
  qz_char c = qz_next_char();
  EXPECT_EQ(c, want.c);
  EXPECT_EQ(qz_source_state.current_position.line, want.line) << (int)want.c;
  EXPECT_EQ(qz_source_state.current_position.column, want.column) << (int)want.c;
}

} // namespace

TEST(Source, TextSourceDeliversPositionsThenEndOfInput) {
  text_source s("ab");
  EXPECT_STREQ(qz_source_state.current_position.file_name, "<string>");
  for (const at &w : {at{'a', 1, 1}, at{'b', 1, 2}, at{-1, 1, 3}, at{-1, 1, 4}}) expect_next(w);
  EXPECT_EQ(qz_source_state.string_index, 1);
}

TEST(Source, FileStartingWithANewline) {
  file_source s("\nx\n\ny");
  for (const at &w : {at{'\n', 1, 1}, at{'x', 2, 1}, at{'\n', 2, 2}, at{'\n', 3, 1}, at{'y', 4, 1}, at{-1, 4, 2}})
    expect_next(w);
}

TEST(Source, LookAheadGivesThePositionsOfLaterConsumption) {
  file_source s("a\nbc");
  qz_next_char(); // a
  EXPECT_EQ(qz_lookahead_first(), '\n');
  EXPECT_EQ(qz_lookahead_next(), 'b');
  EXPECT_EQ(qz_source_state.buffer_positions[2].line, 2u);
  EXPECT_EQ(qz_source_state.buffer_positions[2].column, 1u);
  qz_lookahead_back(1);
  EXPECT_EQ(qz_lookahead_next(), 'b');
  EXPECT_EQ(qz_source_state.current_char, 'a'); // nothing consumed
  for (const at &w : {at{'\n', 1, 2}, at{'b', 2, 1}, at{'c', 2, 2}, at{-1, 2, 3}}) expect_next(w);
}

TEST(Source, NineEntriesMoveTheBufferToTheHeap) {
  text_source s("0123456789");
  qz_next_char();
  qz_lookahead_first();
  for (int i = 0; i < 6; i++) qz_lookahead_next(); // 8 entries: 0 to 7
  qz_char *static_buffer = qz_source_state.buffer;
  EXPECT_EQ(qz_source_state.buffer_size, 8);
  EXPECT_EQ(qz_lookahead_next(), '8'); // the ninth entry
  EXPECT_NE(qz_source_state.buffer, static_buffer);
  EXPECT_EQ(qz_source_state.buffer_size, 16);
  for (char c = '1'; c <= '9'; c++) EXPECT_EQ(qz_next_char(), c);  // buffered, then read
  // The static pair is free again for the next source.
  qzsrc_mngr(QZ_SRC_RELEASE); // the heap buffer of this source
  text_source t("x");
  qz_next_char();
  qz_lookahead_first();
  EXPECT_EQ(qz_source_state.buffer, static_buffer);
}

TEST(Source, PushedTextIsReadAgainBeforeThePendingLookAhead) {
  text_source s("wxyz");
  qz_next_char(); // w
  qz_next_char(); // x
  qz_lookahead_first();
  qz_lookahead_next(); // y, z buffered
  qz_push_text('p', "AB", 2, {"<string>", 7, 3});
  EXPECT_EQ(qz_source_state.current_char, 'A');
  EXPECT_EQ(qz_source_state.previous_char, 'p');
  EXPECT_EQ(qz_source_state.current_position.column, 3u);
  std::string rest;
  for (qz_char c; (c = qz_next_char()) != -1;) rest += (char)c;
  EXPECT_EQ(rest, "Bxyz");
}

TEST(Source, PushedTextPositionsAndLineBreaks) {
  text_source s("z");
  qz_next_char();
  qz_push_text(-1, "a\nb", 3, {"f", 4, 9});
  EXPECT_EQ(qz_source_state.current_position.line, 4u);
  for (const at &w : {at{'\n', 4, 10}, at{'b', 5, 1}, at{'z', 1, 1}, at{-1, 1, 2}}) expect_next(w);
}

TEST(Source, BytesOfPushedTextsAreSigned) {
  file_source s(std::string("\xc8", 1));
  EXPECT_EQ(qz_next_char(), 200);
  qz_push_text(-1, "\xc8\xff", 2, qz_source_state.current_position);
  EXPECT_EQ(qz_source_state.current_char, -56);
  EXPECT_EQ(qz_next_char(), -1); // byte 255 reads as the end of the input
}

TEST(Source, EmptyPushOnlySetsThePreviousCharacter) {
  text_source s("ab");
  qz_next_char();
  qz_push_text('q', "", 0, qz_source_state.current_position);
  EXPECT_EQ(qz_source_state.current_char, 'a');
  EXPECT_EQ(qz_source_state.previous_char, 'q');
  EXPECT_EQ(qz_next_char(), 'b');
}

TEST(Source, UngetMakesACharacterCurrentBeforeTheBufferedOne) {
  text_source s("ab");
  qz_next_char();
  qz_lookahead_first();
  qz_unget_char('X');
  EXPECT_EQ(qz_source_state.current_char, 'X');
  EXPECT_EQ(qz_next_char(), 'a');
  EXPECT_EQ(qz_next_char(), 'b');
}

TEST(Source, RelocationsRenameAndRenumber) {
  text_source s("x");
  qz_scanner_state.token_position.line = 10;
  qzsrc_mngr(QZ_SRC_RELOCATE_BY, "other.kdr", (QZINT)100);
  qz_scanner_state.token_position.line = 20;
  qzsrc_mngr(QZ_SRC_RELOCATE_TO, "third.kdr", (QZINT)5);
  qz_source_index before{"main", 3, 1}, middle{"main", 15, 1}, after{"main", 25, 1};
  EXPECT_STREQ(qz_position_file_name(before), "main");
  EXPECT_EQ(qz_position_line(before), 3u);
  EXPECT_STREQ(qz_position_file_name(middle), "other.kdr");
  EXPECT_EQ(qz_position_line(middle), 115u);
  EXPECT_STREQ(qz_position_file_name(after), "third.kdr");
  EXPECT_EQ(qz_position_line(after), 10u);
  qzsrc_mngr(QZ_SRC_RELEASE);
  EXPECT_EQ(qz_source_state.relocations, nullptr);
}

// Files are read in blocks of 32768 bytes: characters, positions, look-ahead
// and push-back are the same on both sides of a block's end and past the
// second block, and bytes above 127 stay positive.
TEST(Source, FileReadAcrossBlockEnds) {
  std::string bytes;
  for (int i = 0; bytes.size() < 70000; i++) bytes += std::string(i % 97, (char)('a' + i % 26)) + "\xe9\n";
  file_source s(bytes);
  auto byte = [&bytes](std::size_t k) { return (qz_char)(unsigned char)bytes[k]; };
  std::uint64_t line = 1, column = 0;
  for (std::size_t k = 0; k < bytes.size(); k++) {
    if (k == 32766) {
      // Byte 32765 is current: look ahead over the block's end, and back.
      EXPECT_EQ(qz_lookahead_first(), byte(k));
      for (std::size_t j = k + 1; j < k + 6; j++) EXPECT_EQ(qz_lookahead_next(), byte(j));
      qz_lookahead_back(6);
    }
    if (k == 40000) {
      // Two characters pushed back before the current byte 39999, which
      // then comes again at its own position.
      qz_push_text(qz_source_state.previous_char, "xy", 2, qz_source_state.current_position);
      EXPECT_EQ(qz_source_state.current_char, 'x');
      EXPECT_EQ(qz_next_char(), 'y');
      EXPECT_EQ(qz_next_char(), byte(k - 1));
      EXPECT_EQ(qz_source_state.current_position.line, line);
      EXPECT_EQ(qz_source_state.current_position.column, column);
    }
    ASSERT_EQ(qz_next_char(), byte(k)) << k;
    column += 1;
    ASSERT_EQ(qz_source_state.current_position.line, line) << k;
    ASSERT_EQ(qz_source_state.current_position.column, column) << k;
    if (byte(k) == '\n') line += 1, column = 0;
  }
  EXPECT_EQ(qz_next_char(), -1);
  EXPECT_EQ(qz_next_char(), -1);
}

// Looking ahead from every character while reading on, as the scanner's
// recovery does along a run of invalid characters, reads the buffer all
// the way: it keeps to the few entries looked at, rather than doubling
// again and again with the characters read, and delivers the same
// characters and positions.
TEST(Source, LookAheadFromEveryCharacterKeepsTheBufferSmall) {
  std::string bytes;
  for (int i = 0; i < 100000; i++) bytes += i % 50 == 49 ? '\n' : (char)('a' + i % 26);
  file_source s(bytes);
  std::uint64_t line = 1, column = 1;
  qz_next_char();
  for (std::size_t k = 0; k + 5 < bytes.size(); k++) {
    ASSERT_EQ(qz_source_state.current_char, (qz_char)bytes[k]) << k;
    ASSERT_EQ(qz_source_state.current_position.line, line) << k;
    ASSERT_EQ(qz_source_state.current_position.column, column) << k;
    EXPECT_EQ(qz_lookahead_first(), (qz_char)bytes[k + 1]);
    for (std::size_t j = k + 2; j <= k + 5; j++) ASSERT_EQ(qz_lookahead_next(), (qz_char)bytes[j]) << k;
    ASSERT_LE(qz_source_state.buffer_size, 16) << k;
    if (bytes[k] == '\n') line += 1, column = 1;
    else column += 1;
    qz_next_char();
  }
}

// qz_pass_repeated(x, distance): past every x followed by `distance` more
// x, as qz_next_char would go; the rest of the run and what follows it are
// then read as they would have been, at the same positions.  From a file
// (a block at a time, across a block's end, up to the end of the input)
// and from a text, with and without characters of the run looked at.
TEST(Source, PassRepeatedGoesOnWhileTheRunIsLongerThanTheDistance) {
  struct run_case {
    const char *name;
    bool file;
    std::string before; // read before the run
    std::size_t run;    // characters x = 1
    std::string after;
    QZINT distance;
    bool look_ahead; // look two characters ahead first
  };
  const std::vector<run_case> cases = {
      {"file, run then text", true, "ab\n", 7, "yz", 2, false},
      {"file, run looked at", true, "ab\n", 7, "y\nz", 2, true},
      {"file, run up to the end", true, "q", 6, "", 4, true},
      {"file, run across blocks", true, std::string(32760, 'a') + "\n", 70000, "\nw", 5, true},
      {"file, run no longer than the distance", true, "p", 3, "r", 3, true},
      {"file, run one longer than the distance", true, "p", 4, "r", 3, true},
      {"text, run then text", false, "ab", 9, "c", 3, true},
  };
  for (const run_case &c : cases) {
    const std::string bytes = c.before + std::string(c.run, '\1') + c.after;
    std::vector<at> expected; // every character, the end of the input twice
    std::uint64_t line = 1, column = 1;
    for (std::size_t k = 0; k < bytes.size() + 2; k++) {
      const qz_char ch = k < bytes.size() ? (qz_char)(unsigned char)bytes[k] : -1;
      expected.push_back({ch, line, column});
      if (ch == '\n') line += 1, column = 1;
      else column += 1;
    }
    FILE *f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    if (c.file) qzsrc_mngr(QZ_SRC_START, f, "file.kdr");
    else qzsrc_mngr(QZ_SRC_START, (FILE *)nullptr, bytes.c_str());
    for (std::size_t k = 0; k <= c.before.size(); k++) qz_next_char();
    if (c.look_ahead) {
      qz_lookahead_first();
      qz_lookahead_next();
    }
    const QZINT longer = (QZINT)c.run - c.distance;
    qz_source_index last{};
    EXPECT_EQ(qz_pass_repeated(1, c.distance, &last), longer > 0 ? longer : 0) << c.name;
    std::size_t k = c.before.size() + (longer > 0 ? (std::size_t)longer : 0);
    if (longer > 0) {
      EXPECT_EQ(last.line, expected[k - 1].line) << c.name;
      EXPECT_EQ(last.column, expected[k - 1].column) << c.name;
    }
    for (bool first = true; k < expected.size(); k++, first = false) {
      if (!first) qz_next_char();
      ASSERT_EQ(qz_source_state.current_char, expected[k].c) << c.name << " " << k;
      ASSERT_EQ(qz_source_state.current_position.line, expected[k].line) << c.name << " " << k;
      ASSERT_EQ(qz_source_state.current_position.column, expected[k].column) << c.name << " " << k;
    }
    qzsrc_mngr(QZ_SRC_RELEASE);
    std::fclose(f);
  }
}
