// Loop binding: every "break" is bound to the labelled loop it leaves, and
// every label is numbered.
//
// A label is declared for the body of its loop ("loop", "while", "for") and
// numbered from 0 in the order of the walk over the whole program; the
// number keeps labels apart in the generated C.  A label clashes with any
// visible label of the same name, whatever its depth.  The level given to a
// push starts at 1 in each routine body and grows by one inside each loop;
// it plays no part in the messages.
#include "expansion_binding/bind_support.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/bind_walk.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/semantic_frame.h"

using namespace binding;

namespace {

constexpr uint32_t BODY_LEVEL = 1;

void declare_label(LOOP l, uint32_t level) {
  LOOP earlier;
  uint32_t earlier_level;
  if (BIND_TABLE_LOOKUP_LOOP(l->NAME.UPPER, earlier, earlier_level)) {
    const SOURCE_LOCATION at = earlier->NAME.LOCATION;
    REPORT(MSG_ALREADY_DEFINED, l->NAME.LOCATION, "loop", SPELLING_TEXT(l->NAME), "", file_of(at), line_of(at));
  }
  l->BINDING->NUMBER = TAKE_BINDING_NUMBER();
  BIND_TABLE_PUSH_LOOP(l->NAME.UPPER, l, level);
}

// Binds the label of a "break", or reports it.
void resolve(LOOP l) {
  LOOP declaration;
  uint32_t level;
  if (BIND_TABLE_LOOKUP_LOOP(l->NAME.UPPER, declaration, level)) {
    l->BINDING = declaration->BINDING;
  } else {
    REPORT(MSG_NOT_DEFINED, l->NAME.LOCATION, "loop", SPELLING_TEXT(l->NAME));
  }
}

// The occurrences of a routine's body, from level 1: each loop's body is
// one level deeper, and in the scope of its label when it has one.
void bind_loops_in(OCCURRENCES<LOOP_OCCURRENCE> occurrences) {
  uint32_t level = BODY_LEVEL;
  for (const auto &o : occurrences) {
    switch (o.KIND) {
    case LOOP_OCCURRENCE::BEGIN:
      if (o.loop() != nullptr) declare_label(o.loop(), level);
      ++level;
      break;
    case LOOP_OCCURRENCE::END:
      if (o.loop() != nullptr) BIND_TABLE_POP_LOOP(o.loop()->NAME.UPPER);
      --level;
      break;
    case LOOP_OCCURRENCE::BREAK: resolve(o.loop()); break;
    }
  }
}

} // namespace

void BIND_LOOPS() {
  BIND_TABLE_RESET_LOOPS();
  RESET_BINDING_COUNTER();
  for (MODULE m : PROGRAM_MODULE_LIST) {
    const MODULE_BINDING b = m->BINDING;
    for (uint32_t f : WALKED_FUNCTIONS(b)) bind_loops_in(OCCURRENCES_AT<LOOP_OCCURRENCE>(f));
    for (uint32_t p : WALKED_PROCESSES(b)) bind_loops_in(OCCURRENCES_AT<LOOP_OCCURRENCE>(p));
    for (TYPE t : b->TYPES)
      for (uint32_t f : WALKED_WITH_FUNCTIONS(t->BINDING)) bind_loops_in(OCCURRENCES_AT<LOOP_OCCURRENCE>(f));
  }
}
