// Source locations with their clamping, spellings, and the caches of the
// interned name constants.
#include <cstdlib>
#include <string>

#include "base/messages.h"
#include "tree/tests/tree_test_support.h"

namespace {

// Locations are checked as packed numbers and as printed text, then the string tables are read
// directly to check spellings and name constants. Tests that expect the message about too many
// lines call INIT_ERRORS first, since it is printed once per run and an earlier test may have used
// it up. The string tables live as long as the process and are shared by the tests, so indexes are
// compared with each other or with the table's earlier size, not with fixed numbers.
constexpr const char *TOO_MANY_LINES = "limitation: too many lines (maximum is 16777215)\n";

// One input pair with the pair expected back. A file index that is too large is clamped silently;
// only a line that is too large reports.
struct LocationCase {
  uint32_t file, line;
  uint32_t stored_file, stored_line;
  bool reports; // message 11, unless already printed in this run
};

TEST(Location, FileAndLineAreClampedToTheirFields) {
  const LocationCase cases[] = {
      {0, 0, 0, 0, false},
      {3, 42, 3, 42, false},
      {254, 1, 254, 1, false},
      {255, 10, 255, 10, false}, // the last file a program may read
      {256, 10, 255, 10, false},
      {300, 10, 255, 10, false},
      {3, 16777215, 3, 16777215, false},
      {3, 16777216, 3, 16777215, true},
      {3, 4294967295u, 3, 16777215, true},
  };
  for (const LocationCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.file) + ":" + std::to_string(c.line));
    // Without a fresh start for each case, the last one would print nothing, as the case before it
    // has already reported.
    INIT_ERRORS();
    testing::internal::CaptureStdout();
    SOURCE_LOCATION l = MAKE_LOCATION(c.file, c.line);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(LOCATION_FILE_INDEX(l), c.stored_file);
    EXPECT_EQ(LOCATION_LINE(l), c.stored_line);
    EXPECT_EQ(l, c.stored_file | c.stored_line << 8);
    // The message names the line asked for, not the clamped one.
    EXPECT_EQ(printed,
              c.reports ? std::string(USER_FILE) + ":" + std::to_string(c.line) + ": " +
                              TOO_MANY_LINES
                        : "");
  }
}

TEST(Location, TooManyLinesIsReportedOncePerRun) {
  INIT_ERRORS();
  testing::internal::CaptureStdout();
  EXPECT_EQ(LOCATION_LINE(MAKE_LOCATION(3, 16777216)), 16777215u);
  EXPECT_EQ(LOCATION_LINE(MAKE_LOCATION(3, 20000000)), 16777215u);
  // CLAMP_LINE_NUMBER shares the once-per-run state with MAKE_LOCATION, so this call adds no
  // message.
  EXPECT_EQ(CLAMP_LINE_NUMBER(1ull << 40, USER_FILE), 16777215u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            std::string(USER_FILE) + ":16777216: " + TOO_MANY_LINES);
}

TEST(Location, LineBeyond32BitsIsReportedCutToItsLowBits) {
  INIT_ERRORS();
  testing::internal::CaptureStdout();
  // The whole 64-bit value is compared with the limit. Cut to 32 bits first it would be 5, a line
  // in range; only the message shows that cut value.
  EXPECT_EQ(CLAMP_LINE_NUMBER((1ull << 32) + 5, "other.kdr"), 16777215u);
  EXPECT_EQ(CLAMP_LINE_NUMBER(16777215, "other.kdr"), 16777215u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("other.kdr:5: ") + TOO_MANY_LINES);
}

std::string printed(SOURCE_LOCATION location) {
  char *text = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&text, &size);
  SOURCE_LOCATION_PRINT(stream, location);
  // The stream must be closed before text is read, because open_memstream sets the pointer and the
  // size on flush or close. The buffer then belongs to the caller, who frees it after copying.
  fclose(stream);
  std::string result(text);
  free(text);
  return result;
}

TEST(Location, PrintsFileAndLineWithThePredefinedLibraryWithoutItsDirectory) {
  EXPECT_EQ(NO_LOCATION(), 0u);
  EXPECT_EQ(printed(NO_LOCATION()), "keldar_predefined.kdr:0");
  EXPECT_EQ(printed(MAKE_LOCATION(0, 12)), "keldar_predefined.kdr:12");
  EXPECT_EQ(printed(MAKE_LOCATION(3, 42)), "m.kdr:42");
}

// ---------------------------------------------------------------- spellings

TEST(Spelling, LetterCaseChangesTheTextButNotTheIdentifierNumber) {
  SPELLING mixed = MAKE_SPELLING("MixedCase_1", MAKE_LOCATION(3, 1));
  SPELLING capitals = MAKE_SPELLING("MIXEDCASE_1", MAKE_LOCATION(3, 2));
  SPELLING again = MAKE_SPELLING("MixedCase_1", MAKE_LOCATION(3, 3));
  EXPECT_NE(mixed.TEXT, capitals.TEXT);
  EXPECT_EQ(mixed.UPPER, capitals.UPPER);
  EXPECT_EQ(again.TEXT, mixed.TEXT);
  EXPECT_EQ(again.LOCATION, MAKE_LOCATION(3, 3));
  // MAKE_SPELLING saves the text through IDENTIFIER_TABLE; reading it back here relies on both
  // names meaning the same table.
  EXPECT_STREQ(qz_global_string_table.entries[mixed.TEXT].text, "MixedCase_1");
  EXPECT_STREQ(NAME_TABLE.entries[mixed.UPPER].text, "MIXEDCASE_1");
}

TEST(Spelling, UpperCaseBufferGrowsAndShorterNamesStayIntact) {
  std::string longest(300, 'q');
  uint64_t long_index = SAVE_UPPER_CASE_NAME(longest.c_str());
  // This call overwrites the shared buffer. The long name is checked only afterwards, so it has to
  // live in the table and not in the buffer.
  uint64_t short_index = SAVE_UPPER_CASE_NAME("ab");
  EXPECT_EQ(std::string(NAME_TABLE.entries[long_index].text), std::string(300, 'Q'));
  EXPECT_STREQ(NAME_TABLE.entries[short_index].text, "AB");
  // Only a to z change: digits, '_' and bytes beyond ASCII stay.
  uint64_t other = SAVE_UPPER_CASE_NAME("x_9\xe9z");
  EXPECT_STREQ(NAME_TABLE.entries[other].text, "X_9\xe9Z");
}

// ------------------------------------------------------------ name constants

TEST(NameConstant, IsInternedOnceOnFirstRequest) {
  // The count below holds only if nothing has entered "**" in this process before.
  QZINT before = qz_global_string_table.top;
  uint64_t first = SYMBOL_STAR_STAR();
  EXPECT_EQ(qz_global_string_table.top, before + 1);
  EXPECT_EQ(SYMBOL_STAR_STAR(), first);
  EXPECT_EQ(qz_global_string_table.top, before + 1);
  EXPECT_STREQ(qz_global_string_table.entries[first].text, "**");
}

TEST(NameConstant, ReusesTheIndexTheSourceTextGot) {
  SPELLING source = MAKE_SPELLING("xor", MAKE_LOCATION(3, 1));
  // The source text was saved first, so the constant's first request finds that entry and takes
  // its index.
  EXPECT_EQ(SYMBOL_XOR(), source.TEXT);
  EXPECT_EQ(NAME_XOR(), source.UPPER);
  // Two-word operators are one text each.
  EXPECT_STREQ(qz_global_string_table.entries[SYMBOL_AND_THEN()].text, "and then");
  EXPECT_EQ(NAME_EXIT(), NAMED("exit").UPPER);
}

} // namespace
