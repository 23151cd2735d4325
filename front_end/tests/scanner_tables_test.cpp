// Tokenisation through the generated scanner tables.
//
// A small interpreter executes the tables as the scan routine does (keep,
// read, stay/go, ends of tokens with and without the keyword check, action
// entries, predicate lists on the counters, mark, erase, push-back, append
// and include), over sources held in memory.  The grammar's scanner actions
// are stood in for by a recorder that also performs the inclusion of
// directive files and of the user's file after the marker, so that the
// directive's kept text and its file list can be checked.  Each case gives a
// text, the tokens expected (generic ones with their text) and, where the
// text is faulty, the line and column of the first lexical error.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "parser_runtime/qz_tables.h"

#include "front_end/front_end.h"

namespace {
#include "front_end/keldar_scanner_tables.inc"

constexpr int EOF_CODE = 121;

class MiniScanner {
public:
  std::map<std::string, std::string> files; // name -> content, for inclusions
  std::vector<std::string> calls;           // "n:kept text" per scanner action

  // Scans the whole text; returns the tokens, then "ERROR@line:col" at the
  // first lexical error.
  std::string run(const std::string &text) {
    sources_.clear();
    push_source(text);
    std::string out;
    for (;;) {
      std::string token;
      if (!scan(token)) {
        out += (out.empty() ? "" : " ") + ("ERROR@" + where(pos()));
        break;
      }
      if (token.empty()) break;
      out += (out.empty() ? "" : " ") + token;
    }
    return out;
  }

  std::vector<std::pair<int, int>> positions; // of the tokens scanned

private:
  struct Item {
    int ch, line, col;
  };
  struct Source {
    std::vector<Item> items;
    size_t index = 0;
    Item end;
    int previous = 10;
  };
  struct Saved {
    std::string text;
    Item start, mark_at;
    long mark;
    QZINT end_action;
  };

  std::vector<Source> sources_;
  std::vector<Saved> includes_;
  QZINT counters_[3] = {0, 0, 0};
  QZINT saved_counter2_[16] = {};
  std::string text_;
  long mark_ = -1;
  Item mark_at_{}, start_{};
  QZINT current_action_ = 0, end_action_ = 0;
  int state_ = 1, class_ = 0;

  static std::string where(const Item &i) { return std::to_string(i.line) + ":" + std::to_string(i.col); }

  void push_source(const std::string &text) {
    Source s;
    int line = 1, col = 1;
    for (unsigned char ch : text) {
      s.items.push_back({ch, line, col});
      if (ch == '\n') line++, col = 1;
      else col++;
    }
    s.end = {-1, line, col};
    sources_.push_back(s);
  }
  Source &src() { return sources_.back(); }
  Item pos() { return src().index < src().items.size() ? src().items[src().index] : src().end; }
  int cur() { return pos().ch; }
  void advance() {
    src().previous = cur();
    if (src().index < src().items.size()) src().index++;
  }
  int class_of(int ch) { return KELDAR_CHAR_CLASSES[128 + ch]; }

  void push_back_text(const std::string &t, Item at) {
    std::vector<Item> items;
    int line = at.line, col = at.col;
    for (unsigned char ch : t) {
      items.push_back({ch, line, col});
      if (ch == '\n') line++, col = 1;
      else col++;
    }
    src().items.insert(src().items.begin() + static_cast<long>(src().index), items.begin(), items.end());
  }

  void grammar_action(QZINT number) {
    // The text of the token being built means nothing to action 2.
    calls.push_back(number == 2 ? "2" : std::to_string(number) + ":" + text_);
    if (number == 1) {
      size_t a = text_.find('|'), b = text_.find('|', a + 1);
      std::string name = text_.substr(a + 1, b - a - 1);
      saved_counter2_[sources_.size()] = counters_[2];
      counters_[2] = 0;
      push_source(files.at(name));
    } else if (number == 2) {
      sources_.pop_back();
      counters_[2] = saved_counter2_[sources_.size()];
    } else if (number == 3 && files.count("user")) {
      push_source(files.at("user"));
    }
  }

  bool holds(const qz_action_entry &a) {
    switch (a.number) {
    case 0: return true;
    case 2: return counters_[a.parameter] != 0;
    case 3: return counters_[a.parameter] == 0;
    default: ADD_FAILURE() << "predicate kind " << a.number; return true;
    }
  }

  enum Outcome { CONTINUE, TOKEN, SKIPPED, RESTART, ERROR };

  Outcome perform(qz_transition e, int &code, bool &deferred) {
    for (;;) {
      if (e & QZ_KEEP) text_ += static_cast<char>(cur());
      if (e & QZ_READ) {
        advance();
        class_ = class_of(cur());
      }
      QZINT operand = qz_transition_operand(e);
      switch (qz_transition_code_of(e)) {
      case QZ_ERROR: return ERROR;
      case QZ_STAY: return CONTINUE;
      case QZ_GOTO: state_ = static_cast<int>(operand); return CONTINUE;
      case QZ_END_KEYWORD:
      case QZ_END_KEYWORD_ACTION: {
        QZINT k = RECOGNIZE_KEYWORD(text_.data(), static_cast<QZINT>(text_.size()));
        code = static_cast<int>(k ? k : operand);
        if (k) text_.clear();
        deferred = qz_transition_code_of(e) == QZ_END_KEYWORD_ACTION;
        return TOKEN;
      }
      case QZ_END:
      case QZ_END_ACTION:
        code = static_cast<int>(operand);
        if (!operand) return SKIPPED;
        deferred = qz_transition_code_of(e) == QZ_END_ACTION;
        return TOKEN;
      case QZ_ACTION: {
        const qz_action_entry *a = &KELDAR_SCANNER_ACTION_ENTRIES[operand];
        if (a->is_predicate) {
          while (!holds(*a)) ++a;
          current_action_ = a - KELDAR_SCANNER_ACTION_ENTRIES;
          e = a->next;
          continue;
        }
        current_action_ = operand;
        unsigned next_code = qz_transition_code_of(a->next);
        if (next_code == QZ_END_KEYWORD_ACTION || next_code == QZ_END_ACTION) {
          e = a->next;
          continue;
        }
        if (!a->builtin) {
          grammar_action(a->number);
          class_ = class_of(cur());
          e = a->next;
          continue;
        }
        switch (a->number) {
        case 3: counters_[a->parameter] = 1; break;
        case 4: counters_[a->parameter] = 0; break;
        case 5:
          if (static_cast<long>(text_.size()) > mark_) text_.resize(mark_ < 0 ? 0 : mark_);
          mark_ = -1;
          break;
        case 6:
          includes_.push_back({text_, start_, mark_at_, mark_, end_action_});
          end_action_ = a->parameter;
          class_ = class_of(cur());
          return RESTART;
        case 9: text_ += static_cast<char>(a->parameter); break;
        case 10: mark_ = static_cast<long>(text_.size()), mark_at_ = pos(); break;
        case 11:
          if (static_cast<long>(text_.size()) >= mark_) {
            long from = mark_ < 0 ? 0 : mark_;
            push_back_text(text_.substr(from), mark_ < 0 ? start_ : mark_at_);
            text_.resize(from);
            class_ = class_of(cur());
          }
          mark_ = -1;
          break;
        default: ADD_FAILURE() << "built-in action " << a->number;
        }
        e = a->next;
        continue;
      }
      default: ADD_FAILURE() << "transition code " << qz_transition_code_of(e); return ERROR;
      }
    }
  }

  // One token into `token` ("" at the end of the outermost source); false at
  // a lexical error.
  bool scan(std::string &token) {
    current_action_ = 0;
    class_ = class_of(cur());
    for (;;) {
      text_.clear();
      start_ = pos();
      mark_ = -1;
      state_ = 1;
      Outcome o;
      int code = 0;
      bool deferred = false;
      do {
        o = perform(KELDAR_SCANNER_STATE_ROWS[state_][class_], code, deferred);
      } while (o == CONTINUE);
      if (o == ERROR) return false;
      if (o == RESTART) continue;
      if (o == SKIPPED) {
        if (!text_.empty()) ADD_FAILURE() << "comment text kept: " << text_;
        continue;
      }
      if (code == EOF_CODE && !includes_.empty()) {
        Saved s = includes_.back();
        includes_.pop_back();
        text_ = s.text;
        QZINT end_action = end_action_;
        end_action_ = s.end_action;
        grammar_action(end_action);
        class_ = class_of(cur());
        continue;
      }
      if (deferred) grammar_action(KELDAR_SCANNER_ACTION_ENTRIES[current_action_].number);
      if (code == EOF_CODE) return true;
      positions.push_back({start_.line, start_.col});
      token = KELDAR_TERMINAL_NAMES[code];
      if (!text_.empty() && text_ != token) token += "<" + text_ + ">";
      return true;
    }
  }
};

struct Case {
  const char *text;
  const char *expected;
};

void check_cases(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    MiniScanner s;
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
      {"islibrary (* c", "ERROR@1:15"},
      {"islibrary \"a", "ERROR@1:13"},
      // The first escape of a string decides for the identifier.
      {"islibrary \"a\\nb\"", "%IDENTIFIER<islibrary> %STRING<\"a\\nb\">"},
      {"islibrary \"a\\\"b\" x", "%IDENTIFIER<islibrary> %STRING<\"a\\\"b\"> %IDENTIFIER<x>"},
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
  };
  for (auto &c : cases) {
    MiniScanner s;
    s.files["a"] = "x";
    s.files["a\nb"] = "x";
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

TEST(ScannerTables, EveryPragma) {
  for (int code = 1; code < EOF_CODE; ++code) {
    std::string name = KELDAR_TERMINAL_NAMES[code];
    if (name.size() < 2 || name[0] != '!' || name == "!=" || name == "!?") continue;
    MiniScanner s;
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
    MiniScanner s;
    s.files["a"] = "x";
    s.files["b"] = "y";
    EXPECT_EQ(s.run(c.text), c.expected) << c.text;
    EXPECT_EQ(s.calls, c.calls) << c.text;
  }
}

TEST(ScannerTables, NestedDirectiveKeepsTheOuterList) {
  MiniScanner s;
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
  MiniScanner s;
  s.files["user"] = "k";
  EXPECT_EQ(s.run("a #end-of-predefined-library b"),
            "%IDENTIFIER<a> %END_OF_PREDEFINED_LIBRARY<#end-of-predefined-library> %IDENTIFIER<k>");
  std::vector<std::string> expected{"5:a", "3:#end-of-predefined-library", "5:k"};
  EXPECT_EQ(s.calls, expected);
}

TEST(ScannerTables, ScannerActionsOnTokens) {
  MiniScanner s;
  s.run("module M (A) is f( with x [ ]");
  std::vector<std::string> expected{"4:module", "5:M", "7:", "5:A", "6:is", "5:f", "7:", "6:with", "5:x"};
  EXPECT_EQ(s.calls, expected);
}

TEST(ScannerTables, TokenPositions) {
  MiniScanner s;
  s.run("a\n  (* c\n *) b --x\n\tislibrary ;");
  std::vector<std::pair<int, int>> expected{{1, 1}, {3, 5}, {4, 2}, {4, 12}};
  EXPECT_EQ(s.positions, expected);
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
