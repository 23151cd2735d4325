// C_INDENTER: gives each line of a C file the indentation of its nesting.
//
// The compiler writes every line of its C file at the left margin, one
// statement a line.  The indenter takes the file one line at a time and
// writes each line again behind the blanks of its level, two a level:
// the contents of braces, the statement of an "if", "else", "for", "while"
// or "do" written without braces, and the further lines of a statement
// broken over several (two levels more); "case", "default" and goto labels
// stand one level out.  Nothing else changes: no line is split, joined or
// moved, the text after the leading blanks is kept byte for byte, and
// preprocessor lines, lines that begin inside a comment or a string, or
// after a line splice (a backslash or "??/", maybe blanks, the newline),
// and lines that open a comment they do not close are copied as they
// stand.  The file keeps its tokens, its comments and its line numbers, so
// that "__LINE__" and the compiler's diagnostics name the same lines with
// and without indentation.
//
// Time is linear in the file and memory is the output buffer plus the
// nesting (the caller holds the line), of which at most DEEPEST levels are
// shown: a deeper line stands at that level, so that the output stays
// linear in the input whatever the depth.  Past DEEPEST_FOLLOWED open
// braces or heads the nesting is no longer followed and the rest of the
// file is copied as it stands: the memory of the nesting is bounded (some
// 4 MB), and the file keeps its meaning.  At "#if" the nesting is saved
// and "#else" and "#elif" start again from it (branches that open a brace
// differently then indent alike); of the stacks, the innermost
// SAVED_ENTRIES entries are kept.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

class C_INDENTER {
public:
  explicit C_INDENTER(FILE *out) : out(out), buffer(new char[OUTPUT_BUFFER_SIZE]) {}
  // One line of the file, with its newline when it has one.
  void line(const char *text, size_t length);
  // Writes what is held to OUT; after the last line.
  void finish();

  static constexpr int WIDTH = 2;         // blanks a level
  static constexpr int DEEPEST = 40;      // levels shown at most
  static constexpr int CONTINUATION = 2;  // levels added to a statement's further lines
  static constexpr size_t SAVED_ENTRIES = 64;           // of each stack at "#if"
  static constexpr size_t OUTPUT_BUFFER_SIZE = 1 << 18;
  static constexpr size_t DEEPEST_CONDITIONALS = 64;  // "#if" nested deeper are not followed
  // Entries of each nesting stack followed: past them the rest of the file
  // is copied as it stands, so that memory stays bounded however deep.
  static constexpr size_t DEEPEST_FOLLOWED = size_t{1} << 16;

private:
  // A statement head awaiting its statement: "if (...)", "else", "for (...)",
  // "while (...)", "switch (...)", "do"; DO_BODY_DONE is a "do" whose body
  // is complete and that waits for its "while", DO_TAIL that "while (...)".
  enum class HEAD : unsigned char { IF, ELSE, FOR, WHILE, SWITCH, DO, DO_BODY_DONE, DO_TAIL };
  struct HEADER {
    HEAD kind;
    bool armed;  // its condition is closed: the next token begins its statement
    int level;   // the level of its line
    int paren;   // parentheses open at its keyword
    size_t run = 0;  // once armed: the first of the armed heads right below
                     // it, which the statement completes with it
  };
  // BLOCK: statements (compound statement, function body); AGGREGATE: the
  // members of a struct or union, after which the declaration goes on;
  // LIST: an initializer, enumeration or compound literal.
  enum class BRACE : unsigned char { BLOCK, AGGREGATE, LIST };
  struct OPEN_BRACE {
    BRACE kind;
    int outside;        // the level of the closing brace
    int saved_level;    // the level of statements around it
    int saved_paren;    // parentheses open around it
    int saved_start;    // level of the statement it stands in
    size_t headers;     // heads open around it
  };
  // The token before a '{', which tells a list from a block.
  enum class PREVIOUS : unsigned char { NONE, RPAREN, OPENING, ASSIGN, COMMA, WORD, TAG, OTHER };
  enum class TAG : unsigned char { NONE, AGGREGATE };  // "struct" or "union" in the statement
  // What a line begins with, for its indentation.
  enum class FIRST : unsigned char { CLOSE, OPEN, ELSE, IF, LABEL, WHILE, OTHER };
  // Where a line ends inside: what the next one begins in.
  enum class CARRY : unsigned char { CODE, BLOCK_COMMENT, LINE_COMMENT, STRING, CHARACTER };

  struct NESTING {
    std::vector<HEADER> headers;
    std::vector<OPEN_BRACE> braces;
    size_t completed = 0;           // heads at the top that the last statement completed
    int level = 0;                  // statements of the innermost block
    int paren = 0;                  // parentheses and brackets open in it
    int start = 0;                  // level of the statement in progress
    int question = 0;               // '?' awaiting their ':' in a case label
    bool in_statement = false;
    bool in_label = false;          // between "case"/"default"/a goto label and its ':'
    bool after_else = false;        // the last token was "else"
    PREVIOUS previous = PREVIOUS::NONE;
    TAG tag = TAG::NONE;
  };
  // The nesting at an "#if", the innermost entries of its stacks only.
  struct SAVED {
    NESTING nesting;
    size_t headers, braces;  // full sizes at the "#if"
  };

  // Lines.
  void code_line(const char *text, const char *begin, const char *line_end, const char *end);
  void directive(const char *name, const char *end);
  void scan(const char *p, const char *end);
  FIRST first_token(const char *p, const char *end, bool *opens_comment) const;
  int indentation(FIRST first) const;
  void write_indentation(int level);
  void emit(const char *text, size_t length);

  // Tokens.
  void word(const char *begin, const char *end, const char *line_end);
  void punctuation(char c, bool single_equals);
  void begin_statement();
  void begin_head(HEAD kind);
  bool stack_full(size_t entries);
  void close_paren();
  void arm(size_t index);
  void open_brace();
  void close_brace();
  void complete_statement();
  void attach_else();
  void discard_completed();

  // Nesting queries.
  size_t live_heads() const;
  size_t head_base() const;
  const HEADER *waiting_head() const;
  int statement_level() const;
  bool in_list() const;
  bool in_block() const;

  // #if, #else, #endif.
  void save();
  void restore();

  FILE *out;
  std::unique_ptr<char[]> buffer;  // of the output
  size_t used = 0;
  NESTING n;
  std::vector<SAVED> conditionals;
  size_t ignored_conditionals = 0;  // "#if" past DEEPEST_CONDITIONALS still open
  CARRY carry = CARRY::CODE;
  bool spliced = false;        // the previous line ended with a splice
  bool in_directive = false;   // the logical line in progress is a directive
  int line_level = 0;          // the level written before the current line
  bool given_up = false;       // nested past DEEPEST_FOLLOWED: copying the rest
};
