// Error recovery of the runtime's scanner and parser on the KELDAR tables.
// Each case is a source with an error, the runtime's exact output (echo of
// the source line, caret line, header and message) and the counts passed
// to the semantic slot when recovery switched the actions off.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "front_end/tests/recovery_harness.h"

namespace {

using recovery_test::parse_bytes;
using recovery_test::parse_source;
using recovery_test::ParseRun;

const std::string PRE = "#end-of-predefined-library\nmodule M is\n";
const std::string POST = "end module\n";

// A module whose function f has the given header (line 3) and body (line 4).
std::string with_function(const std::string &header, const std::string &body) {
  return PRE + header + "\n      " + body + "\n   end function\n" + POST;
}
std::string with_body(const std::string &body) { return with_function("   function f (x : NAT) : NAT is", body); }

// One printed message: an empty line, the source line, the caret line,
// then the header and the text.
std::string at(const std::string &place, const std::string &line, const std::string &caret,
               const std::string &text) {
  return "\n" + line + "\n" + caret + "\n" + place + ": " + text + "\n";
}

struct Case {
  const char *name;
  std::string source;
  std::string expected;
  std::string stops; // counts of the semantic slot's stops, in order
  std::map<std::string, std::string> files = {};
};

void check(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    ParseRun run = parse_source("user.kdr", c.source, c.files);
    EXPECT_EQ(run.messages, c.expected) << c.name;
    EXPECT_EQ(run.stops, c.stops) << c.name;
  }
}

TEST(ParserRecovery, LocalCorrections) {
  const std::string body4 = "      return x";
  check({
      {"a missing keyword is inserted", with_function("   function f (x : NAT) : NAT", "return x"),
       at("user.kdr:4", body4, "      ^", "warning: \"is\" is inserted before \"return\""), ""},
      {"a misspelt keyword at the error is replaced",
       PRE + "   function f is null end functoin\n" + POST,
       at("user.kdr:3", "   function f is null end functoin", "\t\t\t  ^",
          "warning: misspelling of \"functoin\" which is replaced by the keyword \"function\""),
       ""},
      {"a misspelt keyword before the error is replaced", with_body("retrun x"),
       at("user.kdr:4", "      retrun x", "\t     ^",
          "warning: misspelling of \"retrun\" before \"x\" which is replaced by the keyword \"return\""),
       ""},
      {"an extra token is deleted", with_function("   function f (x : : NAT) : NAT is", "return x"),
       at("user.kdr:3", "   function f (x : : NAT) : NAT is", "\t\t   ^", "warning: \":\" is deleted"), ""},
      {"an inserted identifier is an error", with_function("   function f (x : ) : NAT is", "return x"),
       at("user.kdr:3", "   function f (x : ) : NAT is", "\t\t   ^",
          "error: \"%IDENTIFIER\" is inserted before \")\""),
       ""},
      // "x x" is x applied as an infix operator: an operand is missing; a
      // keyword that names a function beats an identifier, and the
      // alphabetically smallest keyword wins.
      {"a keyword beats an identifier, the smaller name wins", with_body("return x x"),
       at("user.kdr:5", "   end function", "   ^", "warning: \"and\" is inserted before \"end\""), ""},
      {"a terminal shared by a reduction is still a candidate", with_body("null ; x 1 ; null"),
       at("user.kdr:4", "      null ; x 1 ; null", "\t       ^", "warning: \":=\" is inserted before \"1\""), ""},
      // Reducing the four declarations before "end" is part of every check.
      {"a right-recursive list closes inside the checked tokens",
       PRE + "   function a is null end function\n   function b is null end function\n"
             "   function c is null end function\n   function d is null end function\nend modle\n",
       at("user.kdr:7", "end modle", "    ^", "warning: \"modle\" is replaced by \"module\""), ""},
      // The predicate on ")" makes the parser perform the pending actions:
      // the token before ";" is already on the parse stack.
      {"an error right after a predicate", with_body("case x in f (y) ; -> null end case"),
       at("user.kdr:4", "      case x in f (y) ; -> null end case", "\t\t      ^", "warning: \";\" is deleted"), ""},
      {"end of file accepts without further tokens", PRE + "end\n",
       at("user.kdr:4", "", "^", "warning: \"module\" is inserted before \"end-of-file\""), ""},
  });
}

TEST(ParserRecovery, ForcedInsertionAndGlobalRecovery) {
  const std::string line3 = "end xyz abc def";
  const std::string skipped = "      null ; 1 1 1 1 1 ; null";
  const std::string listed = "      null ; x 1 1 1 1 ; null";
  check({
      {"the only terminal that may follow is forced", PRE + line3 + "\n",
       at("user.kdr:3", line3, "    ^", "warning: \"module\" is forced before \"xyz\"") +
           at("user.kdr:3", line3, "    ^", "error: \"end-of-file\" is expected") +
           at("user.kdr:3", line3, "    ^", "error: global recovery") +
           at("user.kdr:4", "", "^", "error: parsing stops on end-of-file"),
       "1"},
      {"expected terminals are listed, no key terminal resumes", "#end-of-predefined-library\nmodule M 1 2 3 4 5 is\n" + POST,
       at("user.kdr:2", "module M 1 2 3 4 5 is", "\t ^", "error: \"with\", \"(\", \"is\" is expected") +
           at("user.kdr:2", "module M 1 2 3 4 5 is", "\t ^", "error: global recovery") +
           at("user.kdr:4", "", "^", "error: parsing stops on end-of-file"),
       "1"},
      {"too many expected terminals are not listed", with_body("null ; 1 1 1 1 1 ; null"),
       at("user.kdr:4", skipped, "\t     ^", "error: global recovery") +
           at("user.kdr:4", skipped, "\t\t       ^", "warning: parsing resumes on \";\""),
       "0"},
      // No stack position takes ";" as it stands: the walk through the
      // transitions completes a construct with two states ("loop" and an
      // instruction, the first path in table order), which later tokens
      // then contradict.
      {"a construct is completed to resume", with_body("x := 1 2 3 4 5 ; null"),
       at("user.kdr:4", "      x := 1 2 3 4 5 ; null", "\t     ^", "error: global recovery") +
           at("user.kdr:4", "      x := 1 2 3 4 5 ; null", "\t\t     ^", "warning: parsing resumes on \";\"") +
           at("user.kdr:5", "   end function", "       ^", "warning: \"function\" is replaced by \"loop\"") +
           at("user.kdr:6", "end module", "    ^", "warning: \"function end\" is inserted before \"module\""),
       "2"},
      {"a listed recovery resumes on a key terminal", with_body("null ; x 1 1 1 1 ; null"),
       at("user.kdr:4", listed, "\t       ^", "error: \"[\", \"(\", \"end\", \":=\", \";\" is expected") +
           at("user.kdr:4", listed, "\t       ^", "error: global recovery") +
           at("user.kdr:4", listed, "\t\t       ^", "warning: parsing resumes on \";\""),
       "0"},
  });
}

TEST(ParserRecovery, ErrorInAnIncludedLibrary) {
  check({
      {"the header names the library and its line",
       PRE + "   library \"lib.kdr\" end library\n   function g is null end function\n" + POST,
       at("lib.kdr:2", "   return x", "   ^", "warning: \"is\" is inserted before \"return\""), "",
       {{"lib.kdr", "function f (x : NAT) : NAT\n   return x\nend function\n"}}},
  });
}

TEST(ScannerRecovery, CharacterCorrections) {
  std::string nuls = "      return x"; // a run of 60 NUL bytes as echoed
  for (int i = 0; i < 60; i++) nuls += "\\000";
  nuls += " + y";
  check({
      {"an invalid character is deleted", with_body("return x$"),
       at("user.kdr:4", "      return x$", "\t      ^", "warning: the invalid character \"$\" is deleted"), ""},
      {"an invalid character is replaced", with_body("return 'a+"),
       at("user.kdr:4", "      return 'a+", "\t       ^",
          "warning: the invalid character \"+\" is replaced by \"'\""),
       ""},
      {"a character is inserted", with_body("return f(1.5E).x"),
       at("user.kdr:4", "      return f(1.5E).x", "\t\t   ^",
          "warning: the character \"0\" is inserted before \")\""),
       ""},
      {"a run of two characters is one fault", with_body("return x\001\001 + y"),
       at("user.kdr:4", "      return x\\001\\001 + y", "\t      ^",
          "error: 2 invalid characters starting with \"\\001\" are deleted"),
       ""},
      {"a run of characters no model repairs is one fault", with_body("return x\001\002\001\001\001\001 + y"),
       at("user.kdr:4", "      return x\\001\\002\\001\\001\\001\\001 + y", "\t      ^",
          "error: 6 invalid characters starting with \"\\001\" are deleted"),
       ""},
      {"a long run of one character is one fault", with_body("return x" + std::string(60, '\0') + " + y"),
       at("user.kdr:4", nuls, "\t      ^", "error: 60 invalid characters starting with \"\\000\" are deleted"), ""},
      {"runs apart are faults apart", with_body("return x\001\001\001 ~\001\001 + y"),
       at("user.kdr:4", "      return x\\001\\001\\001 ~\\001\\001 + y", "\t      ^",
          "error: 3 invalid characters starting with \"\\001\" are deleted") +
           at("user.kdr:4", "      return x\\001\\001\\001 ~\\001\\001 + y", "\t\t\t    ^",
              "error: 2 invalid characters starting with \"\\001\" are deleted"),
       ""},
      {"a character no model repairs is deleted with an error", with_body("return x\001 \001 + y"),
       at("user.kdr:4", "      return x\\001 \\001 + y", "\t      ^", "error: \"\\001\" is deleted") +
           at("user.kdr:4", "      return x\\001 \\001 + y", "\t\t   ^",
              "warning: the invalid character \"\\001\" is deleted"),
       ""},
      {"an end of line is named", with_body("return 'a"),
       at("user.kdr:4", "      return 'a", "\t       ^",
          "warning: the invalid character \"end-of-line\" is replaced by \"'\""),
       ""},
      {"scanning stops at the end of the input", with_body("return x (* c"),
       at("user.kdr:7", "", "^", "error: scanning stops on end-of-file") +
           at("user.kdr:4", "      return x (* c", "\t       ^", "error: global recovery") +
           at("user.kdr:4", "      return x (* c", "\t       ^", "error: parsing stops on end-of-file"),
       "1"},
  });
}

TEST(ParserRecovery, LocalCorrectionsKeepTheActions) {
  ParseRun good = parse_source("user.kdr", with_body("return x"));
  ParseRun repaired = parse_source("user.kdr", with_function("   function f (x : NAT) : NAT", "return x"));
  EXPECT_EQ(good.messages, "");
  EXPECT_EQ(repaired.actions, good.actions);
  EXPECT_EQ(repaired.stops, "");
}

// The fuzz targets' input is read from memory, the empty one too, and
// their messages are kept there, so that no file is shared with other
// processes.
// Where the null device is a plain file that other programs write into, an
// empty input read from it is their output, and two targets writing their
// messages into it while reading it fed each other without end.  Shown in
// a private mount namespace where text is planted over the null device
// (skipped where such a namespace may not be made).
TEST(ParseBytes, TheEmptyInputReadsNoFile) {
  constexpr int NO_NAMESPACE = 77;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60); // a parse that never ends fails, by the signal
    const ParseRun expected = parse_bytes("", 0);
    char planted[] = "/tmp/molven_planted_XXXXXX";
    const int fd = mkstemp(planted);
    if (fd < 0) _exit(NO_NAMESPACE);
    const bool private_null = unshare(CLONE_NEWNS) == 0 &&
                              mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                              mount(planted, "/dev/null", nullptr, MS_BIND, nullptr) == 0;
    unlink(planted);
    if (!private_null) _exit(NO_NAMESPACE);
    const char text[] = "module m is ? ) ( 'x\n";
    if (write(fd, text, sizeof text - 1) != (ssize_t)(sizeof text - 1)) _exit(1);
    const ParseRun run = parse_bytes("", 0);
    const bool same = run.messages == expected.messages && run.stops == expected.stops &&
                      run.actions == expected.actions && !expected.messages.empty();
    _exit(same ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == NO_NAMESPACE) GTEST_SKIP() << "no private mount namespace";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

} // namespace
