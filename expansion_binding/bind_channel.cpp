// Channel binding: the channel named in every event declaration is bound
// to its declaration.
//
// Events are declared as the gate and exception parameters of processes and
// functions, by "trap" and by "hide" (all listed by the walk of bind_walk.h,
// the parameters first).  All
// modules share one name space: every channel is declared before any is
// resolved.  The channel "any" needs no declaration: an event declared with
// it keeps the binding the front end gave it.
#include "expansion_binding/bind.h"
#include "expansion_binding/bind_support.h"
#include "expansion_binding/bind_table.h"
#include "expansion_binding/bind_walk.h"
#include "expansion_binding/expansion_binding.h"
#include "front_end/semantic_frame.h"

using namespace binding;

namespace {

// The predefined channels, found at the end of channel binding: a result of
// this phase that the later phases read for the rest of the run.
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
  for (EVENT e : l) resolve_channel_of(e);
}

// A function or a process at PLACE in the walk: the channels of its
// parameters, then those of the events that its "trap"s and "hide"s declare.
void resolve_channels_in(uint32_t place) {
  for (const auto &o : OCCURRENCES_AT<CHANNEL_OCCURRENCE>(place)) {
    switch (o.KIND) {
    case CHANNEL_OCCURRENCE::EVENTS: resolve_channels_of(o.events()); break;
    }
  }
}

// STORED := the channel declared as NAME, when there is one.
void find_channel(const char *name, CHANNEL &stored) {
  uint32_t level;
  BIND_TABLE_LOOKUP_CHANNEL(SAVE_UPPER_CASE_NAME(name), stored, level);
}

} // namespace

void BIND_CHANNELS() {
  BIND_TABLE_RESET_CHANNELS();
  for (MODULE m : PROGRAM_MODULE_LIST)
    for (CHANNEL c : m->BINDING->CHANNELS) declare_channel(c);
  for (MODULE m : PROGRAM_MODULE_LIST) {
    const MODULE_BINDING b = m->BINDING;
    for (uint32_t f : WALKED_FUNCTIONS(b)) resolve_channels_in(f);
    for (uint32_t p : WALKED_PROCESSES(b)) resolve_channels_in(p);
    for (TYPE t : b->TYPES)
      for (uint32_t f : WALKED_WITH_FUNCTIONS(t->BINDING)) resolve_channels_in(f);
  }
  find_channel("NONE", none_channel);
  find_channel("EXIT", exit_channel);
}

CHANNEL GET_NONE_CHANNEL() { return none_channel; }
CHANNEL GET_EXIT_CHANNEL() { return exit_channel; }
