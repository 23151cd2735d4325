// Channel binding: the channel named in every event declaration is bound
// to its declaration.
//
// Events are declared as the gate and exception parameters of processes and
// functions, by "trap" and by "hide"; only statements declare events, so
// the walk visits instructions and behaviours and never values.  All
// modules share one name space: every channel is declared before any is
// resolved.  The channel "any" needs no declaration: an event declared with
// it keeps the binding the front end gave it.
#include "expansion_binding/bind.h"
#include "expansion_binding/bind_support.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/semantic_frame.h"

using namespace binding;

namespace {

CHANNEL none_channel = nullptr;
CHANNEL exit_channel = nullptr;

void declare_channel(CHANNEL c) {
  CHANNEL earlier;
  uint32_t level;
  if (BIND_TABLE_LOOKUP_CHANNEL(c->NAME.UPPER, earlier, level)) {
    const SOURCE_LOCATION at = earlier->NAME.LOCATION;
    REPORT(MSG_ALREADY_DEFINED, c->NAME.LOCATION, "channel", SPELLING_TEXT(c->NAME), "", file_of(at), line_of(at));
  }
  BIND_TABLE_PUSH_CHANNEL(c->NAME.UPPER, c, 0);
}

// Binds the channel of the declared event E.
void resolve_channel_of(EVENT e) {
  const CHANNEL c = e->BINDING->CHANNEL;
  if (c->NAME.UPPER == NAME_ANY()) return;
  CHANNEL declaration;
  uint32_t level;
  if (BIND_TABLE_LOOKUP_CHANNEL(c->NAME.UPPER, declaration, level)) {
    c->BINDING = declaration->BINDING;
  } else {
    REPORT(MSG_NOT_DEFINED, c->NAME.LOCATION, "channel", SPELLING_TEXT(c->NAME));
  }
}

void resolve_channels_of(EVENT_LIST l) {
  for (EVENT e : each(l)) resolve_channel_of(e);
}

void walk(INSTRUCTION i);
void walk(BEHAVIOUR b);

template <typename List> void walk_each(List l) {
  for (auto x : each(l)) walk(x);
}

// "trap": the channels of its events, its handlers, then its body.
template <typename Trap> void walk_trap(const Trap &t) {
  resolve_channels_of(t.EVENTS);
  walk_each(t.BRANCHES);
  walk(t.BODY);
}

void walk(INSTRUCTION i) {
  switch (i->TAG) {
  case TAG_I_VAR: walk(i->I_VAR.BODY); return;
  case TAG_I_SEQUENCE: walk_each(i->I_SEQUENCE.INSTRUCTIONS); return;
  case TAG_I_IF: walk_each(i->I_IF.BRANCHES); return;
  case TAG_I_CASE: walk_each(i->I_CASE.BRANCHES); return;
  case TAG_I_TRAP: walk_trap(i->I_TRAP); return;
  case TAG_I_LOOP: walk(i->I_LOOP.BODY); return;
  case TAG_I_WHILE: walk(i->I_WHILE.BODY); return;
  case TAG_I_FOR: walk(i->I_FOR.INIT); walk(i->I_FOR.STEP); walk(i->I_FOR.BODY); return;
  case TAG_I_NULL:
  case TAG_I_RETURN:
  case TAG_I_RESULT:
  case TAG_I_BREAK:
  case TAG_I_RAISE:
  case TAG_I_ASSERT:
  case TAG_I_USE:
  case TAG_I_ACCESS:
  case TAG_I_ASSIGN:
  case TAG_I_ARRAY_ASSIGN:
  case TAG_I_CALL: return;
  }
}

void walk(BEHAVIOUR b) {
  switch (b->TAG) {
  case TAG_B_VAR: walk(b->B_VAR.BODY); return;
  case TAG_B_SEQUENCE: walk_each(b->B_SEQUENCE.BEHAVIOURS); return;
  case TAG_B_ALT: walk_each(b->B_ALT.BRANCHES); return;
  case TAG_B_IF: walk_each(b->B_IF.BRANCHES); return;
  case TAG_B_CASE: walk_each(b->B_CASE.BRANCHES); return;
  case TAG_B_TRAP: walk_trap(b->B_TRAP); return;
  case TAG_B_LOOP: walk(b->B_LOOP.BODY); return;
  case TAG_B_WHILE: walk(b->B_WHILE.BODY); return;
  case TAG_B_FOR: walk(b->B_FOR.INIT); walk(b->B_FOR.STEP); walk(b->B_FOR.BODY); return;
  case TAG_B_HIDE: resolve_channels_of(b->B_HIDE.GATES); walk(b->B_HIDE.BODY); return;
  case TAG_B_DISRUPT: walk(b->B_DISRUPT.BODY); walk(b->B_DISRUPT.DISRUPTING); return;
  case TAG_B_PAR: walk_each(b->B_PAR.BRANCHES); return; // its gate list declares nothing
  case TAG_B_STOP:
  case TAG_B_NULL:
  case TAG_B_BREAK:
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

void walk_function(FUNCTION f) {
  resolve_channels_of(f->BINDING->EVENTS);
  walk(f->BINDING->BODY);
}

void walk_process(PROCESS p) {
  resolve_channels_of(p->BINDING->EVENTS);
  walk(p->BINDING->BODY);
}

// STORED := the channel declared as NAME, when there is one.
void find_channel(const char *name, CHANNEL &stored) {
  uint32_t level;
  BIND_TABLE_LOOKUP_CHANNEL(SAVE_UPPER_CASE_NAME(name), stored, level);
}

} // namespace

void BIND_CHANNELS() {
  BIND_TABLE_RESET_CHANNELS();
  for (MODULE m : each(PROGRAM_MODULE_LIST))
    for (CHANNEL c : each(m->BINDING->CHANNELS)) declare_channel(c);
  for (MODULE m : each(PROGRAM_MODULE_LIST)) {
    const MODULE_BINDING b = m->BINDING;
    for (FUNCTION f : each(b->FUNCTIONS)) walk_function(f);
    for (PROCESS p : each(b->PROCESSES)) walk_process(p);
    for (TYPE t : each(b->TYPES))
      for (FUNCTION f : each(t->BINDING->WITH_FUNCTIONS)) walk_function(f);
  }
  find_channel("NONE", none_channel);
  find_channel("EXIT", exit_channel);
}

CHANNEL GET_NONE_CHANNEL() { return none_channel; }
CHANNEL GET_EXIT_CHANNEL() { return exit_channel; }
