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

void walk(INSTRUCTION i, uint32_t level);
void walk(BEHAVIOUR b, uint32_t level);

template <typename List> void walk_each(List l, uint32_t level) {
  for (auto x : each(l)) walk(x, level);
}

// A loop at LEVEL: its label, when written, is visible in its body, one
// level deeper.
template <typename Body> void walk_labelled(LOOP_OPTION label, Body body, uint32_t level) {
  if (label.TAG == TAG_PRESENT) declare_label(label.LOOP, level);
  walk(body, level + 1);
  if (label.TAG == TAG_PRESENT) BIND_TABLE_POP_LOOP(label.LOOP->NAME.UPPER);
}

// "for": its initialisation and step stand outside the loop.
template <typename For> void walk_for(const For &loop, uint32_t level) {
  walk(loop.INIT, level);
  walk(loop.STEP, level);
  walk_labelled(loop.LABEL, loop.BODY, level);
}

template <typename Trap> void walk_trap(const Trap &t, uint32_t level) {
  walk_each(t.BRANCHES, level);
  walk(t.BODY, level);
}

void walk(INSTRUCTION i, uint32_t level) {
  switch (i->TAG) {
  case TAG_I_BREAK: resolve(i->I_BREAK.LOOP); return;
  case TAG_I_VAR: walk(i->I_VAR.BODY, level); return;
  case TAG_I_SEQUENCE: walk_each(i->I_SEQUENCE.INSTRUCTIONS, level); return;
  case TAG_I_IF: walk_each(i->I_IF.BRANCHES, level); return;
  case TAG_I_CASE: walk_each(i->I_CASE.BRANCHES, level); return;
  case TAG_I_TRAP: walk_trap(i->I_TRAP, level); return;
  case TAG_I_LOOP: walk_labelled(i->I_LOOP.LABEL, i->I_LOOP.BODY, level); return;
  case TAG_I_WHILE: walk_labelled(i->I_WHILE.LABEL, i->I_WHILE.BODY, level); return;
  case TAG_I_FOR: walk_for(i->I_FOR, level); return;
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_RESULT:
  case TAG_I_RAISE:
  case TAG_I_ASSERT:
  case TAG_I_USE:
  case TAG_I_ACCESS:
  case TAG_I_ASSIGN:
  case TAG_I_ARRAY_ASSIGN:
  case TAG_I_CALL: return;
  }
}

void walk(BEHAVIOUR b, uint32_t level) {
  switch (b->TAG) {
  case TAG_B_BREAK: resolve(b->B_BREAK.LOOP); return;
  case TAG_B_VAR: walk(b->B_VAR.BODY, level); return;
  case TAG_B_SEQUENCE: walk_each(b->B_SEQUENCE.BEHAVIOURS, level); return;
  case TAG_B_ALT: walk_each(b->B_ALT.BRANCHES, level); return;
  case TAG_B_IF: walk_each(b->B_IF.BRANCHES, level); return;
  case TAG_B_CASE: walk_each(b->B_CASE.BRANCHES, level); return;
  case TAG_B_TRAP: walk_trap(b->B_TRAP, level); return;
  case TAG_B_LOOP: walk_labelled(b->B_LOOP.LABEL, b->B_LOOP.BODY, level); return;
  case TAG_B_WHILE: walk_labelled(b->B_WHILE.LABEL, b->B_WHILE.BODY, level); return;
  case TAG_B_FOR: walk_for(b->B_FOR, level); return;
  case TAG_B_HIDE: walk(b->B_HIDE.BODY, level); return;
  case TAG_B_DISRUPT: walk(b->B_DISRUPT.BODY, level); walk(b->B_DISRUPT.DISRUPTING, level); return;
  case TAG_B_PAR: walk_each(b->B_PAR.BRANCHES, level); return;
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_RAISE:
  case TAG_B_ASSERT:
  case TAG_B_USE:
  case TAG_B_ACCESS:
  case TAG_B_ASSIGN:
  case TAG_B_ARRAY_ASSIGN:
  case TAG_B_ANY:
  case TAG_B_ACTION:
  case TAG_B_CALL:
  case TAG_B_PROCESS: return;
  }
}

} // namespace

void BIND_LOOPS() {
  BIND_TABLE_RESET_LOOPS();
  RESET_BINDING_COUNTER();
  for (MODULE m : each(PROGRAM_MODULE_LIST)) {
    const MODULE_BINDING b = m->BINDING;
    for (FUNCTION f : each(b->FUNCTIONS)) walk(f->BINDING->BODY, BODY_LEVEL);
    for (PROCESS p : each(b->PROCESSES)) walk(p->BINDING->BODY, BODY_LEVEL);
    for (TYPE t : each(b->TYPES))
      for (FUNCTION f : each(t->BINDING->WITH_FUNCTIONS)) walk(f->BINDING->BODY, BODY_LEVEL);
  }
}
