// The generator: the state of one run of C generation, in one object.
//
// The driver makes a GENERATOR on the open C file and hands it to
// GENERATE_PRAGMAS, GENERATE_TYPES and GENERATE_FUNCTIONS in turn
// (codegen.h).  Every writer that writes C or asks one of its memos takes
// it as its first parameter (GENERATOR &g) and passes it on, so that what
// a run keeps is reached through the object and never through a global.
// It owns
//
//   C       the buffer of the C file's text, handed to the file in large
//           blocks (a stdio call per fragment cost more than the rest of
//           the writing); the inline fast path of every write (WRITE_BYTES
//           below) reads its next byte and its room;
//   KEPT    the texts that writers make once and write again as they
//           stand (KEPT_TEXTS below): the C names of entities
//           (identifiers.cpp) and the escaped file names of locations
//           (writers.cpp), kept across the type and function sections;
//   CELLS   the memo of NEEDS_ROUTINE_CELL (routine_cells.h): which
//           routines take a routine cell;
//   NAMES   the fields and constructors of the types by name
//           (type_names.h), made for a type when first asked;
//   TEMPORARIES
//           the operand temporaries (OPERAND_TEMPORARIES below) of the
//           statement being written (expressions.cpp), and the count that
//           numbers them through the file;
//   FLOW    the memo of the flow queries (CONTINUATION_MEMO,
//           flow/continuation.h) that flow checking hands on, lent to the
//           cache that the writer of each function opens: the termination
//           summaries and the read, assign and event-use answers that the
//           writers ask, and what flow checking kept for the run (which
//           variables of a function's blocks are read, without walking
//           its body again).
//
// The writers of the C text are in writers.h and identifiers.h; this file
// holds the primitives they all end in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "codegen/routine_cells.h"
#include "codegen/type_names.h"
#include "flow/continuation.h"
#include "tree/tree.h"

class GENERATOR;

// The text of the C file not yet handed to it: START up to NEXT, with ROOM
// bytes free after NEXT.
struct C_BUFFER {
  static constexpr size_t SIZE = 1 << 20;

  explicit C_BUFFER(FILE *file);
  C_BUFFER(const C_BUFFER &) = delete;
  C_BUFFER &operator=(const C_BUFFER &) = delete;

  std::unique_ptr<char[]> START;
  char *NEXT;
  size_t ROOM = SIZE;
  uint64_t FLUSHES = 0; // the blocks handed on so far (FLUSH_C_FILE)
  FILE *OUTPUT;         // where the blocks go
};

// Texts that a writer makes once and writes again as they stand: the C
// names of entities, each written wherever the entity is used, which take
// queries to make.  Slot I keeps the text made for an OWNER (a binding)
// and a KEY (a NAME_TABLE index); WRITE writes the slot's text when both
// are the ones asked for, else runs WRITE_TEXT (a callable given the
// generator, as a piece is), keeping its text in a free slot.  A text is
// caught in the buffer as WRITE_TEXT writes it, so it is the writer's
// own, byte for byte; one too long to catch is not kept (the buffer was
// handed on meanwhile).
class KEPT_TEXTS {
public:
  template <class WRITE_TEXT>
  void WRITE(GENERATOR &g, size_t slot, const void *owner, uint64_t key, WRITE_TEXT write_text);

private:
  static constexpr size_t ROOM = 4096; // room made in the buffer before a text is caught
  struct SLOT {
    const void *owner = nullptr; // none yet
    uint64_t key = 0;
    size_t offset = 0, length = 0; // of the text in TEXTS_
  };

  // The first time (out of line, so that the common case stays small).
  template <class WRITE_TEXT>
  [[gnu::noinline]] void make(GENERATOR &g, size_t slot, const void *owner, uint64_t key, WRITE_TEXT write_text);

  std::vector<SLOT> slots_;
  std::string texts_;
};

// The kept texts of a run, one table per kind of name.
struct KEPT_NAMES {
  KEPT_TEXTS FUNCTIONS;        // C names of functions, by binding number
  KEPT_TEXTS TYPES;            // C names of types, by name (and binding)
  KEPT_TEXTS VARIABLES;        // C names of variables, by name alone
  KEPT_TEXTS STRING_FUNCTIONS; // to-string function names of types, by name (and binding)
  KEPT_TEXTS FILES;            // file names escaped for messages, by file index
};

// The operands computed before the statement being written, each with the
// number of its temporary MOLVEN_OPERAND_<n>: an entry goes when the
// temporary's name is written in the operand's place.
struct OPERAND_TEMPORARIES {
  std::unordered_map<VALUE, uint32_t> computed;
  uint32_t count = 0; // the temporaries numbered so far, from 1
};

class GENERATOR {
public:
  // Writes on FILE, open for writing, which it does not close: the
  // header is handed on and flushed by GENERATE_PRAGMAS, the rest by the
  // end of GENERATE_FUNCTIONS; nothing is handed on when it is dropped.
  // FLOW is the memo that flow checking returned, or a new one.
  GENERATOR(FILE *file, CONTINUATION_MEMO flow) : C(file), FLOW(std::move(flow)) {}
  GENERATOR(const GENERATOR &) = delete;
  GENERATOR &operator=(const GENERATOR &) = delete;

  C_BUFFER C;
  KEPT_NAMES KEPT;
  ROUTINE_CELLS CELLS;
  TYPE_NAMES NAMES;
  OPERAND_TEMPORARIES TEMPORARIES;
  CONTINUATION_MEMO FLOW;
};

// ------------------------------------------------------------- primitives

// Makes room or writes a long text straight through.
void WRITE_BYTES_SLOWLY(GENERATOR &g, const char *text, size_t length);

// LENGTH bytes of TEXT.  Inline: it runs for every fragment, and the length
// of a literal is known when it is compiled.
inline void WRITE_BYTES(GENERATOR &g, const char *text, size_t length) {
  C_BUFFER &c = g.C;
  if (length > c.ROOM) return WRITE_BYTES_SLOWLY(g, text, length);
  memcpy(c.NEXT, text, length);
  c.NEXT += length;
  c.ROOM -= length;
}

// Hands the buffered text to the file; counted in C_BUFFER.FLUSHES.
void FLUSH_C_FILE(GENERATOR &g);

template <class WRITE_TEXT>
void KEPT_TEXTS::WRITE(GENERATOR &g, size_t slot, const void *owner, uint64_t key, WRITE_TEXT write_text) {
  if (slot < slots_.size()) {
    const SLOT &kept = slots_[slot];
    if (kept.owner == owner && kept.key == key) return WRITE_BYTES(g, texts_.data() + kept.offset, kept.length);
  }
  make(g, slot, owner, key, write_text);
}

template <class WRITE_TEXT>
void KEPT_TEXTS::make(GENERATOR &g, size_t slot, const void *owner, uint64_t key, WRITE_TEXT write_text) {
  if (slot >= slots_.size()) slots_.resize(slot + 1);
  if (slots_[slot].owner != nullptr) return write_text(g); // the slot keeps another text
  if (g.C.ROOM < ROOM) FLUSH_C_FILE(g);
  const char *const start = g.C.NEXT;
  const uint64_t flushes = g.C.FLUSHES;
  write_text(g); // which may keep texts too, and move the slots
  if (g.C.FLUSHES != flushes) return;
  const size_t length = static_cast<size_t>(g.C.NEXT - start);
  slots_[slot] = {owner, key, texts_.size(), length};
  texts_.append(start, length);
}
