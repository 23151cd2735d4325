// Declarations of variables, parameters and events (see declarations.h).
#include "codegen/declarations.h"

#include <cstring>

#include "codegen/identifiers.h"
#include "codegen/pieces.h"
#include "codegen/walk.h"
#include "codegen/writers.h"

namespace {

// Compared by content, not by pointer. A ", " stands between items, so the last item must go
// without it; any other separator, such as ";\n", ends every item.
bool is_list_separator(const char *separator) { return strcmp(separator, ", ") == 0; }

// A clobbered "in" or "in var" parameter: the C parameter only brings the
// value, which the routine's volatile local of the variable's name holds.
bool is_copied_at_entry(VARIABLE x) { return x->BINDING->CLOBBERED && IS_IN_MODE(x->BINDING->MODE); }

// Returns a writer that WRITE calls later with the generator. X is captured by value, so the
// writer stays valid after this function returns.
auto ENTRY_NAME(VARIABLE x) {
  return [x](GENERATOR &g) { WRITE(g, "MOLVEN_ARG_", FIELD_NAME(x)); };
}

} // namespace

bool IS_DECLARED_CLOBBERED(VARIABLE x) {
  return x->BINDING->CLOBBERED && (x->BINDING->MODE == MODE_VAR || IS_IN_MODE(x->BINDING->MODE));
}

void WRITE_VARIABLE_ACCESS(GENERATOR &g, VARIABLE x) {
  if (IS_OUT_MODE(x->BINDING->MODE) || x->BINDING->MODE == MODE_IN_OUT) WRITE_STRING(g, "*");
  WRITE_VARIABLE_C_NAME(g, x);
}

void WRITE_VARIABLE_DECLARATION(GENERATOR &g, VARIABLE x, const char *separator) {
  // This parameter leaves the name of the variable itself free for the local that
  // WRITE_CLOBBERED_PARAMETER_COPIES declares. Both functions ask is_copied_at_entry, so the two
  // declarations always come as a pair.
  if (is_copied_at_entry(x)) {
    WRITE(g, C_NAME(x->BINDING->TYPE), " ", ENTRY_NAME(x), separator);
    return;
  }
  if (IS_DECLARED_CLOBBERED(x)) WRITE_STRING(g, "MOLVEN_CLOBBERED ");
  WRITE_TYPE_C_NAME(g, x->BINDING->TYPE);
  WRITE_STRING(g, " ");
  // The text of an access also serves as the C declarator: after the type, "*" and the name
  // declare a pointer, and the same text in an expression reads through it.
  WRITE_VARIABLE_ACCESS(g, x);
  WRITE_STRING(g, separator);
}

void WRITE_CLOBBERED_PARAMETER_COPIES(GENERATOR &g, VARIABLE_LIST parameters) {
  for (VARIABLE x : parameters) {
    if (!is_copied_at_entry(x)) continue;
    WRITE(g, "MOLVEN_CLOBBERED ", C_NAME(x->BINDING->TYPE), " ", VARIABLE_C_NAME(x), " = ", ENTRY_NAME(x), ";\n");
  }
}

void WRITE_EVENT_DECLARATIONS(GENERATOR &g, EVENT_LIST events, const char *separator, bool clobbered) {
  for (EVENT_LIST l = events; l->TAG == TAG_CONS; l = l->TAIL) {
    if (clobbered) WRITE_STRING(g, "MOLVEN_CLOBBERED ");
    WRITE_STRING(g, "MOLVEN_LIB_EVENT ");
    WRITE_EVENT_C_NAME(g, l->HEAD);
    // With two events and ", ", the first has a successor and gets the separator, the second gets
    // none; with ";\n" the left operand is already true for both.
    if (!is_list_separator(separator) || l->TAIL->TAG == TAG_CONS) WRITE_STRING(g, separator);
  }
}

void WRITE_PARAMETER_DECLARATIONS(GENERATOR &g, VARIABLE_LIST parameters, const char *separator) {
  for (VARIABLE_LIST l = parameters; l->TAG == TAG_CONS; l = l->TAIL) {
    const bool last = l->TAIL->TAG != TAG_CONS;
    WRITE_VARIABLE_DECLARATION(g, l->HEAD, last && is_list_separator(separator) ? "" : separator);
  }
}

// Writes bare names without the "*" of WRITE_VARIABLE_ACCESS, so a parameter passed by address
// yields the address, not the value behind it.
void WRITE_PARAMETER_NAMES(GENERATOR &g, VARIABLE_LIST parameters) {
  const char *separator = "";
  for (VARIABLE x : parameters) {
    WRITE_STRING(g, separator);
    WRITE_VARIABLE_C_NAME(g, x);
    separator = ", ";
  }
}
