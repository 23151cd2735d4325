// Channel checking: fields of one name must have one type across all the
// profiles of a channel (message 112).
#include "checks/checks.h"
#include "checks/field_types.h"
#include "front_end/semantic_frame.h"

void CHECK_CHANNELS() {
  for (MODULE_LIST m = PROGRAM_MODULE_LIST; m->TAG == TAG_CONS; m = m->TAIL) {
    for (CHANNEL_LIST c = m->HEAD->BINDING->CHANNELS; c->TAG == TAG_CONS; c = c->TAIL) {
      FIELD_TYPE_CHECK check{"channel", c->HEAD->NAME, {}, {}};
      for (VARIABLE_LIST_LIST p = c->HEAD->BINDING->PROFILES; p->TAG == TAG_CONS; p = p->TAIL) {
        for (VARIABLE_LIST f = p->HEAD; f->TAG == TAG_CONS; f = f->TAIL) CHECK_FIELD_TYPE(f->HEAD, check);
      }
    }
  }
}
