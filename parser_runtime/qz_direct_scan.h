// The steps of a scanner coded directly from a grammar's lexical
// description, as scangen writes one beside the grammar's scanner tables: the
// automaton's states are labels, its transitions are switches on the current
// character's class, and the reading state (the place in the file's block,
// the current and previous characters, the line and column) and the token's
// text are fields of a local qz_direct_scan, which the compiler keeps in
// registers, instead of the runtime's globals.
//
// Each step does exactly what the runtime's scanner (qzscanner32.cpp) does
// for the same transition entry, so that both scan alike; keywords are
// found by a test generated with the scanner from the same keyword list,
// which answers as the grammar's keyword recogniser does.  What such a
// scanner does not take itself (the end of the input, errors, reading ahead,
// predicates, built-in actions other than the mark, delayed actions,
// comments kept) it hands over to the runtime's scanner, which goes on with
// the same token in the same state (qz_scan_token_from).  The fields are
// stored back into the globals before any call that may read or change them,
// and taken again after it.
#ifndef MOLVEN_PARSER_RUNTIME_QZ_DIRECT_SCAN_H
#define MOLVEN_PARSER_RUNTIME_QZ_DIRECT_SCAN_H

#include "parser_runtime/qz_string_memo.h"
#include "parser_runtime/qz_tables.h"
#include "parser_runtime/varnok.h"

// Every step is inlined, so that no call takes the record's address and its
// fields can stay in registers.
#define QZ_DIRECT_STEP [[gnu::always_inline]] inline

struct qz_direct_scan {
  const unsigned char *next; // qz_source_state.file_next
  const unsigned char *end;  // qz_source_state.inline_end
  QZINT current; // qz_char values, held as QZINT for indexing without conversions
  QZINT previous;
  std::uint64_t line; // of the current character
  std::uint64_t column;
  char *text; // qz_scanner_state.token_text, length and size
  QZINT length;
  QZINT size;

  QZ_DIRECT_STEP void load() {
    const qz_source_state_t &src = qz_source_state;
    next = src.file_next;
    end = src.inline_end;
    current = src.current_char;
    previous = src.previous_char;
    line = src.current_position.line;
    column = src.current_position.column;
    text = qz_scanner_state.token_text;
    length = qz_scanner_state.token_length;
    size = qz_scanner_state.token_size;
  }

  QZ_DIRECT_STEP void store() const {
    qz_source_state_t &src = qz_source_state;
    src.file_next = next;
    src.current_char = (qz_char)current;
    src.previous_char = (qz_char)previous;
    src.current_position.line = line;
    src.current_position.column = column;
    qz_scanner_state.token_length = length;
  }

  QZ_DIRECT_STEP qz_source_index position() const { return {qz_source_state.current_position.file_name, line, column}; }

  // READ: the next character (qz_next_char).  NEWLINE says whether the
  // current one, which the position moves past, is a line end: 0 no, 1 yes,
  // 2 to be tested.
  template <int NEWLINE> QZ_DIRECT_STEP void read() {
    if (next < end) [[likely]] {
      previous = current;
      if (NEWLINE == 1 || (NEWLINE == 2 && previous == '\n')) {
        line += 1;
        column = 1;
      } else {
        column += 1;
      }
      current = *next++;
    } else {
      store();
      qz_next_char_general();
      load();
    }
  }

  // KEEP: appends the current character to the text, which always keeps
  // room for one more and its zero.
  QZ_DIRECT_STEP void keep() {
    if (length + 2 >= size) [[unlikely]] {
      qz_scanner_state.token_length = length;
      qz_scanner_grow_text();
      text = qz_scanner_state.token_text;
      size = qz_scanner_state.token_size;
    }
    text[length++] = (char)current;
  }

  QZ_DIRECT_STEP void terminate() { text[length] = 0; }

  // A token starts at the current character.
  QZ_DIRECT_STEP void start_token() {
    qz_scanner_state_t &S = qz_scanner_state;
    S.token_position = position();
    S.mark = -1;
    S.token_previous = (qz_char)previous;
    length = 0;
  }

  // Built-in action "mark" of action entry INDEX.
  QZ_DIRECT_STEP void mark(QZINT index) {
    qz_scanner_state_t &S = qz_scanner_state;
    S.current_action = index;
    S.mark = length;
    S.mark_position = position();
    S.mark_previous = (qz_char)previous;
  }

  // The grammar's action NUMBER, of action entry INDEX, unless it is idle.
  QZ_DIRECT_STEP void grammar_action(QZINT index, QZINT number) {
    qz_scanner_state.current_action = index;
    if (qz_scanner_action_idle(number)) return;
    terminate();
    store();
    const qz_action_slot actions = qz_scanner_state.tables->scanner_tables.scanner_actions;
    if (actions) actions(-5, number);
    load();
  }

  // Text skipped (layout, or a comment that kept nothing).
  QZ_DIRECT_STEP void skip() {
    terminate();
    qz_scanner_state.token_code = 0;
  }

  // Stores the token scanned as TERMINAL with the text of index STRING.
  QZ_DIRECT_STEP void store_token(QZINT terminal, QZINT string) {
    qz_scanner_state_t &S = qz_scanner_state;
    S.token_code = terminal;
    S.token_string = string;
    qz_append_token({terminal, string, S.token_position, S.token_comment});
  }

  // The token TERMINAL (neither 0 nor the end of the input) is complete.
  // Its text is saved through the string table's memo, since the token text
  // is a buffer of at least QZ_PADDED_TEXT bytes.
  QZ_DIRECT_STEP void end_token(QZINT terminal) {
    terminate();
    store();
    store_token(terminal, length == 0 ? 1 : qz_string_save_padded(&qz_global_string_table, text, length));
  }

  // The token TERMINAL is complete unless its text is that of KEYWORD (the
  // keyword's terminal, or 0 when the text is none).
  QZ_DIRECT_STEP void end_word(QZINT terminal, QZINT keyword) {
    terminate();
    store();
    if (keyword != 0) store_token(keyword, 1);
    else store_token(terminal, qz_string_save_padded(&qz_global_string_table, text, length));
  }

  // The runtime's scanner performs ENTRY in STATE and ends the scan.
  QZ_DIRECT_STEP void hand_over(QZINT state, qz_transition entry) {
    store();
    qz_scan_token_from(state, entry);
  }
};

#endif
