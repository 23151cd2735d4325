// The message table and SIGNAL_ERROR's printing and effects.
//
// The table walk checks every row against the classes' rules and the
// format's conversions, and prints every message that returns, comparing the
// line with one built independently from the row.  Effects that end the run
// are death tests; their standard output is sent to standard error there so
// that the exact line can be matched.
#include <unistd.h>

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "base/messages.h"
#include "base/options.h"
#include "base/string_tables.h"

namespace {

// Every test here drives the same process-wide message state, so the fixture puts it back before
// each one. Without that, the flag set by the depend test would silence whatever test runs after
// it in the same process.
class Messages : public ::testing::Test {
protected:
  void SetUp() override {
    // Clears the delayed error count and the record of messages already printed. Several tests
    // compare the count with an exact number, and message 11 prints only once between two resets.
    INIT_ERRORS();
    DEPEND_FLAG = false;
    C_FILE_NAME[0] = '\0';
  }
};

// The conversions of a format, one letter each ("%s", "%u", "%d"; any other
// conversion or a lone '%' yields '?').
std::string conversions(const char *format) {
  // One letter is kept per conversion, in order: "%s at %u" gives "su". The character after a '%'
  // is consumed with it, so "%%" gives a single '?'.
  std::string found;
  for (const char *p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    ++p;
    found += (*p == 's' || *p == 'u' || *p == 'd') ? *p : '?';
    // A format ending in '%' leaves p on the terminator; without this break the loop's ++p would
    // step past the end of the string.
    if (*p == '\0') break;
  }
  return found;
}

// The line a message prints for the values "S" and 7.
std::string expected_line(MESSAGE_NUMBER code, const char *prefix) {
  // Indexed by the row's CLASS, so the order of the words must follow the values of the class
  // constants.
  static const char *words[] = {"error", "warning", "WARNING", "limitation", "bug"};
  MESSAGE_ATTRIBUTES a = GET_MESSAGE_ATTRIBUTES(code);
  std::string text = std::regex_replace(a.FORMAT, std::regex("%s"), "S");
  text = std::regex_replace(text, std::regex("%[ud]"), "7");
  return std::string(prefix) + words[a.CLASS] + ": " + text + "\n";
}

// Signals CODE with the value "S" for each "%s" and 7 for each number, by
// the conversions its format asks for.
void signal_with_values(MESSAGE_NUMBER number, const char *file, uint32_t line) {
  // SIGNAL_ERROR takes a MESSAGE and does not accept a bare number, hence the cast for codes that
  // come from a loop.
  const MESSAGE code = static_cast<MESSAGE>(number);
  // The letters select a call whose values have the types and order the format reads: "ds" passes
  // 7 and then "S". A row with a new combination falls through to the failure at the end, and
  // needs its own branch there.
  const std::string c = conversions(GET_MESSAGE_ATTRIBUTES(code).FORMAT);
  const char *s = "S";
  const unsigned u = 7;
  const int d = 7;
  if (c == "") SIGNAL_ERROR(code, file, line);
  else if (c == "s") SIGNAL_ERROR(code, file, line, s);
  else if (c == "u") SIGNAL_ERROR(code, file, line, u);
  else if (c == "ds") SIGNAL_ERROR(code, file, line, d, s);
  else if (c == "ss") SIGNAL_ERROR(code, file, line, s, s);
  else if (c == "us") SIGNAL_ERROR(code, file, line, u, s);
  else if (c == "uu") SIGNAL_ERROR(code, file, line, u, u);
  else if (c == "sss") SIGNAL_ERROR(code, file, line, s, s, s);
  else if (c == "ssss") SIGNAL_ERROR(code, file, line, s, s, s, s);
  else if (c == "sssu") SIGNAL_ERROR(code, file, line, s, s, s, u);
  else if (c == "usus") SIGNAL_ERROR(code, file, line, u, s, u, s);
  else if (c == "ssssu") SIGNAL_ERROR(code, file, line, s, s, s, s, u);
  else ADD_FAILURE() << "message " << code << ": no call for the values " << c;
}

TEST_F(Messages, TableRowsObeyTheClassRules) {
  unsigned per_class[5] = {}, delayed_errors = 0, fatal_limitations = 0;
  for (MESSAGE_NUMBER code = 0; code <= MESSAGE_NUMBER_LAST; ++code) {
    SCOPED_TRACE(code);
    MESSAGE_ATTRIBUTES a = GET_MESSAGE_ATTRIBUTES(code);
    // These three numbers carry no message of their own and stay out of the class counts. The
    // counts expected below add up to 195, which with these three makes 198 rows, numbered 0 to
    // 197.
    if (code == 1 || code == 22 || code == 196) {
      EXPECT_STREQ(a.FORMAT, "unknown error code");
      continue;
    }
    ++per_class[a.CLASS];
    // Delayed implies fatal: a row that is delayed but not fatal fails here.
    EXPECT_TRUE(!a.DELAYED || a.FATAL);
    switch (a.CLASS) {
    case CLASS_ERROR:
      EXPECT_TRUE(a.FATAL);
      delayed_errors += a.DELAYED;
      break;
    case CLASS_WARNING:
    case CLASS_HIGHLIGHT_WARNING:
      EXPECT_FALSE(a.FATAL);
      break;
    case CLASS_LIMITATION:
      // Message 11 is the one limitation that lets the run continue, which is why six limitations
      // are expected below but only five fatal ones. It is also the only message marked ONCE.
      EXPECT_EQ(a.FATAL, code != 11);
      EXPECT_FALSE(a.DELAYED);
      fatal_limitations += a.FATAL;
      break;
    case CLASS_BUG:
      EXPECT_TRUE(a.FATAL);
      EXPECT_FALSE(a.DELAYED);
      break;
    }
    EXPECT_EQ(a.ONCE, code == 11);
    std::string c = conversions(a.FORMAT);
    EXPECT_EQ(c.find('?'), std::string::npos) << a.FORMAT;
    // With one letter per conversion, the length of the string is the number of values the format
    // reads, and the row's ARGUMENTS must agree with it.
    EXPECT_EQ(c.size(), a.ARGUMENTS) << a.FORMAT;
  }
  EXPECT_EQ(per_class[CLASS_ERROR], 120u);
  EXPECT_EQ(delayed_errors, 100u);
  EXPECT_EQ(per_class[CLASS_WARNING], 50u);
  EXPECT_EQ(per_class[CLASS_HIGHLIGHT_WARNING], 2u);
  EXPECT_EQ(per_class[CLASS_LIMITATION], 6u);
  EXPECT_EQ(fatal_limitations, 5u);
  EXPECT_EQ(per_class[CLASS_BUG], 17u);
  EXPECT_EQ(GET_MESSAGE_ATTRIBUTES(188).CLASS, CLASS_HIGHLIGHT_WARNING);
  EXPECT_EQ(GET_MESSAGE_ATTRIBUTES(189).CLASS, CLASS_HIGHLIGHT_WARNING);
}

// Locations of the only unlocated messages, which the callers rely on.
TEST_F(Messages, UnlocatedMessagesAreTheListedOnes) {
  std::string unlocated;
  for (MESSAGE_NUMBER code = 0; code <= MESSAGE_NUMBER_LAST; ++code) {
    // Number 196 is not skipped here as it is in the class rules, so its row must be marked as
    // located for the expected list to hold.
    if (code != 1 && code != 22 && !GET_MESSAGE_ATTRIBUTES(code).LOCATION)
      unlocated += std::to_string(code) + " ";
  }
  EXPECT_EQ(unlocated, "0 2 3 4 5 6 7 8 12 26 27 28 29 186 187 190 191 195 197 ");
}

// Every message that returns prints its one exact line.
TEST_F(Messages, EveryReturningMessagePrintsItsLine) {
  for (MESSAGE_NUMBER code = 0; code <= MESSAGE_NUMBER_LAST; ++code) {
    MESSAGE_ATTRIBUTES a = GET_MESSAGE_ATTRIBUTES(code);
    // A fatal message that is not delayed would end the test program itself, so those rows are
    // left out. Delayed errors return and are included.
    if (a.FATAL && !a.DELAYED) continue;
    SCOPED_TRACE(code);
    // Reset for each message, so that the count checked at the end of the pass is 1 or 0 for this
    // message alone rather than a running total.
    INIT_ERRORS();
    testing::internal::CaptureStdout();
    if (a.LOCATION) {
      signal_with_values(code, "./m.kdr", 12);
    } else {
      signal_with_values(code, NO_FILE, NO_LINE);
    }
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, expected_line(code, a.LOCATION ? "m.kdr:12: " : "molven: "));
    EXPECT_EQ(DELAYED_ERROR_COUNT, a.DELAYED ? 1u : 0u);
  }
}

// Exactly one leading "./" is dropped from the file name: "././m.kdr" keeps its second one, and
// "../m.kdr" is left whole.
TEST_F(Messages, LocationPrefix) {
  struct {
    const char *file, *printed;
  } cases[] = {
      {"./m.kdr", "m.kdr:7: "},
      {"../m.kdr", "../m.kdr:7: "},
      {"././m.kdr", "./m.kdr:7: "},
      {"dir/m.kdr", "dir/m.kdr:7: "},
  };
  for (auto &c : cases) {
    testing::internal::CaptureStdout();
    REPORT_AT(MSG_LOOP_AT_MOST_ONCE, c.file, 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(c.printed) + "warning: loop body is executed at most once\n");
  }
}

TEST_F(Messages, TooManyLinesIsPrintedOnceAndReturns) {
  testing::internal::CaptureStdout();
  REPORT_AT(MSG_TOO_MANY_LINES, "a.kdr", 16777215, 16777215u);
  // The second call names another file and still prints nothing: the once-only rule goes by
  // message number, not by place.
  REPORT_AT(MSG_TOO_MANY_LINES, "b.kdr", 16777215, 16777215u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "a.kdr:16777215: limitation: too many lines (maximum is 16777215)\n");
  EXPECT_TRUE(MESSAGE_PRINTED[11]);
  EXPECT_EQ(DELAYED_ERROR_COUNT, 0u);
}

TEST_F(Messages, UnknownNumbersPrintABugAndReturn) {
  // 1 and 22 lie inside the table, the other two beyond its end. 4000000000 would turn negative as
  // a signed 32-bit number, so it also exercises the range check against a signed comparison.
  for (MESSAGE_NUMBER code : {1u, 22u, MESSAGE_NUMBER_LAST + 1, 4000000000u}) {
    testing::internal::CaptureStdout();
    SIGNAL_ERROR(static_cast<MESSAGE>(code), "m.kdr", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "m.kdr:3: bug: unknown error code\n");
  }
  EXPECT_EQ(DELAYED_ERROR_COUNT, 0u);
}

TEST_F(Messages, ImmediateStopPrintsThenExits) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        REPORT_UNLOCATED(MSG_FILE_NOT_WRITABLE, "m.c");
      },
      testing::ExitedWithCode(1), "^molven: error: file \"m.c\" is not writable\n$");
}

TEST_F(Messages, DelayedErrorsStopAtTheNextBoundaryWithoutFurtherOutput) {
  testing::internal::CaptureStdout();
  REPORT_AT(MSG_NOT_DECLARED, "m.kdr", 4, "variable", "X");
  REPORT_AT(MSG_NOT_DECLARED, "m.kdr", 5, "variable", "Y");
  REPORT_AT(MSG_DEAD_CODE, "m.kdr", 6, "instruction", "return"); // the phase goes on
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "m.kdr:4: error: variable X is not declared\n"
            "m.kdr:5: error: variable Y is not declared\n"
            "m.kdr:6: warning: unreachable instruction (dead code) after return\n");
  EXPECT_EQ(DELAYED_ERROR_COUNT, 2u);
  // The child starts with the two errors already counted. The empty pattern requires the stop to
  // be silent, the errors having been printed when they were signalled.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        STOP_IF_DELAYED_ERRORS();
      },
      testing::ExitedWithCode(1), "^$");
}

// A warning leaves the delayed count at zero, so the boundary call must return; if it stopped, the
// final comparison would never be reached.
TEST_F(Messages, NoDelayedErrorNoStop) {
  testing::internal::CaptureStdout();
  REPORT_UNLOCATED(MSG_UNKNOWN_OPTION, "-x");
  STOP_IF_DELAYED_ERRORS();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "molven: warning: unknown option \"-x\" (ignored)\n");
}

TEST_F(Messages, DependSilencesMessagesButKeepsTheirEffects) {
  DEPEND_FLAG = true;
  testing::internal::CaptureStdout();
  REPORT_AT(MSG_LOTOS_NAME_ALREADY_USED, "m.kdr", 2, "f", "function", "F", "m.kdr", 1u);
  REPORT_UNLOCATED(MSG_UNKNOWN_OPTION, "-x");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The silenced error still counts, so a depend run fails at the next boundary just as a normal
  // one would.
  EXPECT_EQ(DELAYED_ERROR_COUNT, 1u);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        REPORT_UNLOCATED(MSG_FILE_NOT_READABLE, "m.kdr");
      },
      testing::ExitedWithCode(1), "^$");
}

// The second call gives a line but no file: either one alone is enough to count as a location.
TEST_F(Messages, MisplacedLocationIsAnInternalError) {
  EXPECT_DEATH(SIGNAL_ERROR(MSG_MISSING_SOURCE_FILE, "m.kdr", 3), "message 2 called with a location");
  EXPECT_DEATH(SIGNAL_ERROR(MSG_UNKNOWN_OPTION, NO_FILE, 5, "-x"), "message 0 called with a location");
}

// REPORT finds the file of a location through the include manager's
// record (without its "./") and converts each value as its format reads it.
TEST_F(Messages, ReportLocatesByTheIncludeRecord) {
  qzstr_mngr(QZ_STR_INIT_GLOBAL, nullptr);
  qzstr_mngr(QZ_STR_INIT, &INCLUDED_FILE_TABLE);
  qzincl_mngr(QZ_INCL_SEPARATE, &INCLUDED_FILE_TABLE, "lib/keldar_predefined.kdr");
  // The predefined library is entered first and gets file index 0, so this file gets index 1, the
  // first value given to MAKE_LOCATION below. The 7 is the length of "./m.kdr".
  qz_string_save(&INCLUDED_FILE_TABLE, "./m.kdr", 7);
  // The largest 16-bit value shows that widening keeps it unsigned: it must print as 65535, not as
  // -1.
  const uint16_t narrow = 65535;
  testing::internal::CaptureStdout();
  REPORT(MSG_NOT_DECLARED, MAKE_LOCATION(1, 4), "variable", "X");
  REPORT(MSG_BRANCH_PATTERN_COUNT, MAKE_LOCATION(0, 9), narrow, 2u);
  REPORT(MSG_ILLEGAL_PRAGMA_VALUE, MAKE_LOCATION(1, 5), -3, "bits");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "m.kdr:4: error: variable X is not declared\n"
            "lib/keldar_predefined.kdr:9: error: branch with 65535 pattern(s) in a \"case\" with 2 value(s)\n"
            "m.kdr:5: error: illegal value -3 for pragma !bits\n");
  EXPECT_EQ(DELAYED_ERROR_COUNT, 3u);
}

} // namespace
