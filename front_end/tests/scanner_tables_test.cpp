// Tokenisation through the generated scanner tables, run by the parser
// runtime's scanner over texts in memory.
//
// The grammar's scanner actions are stood in for by a recorder that also
// performs what the inclusion actions do to the source (a directive's file,
// the user's file after the marker) with texts held in memory, so that the
// directive's kept text and its file list can be checked.  A stand-in for
// the scanner recovery notes where the first lexical error is and ends the
// scan there.  Each case gives a text, the tokens expected (generic ones
// with their text) and, where the text is faulty, the line and column of the
// first lexical error.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "front_end/front_end.h"
#include "parser_runtime/qz_tables.h"
#include "parser_runtime/varnok.h"

namespace {
#include "front_end/keldar_scanner_tables.inc"

constexpr int EOF_CODE = 121;
const char *const SEVERITY_TITLES[] = {"", "\001warning: ", "\002error: "};

class RuntimeScanner {
public:
  std::map<std::string, std::string> files; // name -> content, for inclusions
  std::vector<std::string> calls;           // "n:kept text" per scanner action
  std::vector<std::pair<int, int>> positions; // of the tokens scanned
  std::vector<std::string> comments;          // comment attached to each token, if any
  std::vector<QZINT> strings;                 // string index of each token
  std::uint64_t idle_actions = 0;             // told to the scanner once started

  // Scans the whole text; returns the tokens, then "ERROR@line:col" at the
  // first lexical error.  With `real_recovery` the runtime's own recovery
  // corrects errors instead.  The text is scanned by the runtime's
  // table-driven scanner and again by the scanner coded from the same
  // description (KELDAR_SCAN_TOKEN), which must give the same tokens,
  // texts, positions, comments, actions and errors.
  std::string run(const std::string &text, bool real_recovery = false) {
    const std::string tables_result = scan(text, real_recovery, qz_scan_token);
    const RuntimeScanner by_tables = *this;
    calls.clear();
    positions.clear();
    comments.clear();
    strings.clear();
    const std::string direct_result = scan(text, real_recovery, KELDAR_SCAN_TOKEN);
    EXPECT_EQ(direct_result, tables_result) << "direct scanner, text: " << text;
    EXPECT_EQ(calls, by_tables.calls) << "direct scanner, text: " << text;
    EXPECT_EQ(positions, by_tables.positions) << "direct scanner, text: " << text;
    EXPECT_EQ(comments, by_tables.comments) << "direct scanner, text: " << text;
    EXPECT_EQ(strings, by_tables.strings) << "direct scanner, text: " << text;
    return tables_result;
  }

private:
  std::string scan(const std::string &text, bool real_recovery, void (*scan_token)(void)) {
    error_seen_ = false;
    error_at_.clear();
    static bool strings_ready = false;
    if (!strings_ready) qzstr_mngr(QZ_STR_INIT_GLOBAL, nullptr), strings_ready = true;
    current = this;
    qz_tables tables{};
    tables.magic = QZ_MAGIC;
    tables.scanner_tables = KELDAR_SCANNER_BLOCK;
    tables.scanner_tables.scanner_actions = record_action;
    if (!real_recovery) tables.scanner_tables.scanner_recovery = stop_at_error;
    tables.severity_titles = SEVERITY_TITLES;
    qztoken_mngr(QZ_TOKEN_ALLOCATE, 1);
    qztoken_mngr(QZ_TOKEN_RESET, 0);
    qzsrc_mngr(QZ_SRC_START, static_cast<FILE *>(nullptr), text.c_str());
    qzscanner(QZ_OPEN, &tables);
    qzscanner(QZ_START, &tables);
    qz_scanner_state.idle_actions = idle_actions;
    std::string out;
    for (;;) {
      scan_token();
      const qz_token &t = *qz_get_token(qz_token_state.last_scanned);
      if (t.terminal == EOF_CODE) break;
      std::string token = KELDAR_TERMINAL_NAMES[t.terminal];
      std::string kept = qz_global_string_table.entries[t.string_entry].text;
      if (!kept.empty() && kept != token) token += "<" + kept + ">";
      out += (out.empty() ? "" : " ") + token;
      positions.push_back({static_cast<int>(t.position.line), static_cast<int>(t.position.column)});
      comments.push_back(t.comment ? t.comment : "");
      strings.push_back(t.string_entry);
    }
    if (error_seen_) out += (out.empty() ? "" : " ") + ("ERROR@" + error_at_);
    while (!saved_sources_.empty()) leave_source();
    qzscanner(QZ_CLOSE, &tables);
    qzsrc_mngr(QZ_SRC_RELEASE);
    qztoken_mngr(QZ_TOKEN_FREE, 0);
    current = nullptr;
    return out;
  }

  static inline RuntimeScanner *current = nullptr;
  std::vector<qz_source_state_t> saved_sources_;
  std::vector<QZINT> saved_counter2_;
  bool error_seen_ = false;
  std::string error_at_;

  void enter_source(const std::string &name) {
    saved_sources_.push_back(qz_source_state);
    saved_counter2_.push_back(qz_scanner_state.counters[2]);
    qz_scanner_state.counters[2] = 0;
    qzsrc_mngr(QZ_SRC_START, static_cast<FILE *>(nullptr), files.at(name).c_str());
    qz_next_char();
  }
  void leave_source() {
    qzsrc_mngr(QZ_SRC_RELEASE);
    qz_source_state = saved_sources_.back();
    saved_sources_.pop_back();
    qz_scanner_state.counters[2] = saved_counter2_.back();
    saved_counter2_.pop_back();
  }

  static QZINT record_action(QZINT what, QZINT number) {
    if (what != -5) return 0;
    RuntimeScanner &r = *current;
    std::string text(qz_scanner_state.token_text, static_cast<size_t>(qz_scanner_state.token_length));
    // The text of the token being built means nothing to action 2.
    r.calls.push_back(number == 2 ? "2" : std::to_string(number) + ":" + text);
    if (number == 1) {
      size_t a = text.find('|'), b = text.find('|', a + 1);
      r.enter_source(text.substr(a + 1, b - a - 1));
    } else if (number == 2) {
      r.leave_source();
    } else if (number == 3 && r.files.count("user")) {
      r.enter_source("user");
    }
    return 0;
  }

  static QZINT stop_at_error(QZINT what, QZINT, QZINT *) {
    if (what != -5) return 1;
    RuntimeScanner &r = *current;
    if (!r.error_seen_) {
      r.error_seen_ = true;
      r.error_at_ = std::to_string(qz_source_state.current_position.line) + ":" +
                    std::to_string(qz_source_state.current_position.column);
    }
    return 0;
  }
};

struct Case {
  const char *text;
  const char *expected;
};

void check_cases(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    RuntimeScanner s;
    EXPECT_EQ(s.run(c.text), c.expected) << "text: " << c.text;
  }
}

TEST(ScannerTables, LayoutAndComments) {
  check_cases({
      {"", ""},
      {"  a \t b\n\f\r", "%IDENTIFIER<a> %IDENTIFIER<b>"},
      {"a --b\nc", "%IDENTIFIER<a> %IDENTIFIER<c>"},
      {"a+--b", "%IDENTIFIER<a> %SPECIAL_IDENTIFIER2<+--> %IDENTIFIER<b>"},
      {"--", "ERROR@1:3"},
      {"a -- no line end", "%IDENTIFIER<a> ERROR@1:17"},
      {"(* x *) a", "%IDENTIFIER<a>"},
      {"(*)*) a", "%IDENTIFIER<a>"},
      {"(** x **)a", "%IDENTIFIER<a>"},
      {"(* (* *) a *)", "%IDENTIFIER<a> ERROR@1:13"},
      {"(* x", "ERROR@1:5"},
      {"a _b", "%IDENTIFIER<a> ERROR@1:3"},
      {"$", "ERROR@1:1"},
      {"`", "ERROR@1:1"},
      {"a\x01", "ERROR@1:2"},
      {"\x80", "ERROR@1:1"},
  });
}

TEST(ScannerTables, IdentifierShapedWords) {
  check_cases({
      {"End END end", "%IDENTIFIER<End> %IDENTIFIER<END> end"},
      {"a_b1 \xe9t\xe9", "%IDENTIFIER<a_b1> %IDENTIFIER<\xe9t\xe9>"},
      {"x_", "ERROR@1:3"},
      {"a__b", "ERROR@1:3"},
      {"x?", "ERROR@1:2"},
      {"x ?y", "%IDENTIFIER<x> ? %IDENTIFIER<y>"},
      {"in mod process function", "in mod process function"},
      {"i m w l mo wit libr", "%IDENTIFIER<i> %IDENTIFIER<m> %IDENTIFIER<w> %IDENTIFIER<l> %IDENTIFIER<mo> "
                              "%IDENTIFIER<wit> %IDENTIFIER<libr>"},
      {"isx with_a modules", "%IDENTIFIER<isx> %IDENTIFIER<with_a> %IDENTIFIER<modules>"},
      // What follows "is", "with", "module" and "library" decides.
      {"f(is)", "%IDENTIFIER<f> ( %IDENTIFIER<is> )"},
      {"is( is-x is*", "is ( is - %IDENTIFIER<x> is *"},
      {"is\"s\" with.", "%IDENTIFIER<is> %STRING<\"s\"> %IDENTIFIER<with> ."},
      {"is,", "%IDENTIFIER<is> ,"},
      {"with", "with"},
      {"is?", "ERROR@1:3"},
      {"module M", "module %IDENTIFIER<M>"},
      {"module(a,b)", "module ( %IDENTIFIER<a> , %IDENTIFIER<b> )"},
      {"module:", "%IDENTIFIER<module> :"},
      {"module=", "%IDENTIFIER<module> ="},
      {"module?", "ERROR@1:7"},
      {"f(library)", "%IDENTIFIER<f> ( %IDENTIFIER<library> )"},
      {"library", "%IDENTIFIER<library>"},
      {"library x", "ERROR@1:9"},
      {"library(x", "ERROR@1:9"},
      {"library-x", "ERROR@1:9"},
      {"library?", "ERROR@1:8"},
  });
}

TEST(ScannerTables, WordsFollowedByLibrary) {
  check_cases({
      {"isl isli islib", "%IDENTIFIER<isl> %IDENTIFIER<isli> %IDENTIFIER<islib>"},
      {"islibrary", "%IDENTIFIER<islibrary>"},
      {"islibraryx", "%IDENTIFIER<islibraryx>"},
      {"islibrary x", "%IDENTIFIER<islibrary> %IDENTIFIER<x>"},
      {"withlibrary(*c*) y", "%IDENTIFIER<withlibrary> %IDENTIFIER<y>"},
      {"islibrary ?", "%IDENTIFIER<islibrary> ?"},
      {"islibrary (x", "%IDENTIFIER<islibrary> ( %IDENTIFIER<x>"},
      {"islibrary -x", "%IDENTIFIER<islibrary> - %IDENTIFIER<x>"},
      // The end of the file inside a comment or a file name decides for the
      // identifier; the scan proper then meets it.
      {"islibrary (* c", "%IDENTIFIER<islibrary> ERROR@1:15"},
      {"islibrary \"a", "%IDENTIFIER<islibrary> ERROR@1:13"},
      {"islibrary --c", "%IDENTIFIER<islibrary> ERROR@1:14"},

      // The first escape of a string decides for the identifier.
      {"islibrary \"a\\nb\"", "%IDENTIFIER<islibrary> %STRING<\"a\\nb\">"},
      {"islibrary \"a\\\"b\" x", "%IDENTIFIER<islibrary> %STRING<\"a\\\"b\"> %IDENTIFIER<x>"},
      // After backslash-double-quote the rest of the directive decides.
      {"islibrary \"a\\\" end x", "%IDENTIFIER<islibrary> ERROR@1:21"},
      {"islibrary \"a\\\", x", "%IDENTIFIER<islibrary> ERROR@1:18"},
      {"modulelibrary \"a\\x4F\"", "%IDENTIFIER<modulelibrary> %STRING<\"a\\x4F\">"},
      // A comment after white space, then white space: the keyword reading.
      {"islibrary (*c*) x", "is ERROR@1:17"},
      {"islibrary --c\n x", "is ERROR@2:2"},
      {"islibrary --c\nx", "%IDENTIFIER<islibrary> %IDENTIFIER<x>"},
  });
}

TEST(ScannerTables, WordsFollowedByLibraryDirective) {
  struct {
    const char *text, *expected, *first_call;
  } cases[] = {
      {"islibrary \"a\" end library", "is %IDENTIFIER<x>", "6:is"},
      {"withlibrary\"a\" end library z", "with %IDENTIFIER<x> %IDENTIFIER<z>", "6:with"},
      {"modulelibrary (*c*) \"a\" end library", "module %IDENTIFIER<x>", "4:module"},
      {"islibrary \"a\nb\" end library", "is %IDENTIFIER<x>", "6:is"},
      // A backslash and a double quote end the name ("a\\" names a file)
      // when the directive goes on to its end, even where reading a string
      // literal instead would fail, as with a second name.
      {"islibrary \"a\\\" end library", "is %IDENTIFIER<x>", "6:is"},
      {"islibrary \"a\\\" , \"b\" end library", "is %IDENTIFIER<x> %IDENTIFIER<y>", "6:is"},
      {"modulelibrary \"a\\\"(*c*)end--c\nlibrary", "module %IDENTIFIER<x>", "4:module"},
      // Bytes above 0x7F in the text looked at ahead stay what they are.
      {"islibrary (*\xff*) \"a\xff\" end library", "is %IDENTIFIER<x>", "6:is"},
  };
  for (auto &c : cases) {
    RuntimeScanner s;
    s.files["a"] = "x";
    s.files["a\nb"] = "x";
    s.files["a\xff"] = "x";
    s.files["a\\"] = "x";
    s.files["b"] = "y";
    EXPECT_EQ(s.run(c.text), c.expected) << c.text;
    ASSERT_FALSE(s.calls.empty());
    EXPECT_EQ(s.calls[0], c.first_call) << c.text;
  }
}

TEST(ScannerTables, Numbers) {
  check_cases({
      {"0 123 1_000 0b1_0 0o17 0x1_F 0xff", "%NATURAL<0> %NATURAL<123> %NATURAL<1_000> %NATURAL<0b1_0> "
                                            "%NATURAL<0o17> %NATURAL<0x1_F> %NATURAL<0xff>"},
      {"0x_FF 0B1 01 08 0b2 0x 0xg 1E 12ab", "%SPECIAL_IDENTIFIER1<0x_FF> %SPECIAL_IDENTIFIER1<0B1> "
                                             "%SPECIAL_IDENTIFIER1<01> %SPECIAL_IDENTIFIER1<08> "
                                             "%SPECIAL_IDENTIFIER1<0b2> %SPECIAL_IDENTIFIER1<0x> "
                                             "%SPECIAL_IDENTIFIER1<0xg> %SPECIAL_IDENTIFIER1<1E> "
                                             "%SPECIAL_IDENTIFIER1<12ab>"},
      {"1_a 1E5x 0_1 1Ei 1ai 1ax 0b 0o8 1E_5", "%SPECIAL_IDENTIFIER1<1_a> %SPECIAL_IDENTIFIER1<1E5x> "
                                               "%SPECIAL_IDENTIFIER1<0_1> %SPECIAL_IDENTIFIER1<1Ei> "
                                               "%SPECIAL_IDENTIFIER1<1ai> %SPECIAL_IDENTIFIER1<1ax> "
                                               "%SPECIAL_IDENTIFIER1<0b> %SPECIAL_IDENTIFIER1<0o8> "
                                               "%SPECIAL_IDENTIFIER1<1E_5>"},
      {"1.5 1_000.5_0E1_0 1.5E+1_0 0.5e-3", "%REAL1<1.5> %REAL1<1_000.5_0E1_0> %REAL1<1.5E+1_0> %REAL1<0.5e-3>"},
      {"1E5 0E+3 1e5 1E-2_0", "%REAL2<1E5> %REAL2<0E+3> %REAL2<1e5> %REAL2<1E-2_0>"},
      {"1..5", "%NATURAL<1> .. %NATURAL<5>"},
      {"1...", "%NATURAL<1> ..."},
      {"0..lx", "%NATURAL<0> .. %IDENTIFIER<lx>"},
      {"0 .. n", "%NATURAL<0> .. %IDENTIFIER<n>"},
      {"0b1.x", "%NATURAL<0b1> . %IDENTIFIER<x>"},
      {"1is", "%NATURAL<1> is"},
      {"0x1Fl 0b1w", "%NATURAL<0x1F> %IDENTIFIER<l> %NATURAL<0b1> %IDENTIFIER<w>"},
      {"1E5i", "%REAL2<1E5> %IDENTIFIER<i>"},
      {"1E+5in", "%REAL2<1E+5> in"},
      {"1.5lw 1.5E2w", "%REAL1<1.5> %IDENTIFIER<lw> %REAL1<1.5E2> %IDENTIFIER<w>"},
      {"1+2", "%NATURAL<1> + %NATURAL<2>"},
      {"f(1)", "%IDENTIFIER<f> ( %NATURAL<1> )"},
  });
}

TEST(ScannerTables, NumberErrors) {
  check_cases({
      {"1.", "ERROR@1:3"},
      {"1.e5", "ERROR@1:3"},
      {"0..n", "%NATURAL<0> ERROR@1:4"},
      {"1.5is", "ERROR@1:4"},
      {"1.5i", "ERROR@1:4"},
      {"1.5E1e", "ERROR@1:6"},
      {"1E+5x", "ERROR@1:5"},
      {"1E+", "ERROR@1:4"},
      {"1E+x", "ERROR@1:4"},
      {"1.5_", "ERROR@1:5"},
      {"1\"", "ERROR@1:2"},
      {"1'", "ERROR@1:2"},
      {"1{", "ERROR@1:2"},
      {"1?", "ERROR@1:2"},
      {"0x1_", "ERROR@1:5"},
      {"1__0", "ERROR@1:3"},
      {"12ab.", "ERROR@1:5"},
      {"1E5.", "ERROR@1:4"},
      {"1.5.", "ERROR@1:4"},
      {"1.5:", "ERROR@1:4"},
      {"1.5E", "ERROR@1:5"},
      {"1E+5.", "ERROR@1:5"},
  });
}

TEST(ScannerTables, OperatorsAndPunctuation) {
  check_cases({
      {"# %% =/= +- <=> ** -> <= >= <> == => = < > * / + -",
       "%SPECIAL_IDENTIFIER2<#> %SPECIAL_IDENTIFIER2<%%> %SPECIAL_IDENTIFIER2<=/=> %SPECIAL_IDENTIFIER2<+-> "
       "<=> ** -> <= >= <> == => = < > * / + -"},
      {"a-b", "%IDENTIFIER<a> - %IDENTIFIER<b>"},
      {"#x", "%SPECIAL_IDENTIFIER2<#> %IDENTIFIER<x>"},
      {"+#e", "%SPECIAL_IDENTIFIER2<+#> %IDENTIFIER<e>"},
      {"#e", "ERROR@1:3"},
      {"#end-of", "ERROR@1:8"},
      {"+)", "ERROR@1:2"},
      {"-.", "ERROR@1:2"},
      {"+]", "ERROR@1:2"},
      {"*}", "ERROR@1:2"},
      {"a*)", "%IDENTIFIER<a> ERROR@1:3"},
      {"+!=", "+ !="},
      {"[] [ ] [x]", "[] [ ] [ %IDENTIFIER<x> ]"},
      {"[)", "ERROR@1:2"},
      {"[?", "ERROR@1:2"},
      {"(;", "ERROR@1:2"},
      {"(|", "ERROR@1:2"},
      {"|x || |", "| %IDENTIFIER<x> || |"},
      {"|)", "ERROR@1:2"},
      {":= : x a:b", ":= : %IDENTIFIER<x> %IDENTIFIER<a> : %IDENTIFIER<b>"},
      {":1", "ERROR@1:2"},
      {":(", ": ("},
      {".x a.b ... .. x ..l", ". %IDENTIFIER<x> %IDENTIFIER<a> . %IDENTIFIER<b> ... .. %IDENTIFIER<x> .. "
                              "%IDENTIFIER<l>"},
      {".1", "ERROR@1:2"},
      {".=", "ERROR@1:2"},
      {"..x", "ERROR@1:3"},
      {"..[", "ERROR@1:3"},
      {"{;}?,)", "{ ; } ? , )"},
      {"!= !? !version !bits", "!= !? !version !bits"},
      {"!bitsx", "!bits %IDENTIFIER<x>"},
      {"!foo", "ERROR@1:2"},
      {"!Bits", "ERROR@1:2"},
      {"!bit", "ERROR@1:5"},
      {"!", "ERROR@1:2"},
  });
}

// Characters that may not directly follow a token: each printable
// character (and TAB) right after the token gives a lexical error at that
// character exactly when it is listed for the token.  The underscore and
// the illegal characters are errors after every token and are left out.
TEST(ScannerTables, ForbiddenFollowers) {
  const std::string class11 = "%&/<>@^~", digits = "0123456789";
  // Letters but the ones named.
  auto letters_but = [](const std::string &allowed) {
    std::string out;
    for (char c = 'A'; c <= 'z'; ++c)
      if (std::isalpha(static_cast<unsigned char>(c)) && allowed.find(c) == std::string::npos) out += c;
    return out;
  };
  const struct {
    std::string token, forbidden;
  } cases[] = {
      {"x", "?"},
      {"is", "?"},
      {"with", "?"},
      {"module", "?"},
      {"+", ").]}"},
      {"=/=", ").]}"},
      {"->", ").]}"},
      {"(", ":;[]|}"},
      {"[", "):;?[|}"},
      {"|", ").:;?[]}"},
      {":", "!\"#" + class11 + "')*+." + digits + ":;?[\\]{|}"},
      {".", "!\"#" + class11 + "')*+" + digits + ":;=?\\]|}"},
      {"..", "!\"):;?[]{|}" + letters_but("l")},
      {"1", "\"'?{"},
      {"0x1F", "\"'?{"},
      {"01", "\"'.?{"},
      {"1E5", "\"'.?{"},
      {"1.5", "\"'.:?{" + letters_but("lwEe")},
      {"1.5E2", "\"'.:?{" + letters_but("lw")},
      {"1E+5", "\"'.?{" + letters_but("ilw")},
      // Tokens that end on their last character.
      {")", ""},
      {"]", ""},
      {"{", ""},
      {"}", ""},
      {";", ""},
      {"?", ""},
      {",", ""},
      {"[]", ""},
      {"||", ""},
      {":=", ""},
      {"...", ""},
      {"!=", ""},
      {"!?", ""},
      {"!bits", ""},
      {"'a'", ""},
      {"\"s\"", ""},
  };
  std::string followers = "\t";
  for (char c = ' '; c < 0x7f; ++c)
    if (c != '_' && c != '$' && c != '`') followers += c;
  for (const auto &c : cases)
    for (char follower : followers) {
      RuntimeScanner s;
      std::string text = c.token + follower + " ";
      std::string result = s.run(text);
      std::string at_follower = "ERROR@1:" + std::to_string(c.token.size() + 1);
      bool error_there = result.size() >= at_follower.size() &&
                         result.compare(result.size() - at_follower.size(), at_follower.size(), at_follower) == 0;
      bool forbidden = c.forbidden.find(follower) != std::string::npos;
      EXPECT_EQ(error_there, forbidden) << "token " << c.token << " followed by '" << follower << "': " << result;
    }
}

// Every keyword, and words that miss one by a character, scan alike through
// both scanners (the direct one tests keywords in a way of its own).
TEST(ScannerTables, KeywordsAndNearMisses) {
  for (QZINT i = 1; i <= KELDAR_KEYWORD_SET[0]; ++i) {
    const std::string name = KELDAR_TERMINAL_NAMES[KELDAR_KEYWORD_SET[i]];
    RuntimeScanner whole;
    EXPECT_EQ(whole.run(name + " "), name);
    std::vector<std::string> misses = {name.substr(0, name.size() - 1), name + name.back(), name.substr(1)};
    for (size_t k = 0; k < name.size(); ++k) {
      std::string changed = name;
      changed[k] = static_cast<char>(std::isalpha(static_cast<unsigned char>(name[k])) ? std::toupper(name[k]) : '@');
      misses.push_back(changed);
    }
    for (const std::string &miss : misses) {
      RuntimeScanner s;
      s.run(miss + " ");
    }
  }
}

// The character after "is", "with", "module" and "library" decides between
// the keyword (or directive) and the identifier reading.
TEST(ScannerTables, WordsTheAutomatonRecognises) {
  const std::string class11 = "%&/<>@^~";
  const struct {
    std::string word, keyword_followers, identifier_followers;
  } cases[] = {
      {"is", std::string(" \t\n\f\r!#") + class11 + "(*+-=\\", "\"').:;[]{|},"},
      {"with", std::string(" \t\n!#") + class11 + "(*+-=\\", "\"').:;[]{|},"},
      {"module", " \t\n\r(),-", "!\"#" + class11 + "'*+.:;=[\\]{|}"},
      {"library", "", "!#" + class11 + "')*+,.:;=[\\]{|}"},
  };
  for (const auto &c : cases) {
    std::string keyword = c.word == "library" ? "" : c.word;
    RuntimeScanner at_end;
    EXPECT_EQ(at_end.run(c.word), keyword.empty() ? "%IDENTIFIER<library>" : keyword) << c.word;
    for (char follower : c.keyword_followers) {
      RuntimeScanner s;
      std::string result = s.run(c.word + follower + " ");
      EXPECT_EQ(result.substr(0, result.find(' ')), keyword) << c.word << " before '" << follower << "'";
    }
    for (char follower : c.identifier_followers) {
      RuntimeScanner s;
      std::string result = s.run(c.word + follower + " ");
      EXPECT_EQ(result.substr(0, result.find(' ')), "%IDENTIFIER<" + c.word + ">")
          << c.word << " before '" << follower << "'";
    }
    for (char follower : std::string("?$\x01")) {
      RuntimeScanner s;
      EXPECT_EQ(s.run(c.word + follower), "ERROR@1:" + std::to_string(c.word.size() + 1)) << c.word;
    }
  }
}

TEST(ScannerTables, EveryPragma) {
  for (int code = 1; code < EOF_CODE; ++code) {
    std::string name = KELDAR_TERMINAL_NAMES[code];
    if (name.size() < 2 || name[0] != '!' || name == "!=" || name == "!?") continue;
    RuntimeScanner s;
    EXPECT_EQ(s.run(name + " " + name + "(x)"), name + " " + name + " ( %IDENTIFIER<x> )");
  }
}

TEST(ScannerTables, CharacterLiterals) {
  check_cases({
      {"'a' '\"' '\t' '\xe9'", "%CHARACTER<'a'> %CHARACTER<'\"'> %CHARACTER<'\t'> %CHARACTER<'\xe9'>"},
      {"'\\n' '\\'' '\\\\' '\\?' '\\v'", "%CHARACTER<'\\n'> %CHARACTER<'\\''> %CHARACTER<'\\\\'> "
                                         "%CHARACTER<'\\?'> %CHARACTER<'\\v'>"},
      {"'\\0' '\\012' '\\377' '\\x4F'", "%CHARACTER<'\\0'> %CHARACTER<'\\012'> %CHARACTER<'\\377'> "
                                        "%CHARACTER<'\\x4F'>"},
      {"'\\q'", "ERROR@1:3"},
      {"'\\400'", "ERROR@1:3"},
      {"'\\08'", "ERROR@1:4"},
      {"'\\01'", "ERROR@1:5"},
      {"'\\x4'", "ERROR@1:5"},
      {"'ab'", "ERROR@1:3"},
      {"''", "ERROR@1:2"},
      {"'\n'", "ERROR@1:2"},
      {"'a", "ERROR@1:3"},
  });
}

TEST(ScannerTables, StringLiterals) {
  check_cases({
      {"\"abc\" \"\"", "%STRING<\"abc\"> %STRING<\"\">"},
      // Backslash-0 is a whole escape in a string: 1 and 2 are characters.
      {"\"a\\012\"", "%STRING<\"a\\012\">"},
      {"\"\\123\\x4f\\'\\\"\"", "%STRING<\"\\123\\x4f\\'\\\"\">"},
      {"\"\t\xe9$\"", "%STRING<\"\t\xe9$\">"},
      {"\"\\1\"", "ERROR@1:4"},
      {"\"\\400\"", "ERROR@1:3"},
      {"\"\\x4\"", "ERROR@1:5"},
      {"\"\\q\"", "ERROR@1:3"},
      {"\"a\nb\"", "ERROR@1:3"},
      {"\"a\rb\"", "ERROR@1:3"},
      {"\"abc", "ERROR@1:5"},
  });
}

TEST(ScannerTables, LibraryDirective) {
  struct {
    const char *text, *expected;
    std::vector<std::string> calls;
  } cases[] = {
      {"library \"a\" end library z", "%IDENTIFIER<x> %IDENTIFIER<z>", {"1:library |a| end library", "5:x", "2", "5:z"}},
      {"library \"a\", \"b\" end library",
       "%IDENTIFIER<x> %IDENTIFIER<y>",
       {"1:library |a|", "5:x", "2", "1:, |b| end library", "5:y", "2"}},
      {"library\"a\"end library", "%IDENTIFIER<x>", {"1:library|a|end library", "5:x", "2"}},
      {"library (* c *) \"a\" -- c\n end library",
       "%IDENTIFIER<x>",
       {"1:library  |a|  end library", "5:x", "2"}},
      {"library--c\n\"a\"end(*c*)library", "%IDENTIFIER<x>", {"1:library|a|endlibrary", "5:x", "2"}},
      {"library \"a\" \"b\" end library", "ERROR@1:13", {}},
      {"library \"a\"", "ERROR@1:12", {}},
      {"library \"a\", x", "%IDENTIFIER<x> ERROR@1:14", {"1:library |a|", "5:x", "2"}},
      {"library \"a\" end x", "ERROR@1:17", {}},
      {"library \"a", "ERROR@1:11", {}},
  };
  for (auto &c : cases) {
    RuntimeScanner s;
    s.files["a"] = "x";
    s.files["b"] = "y";
    EXPECT_EQ(s.run(c.text), c.expected) << c.text;
    EXPECT_EQ(s.calls, c.calls) << c.text;
  }
}

TEST(ScannerTables, NestedDirectiveKeepsTheOuterList) {
  RuntimeScanner s;
  s.files["a"] = "library \"b\" end library w";
  s.files["b"] = "y";
  EXPECT_EQ(s.run("library \"a\", \"b\" end library z"),
            "%IDENTIFIER<y> %IDENTIFIER<w> %IDENTIFIER<y> %IDENTIFIER<z>");
}

TEST(ScannerTables, CommaOutsideADirective) {
  check_cases({{"a, b", "%IDENTIFIER<a> , %IDENTIFIER<b>"}});
}

// The rest of the predefined library is never read.
TEST(ScannerTables, MarkerSwitchesToTheUserFile) {
  RuntimeScanner s;
  s.files["user"] = "k";
  EXPECT_EQ(s.run("a #end-of-predefined-library b"),
            "%IDENTIFIER<a> %END_OF_PREDEFINED_LIBRARY<#end-of-predefined-library> %IDENTIFIER<k>");
  std::vector<std::string> expected{"5:a", "3:#end-of-predefined-library", "5:k"};
  EXPECT_EQ(s.calls, expected);
}

TEST(ScannerTables, ScannerActionsOnTokens) {
  RuntimeScanner s;
  s.run("module M (A) is f( with x [ ]");
  std::vector<std::string> expected{"4:module", "5:M", "7:", "5:A", "6:is", "5:f", "7:", "6:with", "5:x"};
  EXPECT_EQ(s.calls, expected);
}

// Both scanners skip the calls of the actions said to be idle; opening and
// starting the scanner makes every action busy again.
TEST(ScannerTables, IdleActionsAreNotCalled) {
  const char *text = "module M (A) is f( with x [ ]";
  const std::string tokens = "module %IDENTIFIER<M> ( %IDENTIFIER<A> ) is %IDENTIFIER<f> ( with %IDENTIFIER<x> [ ]";
  RuntimeScanner s;
  s.idle_actions = std::uint64_t{1} << 5 | std::uint64_t{1} << 7;
  EXPECT_EQ(s.run(text), tokens);
  std::vector<std::string> expected{"4:module", "6:is", "6:with"};
  EXPECT_EQ(s.calls, expected);

  RuntimeScanner busy;
  qz_scanner_state.idle_actions = ~std::uint64_t{0};
  EXPECT_EQ(busy.run(text), tokens);
  EXPECT_EQ(busy.calls.size(), 9u);
}

TEST(ScannerTables, TokenPositions) {
  RuntimeScanner s;
  s.run("a\n  (* c\n *) b --x\n\tislibrary ;");
  std::vector<std::pair<int, int>> expected{{1, 1}, {3, 5}, {4, 2}, {4, 12}};
  EXPECT_EQ(s.positions, expected);
}

// Keywords of the recogniser and tokens without kept characters have the
// empty text; the words the automaton recognises itself keep theirs.
TEST(ScannerTables, TokenTexts) {
  RuntimeScanner s;
  s.run("end is with module ( !bits x");
  ASSERT_EQ(s.strings.size(), 7u);
  for (size_t k : {0, 4, 5}) EXPECT_EQ(s.strings[k], 1) << k;
  const char *kept[] = {"is", "with", "module"};
  for (size_t k = 1; k <= 3; ++k) EXPECT_STREQ(qz_global_string_table.entries[s.strings[k]].text, kept[k - 1]);
  EXPECT_STREQ(qz_global_string_table.entries[s.strings[6]].text, "x");
}

// Texts longer than the scanner's first buffer are kept whole.
TEST(ScannerTables, LongTokens) {
  std::string word(300, 'w'), chars(500, 'c');
  check_cases({{(word + " \"" + chars + "\"").c_str(),
                ("%IDENTIFIER<" + word + "> %STRING<\"" + chars + "\">").c_str()}});
}

// No comment text is kept, so no token carries a comment.
TEST(ScannerTables, CommentsAreNotKept) {
  RuntimeScanner s;
  s.run("(* a *) x -- b\n y z");
  std::vector<std::string> none(3);
  EXPECT_EQ(s.comments, none);
}

// The runtime's recovery repairs the text with the tables' messages.
TEST(ScannerTables, RecoveryThroughTheTables) {
  struct {
    const char *text, *tokens, *message;
  } cases[] = {
      {"x $ y", "%IDENTIFIER<x> %IDENTIFIER<y>", "\"$\" is deleted"},
      {"a (* no end", "%IDENTIFIER<a>", "error: scanning stops on end-of-file"},
  };
  for (auto &c : cases) {
    FILE *messages = std::tmpfile();
    ASSERT_NE(messages, nullptr);
    FILE *saved = qz_error_stream;
    qz_error_stream = messages;
    RuntimeScanner s;
    std::string tokens = s.run(c.text, true);
    qz_error_stream = saved;
    std::rewind(messages);
    std::string printed;
    for (int ch; (ch = std::fgetc(messages)) != EOF;) printed += static_cast<char>(ch);
    std::fclose(messages);
    EXPECT_EQ(tokens, c.tokens) << c.text;
    EXPECT_NE(printed.find(c.message), std::string::npos) << c.text << "\n" << printed;
  }
}

TEST(ScannerTables, ClassTable) {
  // Codes -128..-2 repeat 128..254; -1 is the end of file.
  for (int k = 0; k < 127; ++k) EXPECT_EQ(KELDAR_CHAR_CLASSES[k], KELDAR_CHAR_CLASSES[256 + k]);
  EXPECT_EQ(KELDAR_CHAR_CLASSES[127], 2);
  for (int code = 0; code < 256; ++code) {
    EXPECT_GE(KELDAR_CHAR_CLASSES[128 + code], 3);
    EXPECT_LE(KELDAR_CHAR_CLASSES[128 + code], 61);
  }
}

} // namespace
