// Token feeder, tree recorder and error catcher around the runtime's parser
// (see the header).  The recorder keeps one node per parse-stack element,
// as the semantic actions keep their attributes: a reduction takes the
// nodes of its right side (a token for a terminal element) and leaves its
// own node at the element of its left side.
#include "front_end/tests/parse_harness.h"

#include <cctype>
#include <cstring>

#include "front_end/front_end.h"

namespace keldar_test {

QZINT terminal_code(const std::string &name) {
  const qz_scanner_tables &s = GRAMMAR_TABLES.scanner_tables;
  for (QZINT i = 1; i <= s.eof_code; ++i)
    if (s.terminal_names[i] != nullptr && name == s.terminal_names[i]) return i;
  return -1;
}

namespace {

bool operator_word(const std::string &w) {
  for (char c : w)
    if (!std::strchr("#%&*+-/<=>@\\^~", c)) return false;
  return true;
}

QZINT generic_code(const std::string &w) {
  if (w == "#end") return terminal_code("%END_OF_PREDEFINED_LIBRARY");
  if (w[0] == '"') return terminal_code("%STRING");
  if (w[0] == '\'') return terminal_code("%CHARACTER");
  if (std::isdigit(static_cast<unsigned char>(w[0]))) {
    bool digits = true, dot = false, exponent = false;
    for (char c : w) {
      if (c == '.') dot = true;
      else if (c == 'E') exponent = true;
      else if (!std::isdigit(static_cast<unsigned char>(c))) digits = false;
    }
    if (!digits) return terminal_code("%SPECIAL_IDENTIFIER1");
    if (dot) return terminal_code("%REAL1");
    if (exponent) return terminal_code("%REAL2");
    return terminal_code("%NATURAL");
  }
  if (operator_word(w)) return terminal_code("%SPECIAL_IDENTIFIER2");
  return terminal_code("%IDENTIFIER");
}

struct Node {
  int production = -1; // -1 for a token
  std::string text;    // a token's text
  std::vector<int> children;
};

// The parse in progress.
struct Run {
  const std::vector<TestToken> *tokens = nullptr;
  std::vector<Node> nodes;
  std::vector<int> node_of_element;
  ParseResult result;
  int root = -1;
};

Run *RUN = nullptr;

// Scan slot: token i of the manager is input token i - 1; then ends of file.
void feed_token() {
  QZINT i = qz_token_state.last_scanned + 1;
  qz_token_state.last_scanned = i;
  qz_token_room(i);
  qz_token *token = qz_get_token(i);
  bool inside = i <= static_cast<QZINT>(RUN->tokens->size());
  token->terminal = inside ? (*RUN->tokens)[i - 1].terminal : GRAMMAR_TABLES.parser_tables.eof_code;
  token->string_entry = 0;
  token->position = {"<test>", 1, static_cast<std::uint64_t>(i)};
  token->comment = nullptr;
}

int token_node(std::uint64_t index) {
  Node node;
  if (index >= 1 && index <= RUN->tokens->size()) node.text = (*RUN->tokens)[index - 1].text;
  RUN->nodes.push_back(node);
  return static_cast<int>(RUN->nodes.size()) - 1;
}

void record_reduction(QZINT what, QZINT) {
  if (what != -5) return;
  const qz_parse_stack_t &stack = qz_parse_stack;
  Node node;
  node.production = static_cast<int>(stack.production);
  std::vector<int> &of = RUN->node_of_element;
  if (of.size() <= static_cast<std::size_t>(stack.top) + 1) of.resize(stack.top + 2, -1);
  for (QZINT e = stack.top - stack.length; e <= stack.top; ++e) {
    const qz_token &token = stack.base[e].token;
    node.children.push_back(token.terminal > 0 ? token_node(token.position.column) : of[e]);
  }
  RUN->nodes.push_back(node);
  RUN->root = static_cast<int>(RUN->nodes.size()) - 1;
  of[stack.top - stack.length] = RUN->root;
  RUN->result.productions.push_back(node.production);
}

QZINT stop_at_error(QZINT what, std::int16_t *, QZINT) {
  if (what != -5) return 1;
  if (RUN->result.error_token < 0) RUN->result.error_token = static_cast<int>(qz_token_state.current) - 1;
  return 0;
}

// The input's text with operator applications, "of", "as", "where" and
// ";" bracketed, so that a test can read how the parser grouped them.
std::string text_of(int index) {
  if (index < 0) return "";
  const Node &n = RUN->nodes[index];
  if (n.production < 0) return n.text;
  std::string s;
  for (int child : n.children) {
    std::string c = text_of(child);
    if (!c.empty()) s += (s.empty() ? "" : " ") + c;
  }
  int p = n.production;
  bool grouping = (p >= 155 && p <= 162) || (p >= 201 && p <= 210) || p == 261 || p == 420;
  return grouping ? "(" + s + ")" : s;
}

// The grammar's reduction rows, each row of action 0 (which calls no slot)
// given its production's number, so that the recorder sees every reduction.
const qz_reduction *reductions_all_reported() {
  static const std::vector<qz_reduction> rows = [] {
    const qz_parser_tables &b = GRAMMAR_TABLES.parser_tables;
    std::vector<qz_reduction> copy(b.reductions, b.reductions + b.last_reduction + 1);
    for (qz_reduction &row : copy)
      if (row.code == 0) row.code = row.production;
    return copy;
  }();
  return rows.data();
}

qz_tables test_tables() {
  qz_tables tables = GRAMMAR_TABLES;
  tables.parser_tables.reductions = reductions_all_reported();
  tables.parser_tables.scan = feed_token;
  tables.parser_tables.semantic_actions = record_reduction;
  tables.parser_tables.recovery = stop_at_error;
  return tables;
}

} // namespace

std::vector<TestToken> tokens_of(const std::string &text) {
  std::vector<TestToken> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t j = i;
    if (text[i] == '"' || text[i] == '\'') {
      j = text.find(text[i], i + 1);
      j = j == std::string::npos ? text.size() : j + 1;
    } else {
      while (j < text.size() && text[j] != ' ') ++j;
    }
    std::string word = text.substr(i, j - i);
    QZINT code = word[0] == '%' || word == "#end" ? -1 : terminal_code(word);
    tokens.push_back({code != -1 ? code : generic_code(word), word});
    i = j;
  }
  return tokens;
}

ParseResult parse_tokens(const std::vector<TestToken> &tokens) {
  static qz_tables tables = test_tables();
  static bool allocated = false;
  Run run;
  run.tokens = &tokens;
  RUN = &run;
  if (!allocated) qzparser(QZ_ALLOCATE, &tables);
  allocated = true;
  qzparser(QZ_OPEN, &tables);
  qzparser(QZ_START, &tables);
  run.result.accepted = qzparser(QZ_RUN, &tables) != 0;
  qzparser(QZ_FINISH, &tables);
  qzparser(QZ_CLOSE, &tables);
  if (run.result.accepted) run.result.tree = text_of(run.root);
  RUN = nullptr;
  return run.result;
}

} // namespace keldar_test
