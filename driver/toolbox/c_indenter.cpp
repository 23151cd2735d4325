#include "c_indenter.h"

#include <algorithm>
#include <cstring>

namespace {

// Character classes, by table: the scan looks at every byte of the file.
enum : unsigned char { BLANK = 1, WORD_START = 2, WORD = 4, OPERATOR = 8, EXPONENT = 16 };
struct CLASSES {
  unsigned char of[256] = {};
  constexpr CLASSES() {
    for (unsigned char c : {' ', '\t', '\r', '\f', '\v'}) of[c] = BLANK;
    for (int c = 'a'; c <= 'z'; ++c) of[c] = WORD_START | WORD;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] = WORD_START | WORD;
    of['_'] = WORD_START | WORD;
    for (int c = '0'; c <= '9'; ++c) of[c] = WORD;
    for (unsigned char c : {'=', '!', '<', '>', '+', '-', '*', '/', '%', '&', '|', '^', '~'}) of[c] = OPERATOR;
    for (unsigned char c : {'e', 'E', 'p', 'P'}) of[c] |= EXPONENT;
  }
};
constexpr CLASSES CLASS;

bool is(char c, unsigned char classes) { return (CLASS.of[static_cast<unsigned char>(c)] & classes) != 0; }
bool is_blank(char c) { return is(c, BLANK); }
bool starts_word(char c) { return is(c, WORD_START); }
bool in_word(char c) { return is(c, WORD); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals(const char *begin, const char *end, const char *keyword) {
  size_t length = strlen(keyword);
  return static_cast<size_t>(end - begin) == length && memcmp(begin, keyword, length) == 0;
}

// The "*/" that closes a comment whose text begins at P, or null.
const char *comment_end(const char *p, const char *end) {
  while (p < end) {
    const char *star = static_cast<const char *>(memchr(p, '*', end - p));
    if (star == nullptr || star + 1 >= end) return nullptr;
    if (star[1] == '/') return star;
    p = star + 1;
  }
  return nullptr;
}

// The line TEXT..END (its newline excluded) ends with a splice, which the C
// compilers join to the next line: a backslash, then blanks (space, tab,
// form feed, vertical tab, carriage return) or none.  The trigraph "??/"
// stands for a backslash where trigraphs are read (ISO modes, -trigraphs)
// and for itself elsewhere, and the same C file is compiled both ways: it
// counts as a splice too, so that the next line is copied as it stands,
// which either reading accepts.  Taking a line for continued when it is not
// changes at most the indentation of later lines; taking a continued line
// for a new one would put blanks into its text (a string literal), so a
// line's leading blanks are changed only where both readings begin a line.
bool ends_with_splice(const char *text, const char *end) {
  while (end > text && is_blank(end[-1])) --end;
  if (end > text && end[-1] == '\\') return true;
  return end - text >= 3 && end[-1] == '/' && end[-2] == '?' && end[-3] == '?';
}

// A ':' that ends a label follows P on the line (blanks between), not "::".
bool label_colon_follows(const char *p, const char *end) {
  while (p < end && is_blank(*p)) ++p;
  return p < end && *p == ':' && (p + 1 == end || p[1] != ':');
}

// The innermost KEPT entries of STACK.
template <typename T> std::vector<T> innermost(const std::vector<T> &stack) {
  size_t kept = std::min(stack.size(), C_INDENTER::SAVED_ENTRIES);
  return std::vector<T>(stack.end() - static_cast<std::ptrdiff_t>(kept), stack.end());
}

// STACK as it was when it had FULL entries of which KEPT are the innermost;
// entries popped below those are gone, and the stack is shorter then.
template <typename T>
void restore_stack(std::vector<T> &stack, const std::vector<T> &kept, size_t full) {
  stack.resize(std::min(stack.size(), full - kept.size()));
  stack.insert(stack.end(), kept.begin(), kept.end());
}

} // namespace

// ---- lines

void C_INDENTER::line(const char *text, size_t length) {
  if (given_up) return emit(text, length);
  const char *end = text + length;
  const char *line_end = end > text && end[-1] == '\n' ? end - 1 : end;
  const char *content_end = line_end > text && line_end[-1] == '\r' ? line_end - 1 : line_end;
  bool ends_spliced = ends_with_splice(text, line_end);
  if (spliced || carry != CARRY::CODE) {
    emit(text, length);
    scan(text, line_end);
  } else {
    const char *p = text;
    while (p < line_end && (*p == ' ' || *p == '\t')) ++p;
    if (p == content_end) {
      emit(p, static_cast<size_t>(end - p));
    } else if (*p == '#') {
      emit(text, length);
      in_directive = true;
      directive(p + 1, line_end);
    } else {
      code_line(text, p, line_end, end);
    }
  }
  // Only a splice carries a string or a line comment over to the next line.
  if (!ends_spliced && carry != CARRY::BLOCK_COMMENT) carry = CARRY::CODE;
  spliced = ends_spliced;
  if (!spliced && carry != CARRY::BLOCK_COMMENT) in_directive = false;
}

void C_INDENTER::code_line(const char *text, const char *begin, const char *line_end,
                           const char *end) {
  bool opens_comment = false;
  FIRST first = first_token(begin, line_end, &opens_comment);
  line_level = indentation(first);
  if (opens_comment) {
    emit(text, static_cast<size_t>(end - text));
  } else {
    write_indentation(line_level);
    emit(begin, static_cast<size_t>(end - begin));
  }
  scan(begin, line_end);
}

void C_INDENTER::emit(const char *text, size_t length) {
  if (used + length > OUTPUT_BUFFER_SIZE) finish();
  if (length >= OUTPUT_BUFFER_SIZE) {
    fwrite(text, 1, length, out);
    return;
  }
  memcpy(buffer.get() + used, text, length);
  used += length;
}

void C_INDENTER::finish() {
  fwrite(buffer.get(), 1, used, out);
  used = 0;
}

void C_INDENTER::write_indentation(int level) {
  static const char blanks[DEEPEST * WIDTH + 1] =
      "                                                                                ";
  static_assert(sizeof blanks == DEEPEST * WIDTH + 1, "one blank a column");
  emit(blanks, static_cast<size_t>(std::min(level, DEEPEST) * WIDTH));
}

void C_INDENTER::directive(const char *p, const char *end) {
  while (p < end && is_blank(*p)) ++p;
  const char *name = p;
  while (p < end && in_word(*p)) ++p;
  if (equals(name, p, "if") || equals(name, p, "ifdef") || equals(name, p, "ifndef")) {
    save();
  } else if (equals(name, p, "else") || equals(name, p, "elif") || equals(name, p, "elifdef") ||
             equals(name, p, "elifndef")) {
    restore();
  } else if (equals(name, p, "endif")) {
    if (ignored_conditionals > 0) {
      --ignored_conditionals;
    } else if (!conditionals.empty()) {
      conditionals.pop_back();
    }
  }
  scan(p, end);
}

// What the line beginning at P begins with, past the comments that it
// closes; *OPENS_COMMENT when it begins with a comment that goes on.
C_INDENTER::FIRST C_INDENTER::first_token(const char *p, const char *end,
                                          bool *opens_comment) const {
  for (;;) {
    while (p < end && is_blank(*p)) ++p;
    if (!(p + 1 < end && p[0] == '/' && p[1] == '*')) break;
    const char *close = comment_end(p + 2, end);
    if (close == nullptr) {
      *opens_comment = true;
      return FIRST::OTHER;
    }
    p = close + 2;
  }
  if (p == end) return FIRST::OTHER;
  if (*p == '}') return FIRST::CLOSE;
  if (*p == '{') return FIRST::OPEN;
  if (!starts_word(*p)) return FIRST::OTHER;
  const char *q = p;
  while (q < end && in_word(*q)) ++q;
  if (equals(p, q, "else")) return FIRST::ELSE;
  if (equals(p, q, "if")) return FIRST::IF;
  if (equals(p, q, "while")) return FIRST::WHILE;
  if (equals(p, q, "case") || equals(p, q, "default") || label_colon_follows(q, end))
    return FIRST::LABEL;
  return FIRST::OTHER;
}

int C_INDENTER::indentation(FIRST first) const {
  if (in_list()) {
    const OPEN_BRACE &list = n.braces.back();
    if (first == FIRST::CLOSE) return list.outside;
    return list.outside + 1 + (n.paren > list.saved_paren ? CONTINUATION : 0);
  }
  if (n.paren > 0) return n.start + CONTINUATION;
  const HEADER *head = live_heads() > head_base() ? &n.headers[live_heads() - 1] : nullptr;
  switch (first) {
  case FIRST::CLOSE:
    return n.braces.empty() ? 0 : n.braces.back().outside;
  case FIRST::ELSE:
    for (size_t i = n.headers.size(); i > live_heads(); --i)
      if (n.headers[i - 1].kind == HEAD::IF) return n.headers[i - 1].level;
    break;
  case FIRST::IF:
    if (n.after_else && head != nullptr && head->kind == HEAD::ELSE) return head->level;
    break;
  case FIRST::WHILE:
    if (head != nullptr && head->kind == HEAD::DO_BODY_DONE) return head->level;
    break;
  case FIRST::LABEL:
    if (!n.in_statement && in_block()) return std::max(0, statement_level() - 1);
    break;
  case FIRST::OPEN:
    if (n.in_statement) return n.start;
    if (const HEADER *waiting = waiting_head()) return waiting->level;
    break;
  case FIRST::OTHER:
    break;
  }
  return n.in_statement ? n.start + CONTINUATION : statement_level();
}

// Follows the comments, strings and tokens of P..END; the tokens of a
// directive change no nesting.
void C_INDENTER::scan(const char *p, const char *end) {
  while (p < end && !given_up) {
    switch (carry) {
    case CARRY::BLOCK_COMMENT: {
      const char *close = comment_end(p, end);
      if (close == nullptr) return;
      p = close + 2;
      carry = CARRY::CODE;
      continue;
    }
    case CARRY::LINE_COMMENT:
      return;
    case CARRY::STRING:
    case CARRY::CHARACTER: {
      char quote = carry == CARRY::STRING ? '"' : '\'';
      while (p < end && *p != quote) p += *p == '\\' ? 2 : 1;
      if (p >= end) return;
      ++p;
      carry = CARRY::CODE;
      continue;
    }
    case CARRY::CODE:
      break;
    }
    char c = *p;
    if (is_blank(c) || c == '\\') {
      ++p;
    } else if (c == '/' && p + 1 < end && p[1] == '*') {
      carry = CARRY::BLOCK_COMMENT;
      p += 2;
    } else if (c == '/' && p + 1 < end && p[1] == '/') {
      carry = CARRY::LINE_COMMENT;
      return;
    } else if (c == '"' || c == '\'') {
      if (!in_directive) punctuation(c, false);
      carry = c == '"' ? CARRY::STRING : CARRY::CHARACTER;
      ++p;
    } else if (in_directive) {
      ++p;
    } else if (starts_word(c)) {
      const char *q = p + 1;
      while (q < end && in_word(*q)) ++q;
      word(p, q, end);
      p = q;
    } else if (is_digit(c) || (c == '.' && p + 1 < end && is_digit(p[1]))) {
      const char *q = p + 1;  // a preprocessing number: 1e+5, 0x1p-3, 10u
      while (q < end && (in_word(*q) || *q == '.' || ((*q == '+' || *q == '-') && is(q[-1], EXPONENT))))
        ++q;
      punctuation('0', false);
      p = q;
    } else if (is(c, OPERATOR)) {
      const char *q = p + 1;
      while (q < end && is(*q, OPERATOR) && !(*q == '/' && q + 1 < end && (q[1] == '*' || q[1] == '/')))
        ++q;
      punctuation(c, q - p == 1 && c == '=');
      p = q;
    } else {
      punctuation(c, false);
      ++p;
    }
  }
}

// ---- tokens

void C_INDENTER::word(const char *begin, const char *end, const char *line_end) {
  bool after_else = n.after_else;
  n.after_else = false;
  if (equals(begin, end, "else")) {
    attach_else();
    n.after_else = true;
    n.previous = PREVIOUS::WORD;
    return;
  }
  discard_completed();
  n.previous = PREVIOUS::WORD;
  HEADER *head = n.headers.size() > head_base() ? &n.headers.back() : nullptr;
  if (equals(begin, end, "if")) {
    if (after_else && head != nullptr && head->kind == HEAD::ELSE) {
      // "else if": one head at the level of the "else"
      *head = HEADER{HEAD::IF, false, head->level, n.paren};
      n.in_statement = true;
      n.start = head->level;
    } else {
      begin_head(HEAD::IF);
    }
  } else if (equals(begin, end, "while")) {
    if (head != nullptr && head->kind == HEAD::DO_BODY_DONE) {
      *head = HEADER{HEAD::DO_TAIL, false, head->level, n.paren};
      n.in_statement = true;
      n.start = head->level;
    } else {
      begin_head(HEAD::WHILE);
    }
  } else if (equals(begin, end, "for")) {
    begin_head(HEAD::FOR);
  } else if (equals(begin, end, "switch")) {
    begin_head(HEAD::SWITCH);
  } else if (equals(begin, end, "do")) {
    begin_head(HEAD::DO);
  } else if (!n.in_statement && !n.in_label && n.paren == 0 && in_block() &&
             (equals(begin, end, "case") || equals(begin, end, "default") ||
              label_colon_follows(end, line_end))) {
    n.in_label = true;
    n.question = 0;
  } else if (equals(begin, end, "struct") || equals(begin, end, "union")) {
    begin_statement();
    n.tag = TAG::AGGREGATE;
    n.previous = PREVIOUS::TAG;
  } else {
    begin_statement();
  }
}

void C_INDENTER::punctuation(char c, bool single_equals) {
  n.after_else = false;
  discard_completed();
  switch (c) {
  case '(':
  case '[':
    begin_statement();
    ++n.paren;
    n.previous = PREVIOUS::OPENING;
    return;
  case ')':
    close_paren();
    n.previous = PREVIOUS::RPAREN;
    return;
  case ']':
    if (n.paren > 0) --n.paren;
    n.previous = PREVIOUS::OTHER;
    return;
  case '{':
    open_brace();
    return;
  case '}':
    close_brace();
    return;
  case ';':
    if (n.paren == 0 && !in_list()) {
      complete_statement();
      n.previous = PREVIOUS::NONE;
    } else {
      n.previous = PREVIOUS::OTHER;
    }
    return;
  case ',':
    begin_statement();
    n.previous = PREVIOUS::COMMA;
    return;
  case '?':
    if (n.in_label) ++n.question;
    break;
  case ':':
    if (n.in_label) {
      if (n.question > 0) {
        --n.question;
      } else {
        n.in_label = false;
        n.in_statement = false;
        n.previous = PREVIOUS::NONE;
      }
      return;
    }
    break;
  default:
    break;
  }
  begin_statement();
  n.previous = single_equals ? PREVIOUS::ASSIGN : PREVIOUS::OTHER;
}

void C_INDENTER::begin_statement() {
  if (n.in_statement || n.in_label) return;
  n.in_statement = true;
  n.start = statement_level();
  n.tag = TAG::NONE;
}

// A stack of ENTRIES can take no more: the indenter gives up.
bool C_INDENTER::stack_full(size_t entries) {
  if (entries >= DEEPEST_FOLLOWED) given_up = true;
  return given_up;
}

void C_INDENTER::begin_head(HEAD kind) {
  if (stack_full(n.headers.size())) return;
  int level = n.in_statement ? n.start : statement_level();
  n.headers.push_back(HEADER{kind, kind == HEAD::DO, level, n.paren});
  n.in_statement = kind != HEAD::DO;
  n.start = level;
  n.tag = TAG::NONE;
}

void C_INDENTER::close_paren() {
  if (n.paren > 0) --n.paren;
  if (n.headers.size() <= head_base()) return;
  HEADER &head = n.headers.back();
  if (head.armed || head.paren != n.paren || head.kind == HEAD::ELSE || head.kind == HEAD::DO ||
      head.kind == HEAD::DO_BODY_DONE)
    return;
  arm(n.headers.size() - 1);
  if (head.kind != HEAD::DO_TAIL) n.in_statement = false;  // a "do" ends at its ';'
}

// Arms the head at INDEX; with the armed heads right below it, it forms a
// run that the next statement completes at once, without a walk down the
// stack (heads nested without braces may be thousands deep).
void C_INDENTER::arm(size_t index) {
  HEADER &head = n.headers[index];
  head.armed = true;
  head.run = index;
  if (index > head_base()) {
    const HEADER &below = n.headers[index - 1];
    if (below.armed && below.kind != HEAD::DO && below.kind != HEAD::DO_BODY_DONE) head.run = below.run;
  }
}

void C_INDENTER::open_brace() {
  if (stack_full(n.braces.size())) return;
  OPEN_BRACE brace{BRACE::LIST, line_level, n.level, n.paren, n.start, head_base()};
  if (!in_list() && n.paren == 0) {
    if (!n.in_statement) {  // a compound statement, maybe a head's
      const HEADER *waiting = waiting_head();
      brace = {BRACE::BLOCK, waiting != nullptr ? waiting->level : statement_level(), n.level,
               n.paren, n.start, n.headers.size()};
    } else if (n.previous == PREVIOUS::RPAREN && n.braces.empty()) {  // a function's body
      brace = {BRACE::BLOCK, n.start, n.level, n.paren, n.start, n.headers.size()};
    } else if (n.tag == TAG::AGGREGATE &&
               (n.previous == PREVIOUS::WORD || n.previous == PREVIOUS::TAG)) {
      brace = {BRACE::AGGREGATE, n.start, n.level, n.paren, n.start, n.headers.size()};
    }
  }
  n.braces.push_back(brace);
  if (brace.kind == BRACE::LIST) {
    n.previous = PREVIOUS::OPENING;
    return;
  }
  n.level = brace.outside + 1;
  n.paren = 0;
  n.in_statement = false;
  n.previous = PREVIOUS::NONE;
}

void C_INDENTER::close_brace() {
  n.previous = PREVIOUS::OTHER;
  if (n.braces.empty()) return;
  OPEN_BRACE brace = n.braces.back();
  n.braces.pop_back();
  if (brace.kind == BRACE::LIST) return;
  n.headers.resize(std::min(n.headers.size(), brace.headers));
  n.level = brace.saved_level;
  n.paren = brace.saved_paren;
  n.in_label = false;
  if (brace.kind == BRACE::AGGREGATE) {  // the declaration goes on: "} NAME;"
    n.in_statement = true;
    n.start = brace.saved_start;
    n.tag = TAG::NONE;
    return;
  }
  complete_statement();
  n.previous = PREVIOUS::NONE;
}

// A statement is complete: so are the heads that awaited it, up to a "do",
// which then awaits its "while".  The completed heads stay on the stack,
// above the live ones, until the next token: an "else" takes them back.
void C_INDENTER::complete_statement() {
  n.in_statement = false;
  n.in_label = false;
  n.tag = TAG::NONE;
  discard_completed();
  size_t live = n.headers.size();
  if (live > head_base()) {
    const HEADER &top = n.headers[live - 1];
    if (top.armed && top.kind != HEAD::DO && top.kind != HEAD::DO_BODY_DONE)
      live = std::clamp(top.run, head_base(), live - 1);
  }
  if (live > head_base() && n.headers[live - 1].kind == HEAD::DO && n.headers[live - 1].armed)
    n.headers[live - 1].kind = HEAD::DO_BODY_DONE;
  n.completed = n.headers.size() - live;
}

void C_INDENTER::discard_completed() {
  n.headers.resize(live_heads());
  n.completed = 0;
}

// "else" belongs to the innermost completed "if", whose place it takes; the
// heads around that "if" are live again and await the "else" statement in
// their turn; those inside it are done.
void C_INDENTER::attach_else() {
  size_t i = n.headers.size();
  while (i > live_heads() && n.headers[i - 1].kind != HEAD::IF) --i;
  if (i > live_heads()) {
    int level = n.headers[i - 1].level;
    n.headers.resize(i - 1);
    n.completed = 0;
    n.headers.push_back(HEADER{HEAD::ELSE, false, level, n.paren});
  } else {
    discard_completed();
    if (stack_full(n.headers.size())) return;
    n.headers.push_back(HEADER{HEAD::ELSE, false, statement_level(), n.paren});
  }
  arm(n.headers.size() - 1);
  n.in_statement = false;
}

// ---- nesting queries

size_t C_INDENTER::live_heads() const { return n.headers.size() - n.completed; }

size_t C_INDENTER::head_base() const { return n.braces.empty() ? 0 : n.braces.back().headers; }

const C_INDENTER::HEADER *C_INDENTER::waiting_head() const {
  if (live_heads() <= head_base()) return nullptr;
  const HEADER &head = n.headers[live_heads() - 1];
  bool waits = head.armed && head.kind != HEAD::DO_BODY_DONE && head.kind != HEAD::DO_TAIL;
  return waits ? &head : nullptr;
}

// The level of a statement that begins here.
int C_INDENTER::statement_level() const {
  if (const HEADER *waiting = waiting_head()) return waiting->level + 1;
  if (live_heads() > head_base() && n.headers[live_heads() - 1].kind == HEAD::DO_BODY_DONE)
    return n.headers[live_heads() - 1].level;
  return n.level;
}

bool C_INDENTER::in_list() const { return !n.braces.empty() && n.braces.back().kind == BRACE::LIST; }

bool C_INDENTER::in_block() const { return !n.braces.empty() && n.braces.back().kind == BRACE::BLOCK; }

// ---- #if, #else, #endif

void C_INDENTER::save() {
  if (conditionals.size() == DEEPEST_CONDITIONALS) {
    ++ignored_conditionals;
    return;
  }
  // The stacks are set aside while the rest of the nesting is copied.
  std::vector<HEADER> headers = std::move(n.headers);
  std::vector<OPEN_BRACE> braces = std::move(n.braces);
  n.headers.clear();
  n.braces.clear();
  SAVED saved{n, headers.size(), braces.size()};
  saved.nesting.headers = innermost(headers);
  saved.nesting.braces = innermost(braces);
  conditionals.push_back(std::move(saved));
  n.headers = std::move(headers);
  n.braces = std::move(braces);
}

void C_INDENTER::restore() {
  if (ignored_conditionals > 0 || conditionals.empty()) return;
  const SAVED &saved = conditionals.back();
  std::vector<HEADER> headers = std::move(n.headers);
  std::vector<OPEN_BRACE> braces = std::move(n.braces);
  restore_stack(headers, saved.nesting.headers, saved.headers);
  restore_stack(braces, saved.nesting.braces, saved.braces);
  n = saved.nesting;
  n.headers = std::move(headers);
  n.braces = std::move(braces);
  n.completed = std::min(n.completed, n.headers.size());
}
