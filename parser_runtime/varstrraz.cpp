// Emptying a variable-length string; its buffer stays for reuse.
#include "parser_runtime/qz_varstr.h"

varstr *varstr_raz(varstr *v) {
  v->current = v->first;
  *v->current = 0;
  return v;
}
