// Release of a variable-length string: its buffer, then the record.
#include "parser_runtime/qz_internal.h"
#include "parser_runtime/qz_varstr.h"

void varstr_free(varstr *v) {
  qz_free(v->first);
  qz_free(v);
}
