// The parameters of an array type's constructor, made when asked (see the
// header).
#include "tree/array_constructor.h"

#include <cstring>
#include <string>

namespace {

// The bounds of an array scheme; K1 <= K2 for a type that has a constructor.
void bounds_of(TYPE_BINDING array, uint32_t &low, uint32_t &high) {
  const auto &scheme = array->SCHEME.SCHEME_ARRAY;
  low = NATURAL_CONSTANT_VALUE(scheme.LOWER);
  high = NATURAL_CONSTANT_VALUE(scheme.UPPER);
}

// The index that TEXT names as X_K, digits without leading zeros, at most
// that of 2^32 - 1; false when it names none.
bool index_named(const char *text, uint64_t &k) {
  if (text[0] != 'X' || text[1] != '_') return false;
  const char *digits = text + 2;
  const size_t length = strlen(digits);
  if (length == 0 || length > 10 || (digits[0] == '0' && length > 1)) return false;
  k = 0;
  for (const char *d = digits; *d != '\0'; ++d) {
    if (*d < '0' || *d > '9') return false;
    k = 10 * k + static_cast<uint64_t>(*d - '0');
  }
  return k <= UINT32_MAX;
}

} // namespace

uint64_t array_constructor::pending_parameters(TYPE_BINDING array, TYPE &element) {
  uint32_t low, high;
  bounds_of(array, low, high);
  element = array->SCHEME.SCHEME_ARRAY.TYPE;
  return uint64_t{high} - low + 1;
}

bool PENDING_PARAMETER_NAMED(FUNCTION_BINDING b, uint64_t name, uint64_t &position) {
  const TYPE_BINDING array = PENDING_ARRAY_OF(b);
  uint64_t k;
  if (array == nullptr || !index_named(NAME_TEXT(name), k)) return false;
  uint32_t low, high;
  bounds_of(array, low, high);
  if (k < low || k > high) return false;
  position = k - low;
  return true;
}

VARIABLE_LIST array_constructor::made_parameters(FUNCTION_BINDING b, TYPE_BINDING array) {
  uint32_t low, high;
  bounds_of(array, low, high);
  const TYPE element = array->SCHEME.SCHEME_ARRAY.TYPE;
  const SOURCE_LOCATION location = b->RESULT_TYPE.TYPE->NAME.LOCATION;
  VARIABLE_LIST parameters = xVARIABLE_LIST_NIL();
  for (;; --high) {
    const std::string name = "X_" + std::to_string(high);
    VARIABLE x = xVARIABLE(MAKE_SPELLING(name.c_str(), location), nullptr);
    const TYPE type = xTYPE(SPELLING(element->NAME.TEXT, element->NAME.UPPER, location), element->BINDING);
    x->BINDING = xVARIABLE_BINDING(MODE_IN, type, false, 0);
    parameters = xVARIABLE_LIST_CONS(x, parameters);
    if (high == low) break;
  }
  b->PARAMETERS = parameters;
  return parameters;
}
