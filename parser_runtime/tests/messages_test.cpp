// Error manager: headers of every mode, the echo of the source line with
// its caret line (tabs, control characters, columns beyond the line), the
// counts, notes, the message file and the internal-error trap.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "parser_runtime/tests/test_support.h"

namespace {

// Gives each test a temporary source of four lines: plain text, a leading tab, a control character
// and a short line. The message manager starts open with its counts at zero, and TearDown undoes
// the steps of SetUp in reverse order.
struct message_fixture : ::testing::Test {
  captured_stream out;
  std::string path;
  void SetUp() override {
    char templ[] = "/tmp/qz_messages_XXXXXX";
    int fd = mkstemp(templ);
    // mkstemp writes the final name into templ, so the path can be copied only after the call.
    path = templ;
    FILE *f = fdopen(fd, "w");
    std::fputs("first line\n\tx y\na\001b\nab\n", f);
    std::fclose(f);
    qzstr_mngr(QZ_STR_INIT_GLOBAL, nullptr);
    qzerr_mngr(QZ_ERR_OPEN);
    qzerr_mngr(QZ_ERR_CLEAR_COUNTS);
  }
  void TearDown() override {
    qzerr_mngr(QZ_ERR_CLOSE);
    qzstr_mngr(QZ_STR_RELEASE_GLOBAL, nullptr);
    std::remove(path.c_str());
  }
  std::string message(std::uint64_t line, std::uint64_t column, QZINT severity = QZ_SEVERITY_ERROR) {
    return message_in(path, line, column, severity);
  }
  // Issues one message and returns just the text it printed, since the capture is emptied first.
  // The severity title fills the %s and 7 fills the %d, hence "oops 7" in the expected texts.
  std::string message_in(const std::string &file, std::uint64_t line, std::uint64_t column,
                         QZINT severity = QZ_SEVERITY_ERROR) {
    out.clear();
    qz_message({file.c_str(), line, column}, severity, "%soops %d",
               severity == QZ_SEVERITY_WARNING ? "warning: " : "error: ", 7);
    return out.text();
  }
};

// A file of its own beside the fixture's, removed with the test.
struct scratch_file {
  std::string path;
  explicit scratch_file(const std::string &text) {
    char templ[] = "/tmp/qz_messages_XXXXXX";
    int fd = mkstemp(templ);
    path = templ;
    FILE *f = fdopen(fd, "w");
    // fwrite takes the length from the string, so a text with null characters is written whole,
    // where fputs would stop at the first one.
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  ~scratch_file() { std::remove(path.c_str()); }
};

// The characters k..k+n-1 (from 0) of a line whose character k is the digit k mod 10.
std::string digits(std::size_t k, std::size_t n) {
  std::string s;
  for (std::size_t i = k; i < k + n; i++) s += (char)('0' + i % 10);
  return s;
}

} // namespace

TEST_F(message_fixture, HeadersEchoesAndCaretsByMode) {
  const std::string h3 = path + ":2: ";
  qzerr_mngr(QZ_ERR_HEADER_MODE, QZ_HEADER_FILE_AND_LINE, "%s:%lu: ");
  // The tab fills display columns 0 to 7, so "y", the fourth character, stands at display column
  // 10: a tab and two blanks in the caret line.
  EXPECT_EQ(message(2, 4), "\n\tx y\n\t  ^\n" + h3 + "error: oops 7\n");
  qzerr_mngr(QZ_ERR_HEADER_MODE, 0);
  // Mode 0 prints a bar, a backspace and then the caret over it, and its header names the column
  // as well as the line.
  EXPECT_EQ(message(2, 4), "\n\tx y\n\t  |\b^\n" + path + ", line 2: column 4: error: oops 7\n");
  qzerr_mngr(QZ_ERR_HEADER_MODE, 2, "HEAD ");
  EXPECT_EQ(message(1, 1), "\nfirst line\n^\nHEAD error: oops 7\n");
  // Mode 9 still echoes the line, but prints neither a caret nor a file and line header.
  qzerr_mngr(QZ_ERR_HEADER_MODE, 9);
  EXPECT_EQ(message(1, 2), "\nfirst line\n error: oops 7\n");
}

TEST_F(message_fixture, CaretColumns) {
  // The empty header leaves just the echo, the caret line and the message to compare.
  qzerr_mngr(QZ_ERR_HEADER_MODE, QZ_HEADER_FILE_AND_LINE, "");
  const struct { std::uint64_t line, column; const char *echo; } cases[] = {
      {1, 1, "first line\n^\n"},
      {1, 9, "first line\n        ^\n"},      // display column 8: eight blanks
      {1, 10, "first line\n\t ^\n"},          // from 9 on, tabs and at most 8 blanks
      {1, 12, "first line\n\t   ^\n"},       // beyond the line, past a tab stop
      {2, 2, "\tx y\n        ^\n"},           // after a tab
      {3, 3, "a\\001b\n     ^\n"},           // a control character takes four columns
      {4, 3, "ab\n  ^\n"},                    // just after the line's last character
      {4, 6, "ab\n   ^\n"},                   // beyond: one column after that
  };
  for (const auto &c : cases)
    EXPECT_EQ(message(c.line, c.column), "\n" + std::string(c.echo) + "error: oops 7\n")
        << c.line << ":" << c.column;
}

TEST_F(message_fixture, LongLinesAreEchoedAroundTheColumn) {
  qzerr_mngr(QZ_ERR_HEADER_MODE, QZ_HEADER_FILE_AND_LINE, "");
  scratch_file file("x\n" + digits(0, 300) + "\n" + digits(0, 120) + "\n" + digits(0, 121) + "\n" +
                    "\t" + digits(1, 299));
  const std::string caret_53 = "\t\t\t\t\t\t     ^\n"; // "..." and 50 characters before it
  // A cut line shows up to 50 characters before the column and 50 from it on. Column 150 is
  // character 149 counted from 0, so the window runs from 99 to 198 and the caret stands at 3 + 50
  // = 53, or six tabs and five blanks. Column 51 still reaches back to character 0, so no dots
  // come first and the caret stands at 50.
  const struct { std::uint64_t line, column; std::string echo; } cases[] = {
      {2, 1, digits(0, 50) + "...\n^\n"},
      {2, 51, digits(0, 100) + "...\n" + "\t\t\t\t\t\t  ^\n"},
      {2, 52, "..." + digits(1, 100) + "...\n" + caret_53},
      {2, 150, "..." + digits(99, 100) + "...\n" + caret_53},
      {2, 300, "..." + digits(249, 51) + "\n" + caret_53},           // the last character
      {2, 301, "..." + digits(250, 50) + "\n" + caret_53},           // right after it
      {2, 500, "..." + digits(250, 50) + "\n\t\t\t\t\t\t      ^\n"}, // beyond: one more
      {3, 120, digits(0, 120) + "\n" + std::string(14, '\t') + "       ^\n"}, // whole
      {4, 121, "..." + digits(70, 51) + "\n" + caret_53},            // one character more: cut
      {5, 1, "\t" + digits(1, 49) + "...\n^\n"},
      {5, 100, "..." + digits(49, 100) + "...\n" + caret_53},        // the tab is left out
      {1, 1, "x\n^\n"},                                                // back to an earlier line
  };
  for (const auto &c : cases)
    EXPECT_EQ(message_in(file.path, c.line, c.column), "\n" + c.echo + "error: oops 7\n")
        << c.line << ":" << c.column;
}

TEST_F(message_fixture, EchoOfALongLineOfControlCharactersStaysShort) {
  qzerr_mngr(QZ_ERR_HEADER_MODE, QZ_HEADER_FILE_AND_LINE, "%s:%lu: ");
  // Written as four-character octal forms, the whole line would take 400000 characters. A window
  // of 100 such forms takes 400, which leaves the rest of the 500 for dots, caret line, header and
  // message.
  scratch_file file(std::string(100000, '\0') + "\n");
  for (std::uint64_t column : {1u, 50000u, 100000u}) {
    const std::string text = message_in(file.path, 1, column);
    EXPECT_LE(text.size(), 500u) << column;
    EXPECT_NE(text.find("error: oops 7"), std::string::npos);
  }
}

TEST_F(message_fixture, AFifoIsNeitherOpenedNorEchoed) {
  qzerr_mngr(QZ_ERR_HEADER_MODE, QZ_HEADER_FILE_AND_LINE, "%s:%lu: ");
  const std::string fifo = path + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // An ordinary open of a fifo for reading blocks until a writer appears, so trying to echo it
  // that way would hang the test here.
  EXPECT_EQ(message_in(fifo, 1, 1), fifo + ":1: error: oops 7\n"); // without waiting for a writer
  std::remove(fifo.c_str());
  // /dev/zero can be opened but has neither an end nor a newline, so a search for a line in it
  // would not finish. A directory is refused as well.
  EXPECT_EQ(qz_open_regular_file("/dev/zero"), nullptr);
  EXPECT_EQ(qz_open_regular_file("/tmp"), nullptr);
}

TEST_F(message_fixture, Mode1ShortensTheNameAtItsLastDot) {
  qzerr_mngr(QZ_ERR_HEADER_MODE, 1);
  out.clear();
  // The last dot of this name is in its directory part, and the cut is made there all the same,
  // leaving "dir". The name is a writable array so that the check below can show that the caller's
  // text is unchanged afterwards.
  char name[] = "dir.d/file";
  qz_message({name, 5, 1}, QZ_SEVERITY_ERROR, "%sx", "error: ");
  EXPECT_EQ(out.text(), "[dir:5] error: x\n");
  EXPECT_STREQ(name, "dir.d/file");
  out.clear();
  // With an empty file name the brackets hold the line number alone, without a colon.
  qz_message({"", 6, 1}, QZ_SEVERITY_WARNING, "%sy", "warning: ");
  EXPECT_EQ(out.text(), "[6] warning: y\n");
}

TEST_F(message_fixture, CountsNotesAndSilentMode) {
  qzerr_mngr(QZ_ERR_HEADER_MODE, QZ_HEADER_FILE_AND_LINE, "%s:%lu: ");
  // Severity 1 is a warning, 2 an error and 0 a note, as the counts below show.
  message(1, 1, 1);
  message(1, 1, 2);
  EXPECT_EQ(message(1, 1, 0), ""); // a note is counted and recorded, never printed
  EXPECT_EQ(qz_error_state.counts[QZ_SEVERITY_NOTE], 1);
  EXPECT_EQ(qz_error_state.counts[QZ_SEVERITY_WARNING], 1);
  EXPECT_EQ(qz_error_state.counts[QZ_SEVERITY_ERROR], 1);
  EXPECT_EQ(qz_error_state.saved_count, 3);
  // Mode 4 does more than suppress the output: the error issued next is neither counted nor
  // recorded, so both totals stay as they were.
  qzerr_mngr(QZ_ERR_HEADER_MODE, 4);
  EXPECT_EQ(message(2, 2), "");
  EXPECT_EQ(qz_error_state.counts[QZ_SEVERITY_ERROR], 1);
  EXPECT_EQ(qz_error_state.saved_count, 3);
}

TEST_F(message_fixture, RecordsSortByFileLineAndColumn) {
  qzerr_mngr(QZ_ERR_HEADER_MODE, QZ_HEADER_FILE_AND_LINE, "%s:%lu: ");
  message(3, 2);
  message(1, 5);
  message(3, 1);
  message(1, 5, 1);
  // The messages were issued as 3:2, 1:5, 3:1 and 1:5, and sort to 1:5, 1:5, 3:1 and 3:2. The two
  // at 1:5 keep their order of issue.
  qz_sort_saved_messages();
  const qz_saved_message *r = qz_error_state.saved_messages;
  ASSERT_EQ(qz_error_state.saved_count, 4);
  EXPECT_EQ(r[0].line, 1u);
  EXPECT_EQ(r[0].severity, QZ_SEVERITY_ERROR); // same place: issued first comes first
  EXPECT_EQ(r[1].severity, QZ_SEVERITY_WARNING);
  EXPECT_EQ(r[2].column, 1u);
  EXPECT_EQ(r[3].column, 2u);
  EXPECT_GT(r[0].file_index, 1);
}

TEST_F(message_fixture, WithoutAReadableSourceTheMessageIsPrintedWithoutEcho) {
  qzerr_mngr(QZ_ERR_HEADER_MODE, QZ_HEADER_FILE_AND_LINE, "%s:%lu: ");
  out.clear();
  qz_message({"<string>", 1, 1}, QZ_SEVERITY_ERROR, "%sz", "error: ");
  EXPECT_EQ(out.text(), "<string>:1: error: z\n");
  // A message whose source cannot be read is printed but leaves no record.
  EXPECT_EQ(qz_error_state.saved_count, 0);
}

TEST_F(message_fixture, CurrentSourceStreamIsEchoedAndLeftWhereItWas) {
  FILE *f = std::fopen(path.c_str(), "r");
  // The stream is registered under a name that cannot be opened, so the echoed line can come only
  // from the stream itself.
  qzsrc_mngr(QZ_SRC_START, f, "no such file");
  qz_next_char();
  qz_next_char();
  // Two characters have been read at this point. The echo has to go elsewhere in the same stream
  // and then restore this offset, or scanning would go on from the wrong place.
  long offset = std::ftell(f);
  qzerr_mngr(QZ_ERR_HEADER_MODE, QZ_HEADER_FILE_AND_LINE, "%s:%lu: ");
  out.clear();
  qz_message({qz_source_state.current_position.file_name, 2, 2}, QZ_SEVERITY_ERROR, "%sw", "error: ");
  EXPECT_EQ(out.text(), "\n\tx y\n        ^\nno such file:2: error: w\n");
  EXPECT_EQ(std::ftell(f), offset);
  qzsrc_mngr(QZ_SRC_RELEASE);
  std::fclose(f);
}

// Where no temporary file can be made (here no descriptor is left; /tmp
// read-only is the same), the message file is kept in memory: the message
// is echoed and recorded all the same.
TEST_F(message_fixture, WithoutATemporaryFileTheMessagesAreKeptInMemory) {
  // The source is opened before the descriptor limit is lowered, as this call would fail
  // afterwards.
  FILE *f = std::fopen(path.c_str(), "r");
  qzsrc_mngr(QZ_SRC_START, f, "no such file");
  // SetUp has already opened the message manager, so it is closed here and opened again under the
  // lowered limit.
  qzerr_mngr(QZ_ERR_CLOSE);
  out.clear();
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest free descriptor. With that number as the soft limit, every permitted
  // descriptor is in use and the next open fails.
  const int lowest_free = dup(0); // every descriptor below it is taken
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  // The hard limit is left as it was, so the soft limit can be raised again after the message.
  const struct rlimit none = {(rlim_t)lowest_free, saved.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  qzerr_mngr(QZ_ERR_OPEN);
  qzerr_mngr(QZ_ERR_HEADER_MODE, QZ_HEADER_FILE_AND_LINE, "%s:%lu: ");
  qz_message({qz_source_state.current_position.file_name, 2, 2}, QZ_SEVERITY_ERROR, "%sw", "error: ");
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(out.text(), "\n\tx y\n        ^\nno such file:2: error: w\n");
  // Unlike the message for "<string>", this one is recorded, because its line could be read from
  // the current source.
  EXPECT_EQ(qz_error_state.saved_count, 1);
  qzsrc_mngr(QZ_SRC_RELEASE);
  std::fclose(f);
}

TEST_F(message_fixture, FileMessagesTakeTheSeverityInFrontOfTheTitle) {
  out.clear();
  // No severity argument is passed: it is taken from the byte in front of the title, and the + 1
  // steps past that byte. A plain string literal would not do as a title here.
  qzhmsg("lib.kdr", "%sfile problem", TEST_SEVERITY_TITLES[2] + 1);
  qztmsg(nullptr, "%slast", TEST_SEVERITY_TITLES[1] + 1);
  // A null file name is shown as a pair of quotes.
  EXPECT_EQ(out.text(), "lib.kdr: error: file problem\n\"\": warning: last\n");
  // A message about a whole file has no line, so its record carries the largest line number and
  // sorts after those with a real line in the same file.
  EXPECT_EQ(qz_error_state.saved_messages[1].line, UINT64_MAX);
}

TEST(MessagesDeathTest, InternalErrorEndsWithStatus3) {
  qz_error_stream = stderr;
  EXPECT_EXIT(qz_internal_error("qzp_rcvr", "set_next_trans"), ::testing::ExitedWithCode(3),
              "\nInternal system ERROR in \"qzp_rcvr\" during \"set_next_trans\"\\. \n");
}

TEST(Printable, FormsOfCharacterCodes) {
  // Negative codes stand for the byte of the same bits: -56 is 256 - 56 = 200, octal 310, and -1
  // gives the same form as 255. Codes 7 and 11 come out in octal, although C has letter escapes
  // for them.
  const struct { int code; const char *form; } cases[] = {
      {'a', "a"},    {'"', "\\\""}, {'\\', "\\\\"}, {8, "\\b"},   {9, "\\t"},     {10, "\\n"},
      {12, "\\f"},   {13, "\\r"},   {7, "\\007"},   {11, "\\013"}, {0, "\\000"},  {255, "\\377"},
      {-1, "\\377"}, {-56, "\\310"}, {127, "\\177"}, {' ', " "},   {'~', "~"},
  };
  for (const auto &c : cases) EXPECT_STREQ(qzc_to_str(c.code), c.form) << c.code;
}
