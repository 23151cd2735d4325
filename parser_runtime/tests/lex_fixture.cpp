// Scanner fixture.  Classes: 3 letter, 4 digit, 5 blank, 6 newline, and one
// class for each of # ! @ $ % & < = ~ ? * + : ; , [, 23 any other.
// Rules (the built-in actions are numbered as the scanner numbers them):
//   letters            identifier, keyword check ("let")
//   !letters           keyword check with no terminal ("!ok", else erased)
//   digits             number
//   #... newline       comment, kept and attached to the next token
//   < / <<             read ahead one character (code 7)
//   & / &&&            read ahead two characters (codes 7 and 8)
//   @letters           mark (10), whole text upper (7), last lower (2), append "!" (9)
//   ~letters           whole text lower (8), last upper (1)
//   $letters           "$", then push back from the mark (10, 11): letters rescan
//   %letters           push back without a mark (11) on a first pass (counters 3, 4,
//                      predicates 3 and 2), the word on the second
//   = / ==...newline   "=", or a mark and erase back to it (5): dropped text
//   ? * +              predicates on the previous and the next character (1, 4, 5, 6)
//   :                  grammar action 1 on an end-of-token transition (code 6)
//   ;                  grammar predicate 7
//   ,                  grammar action 2 before the token ends
//   [                  grammar action 3 pushes a file, then include (6) with end action 4
#include "parser_runtime/tests/lex_fixture.h"

#include <cstring>

#include "parser_runtime/tests/test_support.h"

lex_observations lex;

namespace {

const int n_classes = 23;
const int n_states = 21;

int class_of(int c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 3;
  if (c >= '0' && c <= '9') return 4;
  if (c == ' ' || c == '\t') return 5;
  if (c == '\n') return 6;
  const char *singles = "#!@$%&<=~?*+:;,[";
  const char *p = c > 0 ? std::strchr(singles, c) : nullptr;
  if (p) return 7 + (int)(p - singles);
  return 23;
}

struct builder {
  std::vector<qz_transition> flat = std::vector<qz_transition>(n_states * n_classes + 1, 0);
  std::vector<const qz_transition *> rows;
  std::vector<qz_action_entry> actions = std::vector<qz_action_entry>(1); // entry 0 unused
  unsigned char classes[384];
  qz_tables tables{};

  void set(int s, int c, qz_transition e) { flat[(s - 1) * n_classes + c] = e; }
  void set_all(int s, qz_transition e) {
    for (int c = 2; c <= n_classes; c++) set(s, c, e);
  }
  std::uint32_t action(qz_action_entry a) {
    actions.push_back(a);
    return (std::uint32_t)actions.size() - 1;
  }
  std::uint32_t list(std::vector<qz_action_entry> members) {
    std::uint32_t first = (std::uint32_t)actions.size();
    for (auto m : members) {
      m.is_predicate = 1;
      actions.push_back(m);
    }
    return first;
  }
};

qz_transition go(std::uint32_t s, bool read = false, bool keep = false) {
  return qz_transition_entry(QZ_GOTO, s, read, keep);
}
qz_transition stay(bool keep = true) { return qz_transition_entry(QZ_STAY, 0, true, keep); }
qz_transition end(QZINT t, bool read = false, bool keep = false) {
  return qz_transition_entry(QZ_END, (std::uint32_t)t, read, keep);
}
qz_transition end_kw(QZINT t) { return qz_transition_entry(QZ_END_KEYWORD, (std::uint32_t)t, false, false); }
qz_transition act(std::uint32_t x, bool read = false, bool keep = false) {
  return qz_transition_entry(QZ_ACTION, x, read, keep);
}
qz_action_entry builtin(int number, qz_transition next, QZINT parameter = 0) {
  return {next, number, parameter, 1, 0};
}
qz_action_entry grammar(int number, qz_transition next, QZINT parameter = 0) {
  return {next, number, parameter, 0, 0};
}

std::string token_text(void) {
  return std::string(qz_scanner_state.token_text, (std::size_t)qz_scanner_state.token_length);
}

QZINT scanner_actions(QZINT what, QZINT number) {
  if (what == -6) {
    lex.calls.push_back("predicate " + std::to_string(number) + " " + token_text());
    return lex.semicolon_predicate;
  }
  if (what != -5) return 0;
  lex.calls.push_back("action " + std::to_string(number) + " " + token_text());
  switch (number) {
  case 1:
    if (lex.drop_colon) qz_scanner_state.token_code = 0;
    if (lex.drop_colon_silently) qz_scanner_state.token_string = 0;
    break;
  case 3: qz_push_include(lex.include_path.c_str()); break;
  case 4: qz_pop_include(); break;
  default: break;
  }
  return 0;
}

QZINT keywords(const char *text, QZINT length) {
  std::string word(text, (std::size_t)length);
  if (word == "let") return T_LET;
  if (word == "!ok") return T_OK;
  return 0;
}

const char *const names[T_EOF + 1] = {nullptr};
const QZINT empty_set[1] = {0};

void build(builder &b) {
  for (int code = -128; code < 256; code++) b.classes[code + 128] = (unsigned char)class_of(code < 0 ? code + 256 : code);
  b.classes[127] = 23; // code -1 holds a character class until the scanner opens
  // State 1: start of a token.
  b.set(1, 2, end(T_EOF));
  b.set(1, 3, go(2, true, true));
  b.set(1, 4, go(4, true, true));
  b.set(1, 5, end(0, true));
  b.set(1, 6, end(0, true));
  b.set(1, 7, go(5, true, true));
  b.set(1, 8, go(3, true, true));
  b.set(1, 13, qz_transition_entry(QZ_START_LOOKAHEAD, 6, false, false));
  b.set(1, 12, qz_transition_entry(QZ_START_LOOKAHEAD, 10, false, false));
  // Identifiers, !words, numbers, comments.
  b.set_all(2, end_kw(T_IDENT));
  b.set(2, 3, stay());
  b.set(2, 4, stay());
  b.set_all(3, end_kw(0));
  b.set(3, 3, stay());
  b.set_all(4, end(T_NUM));
  b.set(4, 4, stay());
  b.set_all(5, stay());
  b.set(5, 6, end(0, true));
  b.set(5, 2, end(0));
  // < and <<: state 6 reads ahead.
  b.set_all(6, go(9));
  b.set(6, 1, 1);
  b.set(6, 13, go(7));
  b.set(7, 13, go(8, true, true));
  b.set(8, 13, end(T_SHIFT, true, true));
  b.set(9, 13, end(T_LESS, true, true));
  // & and &&&: states 10 and 11 read ahead.
  b.set_all(10, go(12));
  b.set(10, 1, 1);
  b.set(10, 12, qz_transition_entry(QZ_LOOKAHEAD, 11, false, false));
  b.set_all(11, go(12));
  b.set(11, 1, 1);
  b.set(11, 12, go(13));
  b.set(12, 12, end(T_AMP, true, true));
  b.set_all(13, end(T_AMP3));
  b.set(13, 12, stay());
  // @word and ~word.
  std::uint32_t at_end = b.action(builtin(7, act(b.action(builtin(2, act(b.action(builtin(9, end(T_WORD), '!'))))))));
  b.set(1, 9, act(b.action(builtin(10, go(14))), true));
  b.set_all(14, act(at_end));
  b.set(14, 3, stay());
  std::uint32_t tilde_end = b.action(builtin(8, act(b.action(builtin(1, end(T_WORD))))));
  b.set(1, 15, go(21, true));
  b.set_all(21, act(tilde_end));
  b.set(21, 3, stay());
  // $letters: the letters are pushed back from the mark.
  b.set(1, 10, go(15, true, true));
  b.set_all(15, end(T_DOLLAR));
  b.set(15, 3, act(b.action(builtin(10, go(16)))));
  b.set_all(16, act(b.action(builtin(11, end(T_DOLLAR)))));
  b.set(16, 3, stay());
  // %letters: first pass pushes the whole text back, second pass ends it.
  b.set(1, 11, act(b.list({builtin(3, go(17, true, true), 0), builtin(2, go(18, true, true), 0),
                           builtin(0, go(18, true, true))})));
  b.set_all(17, act(b.action(builtin(3, act(b.action(builtin(11, go(1)))), 0))));
  b.set(17, 3, stay());
  b.set_all(18, act(b.action(builtin(4, end(T_PERCENT), 0))));
  b.set(18, 3, stay());
  // = and ==comment.
  b.set(1, 14, act(b.action(builtin(10, go(19, true, true)))));
  b.set_all(19, end(T_EQ));
  b.set(19, 14, act(b.action(builtin(5, go(20, true)))));
  b.set_all(20, stay(false));
  b.set(20, 6, end(0, true));
  b.set(20, 2, end(0));
  // Predicates on neighbouring characters.
  b.set(1, 16, act(b.list({builtin(4, end(T_Q, true, true)), builtin(0, end(T_Q_LINE_START, true, true))})));
  b.set(1, 17, act(b.list({builtin(5, end(T_STAR_LINE_END, true, true)), builtin(0, end(T_STAR, true, true))})));
  b.set(1, 18, act(b.list({builtin(1, end(T_PLUS_LINE_START, true, true)),
                           builtin(6, end(T_PLUS_BEFORE_TEXT, true, true)), builtin(0, end(T_PLUS, true, true))})));
  // Grammar actions and predicates.
  b.set(1, 19, act(b.action(grammar(1, qz_transition_entry(QZ_END_ACTION, T_COLON, true, true)))));
  b.set(1, 20, act(b.list({grammar(7, end(T_SEMI_YES, true, true)), builtin(0, end(T_SEMI_NO, true, true))})));
  b.set(1, 21, act(b.action(grammar(2, end(T_COMMA, true, true)))));
  b.set(1, 22, act(b.action(grammar(3, act(b.action(builtin(6, 0, 4))))), true));

  for (int s = 0; s <= n_states + 1; s++)
    b.rows.push_back(s == 0 || s > n_states ? nullptr : b.flat.data() + (s - 1) * n_classes);
  qz_tables &t = b.tables;
  t.magic = QZ_MAGIC;
  t.scanner_entry = qzscanner;
  t.parser_entry = qzparser;
  qz_scanner_tables &s = t.scanner_tables;
  s.last_char = 255;
  s.eof_code = T_EOF;
  s.last_class = n_classes;
  s.counter_count = 3;
  s.state_count = n_states;
  s.flags[QZ_HAS_SCANNER_ACTIONS] = 1;
  s.keyword_set = empty_set;
  s.generic_set = empty_set;
  s.transition_rows = b.rows.data();
  s.action_entries = b.actions.data();
  s.terminal_names = names;
  s.char_classes = b.classes + 128;
  s.dont_delete = s.dont_insert = empty_set;
  s.global_messages = TEST_SCANNER_MESSAGES;
  s.scanner_actions = scanner_actions;
  s.scanner_recovery = qzsrecovery;
  s.keyword_recognizer = keywords;
  t.parser_tables.eof_code = T_EOF;
  t.parser_tables.scan = qz_scan_token;
  t.severity_titles = TEST_SEVERITY_TITLES;
}

} // namespace

qz_tables &lex_tables(void) {
  static builder *b = nullptr;
  if (b == nullptr) {
    b = new builder;
    build(*b);
  }
  return b->tables;
}

std::vector<scanned> lex_scan(const char *text) {
  qz_tables &t = lex_tables();
  qzopentty();
  qzstr_mngr(QZ_STR_INIT_GLOBAL, nullptr);
  qzincl_mngr(QZ_INCL_ALLOCATE);
  qzincl_mngr(QZ_INCL_RESET);
  qzscanner(QZ_OPEN, &t);
  qzparser(QZ_ALLOCATE, &t);
  qzparser(QZ_OPEN, &t);
  qzsrc_mngr(QZ_SRC_START, (FILE *)nullptr, text);
  qzerr_mngr(QZ_ERR_OPEN);
  qzscanner(QZ_START, &t);
  qzparser(QZ_START, &t);
  std::vector<scanned> out;
  for (QZINT i = 1;; i++) {
    // Token 0 is the parser's end-of-file token: scan past it directly.
    while (qz_token_state.last_scanned < i) qz_scan_token();
    const qz_token *k = qz_get_token(i);
    const char *s = qz_global_string_table.entries[k->string_entry].text;
    out.push_back({k->terminal, s, k->position.line, k->position.column, k->comment ? k->comment : ""});
    if (k->terminal == T_EOF) break;
  }
  qzincl_mngr(QZ_INCL_CLOSE_ALL);
  qzsrc_mngr(QZ_SRC_RELEASE);
  qzerr_mngr(QZ_ERR_CLOSE);
  qzparser(QZ_CLOSE, &t);
  qzparser(QZ_FREE, &t);
  qzscanner(QZ_CLOSE, &t);
  qzincl_mngr(QZ_INCL_FREE);
  qzstr_mngr(QZ_STR_RELEASE_GLOBAL, nullptr);
  return out;
}
