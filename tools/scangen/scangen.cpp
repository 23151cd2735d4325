// scangen: builds the scanner tables of a grammar from its lexical description.
//
// The description (a ".lex" file) declares the character classes, the
// terminals, the scanner's recovery data and the automaton itself as states
// whose rules map sets of characters to chains of steps.  A chain is a
// sequence of flags (keep, read), built-in or grammar actions and one final
// target (a state, the end of a token, an error); a rule may also choose
// between chains with a predicate list on the scanner counters.  Tries spell
// fixed words (keywords the automaton knows itself, pragma names, markers)
// through generated states, and macros stamp out repeated sub-automata.
//
// The tool checks that every character set is a union of whole classes,
// resolves state inheritance, keeps the states reachable from the start
// state, merges states whose rows are equal (a Moore refinement over the
// rows), packs the chains into transition entries and shared action entries
// and writes one C++ include file with the arrays and the initialiser of the
// scanner block.
//
// Transition entry (64 bits, bits above 31 zero): bits 0-25 operand, bit 26
// READ, bit 27 KEEP, bits 28-31 code: 0 error, 1 stay, 2 go to state, 3/4 end
// of token with/without keyword check, 5/6 the same followed by the action
// entry that led there, 7/8 read ahead, 9 perform action entry operand.
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int CHAR_COUNT = 256;
constexpr int EOF_SLOT = 256;      // the end of file as a member of a set
constexpr int EOF_CLASS = 2;
constexpr int FIRST_CHAR_CLASS = 3;
constexpr int MAX_CLASS = 200;
// Keyword-automaton entries: bits 0-4 the check class, bit 5 final, bit 6
// read the next character from the back, bits 7 and up the keyword index
// (final) or the next state's base.
constexpr int KEYWORD_CHECK_LIMIT = 32;
constexpr uint64_t KEYWORD_FINAL = 1u << 5;
constexpr uint64_t KEYWORD_FROM_BACK = 1u << 6;
constexpr int KEYWORD_SHIFT = 7;

using CharSet = std::bitset<CHAR_COUNT + 1>;

[[noreturn]] void fail(const std::string &where, const std::string &what) {
    std::cerr << "scangen: " << where << ": " << what << "\n";
    std::exit(1);
}

// ---------------------------------------------------------------- tokens

struct Token {
    enum Kind { WORD, CHAR, STRING, PUNCT } kind;
    std::string text;
};

struct Line {
    std::string where;  // "file:line" for messages
    std::vector<Token> tokens;
};

int decode_escape(const std::string &s, size_t &i) {
    char c = s[i++];
    switch (c) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case 'f': return '\f';
    case '0': return 0;
    default: return static_cast<unsigned char>(c);
    }
}

std::vector<Token> tokenize(const std::string &text, const std::string &where) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') break;
        if (c == '\'' || c == '"') {
            std::string value;
            ++i;
            while (i < text.size() && text[i] != c) {
                if (text[i] == '\\' && i + 1 < text.size()) {
                    ++i;
                    value += static_cast<char>(decode_escape(text, i));
                } else {
                    value += text[i++];
                }
            }
            if (i >= text.size()) fail(where, "unterminated quote");
            ++i;
            if (c == '\'' && value.size() != 1) fail(where, "a character literal holds one character");
            out.push_back({c == '\'' ? Token::CHAR : Token::STRING, value});
            continue;
        }
        if (std::string("{}:(),").find(c) != std::string::npos) {
            out.push_back({Token::PUNCT, std::string(1, c)});
            ++i;
            continue;
        }
        std::string word;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) &&
               std::string("{}:(),'\"").find(text[i]) == std::string::npos)
            word += text[i++];
        out.push_back({Token::WORD, word});
    }
    return out;
}

// Reads the file and expands macros: "macro NAME P..." up to "end macro"
// defines one; "expand NAME ARG..." pastes its body with each "$P" replaced
// (an argument in braces may hold several words).  Bodies may expand other
// macros, defined before or after them.
struct Macro {
    std::vector<std::string> params;
    std::vector<std::pair<std::string, std::string>> body;  // text, where
};

std::vector<std::string> macro_arguments(const std::string &rest, const std::string &where) {
    std::vector<std::string> args;
    for (size_t i = 0; i < rest.size();) {
        if (std::isspace(static_cast<unsigned char>(rest[i]))) { ++i; continue; }
        if (rest[i] == '{') {
            size_t close = rest.find('}', i);
            if (close == std::string::npos) fail(where, "unclosed brace");
            args.push_back(rest.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t end = i;
            while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
            args.push_back(rest.substr(i, end - i));
            i = end;
        }
    }
    return args;
}

void expand_line(const std::map<std::string, Macro> &macros, const std::string &text, const std::string &where,
                 int depth, std::vector<Line> &lines) {
    std::istringstream head(text);
    std::string first, name;
    head >> first >> name;
    if (first != "expand") {
        auto tokens = tokenize(text, where);
        if (!tokens.empty()) lines.push_back({where, tokens});
        return;
    }
    if (depth > 20) fail(where, "macros nested too deeply");
    auto found = macros.find(name);
    if (found == macros.end()) fail(where, "unknown macro " + name);
    std::string rest;
    std::getline(head, rest);
    std::vector<std::string> args = macro_arguments(rest, where);
    const Macro &m = found->second;
    if (args.size() != m.params.size()) fail(where, "wrong number of macro arguments");
    // Longer parameter names first, so that $AB is not taken for $A.
    std::vector<size_t> order(args.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return m.params[a].size() > m.params[b].size(); });
    for (auto [body, body_where] : m.body) {
        for (size_t k : order) {
            std::string key = "$" + m.params[k];
            for (size_t pos; (pos = body.find(key)) != std::string::npos;) body.replace(pos, key.size(), args[k]);
        }
        expand_line(macros, body, body_where + " (from " + where + ")", depth + 1, lines);
    }
}

std::vector<Line> read_lines(const std::string &path) {
    std::ifstream in(path);
    if (!in) fail(path, "cannot be read");
    std::map<std::string, Macro> macros;
    std::vector<std::pair<std::string, std::string>> top;
    std::string raw;
    int number = 0;
    Macro *defining = nullptr;
    while (std::getline(in, raw)) {
        ++number;
        std::string where = path + ":" + std::to_string(number);
        std::istringstream head(raw);
        std::string first, second;
        head >> first >> second;
        if (defining) {
            if (first == "end" && second == "macro") defining = nullptr;
            else defining->body.push_back({raw, where});
        } else if (first == "macro") {
            if (macros.count(second)) fail(where, "macro " + second + " defined twice");
            defining = &macros[second];
            std::string p;
            while (head >> p) defining->params.push_back(p);
        } else {
            top.push_back({raw, where});
        }
    }
    if (defining) fail(path, "macro not closed");
    std::vector<Line> lines;
    for (auto &[text, where] : top) expand_line(macros, text, where, 0, lines);
    return lines;
}

// ---------------------------------------------------------------- model

enum class StepKind { ACTION, TARGET };

struct Step {
    StepKind kind = StepKind::TARGET;
    bool keep = false, read = false;
    // ACTION: builtin or grammar number and parameter.
    bool builtin = false;
    int64_t number = 0, parameter = 0;
    // TARGET: code and operand; for state targets the name.
    int code = 0;
    int64_t operand = 0;
    std::string state;
};

struct Alternative {
    int kind = 0;          // predicate kind (0 always, 2 counter non-zero, 3 counter zero)
    int64_t parameter = 0;
    std::vector<Step> steps;
};

struct Chain {
    std::vector<Alternative> alternatives;  // one without a predicate list
    bool is_list() const { return alternatives.size() > 1 || alternatives[0].kind != 0; }
};

struct State {
    std::string name, base, where;
    std::vector<std::pair<std::vector<int>, int>> rules;  // classes, chain index; "others" is class -1
    std::vector<int> row;                                   // chain index by class, -1 error
    bool resolved = false;
};

struct Terminal {
    std::string name;
    bool generic = false, keyword = false;
};

struct Description {
    int class_of[CHAR_COUNT] = {};
    int last_class = 0;
    std::map<std::string, CharSet> sets;
    std::map<int, Terminal> terminals;
    std::map<std::string, int> terminal_code;
    int counters = 0;
    std::vector<std::vector<int64_t>> char_models;
    std::vector<std::pair<std::string, std::vector<int64_t>>> local_messages;
    std::vector<std::string> global_messages;
    std::vector<int> keyword_classes;  // recogniser class number by byte, 0 none
    std::string start;
    std::vector<Chain> chains;
    std::map<std::string, State> states;
    std::vector<std::string> state_order;
};

struct Parser {
    Description &d;
    const Line *line = nullptr;
    size_t pos = 0;

    explicit Parser(Description &desc) : d(desc) {}

    bool more() const { return pos < line->tokens.size(); }
    const Token &peek() const {
        if (!more()) fail(line->where, "unexpected end of line");
        return line->tokens[pos];
    }
    Token next() { Token t = peek(); ++pos; return t; }
    bool accept(const std::string &punct_or_word) {
        if (more() && line->tokens[pos].kind != Token::CHAR && line->tokens[pos].kind != Token::STRING &&
            line->tokens[pos].text == punct_or_word) {
            ++pos;
            return true;
        }
        return false;
    }
    void expect(const std::string &text) {
        if (!accept(text)) fail(line->where, "expected " + text);
    }
    int64_t number() {
        Token t = next();
        if (t.kind == Token::CHAR) return static_cast<unsigned char>(t.text[0]);
        char *end = nullptr;
        long long v = std::strtoll(t.text.c_str(), &end, 0);
        if (t.kind != Token::WORD || *end) fail(line->where, "expected a number, found " + t.text);
        return v;
    }
    int64_t paren_number() {
        expect("(");
        int64_t v = number();
        expect(")");
        return v;
    }

    int char_code(const std::string &word) {
        char *end = nullptr;
        long v = std::strtol(word.c_str(), &end, 0);
        if (*end || v < 0 || v >= CHAR_COUNT) fail(line->where, "bad character " + word);
        return static_cast<int>(v);
    }

    // Set items: 'c', 0xNN, a range (X - Y or 0xNN-0xMM), a set name, eof,
    // any; after "except" the items are removed instead of added.
    CharSet set_items(const std::vector<std::string> &stop) {
        CharSet s;
        bool removing = false;
        auto apply = [&](const CharSet &part) { if (removing) s &= ~part; else s |= part; };
        while (more()) {
            const Token &t = peek();
            if (t.kind == Token::PUNCT) break;
            if (t.kind == Token::WORD && std::find(stop.begin(), stop.end(), t.text) != stop.end()) break;
            Token item = next();
            CharSet part;
            int low = -1;
            if (item.kind == Token::CHAR) {
                low = static_cast<unsigned char>(item.text[0]);
            } else if (item.kind == Token::STRING) {
                fail(line->where, "a string is no set item");
            } else if (item.text == "except") {
                removing = true;
                continue;
            } else if (item.text == "eof") {
                part.set(EOF_SLOT);
            } else if (item.text == "any") {
                part.set();
            } else if (d.sets.count(item.text)) {
                part = d.sets[item.text];
            } else if (item.text.size() > 1 && item.text[0] == '0' && item.text[1] == 'x') {
                size_t dash = item.text.find('-');
                if (dash != std::string::npos) {
                    int a = char_code(item.text.substr(0, dash)), b = char_code(item.text.substr(dash + 1));
                    for (int c = a; c <= b; ++c) part.set(c);
                } else {
                    low = char_code(item.text);
                }
            } else {
                fail(line->where, "unknown set item " + item.text);
            }
            if (low >= 0) {
                if (more() && peek().kind == Token::WORD && peek().text == "-") {
                    next();
                    Token high = next();
                    int h = high.kind == Token::CHAR ? static_cast<unsigned char>(high.text[0]) : char_code(high.text);
                    for (int c = low; c <= h; ++c) part.set(c);
                } else {
                    part.set(low);
                }
            }
            apply(part);
        }
        return s;
    }

    // The classes that make up a set; a set that splits a class is an error.
    std::vector<int> classes_of(const CharSet &s) {
        std::vector<int> out;
        if (s.test(EOF_SLOT)) out.push_back(EOF_CLASS);
        for (int c = FIRST_CHAR_CLASS; c <= d.last_class; ++c) {
            int in = 0, all = 0;
            for (int ch = 0; ch < CHAR_COUNT; ++ch)
                if (d.class_of[ch] == c) { ++all; in += s.test(ch); }
            if (in && in != all) fail(line->where, "set splits class " + std::to_string(c));
            if (in) out.push_back(c);
        }
        return out;
    }

    int terminal(const Token &t) {
        if (t.kind == Token::STRING) {
            auto found = d.terminal_code.find(t.text);
            if (found == d.terminal_code.end()) fail(line->where, "unknown terminal \"" + t.text + "\"");
            return found->second;
        }
        char *end = nullptr;
        long v = std::strtol(t.text.c_str(), &end, 0);
        if (*end) fail(line->where, "bad terminal " + t.text);
        return static_cast<int>(v);
    }

    // steps := (keep | read | ACTION)* TARGET
    std::vector<Step> steps() {
        std::vector<Step> out;
        bool keep = false, read = false;
        auto action = [&](bool builtin, int64_t number, int64_t parameter) {
            Step s;
            s.kind = StepKind::ACTION;
            s.keep = keep; s.read = read; s.builtin = builtin; s.number = number; s.parameter = parameter;
            out.push_back(s);
            keep = read = false;
        };
        while (true) {
            Token t = next();
            if (t.kind != Token::WORD) fail(line->where, "expected a step, found " + t.text);
            const std::string &w = t.text;
            if (w == "keep") { keep = true; continue; }
            if (w == "read") { read = true; continue; }
            if (w == "set") { action(true, 3, paren_number()); continue; }
            if (w == "clear") { action(true, 4, paren_number()); continue; }
            if (w == "erase") { action(true, 5, 0); continue; }
            if (w == "append") { action(true, 9, paren_number()); continue; }
            if (w == "mark") { action(true, 10, 0); continue; }
            if (w == "pushback") { action(true, 11, 0); continue; }
            if (w == "action") { action(false, paren_number(), 0); continue; }
            Step s;
            s.kind = StepKind::TARGET;
            s.keep = keep; s.read = read;
            if (w == "include") {
                // Built-in 6 ends the chain: the scanner starts a new token.
                action(true, 6, paren_number());
                return out;
            } else if (w == "->" || w == "lookahead" || w == "ahead") {
                // Reading ahead looks at the characters after the current
                // one without consuming them; "lookahead" starts, "ahead"
                // goes one character further.  The first target of another
                // kind taken in a reading-ahead state ends it.
                s.code = w == "->" ? 2 : w == "lookahead" ? 7 : 8;
                if (s.code != 2 && (keep || read)) fail(line->where, "reading ahead neither keeps nor reads");
                s.state = next().text;
            } else if (w == "error") {
                s.code = 0;
            } else if (w == "skip") {
                s.code = 4;
                s.operand = 0;
            } else if (w == "endkw" || w == "end" || w == "endkw+" || w == "end+") {
                s.code = w == "endkw" ? 3 : w == "end" ? 4 : w == "endkw+" ? 5 : 6;
                s.operand = terminal(next());
                if (s.code >= 5 && (out.empty() || out.back().builtin))
                    fail(line->where, w + " needs a grammar action before it");
            } else {
                fail(line->where, "unknown step " + w);
            }
            out.push_back(s);
            if (more() && !(peek().kind == Token::WORD && (peek().text == "elif" || peek().text == "else")))
                fail(line->where, "text after the target");
            return out;
        }
    }

    // chain := steps | if PRED steps (elif PRED steps)* else steps
    int chain() {
        Chain c;
        if (accept("if")) {
            while (true) {
                Alternative a;
                Token p = next();
                if (p.text == "nonzero") a.kind = 2;
                else if (p.text == "zero") a.kind = 3;
                else fail(line->where, "unknown predicate " + p.text);
                a.parameter = paren_number();
                if (a.parameter < 0 || a.parameter >= d.counters) fail(line->where, "no such counter");
                a.steps = steps();
                c.alternatives.push_back(a);
                if (accept("elif")) continue;
                expect("else");
                Alternative always;
                always.steps = steps();
                c.alternatives.push_back(always);
                break;
            }
        } else {
            Alternative a;
            a.steps = steps();
            c.alternatives.push_back(a);
        }
        d.chains.push_back(c);
        return static_cast<int>(d.chains.size() - 1);
    }

    State &new_state(const std::string &name, const std::string &base) {
        if (d.states.count(name)) fail(line->where, "state " + name + " defined twice");
        State &s = d.states[name];
        s.name = name; s.base = base; s.where = line->where;
        d.state_order.push_back(name);
        return s;
    }

    void parse(const std::vector<Line> &lines) {
        for (size_t i = 0; i < lines.size(); ++i) {
            line = &lines[i];
            pos = 0;
            std::string kw = next().text;
            if (kw == "class") {
                int c = static_cast<int>(number());
                if (c < FIRST_CHAR_CLASS || c >= MAX_CLASS) fail(line->where, "bad class number");
                CharSet s = set_items({});
                for (int ch = 0; ch < CHAR_COUNT; ++ch)
                    if (s.test(ch)) {
                        if (d.class_of[ch]) fail(line->where, "character " + std::to_string(ch) + " in two classes");
                        d.class_of[ch] = c;
                    }
                d.last_class = std::max(d.last_class, c);
            } else if (kw == "set") {
                std::string name = next().text;
                d.sets[name] = set_items({});
            } else if (kw == "terminal") {
                int code = static_cast<int>(number());
                Token name = next();
                Terminal t{name.text};
                while (more()) {
                    std::string flag = next().text;
                    if (flag == "generic") t.generic = true;
                    else if (flag == "keyword") t.keyword = true;
                    else fail(line->where, "unknown terminal flag " + flag);
                }
                if (d.terminals.count(code) || d.terminal_code.count(t.name)) fail(line->where, "terminal twice");
                d.terminals[code] = t;
                d.terminal_code[t.name] = code;
            } else if (kw == "counters") {
                d.counters = static_cast<int>(number());
            } else if (kw == "char_model") {
                std::vector<int64_t> m;
                while (more()) {
                    if (accept("X")) m.push_back(-1);
                    else m.push_back(number());
                }
                d.char_models.push_back(m);
            } else if (kw == "local_message") {
                std::string format = next().text;
                std::vector<int64_t> params;
                while (more()) {
                    if (accept("X")) params.push_back(-1);
                    else params.push_back(number());
                }
                d.local_messages.push_back({format, params});
            } else if (kw == "keyword_classes") {
                d.keyword_classes.assign(CHAR_COUNT, 0);
                for (int c = 1; more(); ++c) {
                    int ch = static_cast<int>(number());
                    if (ch < 0 || ch >= CHAR_COUNT || d.keyword_classes[ch]) fail(line->where, "bad keyword class");
                    if (c >= KEYWORD_CHECK_LIMIT) fail(line->where, "too many keyword classes");
                    d.keyword_classes[ch] = c;
                }
            } else if (kw == "global_message") {
                d.global_messages.push_back(next().text);
            } else if (kw == "start") {
                d.start = next().text;
            } else if (kw == "state") {
                std::string name = next().text, base;
                if (accept(":")) base = next().text;
                expect("{");
                State *s = &new_state(name, base);
                for (++i; i < lines.size(); ++i) {
                    line = &lines[i];
                    pos = 0;
                    if (accept("}")) break;
                    std::vector<int> classes;
                    if (accept("others")) classes.push_back(-1);
                    else classes = classes_of(set_items({}));
                    expect(":");
                    int c = chain();
                    s = &d.states[name];
                    s->rules.push_back({classes, c});
                }
            } else if (kw == "trie") {
                parse_trie(lines, i);
            } else {
                fail(line->where, "unknown statement " + kw);
            }
            if (more()) fail(line->where, "text at the end of the line");
        }
    }

    // trie FROM BASE FLAGS... { "word" : steps ... }: spells each word from
    // state FROM through states derived from BASE; every character but the
    // last takes the trie's flags, the last one takes the word's steps.
    void parse_trie(const std::vector<Line> &lines, size_t &i) {
        std::string from = next().text, base = next().text;
        bool keep = false, read = false, ahead = false;
        while (!accept("{")) {
            std::string f = next().text;
            if (f == "keep") keep = true;
            else if (f == "read") read = true;
            else if (f == "ahead") ahead = true;
            else fail(line->where, "unknown trie flag " + f);
        }
        for (++i; i < lines.size(); ++i) {
            line = &lines[i];
            pos = 0;
            if (accept("}")) return;
            Token word = next();
            if (word.kind != Token::STRING || word.text.empty()) fail(line->where, "expected a word");
            expect(":");
            int last = chain();
            std::string at = from;
            for (size_t k = 0; k < word.text.size(); ++k) {
                CharSet one;
                one.set(static_cast<unsigned char>(word.text[k]));
                std::vector<int> cls = classes_of(one);
                int c;
                if (k + 1 == word.text.size()) {
                    c = last;
                } else {
                    std::string next_state = from + "." + word.text.substr(0, k + 1);
                    if (!d.states.count(next_state)) new_state(next_state, base);
                    Step s;
            s.kind = StepKind::TARGET;
                    s.keep = keep; s.read = read; s.code = ahead ? 8 : 2; s.state = next_state;
                    Chain ch;
                    ch.alternatives.push_back(Alternative{0, 0, {s}});
                    d.chains.push_back(ch);
                    c = static_cast<int>(d.chains.size() - 1);
                }
                State &st = d.states.at(at);
                // A prefix shared by two words is spelled once.
                bool present = false;
                for (auto &r : st.rules)
                    if (r.first == cls && d.chains[r.second].alternatives[0].steps.back().state ==
                                              from + "." + word.text.substr(0, k + 1) && k + 1 < word.text.size())
                        present = true;
                if (!present) st.rules.push_back({cls, c});
                at = from + "." + word.text.substr(0, k + 1);
            }
        }
        fail(line->where, "trie not closed");
    }
};

void resolve(Description &d, State &s, std::vector<std::string> &stack) {
    if (s.resolved) return;
    if (std::find(stack.begin(), stack.end(), s.name) != stack.end()) fail(s.where, "cyclic inheritance");
    s.row.assign(d.last_class + 1, -1);
    if (!s.base.empty()) {
        auto found = d.states.find(s.base);
        if (found == d.states.end()) fail(s.where, "unknown base state " + s.base);
        stack.push_back(s.name);
        resolve(d, found->second, stack);
        stack.pop_back();
        s.row = found->second.row;
    }
    std::vector<bool> named(d.last_class + 1, false);
    for (auto &[classes, chain] : s.rules) {
        if (classes.size() == 1 && classes[0] == -1) {
            for (int c = EOF_CLASS; c <= d.last_class; ++c)
                if (!named[c]) s.row[c] = chain;
            continue;
        }
        for (int c : classes) { s.row[c] = chain; named[c] = true; }
    }
    s.resolved = true;
}

// ---------------------------------------------------------------- packing

// A transition entry: the operand in its low 26 bits, then the read and
// keep bits, then the code (the runtime's qz_tables.h decodes the same way).
constexpr uint64_t ENTRY_OPERAND_MASK = (1u << 26) - 1;
constexpr uint64_t ENTRY_READ = 1ull << 26;
constexpr uint64_t ENTRY_KEEP = 1ull << 27;
constexpr int ENTRY_CODE_SHIFT = 28;

struct ActionEntry {
    uint64_t next = 0;
    int64_t number = 0, parameter = 0;
    int builtin = 0, is_predicate = 0;
    bool operator<(const ActionEntry &o) const {
        return std::tie(next, number, parameter, builtin, is_predicate) <
               std::tie(o.next, o.number, o.parameter, o.builtin, o.is_predicate);
    }
};

struct Packer {
    explicit Packer(const Description &desc) : d(desc) {}
    const Description &d;
    std::map<std::string, int> number;  // state name -> state number
    std::vector<ActionEntry> actions{ActionEntry{}};  // entry 0 unused
    std::map<std::vector<ActionEntry>, int> shared;

    uint64_t entry(uint64_t code, bool keep, bool read, uint64_t operand) {
        if (operand > ENTRY_OPERAND_MASK) fail("packing", "operand too large");
        return operand | (read ? ENTRY_READ : 0) | (keep ? ENTRY_KEEP : 0) | (code << ENTRY_CODE_SHIFT);
    }

    int add(const std::vector<ActionEntry> &run) {
        auto found = shared.find(run);
        if (found != shared.end()) return found->second;
        int at = static_cast<int>(actions.size());
        actions.insert(actions.end(), run.begin(), run.end());
        shared[run] = at;
        return at;
    }

    uint64_t steps(const std::vector<Step> &s, size_t i, const std::string &self, bool direct) {
        const Step &st = s[i];
        if (st.kind == StepKind::ACTION) {
            ActionEntry a;
            a.next = i + 1 < s.size() ? steps(s, i + 1, self, false) : 0;
            a.number = st.number;
            a.parameter = st.parameter;
            a.builtin = st.builtin;
            return entry(9, st.keep, st.read, add({a}));
        }
        if (st.code == 2 || st.code == 7 || st.code == 8) {
            auto found = number.find(st.state);
            if (found == number.end()) fail("packing", "unknown state " + st.state);
            // The scanner repeats a "stay" entry while it reads; one that
            // does not read must go to the state instead.
            bool stay = direct && st.code == 2 && st.read && st.state == self;
            return entry(stay ? 1 : st.code, st.keep, st.read, found->second);
        }
        return entry(st.code, st.keep, st.read, st.operand);
    }

    uint64_t chain(int index, const std::string &self) {
        if (index < 0) return 0;
        const Chain &c = d.chains[index];
        if (!c.is_list()) return steps(c.alternatives[0].steps, 0, self, true);
        std::vector<ActionEntry> run;
        for (auto &alt : c.alternatives) {
            ActionEntry a;
            a.next = steps(alt.steps, 0, self, false);
            a.number = alt.kind;
            a.parameter = alt.parameter;
            a.builtin = 1;
            a.is_predicate = 1;
            run.push_back(a);
        }
        return entry(9, false, false, add(run));
    }
};

// States named in a chain, with the code that leads there.
void targets(const Description &d, int chain, std::vector<std::pair<std::string, int>> &out) {
    if (chain < 0) return;
    for (auto &alt : d.chains[chain].alternatives)
        for (auto &s : alt.steps)
            if (s.kind == StepKind::TARGET && s.state.size()) out.push_back({s.state, s.code});
}

// Moore refinement: states are equal when their rows give the same chains
// with equal states as targets.  The result maps every state to the name of
// its block's representative (the first in order of reach).
std::map<std::string, std::string> merge_equal(const Description &d, const std::vector<std::string> &order,
                                               std::map<std::string, bool> &ahead) {
    std::map<std::string, int> block;
    for (auto &n : order) block[n] = ahead[n];
    size_t count = 0;
    while (true) {
        std::map<std::string, int> fresh;
        std::map<std::string, int> ids;
        for (auto &n : order) {
            std::ostringstream sig;
            sig << block[n] << "|" << ahead[n] << "|";
            const State &s = d.states.at(n);
            for (int c = EOF_CLASS; c <= d.last_class; ++c) {
                int ch = s.row[c];
                sig << c << ":";
                if (ch < 0) { sig << "E;"; continue; }
                for (auto &alt : d.chains[ch].alternatives) {
                    sig << "<" << alt.kind << "," << alt.parameter;
                    for (auto &st : alt.steps) {
                        sig << "[" << int(st.kind) << st.keep << st.read << st.builtin << "," << st.number << ","
                            << st.parameter << "," << st.code << "," << st.operand << ",";
                        if (st.kind == StepKind::TARGET && st.state.size())
                            sig << (st.state == n ? std::string("self") : "b" + std::to_string(block.at(st.state)));
                        sig << "]";
                    }
                    sig << ">";
                }
                sig << ";";
            }
            auto [it, inserted] = ids.insert({sig.str(), static_cast<int>(ids.size())});
            fresh[n] = it->second;
        }
        block = fresh;
        if (ids.size() == count) break;
        count = ids.size();
    }
    std::map<int, std::string> first;
    std::map<std::string, std::string> rep;
    for (auto &n : order) {
        first.insert({block[n], n});
        rep[n] = first[block[n]];
    }
    // The start state keeps number 1 and stays its own block's representative.
    return rep;
}

std::string c_string(const std::string &s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') { out += '\\'; out += static_cast<char>(c); }
        else if (c == '\n') out += "\\n";
        else if (c < 32 || c >= 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else out += static_cast<char>(c);
    }
    return out + "\"";
}

// ------------------------------------------------------------ direct scanner

// Writes the automaton of the tables as code: KELDAR_SCAN_TOKEN, a function
// with a label per state that a token can pass through without reading
// ahead (the states reached from the start one by the transitions it takes
// itself).  A state's label switches on the class of the current character;
// a transition keeps and reads (qz_direct_scan), then goes to its state's
// label, ends the token, or skips layout and starts the next token.
// Grammar actions and the mark are performed on the way.  Any other entry
// (errors, the end of the input, reading ahead, predicates, other built-in
// actions, delayed actions, a skipped text to be kept as a comment) is
// handed over, unperformed, to the runtime's scanner in the same state.
struct DirectScanner {
    const Description &d;
    const std::vector<uint64_t> &flat;
    const std::vector<ActionEntry> &actions;
    const std::vector<std::string> &kept;
    int eof_code;
    int newline_class = -1;  // the class of '\n' when it holds nothing else
    std::vector<int> pending;
    std::vector<bool> listed;
    std::ostringstream out;

    DirectScanner(const Description &desc, const std::vector<uint64_t> &f, const std::vector<ActionEntry> &a,
                  const std::vector<std::string> &k, int eof)
        : d(desc), flat(f), actions(a), kept(k), eof_code(eof), listed(k.size() + 1, false) {
        int c = d.class_of['\n'];
        bool alone = true;
        for (int ch = 0; ch < CHAR_COUNT; ++ch)
            if (ch != '\n' && d.class_of[ch] == c) alone = false;
        if (alone && c != EOF_CLASS) newline_class = c;
    }

    static unsigned code_of(uint64_t e) { return static_cast<unsigned>(e >> ENTRY_CODE_SHIFT) & 15u; }
    static int64_t operand_of(uint64_t e) { return static_cast<int64_t>(e & ENTRY_OPERAND_MASK); }
    static bool keeps(uint64_t e) { return (e & ENTRY_KEEP) != 0; }
    static bool reads(uint64_t e) { return (e & ENTRY_READ) != 0; }
    uint64_t row(int state, int cls) const { return flat[static_cast<size_t>(state - 1) * d.last_class + cls]; }

    static std::string hex(uint64_t e) {
        std::ostringstream h;
        h << "0x" << std::hex << e << "u";
        return h.str();
    }

    std::string label(int state) {
        if (!listed[state]) {
            listed[state] = true;
            pending.push_back(state);
        }
        return "s" + std::to_string(state);
    }

    // Whether the entry is taken here; for a skip, only while nothing is kept.
    bool direct(uint64_t e) const {
        const int64_t op = operand_of(e);
        switch (code_of(e)) {
        case 1: case 2: return true;
        case 3: return op != 0 && op != eof_code;
        case 4: return op != eof_code && !(op == 0 && keeps(e));
        case 9: {
            const ActionEntry &a = actions[op];
            const unsigned next = code_of(a.next);
            if (a.is_predicate || next == 5 || next == 6) return false;
            return !a.builtin || a.number == 10;
        }
        default: return false;
        }
    }

    // Code performing entry E in STATE.  NEWLINE: whether the current
    // character is a line end (0 no, 1 yes, 2 unknown).
    void entry(uint64_t e, int state, int newline, const std::string &indent) {
        if (!direct(e)) {
            out << indent << "return r.hand_over(" << state << ", " << hex(e) << ");\n";
            return;
        }
        const unsigned code = code_of(e);
        const int64_t op = operand_of(e);
        if (code == 4 && op == 0)
            out << indent << "if (r.length != 0) return r.hand_over(" << state << ", " << hex(e) << ");\n";
        if (keeps(e)) out << indent << "r.keep();\n";
        if (reads(e)) out << indent << "r.read<" << newline << ">();\n";
        switch (code) {
        case 1: case 2:
            out << indent << "goto " << label(code == 1 ? state : static_cast<int>(op)) << ";\n";
            return;
        case 3: case 4:
            if (op == 0) {
                out << indent << "r.skip();\n" << indent << "goto token;\n";
                return;
            }
            if (code == 3)
                out << indent << "return r.end_word(" << op << ", KELDAR_KEYWORD_OF(r.text, r.length)); // ";
            else
                out << indent << "return r.end_token(" << op << "); // ";
            out << d.terminals.at(static_cast<int>(op)).name << "\n";
            return;
        default: {
            const ActionEntry &a = actions[op];
            if (a.builtin) out << indent << "r.mark(" << op << ");\n";
            else out << indent << "r.grammar_action(" << op << ", " << a.number << ");\n";
            entry(a.next, state, a.builtin ? (reads(e) ? 2 : newline) : 2, indent);
        }
        }
    }

    // Whether the current character, of one of CLASSES, is a line end: 0
    // no, 1 yes, 2 to be tested.
    int newline_kind(const std::vector<int> &classes) const {
        if (newline_class < 0) return 2;
        bool with = std::find(classes.begin(), classes.end(), newline_class) != classes.end();
        return !with ? 0 : classes.size() == 1 ? 1 : 2;
    }

    void state_code(int state) {
        out << label(state) << ": // " << kept[state - 1] << "\n";
        out << "  cls = classes[r.current];\n";
        std::map<uint64_t, std::vector<int>> groups;
        for (int c = EOF_CLASS; c <= d.last_class; ++c) {
            uint64_t e = row(state, c);
            if (direct(e)) groups[e].push_back(c);
        }
        // The largest group that stays in the state is a loop of its own,
        // its classes tested as bits of a mask.
        uint64_t loop = 0;
        size_t loop_size = 0;
        for (auto &[e, classes] : groups) {
            bool stays = code_of(e) == 1 || (code_of(e) == 2 && operand_of(e) == state);
            if (stays && reads(e) && classes.size() > loop_size && d.last_class < 64) {
                loop = e;
                loop_size = classes.size();
            }
        }
        if (loop_size > 0) {
            uint64_t mask = 0;
            for (int c : groups[loop]) mask |= 1ull << c;
            out << "  while ((" << hex(mask) << "ll >> cls) & 1) {\n";
            if (keeps(loop)) out << "    r.keep();\n";
            out << "    r.read<" << newline_kind(groups[loop]) << ">();\n";
            out << "    cls = classes[r.current];\n  }\n";
            groups.erase(loop);
        }
        if (!groups.empty()) {
            out << "  switch (cls) {\n";
            for (auto &[e, classes] : groups) {
                out << "  ";
                for (int c : classes) out << " case " << c << ":";
                out << "\n";
                entry(e, state, newline_kind(classes), "    ");
            }
            out << "  default: break;\n  }\n";
        }
        out << "  return r.hand_over(" << state << ", KELDAR_SCANNER_STATE_ROWS[" << state << "][cls]);\n";
    }

    static std::string char_literal(unsigned char c) {
        if (c == '\'' || c == '\\') return std::string("'\\") + static_cast<char>(c) + "'";
        if (c < 32 || c >= 127) return std::to_string(c);
        return std::string("'") + static_cast<char>(c) + "'";
    }

    // KELDAR_KEYWORD_OF: the terminal of the keyword whose name is the text,
    // or 0, as the keyword recogniser answers; a switch on the length, then
    // on the first character, then the rest compared.
    void keyword_test() {
        std::map<size_t, std::map<unsigned char, std::vector<int>>> by_length;
        for (auto &[code, t] : d.terminals)
            if (t.keyword && !t.name.empty())
                by_length[t.name.size()][static_cast<unsigned char>(t.name[0])].push_back(code);
        out << "// The keyword terminal whose name the text is, or 0 (what the keyword\n"
               "// recogniser answers).\n"
               "static inline QZINT KELDAR_KEYWORD_OF(const char *text, QZINT length) {\n"
               "  switch (length) {\n";
        for (auto &[length, firsts] : by_length) {
            out << "  case " << length << ":\n    switch ((unsigned char)text[0]) {\n";
            for (auto &[first, codes] : firsts) {
                out << "    case " << char_literal(first) << ":\n";
                if (length == 1) {
                    out << "      return " << codes[0] << ";\n";
                    continue;
                }
                for (int code : codes)
                    out << "      if (std::memcmp(text + 1, " << c_string(d.terminals.at(code).name.substr(1)) << ", "
                        << length - 1 << ") == 0) return " << code << ";\n";
                out << "      return 0;\n";
            }
            out << "    default: return 0;\n    }\n";
        }
        out << "  default: return 0;\n  }\n}\n\n";
    }

    std::string text() {
        out << "// Direct scanner generated by scangen from the lexical description; do not\n"
               "// edit.  It runs the automaton of the scanner tables beside it, the\n"
               "// states reached without reading ahead as labels, and hands every other\n"
               "// path over to the runtime's scanner (see qz_direct_scan.h).\n"
               "#include <cstring>\n\n"
               "#include \"parser_runtime/qz_direct_scan.h\"\n\n";
        keyword_test();
        out << ""
               "void KELDAR_SCAN_TOKEN(void) {\n"
               "  const unsigned char *const classes = KELDAR_CHAR_CLASSES + 128;\n"
               "  qz_direct_scan r;\n"
               "  unsigned cls;\n"
               "  r.load();\n"
               "  qz_scanner_state.token_comment = nullptr;\n"
               "  qz_scanner_state.current_action = -1;\n"
               "token:\n"
               "  r.start_token();\n"
               "  goto s1;\n";
        label(1);
        for (size_t k = 0; k < pending.size(); ++k) state_code(pending[k]);
        out << "}\n";
        return out.str();
    }
};

void emit(const Description &d, const std::string &path,
          const std::string &code_path) {
    // Reachable states in breadth-first order from the start state.
    // A state reached by reading ahead reads ahead (its column 1 is set);
    // it may not be reached otherwise too.
    std::vector<std::string> order{d.start};
    std::map<std::string, bool> seen{{d.start, true}};
    std::map<std::string, int> reached_by;  // 1 directly, 2 reading ahead, 3 both
    reached_by[d.start] = 1;
    for (size_t k = 0; k < order.size(); ++k) {
        const State &s = d.states.at(order[k]);
        for (int c = EOF_CLASS; c <= d.last_class; ++c) {
            std::vector<std::pair<std::string, int>> t;
            targets(d, s.row[c], t);
            for (auto &[n, code] : t) {
                if (!d.states.count(n)) fail(s.where, "unknown state " + n);
                reached_by[n] |= code == 7 || code == 8 ? 2 : 1;
                if (!seen[n]) { seen[n] = true; order.push_back(n); }
            }
        }
    }
    std::map<std::string, bool> ahead;
    for (auto &n : order) {
        if (reached_by[n] == 3) fail(d.states.at(n).where, "state " + n + " is reached both reading ahead and not");
        ahead[n] = reached_by[n] == 2;
    }
    auto rep = merge_equal(d, order, ahead);
    Packer p(d);
    std::vector<std::string> kept;
    for (auto &n : order)
        if (rep[n] == n) { kept.push_back(n); p.number[n] = static_cast<int>(kept.size()); }
    for (auto &n : order) p.number[n] = p.number[rep[n]];

    std::vector<uint64_t> flat{0};
    for (auto &n : kept) {
        const State &s = d.states.at(n);
        flat.push_back(ahead[n] ? 1 : 0);  // column 1 flags a state that reads ahead
        for (int c = EOF_CLASS; c <= d.last_class; ++c) flat.push_back(p.chain(s.row[c], n));
    }

    // The text is written whole at the end, so that a failure leaves no
    // partial file behind.
    std::ostringstream out;
    int eof_code = d.terminals.rbegin()->first;
    out << "// Scanner tables generated by scangen from the lexical description; do not edit.\n";
    out << "// " << kept.size() << " states, " << d.last_class << " classes, " << p.actions.size() - 1
        << " action entries.\n\n";
    std::cout << "scangen: " << kept.size() << " states, " << d.last_class << " classes, " << p.actions.size() - 1
              << " action entries\n";
    out << "#define KELDAR_SCANNER_STATE_COUNT " << kept.size() << "\n";
    out << "#define KELDAR_SCANNER_CLASS_COUNT " << d.last_class << "\n";
    out << "#define KELDAR_SCANNER_ACTION_COUNT " << p.actions.size() << "\n\n";
    out << "// State numbers by name, for tests.\n";
    out << "[[maybe_unused]] static const struct { const char *name; int state; } KELDAR_SCANNER_STATE_NAMES[] = {\n";
    for (auto &n : order) out << "  {" << c_string(n) << ", " << p.number[n] << "},\n";
    out << "};\n\n";

    // Classes of the codes -128..255; -128..-2 repeat 128..254; -1 is set to
    // the end-of-file class by the scanner when it opens (written here too).
    out << "[[maybe_unused]] static unsigned char KELDAR_CHAR_CLASSES[384] = {\n";
    for (int code = -128; code < CHAR_COUNT; ++code) {
        int cls = code == -1 ? EOF_CLASS : d.class_of[code < 0 ? code + 256 : code];
        out << cls << ((code + 129) % 32 == 0 ? ",\n" : ",");
    }
    out << "};\n\n";

    std::vector<int> keywords, generics;
    for (auto &[code, t] : d.terminals) {
        if (t.keyword) keywords.push_back(code);
        if (t.generic) generics.push_back(code);
    }
    out << "[[maybe_unused]] static const QZINT KELDAR_KEYWORD_SET[] = {" << keywords.size();
    for (int k : keywords) out << ", " << k;
    out << ", 0};\n";
    out << "[[maybe_unused]] static const QZINT KELDAR_GENERIC_SET[] = {" << generics.size();
    for (int g : generics) out << ", " << g;
    out << "};\n\n";

    out << "[[maybe_unused]] static const char *const KELDAR_TERMINAL_NAMES[] = {\n  NULL,\n";
    for (int code = 1; code <= eof_code; ++code) {
        auto found = d.terminals.find(code);
        if (found == d.terminals.end()) fail(path, "terminal " + std::to_string(code) + " missing");
        out << "  " << c_string(found->second.name) << ",\n";
    }
    out << "};\n\n";

    out << "[[maybe_unused]] static const qz_transition KELDAR_SCANNER_TRANSITIONS[] = {\n";
    for (size_t k = 0; k < flat.size(); ++k)
        out << "0x" << std::hex << flat[k] << std::dec << ((k % 8 == 7) ? ",\n" : ",");
    out << "\n};\n\n";
    out << "[[maybe_unused]] static const qz_transition *const KELDAR_SCANNER_STATE_ROWS[] = {\n  NULL,\n";
    for (size_t s = 0; s < kept.size(); ++s)
        out << "  KELDAR_SCANNER_TRANSITIONS + " << s * d.last_class << ",  // " << s + 1 << " " << kept[s] << "\n";
    out << "  NULL,\n};\n\n";

    out << "[[maybe_unused]] static const qz_action_entry KELDAR_SCANNER_ACTION_ENTRIES[] = {\n";
    for (auto &a : p.actions)
        out << "  {0x" << std::hex << a.next << std::dec << ", " << a.number << ", " << a.parameter << ", "
            << a.builtin << ", " << a.is_predicate << "},\n";
    out << "};\n\n";

    // Recovery data.
    for (size_t m = 0; m < d.char_models.size(); ++m) {
        out << "[[maybe_unused]] static const QZINT KELDAR_CHAR_MODEL_" << m + 1 << "[] = {" << d.char_models[m].size();
        for (auto e : d.char_models[m]) out << ", " << e;
        out << "};\n";
    }
    out << "[[maybe_unused]] static const QZINT *const KELDAR_CHAR_MODELS[] = {NULL";
    for (size_t m = 0; m < d.char_models.size(); ++m) out << ", KELDAR_CHAR_MODEL_" << m + 1;
    out << "};\n";
    for (size_t m = 0; m < d.local_messages.size(); ++m) {
        out << "[[maybe_unused]] static const QZINT KELDAR_SCANNER_MESSAGE_PARAMETERS_" << m + 1 << "[] = {";
        for (size_t k = 0; k < d.local_messages[m].second.size(); ++k)
            out << (k ? ", " : "") << d.local_messages[m].second[k];
        out << "};\n";
    }
    out << "[[maybe_unused]] static const qz_message_record KELDAR_SCANNER_LOCAL_MESSAGES[] = {\n  {0, NULL, NULL},\n";
    for (size_t m = 0; m < d.local_messages.size(); ++m)
        out << "  {" << d.local_messages[m].second.size() << ", " << c_string(d.local_messages[m].first)
            << ", KELDAR_SCANNER_MESSAGE_PARAMETERS_" << m + 1 << "},\n";
    out << "};\n";
    out << "[[maybe_unused]] static const char *const KELDAR_SCANNER_GLOBAL_MESSAGES[] = {\n  NULL,\n";
    for (auto &g : d.global_messages) out << "  " << c_string(g) << ",\n";
    out << "};\n";
    out << "[[maybe_unused]] static const QZINT KELDAR_SCANNER_DONT_DELETE[] = {0};\n";
    out << "[[maybe_unused]] static const QZINT KELDAR_SCANNER_DONT_INSERT[] = {0};\n\n";

    int reach = 0;
    for (auto &m : d.char_models)
        for (auto e : m) reach = std::max<int>(reach, static_cast<int>(e));
    out << "// Initialiser of the scanner block; the slots name the runtime's and the\n"
           "// front end's routines, which the including file declares.\n";
    out << "#define KELDAR_SCANNER_BLOCK { \\\n"
        << "  " << CHAR_COUNT - 1 << ", " << eof_code << ", 1, " << d.char_models.size() << ", " << reach << ", "
        << d.last_class << ", " << d.counters << ", " << kept.size() << ", \\\n"
        << "  {1, 0, 0, 0, 0, 0, 0, 0}, \\\n"
        << "  KELDAR_KEYWORD_SET, KELDAR_GENERIC_SET, KELDAR_SCANNER_STATE_ROWS, KELDAR_SCANNER_ACTION_ENTRIES, \\\n"
        << "  KELDAR_TERMINAL_NAMES, NULL, KELDAR_SCANNER_LOCAL_MESSAGES, KELDAR_CHAR_CLASSES + 128, \\\n"
        << "  KELDAR_SCANNER_DONT_DELETE, KELDAR_SCANNER_DONT_INSERT, KELDAR_SCANNER_GLOBAL_MESSAGES, \\\n"
        << "  KELDAR_CHAR_MODELS, SCANNER_ACTIONS, qzsrecovery, RECOGNIZE_KEYWORD }\n";
    std::string code = DirectScanner(d, flat, p.actions, kept, eof_code).text();
    std::ofstream file(path);
    file << out.str();
    file.close();
    std::ofstream code_file(code_path);
    code_file << code;
    code_file.close();
    if (!file || !code_file) {
        std::remove(path.c_str());
        std::remove(code_path.c_str());
        fail(path, "cannot be written");
    }
}

// ------------------------------------------------------------ keyword recogniser

// Builds the recogniser's discrimination automaton: each state holds the
// keywords still possible after `front` characters were read from the start
// of the word and `back` from its end, and reads the character (from the
// front or the back, whichever splits the keywords into more groups; the
// start state reads the front) that tells them apart.  An entry that leaves
// a single keyword is final.  States are packed first-fit into one entry
// array: a state's base slot holds its end-of-word entry, slot base + class
// its entry for that class, and no two states share a base, so an entry
// reached from another state never carries the class used as its check.
struct KeywordAutomaton {
    const std::vector<std::string> &names;  // by keyword index, from 1
    const std::vector<int> &classes;
    std::string where;  // the description, for messages
    std::vector<uint64_t> entries;
    std::vector<bool> taken;
    size_t last_base = 0;

    KeywordAutomaton(const std::vector<std::string> &n, const std::vector<int> &c, const std::string &w)
        : names(n), classes(c), where(w) {}

    // The keywords grouped by the class of the character read next; a
    // character of class 0 cannot be read (the walk rejects it), which makes
    // the direction unusable: the result then holds the group of class 0.
    std::map<int, std::vector<int>> groups(const std::vector<int> &keywords, int front, int back,
                                           bool from_back) const {
        std::map<int, std::vector<int>> g;
        for (int k : keywords) {
            const std::string &w = names[k];
            if (static_cast<int>(w.size()) <= front + back) continue;
            unsigned char ch = static_cast<unsigned char>(from_back ? w[w.size() - 1 - back] : w[front]);
            g[classes[ch]].push_back(k);
        }
        return g;
    }

    // Which end the state for `keywords` reads: the one that splits them
    // into more groups, the front on a tie; -1 when neither can be read.
    int direction(const std::vector<int> &keywords, int front, int back) const {
        auto by_front = groups(keywords, front, back, false), by_back = groups(keywords, front, back, true);
        bool front_ok = !by_front.count(0), back_ok = !by_back.count(0);
        if (back_ok && (!front_ok || by_back.size() > by_front.size())) return 1;
        return front_ok ? 0 : -1;
    }

    // The recogniser's walk (as the front end runs it): the keyword index of
    // a word, or 0.
    int walk(const std::string &word) const {
        size_t front = 0, back = word.size(), base = 1;
        bool from_back = false;
        uint64_t entry;
        for (;;) {
            if (front == back) {
                entry = entries[base];
                if ((entry & (KEYWORD_CHECK_LIMIT - 1)) != 0 || !(entry & KEYWORD_FINAL)) return 0;
                break;
            }
            int c = classes[static_cast<unsigned char>(from_back ? word[--back] : word[front++])];
            if (c == 0) return 0;
            entry = entries[base + c];
            if (static_cast<int>(entry & (KEYWORD_CHECK_LIMIT - 1)) != c) return 0;
            if (entry & KEYWORD_FINAL) break;
            from_back = entry & KEYWORD_FROM_BACK;
            base = entry >> KEYWORD_SHIFT;
        }
        size_t k = entry >> KEYWORD_SHIFT;
        return names[k] == word ? static_cast<int>(k) : 0;
    }

    uint64_t &slot(size_t index) {
        if (index >= entries.size()) {
            entries.resize(index + 1, 0);
            taken.resize(index + 1, false);
        }
        return entries[index];
    }

    bool free(size_t index) const { return index >= taken.size() || !taken[index]; }

    size_t place(const std::vector<int> &used) {
        for (size_t base = 1;; ++base) {
            bool fits = free(base);
            for (size_t k = 0; fits && k < used.size(); ++k) fits = free(base + used[k]);
            if (!fits) continue;
            slot(base);
            taken[base] = true;
            last_base = std::max(last_base, base);
            for (int c : used) {
                slot(base + c);
                taken[base + c] = true;
            }
            return base;
        }
    }

    // Places the state for `keywords` (two or more), reading from the back
    // when `from_back`; returns its base.
    size_t build(const std::vector<int> &keywords, int front, int back, bool from_back) {
        auto g = groups(keywords, front, back, from_back);
        std::vector<int> used;
        for (auto &group : g) used.push_back(group.first);
        size_t base = place(used);
        for (int k : keywords)
            if (static_cast<int>(names[k].size()) == front + back)
                slot(base) = KEYWORD_FINAL | static_cast<uint64_t>(k) << KEYWORD_SHIFT;
        int next_front = front + (from_back ? 0 : 1), next_back = back + (from_back ? 1 : 0);
        for (auto &[c, ks] : g) {
            uint64_t entry;
            if (ks.size() == 1) {
                entry = KEYWORD_FINAL | static_cast<uint64_t>(ks[0]) << KEYWORD_SHIFT;
            } else {
                int way = direction(ks, next_front, next_back);
                if (way < 0)
                    fail(where, "the keyword classes cannot tell " + names[ks[0]] + " from " + names[ks[1]]);
                bool back_next = way == 1;
                size_t next = build(ks, next_front, next_back, back_next);
                entry = (back_next ? KEYWORD_FROM_BACK : 0) | static_cast<uint64_t>(next) << KEYWORD_SHIFT;
            }
            slot(base + c) = entry | static_cast<uint64_t>(c);
        }
        return base;
    }
};

// The text of the keyword recogniser's tables: lengths and terminal codes by
// keyword index (keywords numbered from 1 in decreasing terminal code;
// entries 0 and count + 1 hold 0), the recogniser's class of every byte,
// and the automaton.  `path` is the description, named in messages.
std::string keyword_tables(const Description &d, const std::string &path) {
    std::vector<std::string> names{""};
    std::vector<int> codes{0};
    for (auto t = d.terminals.rbegin(); t != d.terminals.rend(); ++t)
        if (t->second.keyword) {
            names.push_back(t->second.name);
            codes.push_back(t->first);
        }
    if (d.keyword_classes.empty()) fail(path, "the description has no keyword_classes");
    KeywordAutomaton a(names, d.keyword_classes, path);
    std::vector<int> all;
    for (size_t k = 1; k < names.size(); ++k) {
        if (names[k].empty()) fail(path, "empty keyword");
        all.push_back(static_cast<int>(k));
    }
    if (a.direction(all, 0, 0) != 0) fail(path, "the first characters of the keywords need keyword classes");
    a.build(all, 0, 0, false);
    for (size_t k = 1; k < names.size(); ++k)
        if (a.walk(names[k]) != static_cast<int>(k)) fail(path, "the recogniser misses keyword " + names[k]);
    // Room for every class after the last base: a lookup never leaves the array.
    a.slot(a.last_base + *std::max_element(d.keyword_classes.begin(), d.keyword_classes.end()));

    std::ostringstream out;
    out << "// Keyword recogniser tables generated by scangen from the lexical description; do not edit.\n";
    out << "// " << names.size() - 1 << " keywords, automaton of " << a.entries.size() << " entries.\n\n";
    out << "static const QZINT KELDAR_KEYWORD_LENGTHS[] = {0";
    for (size_t k = 1; k < names.size(); ++k) out << ", " << names[k].size();
    out << ", 0};\n";
    out << "static const QZINT KELDAR_KEYWORD_CODES[] = {0";
    for (size_t k = 1; k < codes.size(); ++k) out << ", " << codes[k];
    out << ", 0};\n";
    out << "static const unsigned char KELDAR_KEYWORD_CLASSES[256] = {\n";
    for (int ch = 0; ch < CHAR_COUNT; ++ch) out << d.keyword_classes[ch] << (ch % 32 == 31 ? ",\n" : ",");
    out << "};\n";
    out << "static const std::uint64_t KELDAR_KEYWORD_AUTOMATON[] = {\n";
    for (size_t k = 0; k < a.entries.size(); ++k)
        out << "0x" << std::hex << a.entries[k] << std::dec << "u" << (k % 8 == 7 ? ",\n" : ",");
    out << "\n};\n";
    std::cout << "scangen: " << names.size() - 1 << " keywords, recogniser automaton of " << a.entries.size()
              << " entries\n";
    return out.str();
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::cerr << "usage: scangen DESCRIPTION.lex OUTPUT.inc KEYWORDS.inc CODE.inc\n";
        return 2;
    }
    Description d;
    Parser parser(d);
    parser.parse(read_lines(argv[1]));
    for (int ch = 0; ch < CHAR_COUNT; ++ch)
        if (!d.class_of[ch]) fail(argv[1], "character " + std::to_string(ch) + " has no class");
    if (d.start.empty() || !d.states.count(d.start)) fail(argv[1], "no start state");
    if (d.terminals.empty()) fail(argv[1], "no terminals");
    std::vector<std::string> stack;
    for (auto &n : d.state_order) resolve(d, d.states.at(n), stack);
    std::string keywords = keyword_tables(d, argv[1]);
    emit(d, argv[2], argv[4]);
    std::ofstream out(argv[3]);
    out << keywords;
    out.close();
    if (!out) {
        std::remove(argv[2]);
        std::remove(argv[3]);
        std::remove(argv[4]);
        fail(argv[3], "cannot be written");
    }
    return 0;
}
